#include "picture.h"

#include <cstdio>
#include <vector>

#include "session_text.h"
#include "sim_control.h"
#include "transcript.h"

namespace {

// Marks a rule across the frame in a list of lines; no text shown can hold
// it, as visible() writes control characters as escapes.
const char rule[] = "\f";

// A list longer than this shows LIST_WINDOW of its rows in the frame.
enum { LIST_SHOWN_WHOLE = 30, LIST_WINDOW = 20 };

// Terminal columns: one per character (the texts are Cyrillic and Latin).
size_t columns(const std::string &utf8)
{
    size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string padded(const std::string &utf8, size_t width)
{
    size_t have = columns(utf8);
    return have >= width ? utf8 : utf8 + std::string(width - have, ' ');
}

std::string repeated(const char *piece, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// A text of the plug-in's on one line, control characters as a script
// writes them.
std::string visible(const std::string &utf8)
{
    std::string quoted = quote(utf8);
    std::string out;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\' && (quoted[i + 1] == '"' || quoted[i + 1] == '\\'))
            ++i;
        out += quoted[i];
    }
    return out;
}

// The first count characters of a UTF-8 text, and the rest.
std::string cut(const std::string &utf8, size_t count, std::string *rest)
{
    size_t at = 0, seen = 0;
    while (at < utf8.size()) {
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 && seen++ == count)
            break;
        ++at;
    }
    std::string head = utf8.substr(0, at); // utf8 may be *rest itself
    if (rest)
        *rest = utf8.substr(at);
    return head;
}

// width 0: as wide as the widest line; else lines too long for width
// columns go on under themselves, and a long title is cut short.
std::string framed(std::string title, const std::vector<std::string> &given, size_t width)
{
    const size_t least = 40;
    size_t most = width > 4 + 10 ? width - 4 : 10;
    std::vector<std::string> lines;
    for (const std::string &line : given) {
        if (width == 0 || line == rule || columns(line) <= most) {
            lines.push_back(line);
            continue;
        }
        std::string rest = line;
        lines.push_back(cut(rest, most, &rest));
        while (!rest.empty())
            lines.push_back("    " + cut(rest, most - 4, &rest));
    }
    if (width > 0 && columns(title) + 4 > most)
        title = cut(title, most > 5 ? most - 5 : 1, nullptr) + "…";
    size_t inner = columns(title) + 4;
    for (const std::string &line : lines)
        if (line != rule && columns(line) > inner)
            inner = columns(line);
    if (inner < least)
        inner = width > 0 && most < least ? most : least;
    std::string out = "┌─ " + title + " " + repeated("─", inner - columns(title) - 1) + "┐\n";
    for (const std::string &line : lines) {
        if (line == rule)
            out += "├" + repeated("─", inner + 2) + "┤\n";
        else
            out += "│ " + padded(line, inner) + " │\n";
    }
    return out + "└" + repeated("─", inner + 2) + "┘";
}

std::string navigator_selection()
{
    std::string names;
    for (int i = 0; i < sim_selection_count(); ++i) {
        const char *name = sim_object_name(sim_selection_get(i));
        names += std::string(names.empty() ? "" : ", ") + (name ? name : "?");
    }
    return names.empty() ? "nothing" : names;
}

// The list's rows from index first on, numbered to the width of the
// list's last number, the selected one marked.
void list_lines(int first, int count, std::vector<std::string> &lines)
{
    int selected = sim_list_selected();
    int digits = std::snprintf(nullptr, 0, "%d", sim_list_count());
    for (int i = first; i < first + count && i < sim_list_count(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "  %s %*d  ", i == selected ? ">" : " ", digits, i + 1);
        lines.push_back(number + visible(u(sim_list_item(i))));
    }
}

} // namespace

std::string list_picture(int from, int count)
{
    std::string label = u(sim_list_label());
    int total = sim_list_count();
    std::string out = "list " + quote(label) + ": ";
    if (total == 0)
        return out + "empty";
    int last = count > total - from ? total : from + count;
    out += "items " + std::to_string(from + 1) + "–" + std::to_string(last) + " of " + std::to_string(total);
    std::vector<std::string> lines;
    list_lines(from, last - from, lines);
    for (const std::string &line : lines)
        out += "\n" + line;
    return out;
}

std::string dialog_picture(size_t width)
{
    if (!sim_dialog_is_open())
        return std::string();
    std::vector<std::string> lines;

    int count = sim_list_count();
    std::string list_label = u(sim_list_label());
    if (!list_label.empty() || count > 0) {
        lines.push_back(list_label.empty() ? "(list)" : list_label);
        // A long list shows the rows around its selected item; show list
        // reaches the others.
        int first = 0, shown = count;
        if (count > LIST_SHOWN_WHOLE) {
            int selected = sim_list_selected();
            shown = LIST_WINDOW;
            first = selected < 0 ? 0 : selected - LIST_WINDOW / 2;
            if (first > count - LIST_WINDOW)
                first = count - LIST_WINDOW;
            if (first < 0)
                first = 0;
        }
        if (first > 0)
            lines.push_back("  ⋮ items 1–" + std::to_string(first) + " above");
        list_lines(first, shown, lines);
        if (first + shown < count)
            lines.push_back("  ⋮ items " + std::to_string(first + shown + 1) + "–" + std::to_string(count) + " below");
        if (shown < count)
            lines.push_back("  (show list FROM [COUNT] lists any of them)");
        if (count == 0)
            lines.push_back("  (empty)");
        lines.push_back(rule);
    }
    std::string text_label = u(sim_text_label());
    std::string text = u(sim_text());
    if (!text_label.empty() || !text.empty()) {
        lines.push_back((text_label.empty() ? "(text field)" : text_label) + "  " + quote(text));
        lines.push_back(rule);
    }

    size_t widest = 0;
    for (int i = 0; i < sim_button_count(); ++i)
        if (columns(u(sim_button_label(i))) + 2 > widest)
            widest = columns(u(sim_button_label(i))) + 2;
    for (int i = 0; i < sim_button_count(); ++i)
        lines.push_back(padded("[" + u(sim_button_label(i)) + "]", widest) + "  press " +
                        (sim_button_id(i) ? sim_button_id(i) : ""));
    lines.push_back("[OK] ok   [Apply] apply   [Cancel] cancel");

    int entries = sim_menu_count();
    if (entries > 0) {
        lines.push_back(rule);
        lines.push_back("File menu");
        size_t label_width = 0;
        for (int i = 0; i < entries; ++i)
            if (columns(u(sim_menu_label(i))) > label_width)
                label_width = columns(u(sim_menu_label(i)));
        for (int i = 0; i < entries; ++i)
            lines.push_back("  " + padded(u(sim_menu_label(i)), label_width) + "  file " + std::to_string(i));
    }
    lines.push_back(rule);
    lines.push_back("status line: " + visible(u(sim_status())));

    const char *title = sim_dialog_title();
    return framed(title && *title ? u(title) : "(dialog)", lines, width) + "\n" +
           wrapped("navigator selection: " + navigator_selection(), width, 2);
}

namespace {

std::string desc1_of(host_tag object)
{
    struct sim_attribute a = {};
    if (sim_attribute_find(object, "DESC1", &a) < 0)
        return "(no DESC1)";
    switch (a.type) {
    case HOST_ATTR_STRING: return quote(u(a.text));
    case HOST_ATTR_INTEGER: return "(DESC1 is an integer: " + std::to_string(a.integer) + ")";
    case HOST_ATTR_REAL: {
        char number[64];
        std::snprintf(number, sizeof number, "%g", a.real);
        return std::string("(DESC1 is a real: ") + number + ")";
    }
    case HOST_ATTR_NULL: return "(DESC1 is a null attribute)";
    case HOST_ATTR_TIME: return "(DESC1 is a time: " + u(a.text) + ")";
    case HOST_ATTR_REFERENCE: return "(DESC1 is a reference: " + u(a.text) + ")";
    default: return "(DESC1 of type " + std::to_string(a.type) + ")";
    }
}

struct TreeRow {
    std::string left; // branches, name, selection mark
    host_tag object;
};

void tree_rows(host_tag object, const std::string &lead, const std::string &branch, std::vector<TreeRow> &rows)
{
    bool selected = false;
    for (int i = 0; i < sim_selection_count(); ++i)
        selected = selected || sim_selection_get(i) == object;
    const char *name = sim_object_name(object);
    rows.push_back({lead + branch + (name ? name : "?") + (selected ? " *" : ""), object});
    if (!sim_object_is_group(object))
        return;
    // Members line up under their group's name.
    std::string inner = lead + (branch == "├─ " ? "│  " : branch.empty() ? "" : "   ");
    int members = sim_object_member_count(object);
    for (int i = 0; i < members; ++i)
        tree_rows(sim_object_member(object, i), inner, i + 1 < members ? "├─ " : "└─ ", rows);
}

} // namespace

std::string part_picture()
{
    if (!sim_part_displayed())
        return "no part is displayed";
    host_tag root = sim_part_root();
    if (!sim_part_has_setup() || root == 0)
        return "the displayed part has no CAM setup, so no program tree";
    std::vector<TreeRow> rows;
    tree_rows(root, "", "", rows);
    size_t width = 0;
    for (const TreeRow &row : rows)
        if (columns(row.left) > width)
            width = columns(row.left);
    std::string out = "program tree, DESC1 of each object (* selected in the navigator):";
    for (const TreeRow &row : rows)
        out += "\n" + padded(row.left, width) + "  " + desc1_of(row.object);
    return out;
}

std::string wrapped(const std::string &utf8, size_t width, size_t indent)
{
    if (width == 0 || columns(utf8) <= width)
        return utf8;
    if (indent + 10 > width)
        indent = 0;
    size_t at = utf8.find_first_not_of(' ');
    if (at == std::string::npos)
        return utf8;
    std::string out, line = utf8.substr(0, at);
    bool fresh = true; // the line holds only its indent
    while (at < utf8.size()) {
        size_t end = utf8.find(' ', at);
        if (end == std::string::npos)
            end = utf8.size();
        std::string word = utf8.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        if (!fresh && columns(line) + 1 + columns(word) > width) {
            out += line + "\n";
            line = std::string(indent, ' ');
            fresh = true;
        }
        line += (fresh ? "" : " ") + word;
        fresh = false;
        // A word longer than a line is cut.
        while (columns(line) > width) {
            std::string rest;
            out += cut(line, width, &rest) + "\n";
            line = std::string(indent, ' ') + rest;
        }
    }
    return out + line;
}

int text_columns(const std::string &utf8)
{
    return int(columns(utf8));
}
