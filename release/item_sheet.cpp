// item_sheet: the dialog item sheet of a release, from the dialog file and
// the plug-in's own tables, so the sheet cannot say what the plug-in does not
// do. Whoever builds the real dialog in the host's dialog designer works from
// it.
//
//   item_sheet DIALOG_FILE OUT.md OUT.csv VERSION [PICTURE]
//
// PICTURE: the dialog as simhost draws it (release/dialog-picture.txt, which
// the test release.dialog-picture keeps true), shown in the sheet.
// The callback table and the file menu's table are compiled in from the
// plug-in's sources. This program stands in for the host's side of the
// declarations they use, so it links against no host library and runs in any
// build, a build against a real host's import libraries included.
#define HOSTCORE_BUILD 1
#define HOSTUI_BUILD 1

#include "../src/shell/callback_table.cpp"
#include "../src/shell/file_menu.cpp"

#include <cstdio>
#include <string>
#include <vector>

#include "libhostcore.h"

#include "text/cp1251.h"
#include "text/dialog_file.h"

// What the tables call, never run here. A new callee in either table is a
// link error of this program: add it below.
extern "C" int UF_initialize(void) { return 1; }
extern "C" int UF_terminate(void) { return 0; }
extern "C" int UF_STYLER_create_dialog(const char *, const struct host_callback_row *, int, void *, int *)
{
    return 1;
}
extern "C" int UF_UI_ONT_switch_view(int) { return 0; }
void begin_apply_dialog(void) {}
void capture_templates(int) {}
int start_with_plant_phrases(int) { return 0; }
int restore_plant_phrases(int) { return 0; }
int restore_stored_templates(int) { return 0; }
void clear_template_list(int) {}
void compose_description(int) {}
void add_template(int) {}
void clear_description(int) {}
void load_template_file(int) {}
void save_template_file(int) {}
int apply_description(int) { return 0; }
void merge_from_part(int) {}
void show_about(int) {}

namespace {

// The tables hold function pointers; the sheet needs their names. A renamed
// function is a compile error here, a new one a run-time refusal below.
#define NAMED(function) {function, #function}
struct handler_name {
    host_dialog_callback handler;
    const char *name;
};
const handler_name handler_names[] = {
    NAMED(on_dialog_built), NAMED(on_ok), NAMED(on_apply), NAMED(on_about), NAMED(on_file_option),
    NAMED(ignore_activate), NAMED(on_compose), NAMED(on_add_template), NAMED(on_clear_description),
    {nullptr, nullptr}};
struct action_name {
    dialog_handler action;
    const char *name;
};
const action_name action_names[] = {
    NAMED(load_template_file), NAMED(save_template_file), NAMED(clear_template_list), NAMED(restore_templates),
    NAMED(merge_from_part), {nullptr, nullptr}};
#undef NAMED

struct kind_name {
    int kind;
    const char *name;
};
const kind_name kind_names[] = {
    {HOST_CB_ACTIVATE, "activate"}, {HOST_CB_DOUBLE_CLICK, "double click"}, {HOST_CB_OK, "OK"},
    {HOST_CB_APPLY, "Apply"},       {HOST_CB_CONSTRUCT, "construct"},      {HOST_CB_TERMINATOR, nullptr}};

// The menu's own title: the dialog file names only its entries.
const char *const menu_title = "Файл";

// The host's buttons of every dialog, each the callback kind it raises (none:
// the host closes the dialog itself) and what the plug-in does then.
struct dialog_button {
    const char *label;
    int kind;
    const char *does;
};
const dialog_button dialog_buttons[] = {
    {"OK", HOST_CB_OK,
     "writes the description of `WIDE_S_DESC` as `DESC1` onto every program and operation selected in the "
     "operation navigator, then closes the dialog (it stays open when the empty-field question is not answered "
     "Clear)"},
    {"Apply", HOST_CB_APPLY,
     "writes the description the same way; the dialog stays open for the next selection"},
    {"Cancel", HOST_CB_TERMINATOR, "closes the dialog and writes nothing"},
    {nullptr, 0, nullptr}};

int refuse(const std::string &what)
{
    std::fprintf(stderr, "item_sheet: %s\n", what.c_str());
    return 1;
}

struct bound_callback {
    std::string item_id, kind, handler;
    int code;
    bool launches;
};

struct sheet_item {
    std::string id, kind, label; // UTF-8
};

struct menu_entry {
    int index;
    std::string label, action;
};

// Markdown table cells: the characters that would end a cell or start markup.
std::string md(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "<br>";
        else if (std::string("\\|*_`[]<>#").find(c) != std::string::npos)
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

std::string csv(const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

bool write_file(const char *path, const std::string &content)
{
    std::FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    return std::fclose(file) == 0 && written;
}


// What the designer makes of each kind of item, beyond its id and label: the
// plug-in relies on these. Sizes are what makes the dialog usable: the host
// scrolls past them.
enum { LIST_ROWS_SHOWN = 10, FIELD_CHARACTERS_SHOWN = 60 };
struct kind_design {
    const char *kind;
    std::string make;
};
const kind_design kind_designs[] = {
    {"button", "a push button; switch on its activate callback"},
    {"menu", "a button with a pull-down of command entries, in exactly the order of the menu's table below: "
             "choosing one reports its index (from 0) to the menu's activate callback"},
    {"list", "a list of single-line texts with single selection (one item selected at a time, never several); "
             "about " + std::to_string(LIST_ROWS_SHOWN) + " rows shown and " +
                 std::to_string(FIELD_CHARACTERS_SHOWN) + " characters wide, scrolling beyond; its initial "
                 "items are the phrases below; switch on its activate and double-click callbacks"},
    {"text", "a one-line text field taking up to " + std::to_string(int(HOST_ATTR_TEXT_MAX)) +
                 " characters (the longest DESC1 the plug-in writes; it reads at most that many), about " +
                 std::to_string(FIELD_CHARACTERS_SHOWN) + " characters wide; switch on its activate callback"},
    {nullptr, ""}};

// Everything the sheet says, gathered and checked against the plug-in's
// tables before a line of it is written.
struct sheet {
    std::string dialog_path, version, title, picture;
    dialog_layout layout;
    std::vector<sheet_item> items;
    std::vector<bound_callback> callbacks;
    std::vector<menu_entry> menu;
};

// The dialog file's items in their order, each with its kind.
void gather_items(sheet &s)
{
    const dialog_layout &layout = s.layout;
    for (const std::string &id : layout.item_order) {
        sheet_item item{id, "", ""};
        for (const auto &button : layout.buttons)
            if (button.id == id)
                item = {id, "button", simtext::cp1251_to_utf8(button.label)};
        if (id == layout.menu_id)
            item = {id, "menu", menu_title};
        if (id == layout.list_id)
            item = {id, "list", simtext::cp1251_to_utf8(layout.list_label)};
        if (id == layout.text_id)
            item = {id, "text", simtext::cp1251_to_utf8(layout.text_label)};
        s.items.push_back(item);
    }
}

// Each row of the callback table, named; "" or the refusal.
std::string bind_callbacks(sheet &s)
{
    int row = 0;
    for (const host_callback_row *r = callback_table; r->kind != HOST_CB_TERMINATOR; ++r) {
        std::string at = "callback row " + std::to_string(++row);
        std::string id = r->item_id ? r->item_id : "";
        bool known_item = id == UF_STYLER_DIALOG_INDEX;
        for (const sheet_item &item : s.items)
            known_item = known_item || item.id == id;
        if (!known_item)
            return at + " binds item " + id + ", which " + s.dialog_path + " does not define";
        const kind_name *kind = kind_names;
        while (kind->name && kind->kind != r->kind)
            ++kind;
        if (!kind->name)
            return at + " (" + id + ") has callback kind " + std::to_string(r->kind) +
                   ", which this program cannot name: add it to kind_names";
        const handler_name *handler = handler_names;
        while (handler->name && handler->handler != r->handler)
            ++handler;
        if (!handler->name)
            return at + " (" + id + ") has a handler this program cannot name: add it to handler_names";
        s.callbacks.push_back({id, kind->name, handler->name, r->kind, r->flag != 0});
    }
    return "";
}

// The file menu's entries with the plug-in's action of each; "" or the refusal.
std::string bind_menu(sheet &s)
{
    for (size_t i = 0; i < s.layout.menu_labels.size(); ++i)
        s.menu.push_back({int(i), simtext::cp1251_to_utf8(s.layout.menu_labels[i]), ""});
    for (const file_option *option = file_options; option->action; ++option) {
        std::string at = "file menu entry " + std::to_string(option->index);
        const action_name *action = action_names;
        while (action->name && action->action != option->action)
            ++action;
        if (!action->name)
            return at + " has an action this program cannot name: add it to action_names";
        if (option->index < 0 || size_t(option->index) >= s.menu.size())
            return at + " (" + action->name + ") has no entry in " + s.dialog_path + "'s menu " + s.layout.menu_id;
        s.menu[size_t(option->index)].action = action->name;
    }
    for (const menu_entry &entry : s.menu)
        if (entry.action.empty())
            return s.dialog_path + ": menu entry " + std::to_string(entry.index) + " \"" + entry.label +
                   "\" runs nothing in the plug-in";
    return "";
}

// The callback the table binds to one of the dialog's own buttons (the last
// row that binds it), or none.
const bound_callback *button_callback(const sheet &s, int kind)
{
    const bound_callback *found = nullptr;
    for (const bound_callback &c : s.callbacks)
        if (c.item_id == UF_STYLER_DIALOG_INDEX && c.code == kind)
            found = &c;
    return found;
}

std::string callbacks_cell(const sheet &s, const std::string &id)
{
    std::string cell;
    for (const bound_callback &c : s.callbacks)
        if (c.item_id == id)
            cell += (cell.empty() ? "" : "; ") + md(c.kind) + " (" + std::to_string(c.code) + ") → `" + c.handler +
                    "`" + (c.launches ? ", launches a dialog" : "");
    return cell.empty() ? std::string("none") : cell;
}

std::string sheet_head(const sheet &s)
{
    return "# velmora " + s.version + ": dialog item sheet\n\n"
           "Made by the build from `velmora.dlg` and the plug-in's callback table; do not edit it by hand.\n"
           "Build the host's dialog from it in the host's dialog designer, with every id exactly as written,\n"
           "and save it as `velmora.dlg` in the host's dialog folder (`docs/real-host.md`, step 5). What the\n"
           "designer calls each kind of item, and where it sets sizes, selection and callbacks, the host's own\n"
           "documentation says.\n"
           "The texts are shown here in UTF-8; the plug-in itself uses code page 1251.\n\n";
}

std::string items_section(const sheet &s)
{
    std::string m = "## Items\n\n"
                    "| column | what |\n|---|---|\n"
                    "| # | the item's place in the dialog, from the top; the dialog itself has none |\n"
                    "| id | the item's id: type it exactly, the plug-in finds the item by it |\n"
                    "| kind | what to make in the designer: a button, a menu (its entries below), a list or a text "
                    "field (each kind in full under \"Making each item\") |\n"
                    "| label | the text the item shows |\n"
                    "| callbacks | each callback to switch on for the item in the designer: its kind, the host's code "
                    "of it, and the plug-in's handler, for reference (the plug-in binds its handlers itself); "
                    "\"launches a dialog\" where the callback opens a dialog of its own |\n\n";
    m += "| # | id | kind | label | callbacks (kind (code) → handler) |\n|---|---|---|---|---|\n";
    m += "| | `" UF_STYLER_DIALOG_INDEX "` | dialog | " + md(s.title) + " | " +
         callbacks_cell(s, UF_STYLER_DIALOG_INDEX) + " |\n";
    for (size_t i = 0; i < s.items.size(); ++i)
        m += "| " + std::to_string(i + 1) + " | `" + s.items[i].id + "` | " + s.items[i].kind + " | " +
             md(s.items[i].label) + " | " + callbacks_cell(s, s.items[i].id) + " |\n";
    return m;
}

// Each item's kind as the designer makes it, and the dialog as simhost draws it.
std::string design_section(const sheet &s)
{
    std::string m = "\n## Making each item\n\n"
                    "| id | kind | make it |\n|---|---|---|\n"
                    "| `" UF_STYLER_DIALOG_INDEX "` | dialog | the dialog itself, titled as above, with the host's "
                    "OK, Apply and Cancel buttons at its foot and its construct, OK and Apply callbacks switched on; "
                    "wide enough for the list and the text field |\n";
    for (const sheet_item &item : s.items) {
        const kind_design *d = kind_designs;
        while (d->kind && item.kind != d->kind)
            ++d;
        m += "| `" + item.id + "` | " + item.kind + " | " + md(d->kind ? d->make : std::string("")) + " |\n";
    }
    if (!s.picture.empty())
        m += "\n## The dialog as simhost draws it\n\n"
             "The stand-in host's drawing of this dialog, top to bottom: the list, the text field, the buttons,\n"
             "the OK / Apply / Cancel row and the file menu's entries (the words after each are simhost's\n"
             "commands, not labels). The host's designer lays the same items out in its own way.\n\n```\n" +
             s.picture + "```\n";
    return m;
}

std::string buttons_menu_phrases(const sheet &s)
{
    std::string m = "\n## The dialog's buttons OK, Apply and Cancel\n\n"
                    "The host's own buttons at the foot of the dialog: give the dialog all three, and switch on its OK "
                    "and\nApply callbacks (the dialog's row above).\n\n"
                    "| button | callback (code) → handler | what it does |\n|---|---|---|\n";
    for (const dialog_button *b = dialog_buttons; b->label; ++b) {
        const bound_callback *c = button_callback(s, b->kind);
        std::string bound = c ? md(c->kind) + " (" + std::to_string(c->code) + ") → `" + c->handler + "`"
                              : "none: the host closes the dialog";
        m += std::string("| ") + b->label + " | " + bound + " | " + b->does + " |\n";
    }
    if (!s.layout.menu_id.empty()) {
        m += "\n## Entries of the menu `" + s.layout.menu_id + "`, in order\n\n"
             "The plug-in tells them apart by their index only: make them in exactly this order. `index` is the\n"
             "entry's place, from 0; `runs` is the plug-in's action for it, for reference.\n\n"
             "| index | label | runs |\n|---|---|---|\n";
        for (const menu_entry &entry : s.menu)
            m += "| " + std::to_string(entry.index) + " | " + md(entry.label) + " | `" + entry.action + "` |\n";
    }
    if (!s.layout.list_id.empty()) {
        m += "\n## Initial phrases of the list `" + s.layout.list_id + "`, in order\n\n"
             "The phrases the list starts with (`#`: the place in the list, from 1), unless the plant's phrase list\n"
             "`velmora-templates.txt` or `VELMORA_TEMPLATES` replaces them (`docs/real-host.md`, step 6).\n\n"
             "| # | phrase |\n|---|---|\n";
        for (size_t i = 0; i < s.layout.items.size(); ++i)
            m += "| " + std::to_string(i + 1) + " | " + md(simtext::cp1251_to_utf8(s.layout.items[i])) + " |\n";
    }
    return m;
}

const char csv_columns_text[] =
    "\n## The CSV file\n\n"
    "`velmora-dialog-items.csv` holds the same facts, one record a line, for spreadsheet programs:\n\n"
    "| column | what |\n|---|---|\n"
    "| record | what the line is: `dialog`, `item`, `callback` (of the item above), `dialog button`, "
    "`menu entry` or `phrase` |\n"
    "| item_id | the id of the item (`UF_STYLER_DIALOG_INDEX`: the dialog itself) |\n"
    "| kind | the item's kind |\n"
    "| position | an item's or phrase's place (from 1), a menu entry's index (from 0), a button's place |\n"
    "| label | the text shown |\n"
    "| callback, callback_code | the callback to switch on, and the host's code of it |\n"
    "| handler | the plug-in's handler or action, for reference |\n"
    "| launches_dialog | `yes` where the callback opens a dialog of its own, `no` where it does not |\n";

// One record a line: the dialog and its items, each item's callbacks, the
// menu's entries and the list's phrases.
std::string csv_sheet(const sheet &s)
{
    std::string c = "\xEF\xBB\xBF" // so spreadsheet programs read it as UTF-8
                    "record,item_id,kind,position,label,callback,callback_code,handler,launches_dialog\r\n";
    auto line = [&](std::vector<std::string> fields) {
        for (size_t i = 0; i < fields.size(); ++i)
            c += (i ? "," : "") + csv(fields[i]);
        c += "\r\n";
    };
    auto callback_lines = [&](const std::string &id, const std::string &kind) {
        for (const bound_callback &b : s.callbacks)
            if (b.item_id == id)
                line({"callback", id, kind, "", "", b.kind, std::to_string(b.code), b.handler, b.launches ? "yes" : "no"});
    };
    line({"dialog", UF_STYLER_DIALOG_INDEX, "dialog", "", s.title, "", "", "", ""});
    callback_lines(UF_STYLER_DIALOG_INDEX, "dialog");
    for (size_t i = 0; i < s.items.size(); ++i) {
        line({"item", s.items[i].id, s.items[i].kind, std::to_string(i + 1), s.items[i].label, "", "", "", ""});
        callback_lines(s.items[i].id, s.items[i].kind);
    }
    int place = 0;
    for (const dialog_button *b = dialog_buttons; b->label; ++b) {
        const bound_callback *found = button_callback(s, b->kind);
        bound_callback bound = found ? *found : bound_callback{"", "", "", 0, false};
        line({"dialog button", UF_STYLER_DIALOG_INDEX, "button", std::to_string(++place), b->label, bound.kind,
              bound.kind.empty() ? "" : std::to_string(bound.code), bound.handler,
              bound.kind.empty() ? "" : bound.launches ? "yes" : "no"});
    }
    for (const menu_entry &entry : s.menu)
        line({"menu entry", s.layout.menu_id, "menu", std::to_string(entry.index), entry.label, "", "", entry.action, ""});
    for (size_t i = 0; i < s.layout.items.size(); ++i)
        line({"phrase", s.layout.list_id, "list", std::to_string(i + 1), simtext::cp1251_to_utf8(s.layout.items[i]),
              "", "", "", ""});
    return c;
}

bool read_text(const char *path, std::string &text)
{
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
        return false;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, got);
    bool read = !std::ferror(file);
    std::fclose(file);
    return read;
}

// The sheet from the dialog file and the tables; "" or the refusal.
std::string gather(sheet &s)
{
    dialog_file_problem problem;
    if (!read_dialog_file(s.dialog_path, s.layout, problem))
        return s.dialog_path + (problem.line ? ":" + std::to_string(problem.line) : std::string()) + ": " +
               problem.what;
    gather_items(s);
    std::string refusal = bind_callbacks(s);
    if (refusal.empty())
        refusal = bind_menu(s);
    for (const dialog_button *b = dialog_buttons; refusal.empty() && b->label; ++b)
        if (b->kind != HOST_CB_TERMINATOR && !button_callback(s, b->kind))
            refusal = std::string("the callback table binds nothing to the dialog's ") + b->label + " button";
    s.title = simtext::cp1251_to_utf8(s.layout.title);
    return refusal;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6)
        return refuse("usage: item_sheet DIALOG_FILE OUT.md OUT.csv VERSION [PICTURE]");
    sheet s;
    s.dialog_path = argv[1];
    s.version = argv[4];
    if (argc == 6 && !read_text(argv[5], s.picture))
        return refuse(std::string("cannot read the dialog's picture ") + argv[5]);
    std::string refusal = gather(s);
    if (!refusal.empty())
        return refuse(refusal);
    std::string m = sheet_head(s) + items_section(s) + design_section(s) + buttons_menu_phrases(s) + csv_columns_text;
    if (!write_file(argv[2], m))
        return refuse(std::string("cannot write ") + argv[2]);
    if (!write_file(argv[3], csv_sheet(s)))
        return refuse(std::string("cannot write ") + argv[3]);
    return 0;
}
