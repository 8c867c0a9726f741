// The one dialog the host shows at a time: building it from the dialog file
// and the plug-in's callback table, the user's actions, and its item values.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "dialog_file.h"
#include "host_calls.h"
#include "text/cp1251.h"

namespace {

const char DEFAULT_DIALOG_NAME[] = "velmora.dlg";

// How the dialog closed, as UF_STYLER_create_dialog's response: OK and
// Cancel by their buttons; a callback that closes it by what fired it.
enum {
    RESPONSE_OK = HOST_RESPONSE_OK,
    RESPONSE_CANCEL = HOST_RESPONSE_CANCEL,
    RESPONSE_APPLY = HOST_RESPONSE_APPLY,
    RESPONSE_ITEM = HOST_RESPONSE_PICK
};

enum item_kind { NO_ITEM, DIALOG_ITEM, BUTTON_ITEM, MENU_ITEM, LIST_ITEM, TEXT_ITEM };

struct kind_name {
    int kind;
    const char *name;
};

const kind_name kind_names[] = {
    {HOST_CB_ACTIVATE, "activate"}, {HOST_CB_DOUBLE_CLICK, "double-click"}, {HOST_CB_OK, "OK"},
    {HOST_CB_APPLY, "Apply"},       {HOST_CB_CONSTRUCT, "construct"},       {0, nullptr}};

struct callback_row {
    std::string item_id;
    int kind;
    host_dialog_callback handler;
};

struct dialog_state {
    std::string file; // the configured dialog file, UTF-8
    bool open = false;
    int id = 0;
    int next_id = 1;
    // The last dialog's, kept after it closes so its end state can be read.
    dialog_layout layout;
    // A deque: a merge puts every value at the top, N insertions in front.
    std::deque<std::string> items;
    // Counts changes of items, so a viewer can tell its copy is stale
    // without comparing the whole list.
    unsigned long items_version = 0;
    int selected = -1;
    std::string text;
    std::vector<callback_row> callbacks;
    void *client_data = nullptr;
    int response = 0;
};

dialog_state &dialog()
{
    static dialog_state state;
    return state;
}

std::string kind_text(int kind)
{
    std::string text = "kind " + std::to_string(kind);
    for (const kind_name *k = kind_names; k->name; ++k)
        if (k->kind == kind)
            return text + " (" + k->name + ")";
    return text;
}

std::string items_text(size_t n)
{
    return std::to_string(n) + (n == 1 ? " item" : " items");
}

item_kind kind_in(const dialog_layout &l, const std::string &id)
{
    if (id.empty())
        return NO_ITEM;
    if (id == UF_STYLER_DIALOG_INDEX)
        return DIALOG_ITEM;
    for (const auto &b : l.buttons)
        if (b.id == id)
            return BUTTON_ITEM;
    if (id == l.menu_id)
        return MENU_ITEM;
    if (id == l.list_id)
        return LIST_ITEM;
    if (id == l.text_id)
        return TEXT_ITEM;
    return NO_ITEM;
}

item_kind kind_of(const std::string &id)
{
    return kind_in(dialog().layout, id);
}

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

void close_dialog(const char *how, int response)
{
    dialog_state &d = dialog();
    d.open = false;
    d.response = response;
    const struct sim_hooks *hooks = sim_hooks();
    if (hooks->dialog_closed)
        hooks->dialog_closed(how);
}

void run_row(const callback_row &row, int value)
{
    dialog_state &d = dialog();
    host_item_value event;
    std::memset(&event, 0, sizeof event);
    event.reason = row.kind;
    event.item_id = row.item_id.c_str();
    event.subitem_index = value;
    event.indicator = HOST_VALUE_INTEGER;
    event.value.integer = value;
    sim_capture_drain(0);
    int result = row.handler(d.id, d.client_data, &event);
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
bool run_callback(const std::string &item, int kind, int value)
{
    for (const callback_row &row : dialog().callbacks) {
        if (row.item_id == item && row.kind == kind) {
            run_row(row, value);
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

int check_dialog(const char *operation, int dialog_id)
{
    const dialog_state &d = dialog();
    if (!d.open)
        return host_refuse(operation, HOST_ERR_NO_DIALOG,
                           "dialog " + std::to_string(dialog_id) + " is not open (no dialog is open)");
    if (dialog_id != d.id)
        return host_refuse(operation, HOST_ERR_NO_DIALOG,
                           "dialog " + std::to_string(dialog_id) + " is not open; the open dialog is " +
                               std::to_string(d.id));
    return 0;
}

void hand_out_text(host_item_value *value, const std::string &text, const std::string &item)
{
    char *copy = static_cast<char *>(sim_memory_hand_out(text.size() + 1, SIM_MEMORY_ASK));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    sim_memory_describe(copy, ("the text of an ask of " + item + " (code 2)").c_str(), 0);
    value->count = 1;
    value->indicator = HOST_VALUE_TEXT;
    value->value.string = copy;
}

// The strings follow the array in the same block, so that whichever call
// gives it back frees both.
void hand_out_items(host_item_value *value, const std::string &item)
{
    const std::deque<std::string> &items = dialog().items;
    char **array = nullptr;
    if (!items.empty()) {
        size_t size = items.size() * sizeof(char *);
        for (const auto &text : items)
            size += text.size() + 1;
        array = static_cast<char **>(sim_memory_hand_out(size, SIM_MEMORY_STRING_ARRAY));
        sim_memory_describe(array, ("the array of an ask of " + item + " (code 6)").c_str(),
                            static_cast<int>(items.size()));
        char *text = reinterpret_cast<char *>(array + items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            array[i] = text;
            std::memcpy(text, items[i].c_str(), items[i].size() + 1);
            text += items[i].size() + 1;
        }
    }
    value->count = static_cast<int>(items.size());
    value->indicator = HOST_VALUE_TEXTS;
    value->value.strings = array;
}

std::string no_code(const std::string &item, int attr)
{
    return item + " has no attribute code " + std::to_string(attr);
}

void copy_reason(const std::string &why, char *error, size_t error_size)
{
    if (!error || error_size == 0)
        return;
    size_t n = why.size() < error_size - 1 ? why.size() : error_size - 1;
    std::memcpy(error, why.c_str(), n);
    error[n] = '\0';
}

} // namespace

extern "C" {

SIMUI_API void sim_dialog_file_set(const char *path_utf8)
{
    dialog().file = path_utf8 ? path_utf8 : "";
}

SIMUI_API const char *sim_dialog_file(void)
{
    return dialog().file.c_str();
}

SIMUI_API int sim_dialog_is_open(void)
{
    return dialog().open ? 1 : 0;
}

SIMUI_API const char *sim_dialog_title(void)
{
    return dialog().layout.title.c_str();
}

SIMUI_API int sim_list_count(void)
{
    return static_cast<int>(dialog().items.size());
}

SIMUI_API const char *sim_list_item(int index)
{
    const auto &items = dialog().items;
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return nullptr;
    return items[index].c_str();
}

SIMUI_API unsigned long sim_list_version(void)
{
    return dialog().items_version;
}

SIMUI_API int sim_list_selected(void)
{
    return dialog().selected;
}

SIMUI_API const char *sim_list_label(void)
{
    return dialog().layout.list_label.c_str();
}

SIMUI_API const char *sim_text(void)
{
    return dialog().text.c_str();
}

SIMUI_API const char *sim_text_label(void)
{
    return dialog().layout.text_label.c_str();
}

SIMUI_API int sim_menu_count(void)
{
    return static_cast<int>(dialog().layout.menu_labels.size());
}

SIMUI_API const char *sim_menu_label(int index)
{
    const auto &labels = dialog().layout.menu_labels;
    if (index < 0 || static_cast<size_t>(index) >= labels.size())
        return nullptr;
    return labels[index].c_str();
}

SIMUI_API int sim_button_count(void)
{
    return static_cast<int>(dialog().layout.buttons.size());
}

SIMUI_API const char *sim_button_id(int index)
{
    const auto &buttons = dialog().layout.buttons;
    if (index < 0 || static_cast<size_t>(index) >= buttons.size())
        return nullptr;
    return buttons[index].id.c_str();
}

SIMUI_API const char *sim_button_label(int index)
{
    const auto &buttons = dialog().layout.buttons;
    if (index < 0 || static_cast<size_t>(index) >= buttons.size())
        return nullptr;
    return buttons[index].label.c_str();
}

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
        if (d.layout.menu_id.empty())
            return refuse("the dialog has no menu");
        run_callback(d.layout.menu_id, HOST_CB_ACTIVATE, arg);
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

SIMUI_API void sim_text_type(const char *text)
{
    dialog().text = text ? text : "";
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
    bool terminated = false;
    for (int i = 0; i < row_count && !terminated; ++i) {
        const host_callback_row &row = table[i];
        std::string where = "callback table row " + std::to_string(i + 1);
        if (row.kind == HOST_CB_TERMINATOR) {
            terminated = true;
        } else if (!row.item_id) {
            return host_refuse(op, HOST_ERR_BAD_TABLE, where + " names no item");
        } else if (!row.handler) {
            return host_refuse(op, HOST_ERR_BAD_TABLE,
                               where + " (" + row.item_id + " " + kind_text(row.kind) + ") has no handler");
        } else {
            rows.push_back({row.item_id, row.kind, row.handler});
        }
    }
    if (!terminated)
        return host_refuse(op, HOST_ERR_BAD_TABLE,
                           "the callback table has no terminator row (kind -1) within its " +
                               std::to_string(row_count) + " rows");

    std::string given = simtext::cp1251_to_utf8(base_name(file_name));
    if (d.file.empty())
        return fail_defined(op, given + ": the host has no dialog file set up");
    std::string configured = base_name(d.file);
    if (!same_name(given, configured) && !same_name(given, DEFAULT_DIALOG_NAME))
        return fail_defined(op, given + ": no such dialog file; the host has " + configured);

    dialog_layout layout;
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

    d.layout = layout;
    d.items.assign(layout.items.begin(), layout.items.end());
    ++d.items_version;
    d.selected = -1;
    d.text.clear();
    d.callbacks = rows;
    d.client_data = client_data;
    d.id = d.next_id++;
    d.response = 0;
    d.open = true;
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
    *response = d.response;
    return 0;
}

HOSTUI_API int UF_STYLER_ask_value(int dialog_id, struct host_item_value *value)
{
    static const char op[] = "UF_STYLER_ask_value";
    if (int code = host_enter(op)) {
        if (value) {
            value->value.string = nullptr;
            value->count = 0;
        }
        return code;
    }
    if (!value)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the record is null");
    if (int code = check_dialog(op, dialog_id))
        return code;
    if (!value->item_id)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the record names no item");
    const dialog_state &d = dialog();
    std::string item = value->item_id;
    item_kind kind = kind_of(item);
    int attr = value->item_attr;
    if (kind == NO_ITEM)
        return host_refuse(op, HOST_ERR_UNKNOWN_ITEM, "the dialog has no item " + item);
    if (kind == TEXT_ITEM && attr == HOST_ITEM_VALUE) {
        hand_out_text(value, d.text, item);
        return 0;
    }
    if (kind == LIST_ITEM && attr == HOST_ITEM_VALUE) {
        hand_out_text(value, d.selected >= 0 ? d.items[d.selected] : std::string(), item);
        return 0;
    }
    if (kind == LIST_ITEM && attr == HOST_ITEM_LIST_ALL) {
        hand_out_items(value, item);
        return 0;
    }
    if (kind == LIST_ITEM && (attr == HOST_ITEM_LIST_INSERT || attr == HOST_ITEM_LIST_DELETE))
        return host_refuse(op, HOST_ERR_BAD_ITEM_ATTR,
                           item + ": attribute code " + std::to_string(attr) + " can be set, not asked");
    return host_refuse(op, HOST_ERR_BAD_ITEM_ATTR, no_code(item, attr));
}

HOSTUI_API int UF_STYLER_set_value(int dialog_id, struct host_item_value *value)
{
    static const char op[] = "UF_STYLER_set_value";
    if (int code = host_enter(op))
        return code;
    if (!value)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the record is null");
    if (int code = check_dialog(op, dialog_id))
        return code;
    if (!value->item_id)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the record names no item");
    dialog_state &d = dialog();
    std::string item = value->item_id;
    item_kind kind = kind_of(item);
    int attr = value->item_attr;
    int index = value->subitem_index;
    size_t count = d.items.size();
    if (kind == NO_ITEM)
        return host_refuse(op, HOST_ERR_UNKNOWN_ITEM, "the dialog has no item " + item);

    if (kind == TEXT_ITEM && attr == HOST_ITEM_VALUE) {
        if (!value->value.string)
            return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the text for " + item + " is null");
        d.text = value->value.string;
        return 0;
    }
    if (kind != LIST_ITEM)
        return host_refuse(op, HOST_ERR_BAD_ITEM_ATTR, no_code(item, attr));
    switch (attr) {
    case HOST_ITEM_VALUE:
        if (index < 0 || static_cast<size_t>(index) >= count)
            return host_refuse(op, HOST_ERR_INDEX_RANGE,
                               item + ": cannot select sub-item " + std::to_string(index) + ", the list holds " +
                                   items_text(count));
        d.selected = index;
        return 0;
    case HOST_ITEM_LIST_INSERT:
        if (!value->value.string)
            return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the text to insert into " + item + " is null");
        if (index < 0 || static_cast<size_t>(index) > count)
            return host_refuse(op, HOST_ERR_INDEX_RANGE,
                               item + ": cannot insert at sub-item " + std::to_string(index) + ", the list holds " +
                                   items_text(count) + " (0 to " + std::to_string(count) + " allowed)");
        d.items.insert(d.items.begin() + index, value->value.string);
        ++d.items_version;
        if (d.selected >= index)
            ++d.selected;
        return 0;
    case HOST_ITEM_LIST_DELETE:
        if (index != -1)
            return host_refuse(op, HOST_ERR_INDEX_RANGE,
                               item + ": attribute code 14 removes every item with sub-item -1, not " +
                                   std::to_string(index));
        d.items.clear();
        ++d.items_version;
        d.selected = -1;
        return 0;
    case HOST_ITEM_LIST_ALL:
        return host_refuse(op, HOST_ERR_BAD_ITEM_ATTR, item + ": attribute code 6 can be asked, not set");
    default:
        return host_refuse(op, HOST_ERR_BAD_ITEM_ATTR, no_code(item, attr));
    }
}

// Not failable: it only releases. Like the host it frees whatever the
// record's value points at, so a text the plug-in put in, or an array it
// gave back already, is caught here; the record itself carries no stamp.
HOSTUI_API int UF_STYLER_free_value(struct host_item_value *value)
{
    static const char op[] = "UF_STYLER_free_value";
    if (!value)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the record is null");
    void *held = nullptr;
    int kinds = 0;
    switch (value->indicator) {
    case HOST_VALUE_TEXT:
        held = value->value.string;
        kinds = SIM_MEMORY_ASK;
        break;
    case HOST_VALUE_TEXTS:
        held = value->value.strings;
        kinds = SIM_MEMORY_STRING_ARRAY;
        break;
    case HOST_VALUE_INTEGERS:
        held = value->value.integers;
        break;
    case HOST_VALUE_REALS:
        held = value->value.reals;
        break;
    case HOST_VALUE_INTEGER:
    case HOST_VALUE_REAL:
    case HOST_VALUE_SELECTION:
        return 0;
    default: {
        std::string what = std::string(op) + ": the record of " + (value->item_id ? value->item_id : "no item") +
                           " has indicator " + std::to_string(value->indicator) +
                           ", no value type; the host would free what it points at";
        sim_check_failed(what.c_str(), "indicator 0 to 6", std::to_string(value->indicator).c_str());
        return HOST_ERR_FOREIGN_MEMORY;
    }
    }
    if (!held)
        return 0;
    std::string call = std::string(op) + " of the " + (value->item_id ? value->item_id : "(no item)") +
                       " record (code " + std::to_string(value->item_attr) + ")";
    return sim_memory_give_back(held, kinds, call.c_str()) == 0 ? 0 : HOST_ERR_FOREIGN_MEMORY;
}

} // extern "C"
