// A run of the plug-in: host contexts, the memory the host hands out and
// takes back, the checks that fail, and the balance at the end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "host_calls.h"

namespace {

enum { POISON = 0xDD }; // what a piece holds once given back

struct piece {
    int kind = 0;
    size_t size = 0;
    long serial = 0;     // hand-out order, for reports in a stable order
    int count = 0;       // entries of a string array
    bool live = true;
    bool abandoned = false; // reported as a leak at the end of a run
    std::string what;
};

// Pieces are never freed while the process runs: an address is never handed
// out twice, so a late or double release is always recognised for what it is.
// The ones still out are also kept by serial, so that the end of a run looks
// at those alone, in hand-out order, however many runs came before.
struct memory_registry {
    std::map<void *, piece> pieces;
    std::map<long, void *> outstanding;
    long next_serial = 1;
    ~memory_registry()
    {
        for (auto &entry : pieces)
            std::free(entry.first);
    }
};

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
    case SIM_MEMORY_STRING_ARRAY: return "UF_free_string_array";
    case SIM_MEMORY_NODES: return "UF_free";
    default: return "no release call";
    }
}

std::string default_what(int kind)
{
    switch (kind) {
    case SIM_MEMORY_ASK: return "a record handed out by UF_STYLER_ask_value";
    case SIM_MEMORY_STRING_ARRAY: return "a string array handed out by UF_STYLER_ask_value";
    case SIM_MEMORY_NODES: return "an array of selected nodes";
    default: return "a piece of host memory";
    }
}

std::string pointer_text(const void *pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer)));
    return text;
}

void check(const std::string &what, const std::string &expected, const std::string &found)
{
    sim_check_failed(what.c_str(), expected.c_str(), found.c_str());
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
    void *pointer = std::calloc(1, size ? size : 1);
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

SIMCORE_API void sim_memory_describe(void *pointer, const char *what_utf8, int count)
{
    auto it = registry().pieces.find(pointer);
    if (it == registry().pieces.end())
        return;
    if (what_utf8 && *what_utf8)
        it->second.what = what_utf8;
    it->second.count = count;
}

SIMCORE_API int sim_memory_give_back(void *pointer, int kind, const char *call)
{
    std::string by = call ? call : "a release call";
    auto it = registry().pieces.find(pointer);
    if (it == registry().pieces.end()) {
        check(by + ": pointer " + pointer_text(pointer) + " was never handed out by the host",
              "memory the host handed out", "pointer " + pointer_text(pointer));
        return -1;
    }
    piece &p = it->second;
    if (p.abandoned) {
        // Already reported as a leak when its run ended.
        p.abandoned = false;
        return 0;
    }
    if (!p.live) {
        check(by + ": " + p.what + " was given back twice", "given back once", "given back again");
        return -1;
    }
    p.live = false;
    registry().outstanding.erase(p.serial);
    ++run().given_back;
    std::memset(pointer, POISON, p.size);
    if (p.kind != kind) {
        check(by + ": " + p.what + " was given back by the wrong call", release_call(p.kind), by);
        return -1;
    }
    return 0;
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
    for (auto &entry : outstanding) {
        piece &p = memory.pieces[entry.second];
        check("leak: " + p.what + " was never given back", std::string("given back with ") + release_call(p.kind),
              "still held when the run ended");
        p.live = false;
        p.abandoned = true;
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
        sim_memory_give_back(pointer, SIM_MEMORY_NODES, "UF_free");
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
