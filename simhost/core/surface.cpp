// The host's surface: every operation of both libraries, the failures queued
// against them, the host's error texts, and the hooks into the driver.
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "host_calls.h"

namespace {

// A row of the table below. The table ends at the row whose name is null, so a new operation must
// go above that row to be found.
struct host_operation {
    const char *name;
    const char *library;
    int failable; // void and releasing operations have no failure to inject
};

// The one place that lists every operation the host offers the plug-in.
const host_operation operations[] = {
    {"UF_initialize", "libhostcore", 1},
    {"UF_terminate", "libhostcore", 0},
    {"UF_ask_application_module", "libhostcore", 1},
    {"UF_PART_ask_display_part", "libhostcore", 1},
    {"UF_get_fail_message", "libhostcore", 1},
    {"UF_CFI_ask_file_exist", "libhostcore", 1},
    {"UF_SETUP_ask_setup", "libhostcore", 1},
    {"UF_SETUP_ask_program_root", "libhostcore", 1},
    {"UF_NCGROUP_cycle_members", "libhostcore", 1},
    {"UF_ATTR_cycle", "libhostcore", 1},
    {"UF_ATTR_assign", "libhostcore", 1},
    {"UF_UNDO_set_mark", "libhostcore", 1},
    {"UF_free", "libhostcore", 0},
    {"UF_free_string_array", "libhostcore", 0},
    {"UF_STYLER_create_dialog", "libhostui", 1},
    {"UF_STYLER_ask_value", "libhostui", 1},
    {"UF_STYLER_set_value", "libhostui", 1},
    {"UF_STYLER_free_value", "libhostui", 0},
    {"UF_UI_message_dialog", "libhostui", 1},
    {"UF_UI_create_filebox", "libhostui", 1},
    {"UF_UI_set_status", "libhostui", 1},
    {"UF_UI_toggle_stoplight", "libhostui", 1},
    {"UF_UI_ONT_ask_selected_nodes", "libhostui", 1},
    {"UF_UI_ONT_switch_view", "libhostui", 1},
    {"uc1601", "libhostui", 1},
    {nullptr, nullptr, 0}};

// The end of this table is marked by a null text and not by code 0, because code 0 is a real entry
// with its own text.
struct host_error {
    int code;
    const char *text;
};

// What UF_get_fail_message says for the host's own codes.
const host_error errors[] = {
    {0, "no error"},
    {HOST_ERR_FAILED, "the operation failed"},
    {HOST_ERR_NULL_ARGUMENT, "a required argument is null"},
    {HOST_ERR_INVALID_TAG, "invalid object tag"},
    {HOST_ERR_NOT_A_GROUP, "the object is not a group"},
    {HOST_ERR_NO_PROGRAM_ROOT, "the CAM setup has no program root"},
    {HOST_ERR_BAD_TITLE, "invalid attribute title"},
    {HOST_ERR_BAD_ATTR_TYPE, "unsupported attribute type"},
    {HOST_ERR_TEXT_TOO_LONG, "text too long"},
    {HOST_ERR_NO_CONTEXT, "no host context to leave"},
    {HOST_ERR_NO_DIALOG, "no such dialog"},
    {HOST_ERR_DIALOG_OPEN, "a dialog is already open"},
    {HOST_ERR_BAD_TABLE, "invalid callback table"},
    {HOST_ERR_UNKNOWN_ITEM, "unknown dialog item"},
    {HOST_ERR_BAD_ITEM_ATTR, "unsupported item attribute code"},
    {HOST_ERR_INDEX_RANGE, "index out of range"},
    {HOST_ERR_BAD_ARGUMENT, "invalid argument"},
    {HOST_ERR_FOREIGN_MEMORY, "memory not handed out by the host"},
    {HOST_ERR_TOO_MANY_MARKS, "the program has set the most undo marks it may"},
    {0, nullptr}};

// Codes made by sim_fail_define count up from here. sim_fail_text looks in the fixed table first,
// so a fixed code in this range would hide a defined text.
enum { FIRST_DEFINED_CODE = 100000 };

// Everything here lasts as long as the process. sim_fail_clear empties the queue but leaves the
// hooks, the defined texts and the code counter as they are.
struct surface_state {
    struct sim_hooks hooks = {};
    std::deque<std::pair<std::string, int>> queued; // operation, code; in script order
    std::map<int, std::string> defined;             // node-based: texts stay put
    std::map<int, std::string> unknown;             // "host error N", made on demand
    int next_defined = FIRST_DEFINED_CODE;
};

// The state is built on the first call, so it is ready even for a caller that runs during static
// initialization.
surface_state &surface()
{
    static surface_state state;
    return state;
}

// Names must match exactly, case included. A null or unlisted name gives a null pointer, which
// callers must test before use.
const host_operation *find_operation(const char *name)
{
    if (!name)
        return nullptr;
    for (const host_operation *op = operations; op->name; ++op)
        if (std::strcmp(op->name, name) == 0)
            return op;
    return nullptr;
}

} // namespace

extern "C" {

SIMCORE_API void sim_set_hooks(const struct sim_hooks *hooks)
{
    static const struct sim_hooks none = {};
    // The struct is copied, so the caller's own may go out of scope afterwards. Passing null puts
    // every hook back to null.
    surface().hooks = hooks ? *hooks : none;
}

// The result is never null, but each hook in it may be, so test a hook before calling it. The
// address stays the same, and a later sim_set_hooks changes what it shows.
SIMCORE_API const struct sim_hooks *sim_hooks(void)
{
    return &surface().hooks;
}

SIMCORE_API int sim_operation_known(const char *name, int *failable)
{
    const host_operation *op = find_operation(name);
    // An unknown operation reports failable 0, the same as a known one that cannot fail, so the
    // return value is what tells the two apart.
    if (failable)
        *failable = op ? op->failable : 0;
    return op ? 1 : 0;
}

// Returns -1 and queues nothing for an unknown operation, one that cannot fail, or code 0. Queuing
// the same operation twice keeps both entries, for two separate takes.
SIMCORE_API int sim_fail_queue(const char *operation, int code)
{
    const host_operation *op = find_operation(operation);
    // Code 0 would make the operation report success having done nothing.
    if (!op || !op->failable || code == 0)
        return -1;
    surface().queued.emplace_back(op->name, code);
    return 0;
}

SIMCORE_API int sim_pass_queue(const char *operation)
{
    const host_operation *op = find_operation(operation);
    if (!op || !op->failable)
        return -1;
    surface().queued.emplace_back(op->name, 0);
    return 0;
}

// A passing entry (code 0) is used up by the call it lets through.
SIMCORE_API int sim_fail_take(const char *operation, int *code)
{
    auto &queued = surface().queued;
    for (auto it = queued.begin(); it != queued.end(); ++it) {
        if (operation && it->first == operation) {
            int queued_code = it->second;
            queued.erase(it);
            if (queued_code == 0)
                return 0;
            if (code)
                *code = queued_code;
            return 1;
        }
    }
    return 0;
}

SIMCORE_API int sim_fail_pending(void)
{
    return static_cast<int>(surface().queued.size());
}

SIMCORE_API void sim_fail_clear(void)
{
    surface().queued.clear();
}

// Looks in the fixed table, then the defined texts, then makes a text. Map entries are neither
// changed nor erased here, so a returned pointer stays good while the process runs.
SIMCORE_API const char *sim_fail_text(int code)
{
    for (const host_error *e = errors; e->text; ++e)
        if (e->code == code)
            return e->text;
    surface_state &state = surface();
    auto defined = state.defined.find(code);
    if (defined != state.defined.end())
        return defined->second.c_str();
    // emplace keeps an entry that is already there, so asking again for the same code returns the
    // same text at the same address.
    auto made = state.unknown.emplace(code, "host error " + std::to_string(code)).first;
    return made->second.c_str();
}

// The first call returns 100000, the next 100001, even when the texts are equal. A null text is
// kept as an empty one.
SIMCORE_API int sim_fail_define(const char *cp1251_text)
{
    surface_state &state = surface();
    int code = state.next_defined++;
    state.defined[code] = cp1251_text ? cp1251_text : "";
    return code;
}

} // extern "C"
