/*
 * Turns the text of a dialog file into a dialog_layout, line by line, and stops at the first
 * problem with its line number. A line is checked for control bytes, split into words, then
 * matched by its first word against a table that gives the word count and the reader to call. The
 * readers share one parse_state, so whether a line is accepted can depend on the lines above it.
 * On failure the layout keeps what was read up to then, so a caller must look at the result before
 * using it.
 */
#include "text/dialog_file.h"

#include <cstdio>
#include <map>

#include "libhostui.h"
#include "text/whole_file.h"
#include "text/words.h"

namespace {

using simtext::Word;

// Lives for one parse. The layout is the caller's, held by reference, so the readers write
// straight into it.
struct parse_state {
    dialog_layout &layout;
    // Buttons, menu, list and text share this one id space: a button and a list cannot have the
    // same id.
    std::map<std::string, int> defined; // id -> line
    int line = 0;
    bool has_dialog = false, has_list = false, has_text = false, has_menu = false;
};

// Takes the 1251 form, since that is what the plug-in sees. A word without one fails here, with
// the role in front: `dialog ä` gives "title: 'ä' (U+00E4) is not in code page 1251 (column 8)".
bool text_of(const Word &word, const char *role, std::string &out, std::string &what)
{
    if (!word.text_error.empty()) {
        what = std::string(role) + ": " + word.text_error;
        return false;
    }
    out = word.cp1251;
    return true;
}

// Records a good id in three places: the map for finding duplicates, item_order for the order of
// lines, and out for the field of the line's own item. A refused id is recorded in none of them.
bool define_id(parse_state &state, const Word &word, std::string &out, std::string &what)
{
    const std::string &id = word.utf8;
    bool plain = !id.empty();
    // Looks at UTF-8 bytes. Those of a non-ASCII letter lie outside these ranges, so such an id is
    // refused; "" already failed through the start value of plain.
    for (char c : id)
        plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    if (!plain) {
        what = "item id '" + id + "' must be letters, digits and '_'";
        return false;
    }
    if (id == UF_STYLER_DIALOG_INDEX) {
        // The macro must be a string literal, as it is joined to the next one at compile time.
        what = UF_STYLER_DIALOG_INDEX " is the dialog itself, not an item id";
        return false;
    }
    auto earlier = state.defined.find(id);
    if (earlier != state.defined.end()) {
        what = "item id " + id + " is already defined on line " + std::to_string(earlier->second);
        return false;
    }
    state.defined[id] = state.line;
    state.layout.item_order.push_back(id);
    out = id;
    return true;
}

// Sets the flag on the first call and refuses the next. Readers call it before define_id, so a
// second `list` line is reported as a second list even when its id is a duplicate too.
bool once(bool &seen, const char *keyword, std::string &what)
{
    if (seen) {
        what = std::string("a dialog file has at most one `") + keyword + "` line";
        return false;
    }
    seen = true;
    return true;
}

// w[0] is the keyword. read_line has checked the word count against the table, so the indexes used
// here and in the other readers exist.
bool read_dialog_line(parse_state &s, const std::vector<Word> &w, std::string &what)
{
    return once(s.has_dialog, "dialog", what) && text_of(w[1], "title", s.layout.title, what);
}

bool read_button_line(parse_state &s, const std::vector<Word> &w, std::string &what)
{
    // Built aside and added once both id and label are good, so the layout gets no button without
    // its label.
    dialog_layout::button b;
    if (!define_id(s, w[1], b.id, what) || !text_of(w[2], "label", b.label, what))
        return false;
    s.layout.buttons.push_back(b);
    return true;
}

bool read_menu_line(parse_state &s, const std::vector<Word> &w, std::string &what)
{
    if (!once(s.has_menu, "menu", what) || !define_id(s, w[1], s.layout.menu_id, what))
        return false;
    // Labels start after the keyword and the id: `menu M1 Red Green` gives the id M1 and two
    // labels. The table's minimum of three words ensures at least one.
    for (size_t i = 2; i < w.size(); ++i) {
        std::string label;
        if (!text_of(w[i], "entry label", label, what))
            return false;
        s.layout.menu_labels.push_back(label);
    }
    return true;
}

bool read_list_line(parse_state &s, const std::vector<Word> &w, std::string &what)
{
    // The chain stops at the first step that fails, so the message in what is that step's.
    return once(s.has_list, "list", what) && define_id(s, w[1], s.layout.list_id, what) &&
           text_of(w[2], "label", s.layout.list_label, what);
}

bool read_item_line(parse_state &s, const std::vector<Word> &w, std::string &what)
{
    // Other lines may stand between the list and its items. As there is at most one list, the
    // items need no note of their owner.
    if (!s.has_list) {
        what = "`item` before any `list` line: items belong to the list above them";
        return false;
    }
    std::string item;
    if (!text_of(w[1], "item", item, what))
        return false;
    s.layout.items.push_back(item);
    return true;
}

bool read_text_line(parse_state &s, const std::vector<Word> &w, std::string &what)
{
    return once(s.has_text, "text", what) && define_id(s, w[1], s.layout.text_id, what) &&
           text_of(w[2], "label", s.layout.text_label, what);
}

// One row of the grammar. A new kind of line needs a reader and a row; the messages take the
// keyword and form from here.
struct line_kind {
    const char *keyword;
    const char *form;
    size_t min_words, max_words; // the keyword included; 0: no upper limit
    bool (*read)(parse_state &, const std::vector<Word> &, std::string &);
};

// The row with the null keyword ends the table, and both loops over it stop there.
const line_kind line_kinds[] = {
    {"dialog", "dialog TITLE", 2, 2, read_dialog_line},
    {"button", "button ID LABEL", 3, 3, read_button_line},
    {"menu", "menu ID LABEL...", 3, 0, read_menu_line},
    {"list", "list ID LABEL", 3, 3, read_list_line},
    {"item", "item TEXT", 2, 2, read_item_line},
    {"text", "text ID LABEL", 3, 3, read_text_line},
    {nullptr, nullptr, 0, 0, nullptr}};

std::string known_keywords()
{
    std::string list;
    for (const line_kind *k = line_kinds; k->keyword; ++k)
        list += std::string(list.empty() ? "" : ", ") + k->keyword;
    return list;
}

// A dialog file is text: a raw control byte in a label would reach the
// plug-in's texts unseen (a NUL cuts them). Tabs are blanks; a CR may end
// the line.
bool find_control_byte(const std::string &line, std::string &what)
{
    size_t end = line.size();
    // One CR at the very end is let through; elsewhere a CR is below 0x20 and is refused.
    if (end > 0 && line[end - 1] == '\r')
        --end;
    int column = 0;
    for (size_t i = 0; i < end; ++i) {
        // Where char is signed, a byte above 0x7F would be negative without the cast and be taken
        // for a control byte.
        unsigned char c = static_cast<unsigned char>(line[i]);
        // Continuation bytes (10xxxxxx) are not counted, so a control byte right after "ä" is at
        // column 2, not 3.
        if ((c & 0xC0) != 0x80)
            ++column;
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", c);
            what = std::string("a control character (byte 0x") + hex + ") at column " + std::to_string(column) +
                   ": a dialog file holds only printable text (write \\n or \\t inside quotes)";
            return true;
        }
    }
    return false;
}

// Control bytes are looked for first, because split_words would take most of them as ordinary
// characters of a word.
bool read_line(parse_state &state, const std::string &line, std::string &what)
{
    if (find_control_byte(line, what))
        return false;
    std::vector<Word> words;
    simtext::SplitError error;
    if (!simtext::split_words(line, words, error)) {
        what = error.what + " (column " + std::to_string(error.column) + ")";
        return false;
    }
    // A blank line or one with just a comment is accepted and changes nothing.
    if (words.empty())
        return true;
    const std::string &keyword = words[0].utf8;
    for (const line_kind *k = line_kinds; k->keyword; ++k) {
        if (keyword != k->keyword)
            continue;
        size_t n = words.size();
        // `button B1` has two words where three are needed and stops here, before the reader would
        // index w[2].
        if (n < k->min_words || (k->max_words && n > k->max_words)) {
            what = "`" + std::string(k->form) + "` takes " + (k->max_words ? "" : "at least ") +
                   std::to_string(k->min_words) + " words, found " + std::to_string(n);
            return false;
        }
        return k->read(state, words, what);
    }
    what = "unknown line `" + keyword + "`: a line is one of " + known_keywords();
    return false;
}

} // namespace

bool parse_dialog_file(const std::string &content, dialog_layout &layout, dialog_file_problem &problem)
{
    layout = dialog_layout();
    parse_state state{layout, {}, 0};
    size_t start = 0;
    // A byte order mark some editors write is no part of the first line.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        ++state.line;
        std::string what;
        if (!read_line(state, content.substr(start, end - start), what)) {
            problem = {false, state.line, what};
            return false;
        }
        // After a last line without LF this is one past the size, which ends the loop just as
        // well. A LF at the end of the text starts no further line.
        start = end + 1;
    }
    return true;
}

bool read_dialog_file(const std::string &path_utf8, dialog_layout &layout, dialog_file_problem &problem)
{
    std::string content, why;
    if (!simtext::read_whole_file(path_utf8, simtext::DIALOG_FILE_MAX, content, why)) {
        problem = {true, 0, why};
        return false;
    }
    return parse_dialog_file(content, layout, problem);
}
