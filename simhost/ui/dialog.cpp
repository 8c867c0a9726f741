// The one dialog the host shows at a time: building it from the dialog file
// and the plug-in's callback table, and the user's actions.
#include <cstring>
#include <string>
#include <vector>

#include "dialog_state.h"
#include "text/cp1251.h"

using namespace hostui;

namespace {

// Opens one modal dialog and turns the user's actions into calls of the plug-in's handlers.
// UF_STYLER_create_dialog checks the callback table and the dialog file, fills the shared
// dialog_state, runs the construct callbacks and then the run_dialog hook, and hands back the
// response once the dialog is closed. While it is open, sim_dialog_action maps an action to an
// item id and a callback kind, run_callback finds the row and run_row calls its handler. Closing
// goes through close_dialog, which records the response.
const char DEFAULT_DIALOG_NAME[] = "velmora.dlg";

// How the dialog closed, as UF_STYLER_create_dialog's response: OK and
// Cancel by their buttons; a callback that closes it by what fired it.
enum {
    RESPONSE_OK = HOST_RESPONSE_OK,
    RESPONSE_CANCEL = HOST_RESPONSE_CANCEL,
    RESPONSE_APPLY = HOST_RESPONSE_APPLY,
    // Every kind besides OK and Apply closes with this one, a construct callback that asks to exit
    // included.
    RESPONSE_ITEM = HOST_RESPONSE_PICK
};

struct kind_name {
    int kind;
    const char *name;
};

// The search in kind_text stops at the null name, so a new kind goes above the last row.
const kind_name kind_names[] = {
    {HOST_CB_ACTIVATE, "activate"}, {HOST_CB_DOUBLE_CLICK, "double-click"}, {HOST_CB_OK, "OK"},
    {HOST_CB_APPLY, "Apply"},       {HOST_CB_CONSTRUCT, "construct"},       {0, nullptr}};

std::string kind_text(int kind)
{
    std::string text = "kind " + std::to_string(kind);
    for (const kind_name *k = kind_names; k->name; ++k)
        if (k->kind == kind)
            return text + " (" + k->name + ")";
    return text;
}

// Both separators count: a/b\c.dlg gives c.dlg. A path that ends in a separator gives an empty
// name.
std::string base_name(const std::string &path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// File names compare as Windows compares them.
bool same_name(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    // Folds the letters A to Z only, byte by byte; other bytes must match exactly. VELMORA.DLG
    // equals velmora.dlg.
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// open goes false before the hook runs, so the hook sees a closed dialog with its response set.
// Callers test open first, since a second call would overwrite the response and fire the hook
// again.
void close_dialog(const char *how, int response)
{
    dialog_state &d = dialog();
    d.open = false;
    d.response = response;
    const struct sim_hooks *hooks = sim_hooks();
    if (hooks->dialog_closed)
        hooks->dialog_closed(how);
}

// A bare row gets a null event, as a host may send for a menu entry.
void run_row(const callback_row &row, int value, bool bare = false)
{
    dialog_state &d = dialog();
    // The event and its item id lie where the host's pieces do (above 4 GB
    // on 64-bit Windows), so that a handler keeping either in 32 bits fails.
    size_t size = sizeof(host_item_value) + row.item_id.size() + 1;
    void *block = sim_memory_host_record(size);
    if (!block) {
        host_note("no memory for the event of callback " + row.item_id + ": nothing runs");
        return;
    }
    // Given back however the call ends (the fuzz targets unwind through it).
    struct block_guard {
        void *block;
        size_t size;
        ~block_guard() { sim_memory_host_record_release(block, size); }
    } guard{block, size};
    host_item_value &event = *static_cast<host_item_value *>(block);
    char *item_id = static_cast<char *>(block) + sizeof(host_item_value);
    std::memcpy(item_id, row.item_id.c_str(), row.item_id.size() + 1);
    event.reason = row.kind;
    event.item_id = item_id;
    event.subitem_index = value;
    event.indicator = HOST_VALUE_INTEGER;
    event.value.integer = value;
    sim_capture_drain(0);
    int result = row.handler(d.id, d.client_data, bare ? nullptr : &event);
    sim_capture_drain(0);
    if (result != HOST_CB_CONTINUE_DIALOG && result != HOST_CB_EXIT_DIALOG) {
        std::string what = "callback " + row.item_id + " kind " + std::to_string(row.kind) + " returned " +
                           std::to_string(result) + ", expected 0 or 1";
        sim_check_failed(what.c_str(), "0 or 1", std::to_string(result).c_str());
        return;
    }
    if (result == HOST_CB_EXIT_DIALOG && d.open) {
        if (row.kind == HOST_CB_OK)
            close_dialog("OK", RESPONSE_OK);
        else
            close_dialog("callback", row.kind == HOST_CB_APPLY ? RESPONSE_APPLY : RESPONSE_ITEM);
    }
}

// False when the table has no row for it: a note, and nothing runs.
bool run_callback(const std::string &item, int kind, int value, bool bare = false)
{
    for (const callback_row &row : dialog().callbacks) {
        if (row.item_id == item && row.kind == kind) {
            if (bare)
                host_note("the callback of " + item + " gets no event record (a null pointer)");
            run_row(row, value, bare);
            return true;
        }
    }
    host_note("no callback for " + item + " " + kind_text(kind) + ": nothing runs");
    return false;
}

// The host's error text is 1251; the note is UTF-8.
int fail_defined(const char *operation, const std::string &utf8)
{
    int code = sim_fail_define(simtext::utf8_to_cp1251_lossy(utf8).c_str());
    return host_refuse(operation, code, utf8);
}

void copy_reason(const std::string &why, char *error, size_t error_size)
{
    // A size of 0 must leave here: error_size - 1 below would wrap to a huge count.
    if (!error || error_size == 0)
        return;
    // Leaves room for the NUL: with an error_size of 8, "no dialog is open" becomes "no dial".
    size_t n = why.size() < error_size - 1 ? why.size() : error_size - 1;
    std::memcpy(error, why.c_str(), n);
    error[n] = '\0';
}

// The callback table's rows up to its terminator; 0, or the host's refusal.
int read_callback_table(const char *op, const struct host_callback_row *table, int row_count,
                        std::vector<callback_row> &rows)
{
    for (int i = 0; i < row_count; ++i) {
        const host_callback_row &row = table[i];
        std::string where = "callback table row " + std::to_string(i + 1);
        if (row.kind == HOST_CB_TERMINATOR)
            return 0;
        if (!row.item_id)
            return host_refuse(op, HOST_ERR_BAD_TABLE, where + " names no item");
        if (!row.handler)
            return host_refuse(op, HOST_ERR_BAD_TABLE,
                               where + " (" + row.item_id + " " + kind_text(row.kind) + ") has no handler");
        rows.push_back({row.item_id, row.kind, row.handler});
    }
    return host_refuse(op, HOST_ERR_BAD_TABLE,
                       "the callback table has no terminator row (kind -1) within its " +
                           std::to_string(row_count) + " rows");
}

// The host's dialog file, when it is the one asked for and defines every
// item the rows name; 0, or the failure.
int read_layout(const char *op, const char *file_name, const std::vector<callback_row> &rows,
                dialog_layout &layout)
{
    const dialog_state &d = dialog();
    std::string given = simtext::cp1251_to_utf8(base_name(file_name));
    if (d.file.empty())
        return fail_defined(op, given + ": the host has no dialog file set up");
    std::string configured = base_name(d.file);
    if (!same_name(given, configured) && !same_name(given, DEFAULT_DIALOG_NAME))
        return fail_defined(op, given + ": no such dialog file; the host has " + configured);
    dialog_file_problem problem;
    if (!read_dialog_file(d.file, layout, problem)) {
        if (problem.cannot_read)
            return fail_defined(op, "cannot read dialog file " + d.file + ": " + problem.what);
        const struct sim_hooks *hooks = sim_hooks();
        if (hooks->input_error)
            hooks->input_error(d.file.c_str(), problem.line, problem.what.c_str());
        return fail_defined(op, configured + " line " + std::to_string(problem.line) + ": " + problem.what);
    }
    for (const callback_row &row : rows)
        if (kind_in(layout, row.item_id) == NO_ITEM)
            return fail_defined(op, configured + ": callback table names " + row.item_id +
                                        ", which the file does not define");
    return 0;
}

void open_dialog(const dialog_layout &layout, const std::vector<callback_row> &rows, void *client_data)
{
    dialog_state &d = dialog();
    d.layout = layout;
    d.items.assign(layout.items);
    ++d.items_version;
    d.selected = -1;
    d.text.clear();
    d.callbacks = rows;
    d.client_data = client_data;
    d.id = d.next_id++;
    d.response = 0;
    d.open = true;
}

// The dialog's constructor, then the session's turn with it; a dialog the
// session leaves open ends as Cancel.
void run_open_dialog()
{
    dialog_state &d = dialog();
    const struct sim_hooks *hooks = sim_hooks();
    if (hooks->dialog_opened)
        hooks->dialog_opened(d.file.c_str());
    for (const callback_row &row : d.callbacks)
        if (d.open && row.item_id == UF_STYLER_DIALOG_INDEX && row.kind == HOST_CB_CONSTRUCT)
            run_row(row, 0);
    if (d.open && hooks->run_dialog)
        hooks->run_dialog();
    if (d.open)
        close_dialog("cancel", RESPONSE_CANCEL);
}

} // namespace

extern "C" {

SIMUI_API int sim_dialog_action(int action, int arg, const char *id, char *error, size_t error_size)
{
    dialog_state &d = dialog();
    auto refuse = [&](const std::string &why) {
        copy_reason(why, error, error_size);
        return -1;
    };
    if (!d.open)
        return refuse("no dialog is open");
    switch (action) {
    case SIM_PICK:
    case SIM_DOUBLE_CLICK:
        if (d.layout.list_id.empty())
            return refuse("the dialog has no list");
        if (arg < 0 || static_cast<size_t>(arg) >= d.items.size())
            return refuse("there is no list item " + std::to_string(static_cast<long>(arg) + 1) +
                          ": the list holds " + items_text(d.items.size()));
        d.selected = arg;
        run_callback(d.layout.list_id, action == SIM_PICK ? HOST_CB_ACTIVATE : HOST_CB_DOUBLE_CLICK, arg);
        return 0;
    case SIM_ENTER:
        if (d.layout.text_id.empty())
            return refuse("the dialog has no text field");
        run_callback(d.layout.text_id, HOST_CB_ACTIVATE, 0);
        return 0;
    case SIM_PRESS: {
        std::string button = id ? id : "";
        if (kind_of(button) != BUTTON_ITEM) {
            std::string known;
            for (const auto &b : d.layout.buttons)
                known += (known.empty() ? "" : ", ") + b.id;
            return refuse("the dialog has no button '" + button + "'" +
                          (known.empty() ? std::string(" (it has none)") : "; its buttons are " + known));
        }
        run_callback(button, HOST_CB_ACTIVATE, 0);
        return 0;
    }
    case SIM_FILE_ENTRY:
    case SIM_FILE_ENTRY_BARE:
        if (d.layout.menu_id.empty())
            return refuse("the dialog has no menu");
        run_callback(d.layout.menu_id, HOST_CB_ACTIVATE, arg, action == SIM_FILE_ENTRY_BARE);
        return 0;
    case SIM_APPLY:
        run_callback(UF_STYLER_DIALOG_INDEX, HOST_CB_APPLY, 0);
        return 0;
    case SIM_OK:
        // With no OK callback to keep it open, OK closes the dialog.
        if (!run_callback(UF_STYLER_DIALOG_INDEX, HOST_CB_OK, 0) && d.open)
            close_dialog("OK", RESPONSE_OK);
        return 0;
    case SIM_CANCEL:
        close_dialog("cancel", RESPONSE_CANCEL);
        return 0;
    default:
        return refuse("unknown action " + std::to_string(action));
    }
}

HOSTUI_API int UF_STYLER_create_dialog(const char *file_name, const struct host_callback_row *table,
                                       int row_count, void *client_data, int *response)
{
    static const char op[] = "UF_STYLER_create_dialog";
    if (int code = host_enter(op))
        return code;
    dialog_state &d = dialog();
    if (!file_name || !table || !response)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "file name, callback table or response is null");
    if (d.open)
        return host_refuse(op, HOST_ERR_DIALOG_OPEN,
                           "dialog " + std::to_string(d.id) + " is already open; the host shows one at a time");
    std::vector<callback_row> rows;
    if (int code = read_callback_table(op, table, row_count, rows))
        return code;
    dialog_layout layout;
    if (int code = read_layout(op, file_name, rows, layout))
        return code;
    open_dialog(layout, rows, client_data);
    run_open_dialog();
    *response = d.response;
    return 0;
}

} // extern "C"
