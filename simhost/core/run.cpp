// A run of the plug-in: host contexts, the memory the host hands out and
// takes back, the checks that fail, and the balance at the end.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
#  define SIMHOST_ASAN 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define SIMHOST_ASAN 1
#  endif
#endif
#ifdef SIMHOST_ASAN
// With AddressSanitizer a read of a given-back piece stops the process at once.
#  include <sanitizer/asan_interface.h>
#else
#  define ASAN_POISON_MEMORY_REGION(pointer, size) ((void)(pointer), (void)(size))
#  define ASAN_UNPOISON_MEMORY_REGION(pointer, size) ((void)(pointer), (void)(size))
#endif

#if defined(_WIN64)
#  include <windows.h>
#endif

#include "host_calls.h"

namespace {

enum { POISON = 0xDD }; // what a piece holds once given back

// Given-back pieces stay poisoned, and known for what they were, while they
// are among the most recent: a late or double release, or a write after the
// release, of what the plug-in just gave back is caught, and memory stays
// flat however long the process runs. Older pieces go back to the system.
const size_t QUARANTINE_PIECES = 4096;
const size_t QUARANTINE_BYTES = size_t(4) << 20;

struct piece {
    int kind = 0;
    size_t size = 0;
    long serial = 0;     // hand-out order, for reports in a stable order
    int count = 0;       // entries of a string array
    bool live = true;
    bool abandoned = false; // reported as a leak at the end of a run
    bool poisoned = false;
    std::string what;
    std::string released_by;
};

// The pieces still out are also kept by serial, so that the end of a run
// looks at those alone, in hand-out order, however many runs came before.
struct memory_registry {
    std::unordered_map<void *, piece> pieces;
    std::map<long, void *> outstanding;
    std::deque<void *> quarantine; // given back or abandoned, oldest first
    size_t quarantine_bytes = 0;
    long next_serial = 1;
    ~memory_registry();
};

void poison(void *pointer, size_t size)
{
    std::memset(pointer, POISON, size);
    ASAN_POISON_MEMORY_REGION(pointer, size);
}

#if defined(_WIN64)
// Under 64-bit Wine the heap and the stack lie below 4 GB, where a pointer
// cut to 32 bits still works, and top-down allocations stay above 4 GB only
// for their first 32 MB or so. So every piece takes a region of its own at
// the next free 64 KB step of a cursor that walks the space from 65 GB up
// (starting over at the end; a cut of the first pieces is not null): a plug-in that keeps a host pointer in 32 bits
// gives back, or reads, an address the host never handed out, and what is
// given back still goes back to the system.
const uintptr_t HIGH_FIRST = uintptr_t(0x1040000000);
const uintptr_t HIGH_END = uintptr_t(0x7000) << 32;
const uintptr_t HIGH_STEP = uintptr_t(64) << 10;
uintptr_t high_cursor = HIGH_FIRST;

void *allocate_memory(size_t size)
{
    uintptr_t span = (size + HIGH_STEP - 1) / HIGH_STEP * HIGH_STEP;
    for (int tries = 0; tries < 4096; ++tries) {
        if (high_cursor + span > HIGH_END)
            high_cursor = HIGH_FIRST;
        void *at = reinterpret_cast<void *>(high_cursor);
        high_cursor += span;
        if (void *pointer = VirtualAlloc(at, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
            return pointer; // zeroed
    }
    std::fprintf(stderr, "simhost: no room above 4 GB for %zu bytes of host memory (system error %lu)\n", size,
                 GetLastError());
    std::abort();
}
#else
void *allocate_memory(size_t size)
{
    return std::calloc(1, size);
}
#endif

void release_memory(void *pointer, size_t size)
{
    ASAN_UNPOISON_MEMORY_REGION(pointer, size);
#if defined(_WIN64)
    VirtualFree(pointer, 0, MEM_RELEASE);
#else
    std::free(pointer);
#endif
}

memory_registry::~memory_registry()
{
    for (auto &entry : pieces)
        release_memory(entry.first, entry.second.size);
}

struct run_state {
    int handed_out = 0;
    int given_back = 0;
    int failed = 0;
    int context_depth = 0;
};

memory_registry &registry()
{
    static memory_registry state;
    return state;
}

run_state &run()
{
    static run_state state;
    return state;
}

const char *release_call(int kind)
{
    switch (kind) {
    case SIM_MEMORY_ASK: return "UF_STYLER_free_value";
    case SIM_MEMORY_STRING_ARRAY: return "UF_free_string_array or UF_STYLER_free_value";
    case SIM_MEMORY_NODES:
    case SIM_MEMORY_ATTR_TEXT: return "UF_free";
    default: return "no release call";
    }
}

std::string default_what(int kind)
{
    switch (kind) {
    case SIM_MEMORY_ASK: return "a text handed out by UF_STYLER_ask_value";
    case SIM_MEMORY_STRING_ARRAY: return "a string array handed out by UF_STYLER_ask_value";
    case SIM_MEMORY_NODES: return "an array of selected nodes";
    case SIM_MEMORY_ATTR_TEXT: return "an attribute text handed out by UF_ATTR_cycle";
    default: return "a piece of host memory";
    }
}

std::string pointer_text(const void *pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*" PRIxPTR, static_cast<int>(2 * sizeof pointer),
                  reinterpret_cast<uintptr_t>(pointer));
    return text;
}

void check(const std::string &what, const std::string &expected, const std::string &found)
{
    sim_check_failed(what.c_str(), expected.c_str(), found.c_str());
}

// A given-back piece must still hold its poison: anything else was written
// by someone who kept the pointer. A write is reported once; the piece is
// poisoned again.
void check_poison(void *pointer, const piece &p)
{
    if (!p.poisoned)
        return;
    unsigned char *bytes = static_cast<unsigned char *>(pointer);
    ASAN_UNPOISON_MEMORY_REGION(pointer, p.size);
    size_t changed = 0;
    while (changed < p.size && bytes[changed] == POISON)
        ++changed;
    if (changed < p.size) {
        check("use after release: " + p.what + " was written after it was given back with " + p.released_by,
              "left alone once given back", "byte " + std::to_string(changed) + " changed");
        std::memset(pointer, POISON, p.size);
    }
    ASAN_POISON_MEMORY_REGION(pointer, p.size);
}

// Every piece still held is looked at each time, whichever run gave it back:
// a plug-in that stays loaded may write through a pointer it kept from an
// earlier run.
void check_releases()
{
    memory_registry &r = registry();
    for (void *pointer : r.quarantine)
        check_poison(pointer, r.pieces[pointer]);
}

// The newest piece always stays, however large.
void quarantine_add(void *pointer, size_t size)
{
    memory_registry &r = registry();
    r.quarantine.push_back(pointer);
    r.quarantine_bytes += size;
    while (r.quarantine.size() > 1 &&
           (r.quarantine.size() > QUARANTINE_PIECES || r.quarantine_bytes > QUARANTINE_BYTES)) {
        void *oldest = r.quarantine.front();
        r.quarantine.pop_front();
        auto it = r.pieces.find(oldest);
        check_poison(oldest, it->second);
        r.quarantine_bytes -= it->second.size;
        release_memory(oldest, it->second.size);
        r.pieces.erase(it);
    }
}

std::string contexts_text(int n)
{
    return std::to_string(n) + (n == 1 ? " host context" : " host contexts");
}

} // namespace

extern "C" {

SIMCORE_API void sim_check_failed(const char *what, const char *expected, const char *found)
{
    ++run().failed;
    const struct sim_hooks *hooks = sim_hooks();
    if (hooks->check_failed)
        hooks->check_failed(what ? what : "", expected ? expected : "", found ? found : "");
}

SIMCORE_API void *sim_memory_hand_out(size_t size, int kind)
{
    void *pointer = allocate_memory(size ? size : 1);
    if (!pointer)
        return nullptr;
    memory_registry &r = registry();
    piece &p = r.pieces[pointer];
    p.kind = kind;
    p.size = size ? size : 1;
    p.serial = r.next_serial++;
    p.what = default_what(kind);
    r.outstanding[p.serial] = pointer;
    ++run().handed_out;
    return pointer;
}

SIMCORE_API void *sim_memory_host_record(size_t size)
{
    return allocate_memory(size ? size : 1);
}

SIMCORE_API void sim_memory_host_record_release(void *pointer, size_t size)
{
    if (pointer)
        release_memory(pointer, size ? size : 1);
}

SIMCORE_API void sim_memory_describe(void *pointer, const char *what_utf8, int count)
{
    auto it = registry().pieces.find(pointer);
    if (it == registry().pieces.end())
        return;
    if (what_utf8 && *what_utf8)
        it->second.what = what_utf8;
    it->second.count = count;
}

SIMCORE_API int sim_memory_give_back(void *pointer, int kinds, const char *call)
{
    std::string by = call ? call : "a release call";
    memory_registry &r = registry();
    auto it = r.pieces.find(pointer);
    if (it == r.pieces.end()) {
        check(by + ": pointer " + pointer_text(pointer) + " was never handed out by the host",
              "memory the host handed out", "pointer " + pointer_text(pointer));
        return -1;
    }
    piece &p = it->second;
    if (p.abandoned) {
        // Already reported as a leak when its run ended, and already held.
        p.abandoned = false;
        p.released_by = by;
        poison(pointer, p.size);
        p.poisoned = true;
        return 0;
    }
    if (!p.live) {
        check(by + ": " + p.what + " was already given back with " + p.released_by, "given back once",
              "given back again");
        return -1;
    }
    p.live = false;
    p.released_by = by;
    r.outstanding.erase(p.serial);
    ++run().given_back;
    bool wrong_call = (p.kind & kinds) == 0;
    if (wrong_call)
        check(by + ": " + p.what + " was given back by the wrong call", release_call(p.kind), by);
    poison(pointer, p.size);
    p.poisoned = true;
    quarantine_add(pointer, p.size);
    return wrong_call ? -1 : 0;
}

SIMCORE_API void sim_memory_quarantine(size_t *pieces, size_t *bytes)
{
    if (pieces)
        *pieces = registry().quarantine.size();
    if (bytes)
        *bytes = registry().quarantine_bytes;
}

SIMCORE_API void sim_memory_check_released(void)
{
    check_releases();
}

SIMCORE_API void sim_run_begin(void)
{
    run_state &r = run();
    r.handed_out = r.given_back = r.failed = 0;
    r.context_depth = 0;
}

SIMCORE_API void sim_run_end(struct sim_balance *out)
{
    memory_registry &memory = registry();
    std::map<long, void *> outstanding;
    outstanding.swap(memory.outstanding);
    check_releases();
    for (auto &entry : outstanding) {
        piece &p = memory.pieces[entry.second];
        check("leak: " + p.what + " was never given back", std::string("given back with ") + release_call(p.kind),
              "still held when the run ended");
        p.live = false;
        p.abandoned = true;
        quarantine_add(entry.second, p.size);
    }

    run_state &r = run();
    if (r.context_depth > 0)
        check(contexts_text(r.context_depth) + " entered with UF_initialize " +
                  (r.context_depth == 1 ? "was" : "were") + " not left",
              "every UF_initialize left with UF_terminate",
              std::to_string(r.context_depth) + " still open when the run ended");

    if (out) {
        out->handed_out = r.handed_out;
        out->given_back = r.given_back;
        out->outstanding = static_cast<int>(outstanding.size());
        out->context_depth = r.context_depth;
        out->failed = r.failed;
    }
    std::string note = "host memory: " + std::to_string(r.handed_out) + " handed out, " +
                       std::to_string(r.given_back) + " given back; ";
    if (r.context_depth == 0)
        note += "contexts balanced";
    else
        note += std::to_string(r.context_depth) + (r.context_depth == 1 ? " context" : " contexts") + " not left";
    host_note(note);
    r.context_depth = 0;
}

HOSTCORE_API int UF_initialize(void)
{
    if (int code = host_enter("UF_initialize"))
        return code;
    ++run().context_depth;
    return 0;
}

HOSTCORE_API int UF_terminate(void)
{
    run_state &r = run();
    if (r.context_depth == 0) {
        check("UF_terminate without UF_initialize", "a host context entered with UF_initialize",
              "no host context open");
        return host_refuse("UF_terminate", HOST_ERR_NO_CONTEXT, "no host context is open");
    }
    --r.context_depth;
    return 0;
}

HOSTCORE_API void UF_free(void *pointer)
{
    if (pointer)
        sim_memory_give_back(pointer, SIM_MEMORY_NODES | SIM_MEMORY_ATTR_TEXT, "UF_free");
}

HOSTCORE_API void UF_free_string_array(int count, char **array)
{
    static const char call[] = "UF_free_string_array";
    if (!array) {
        if (count != 0)
            check(std::string(call) + ": a null array with count " + std::to_string(count),
                  "an array the host handed out, or count 0 with a null array", "null array");
        return;
    }
    auto it = registry().pieces.find(array);
    if (it != registry().pieces.end()) {
        const piece &p = it->second;
        if (p.live && p.kind == SIM_MEMORY_STRING_ARRAY && p.count != count)
            check(std::string(call) + ": wrong count for " + p.what,
                  "count " + std::to_string(p.count), "count " + std::to_string(count));
    }
    sim_memory_give_back(array, SIM_MEMORY_STRING_ARRAY, call);
}

} // extern "C"
