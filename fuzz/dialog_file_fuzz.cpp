// Dialog file bytes through the host's reader. A refused file names a line
// that is in the file and says what is wrong; an accepted one, written back
// in the same form, reads back the same.
#include <string>

#include "text/dialog_file.h"
#include "fuzz_support.h"

namespace {

// A quoted word holding exactly these 1251 bytes. A NUL byte goes in raw:
// the reader takes it, though no escape writes one.
std::string word(const std::string &bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (unsigned char c : bytes) {
        // A quote or backslash gets a backslash before it, or it would end the word or start an
        // escape.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == 0 || (c >= 0x20 && c < 0x7F)) {
            out += static_cast<char>(c);
        } else {
            // The high half of the byte comes first: 0xCF gives hex[12] and hex[15], so \xCF.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + "\"";
}

// Writes the parts in a fixed order, whatever order the input had. An empty id means that the
// menu, list or text is absent, and its line is left out. The items come straight after their list
// line.
std::string format(const dialog_layout &layout)
{
    std::string text = "dialog " + word(layout.title) + "\n";
    for (const dialog_layout::button &b : layout.buttons)
        text += "button " + b.id + " " + word(b.label) + "\n";
    if (!layout.menu_id.empty()) {
        text += "menu " + layout.menu_id;
        for (const std::string &label : layout.menu_labels)
            text += " " + word(label);
        text += "\n";
    }
    if (!layout.list_id.empty()) {
        text += "list " + layout.list_id + " " + word(layout.list_label) + "\n";
        for (const std::string &item : layout.items)
            text += "item " + word(item) + "\n";
    }
    if (!layout.text_id.empty())
        text += "text " + layout.text_id + " " + word(layout.text_label) + "\n";
    return text;
}

// Order counts for buttons, menu labels and items alike. The button counts are compared first, so
// the loop's index holds for both layouts.
bool same(const dialog_layout &a, const dialog_layout &b)
{
    if (a.buttons.size() != b.buttons.size())
        return false;
    for (size_t i = 0; i < a.buttons.size(); ++i)
        if (a.buttons[i].id != b.buttons[i].id || a.buttons[i].label != b.buttons[i].label)
            return false;
    return a.title == b.title && a.menu_id == b.menu_id && a.menu_labels == b.menu_labels &&
           a.list_id == b.list_id && a.list_label == b.list_label && a.items == b.items &&
           a.text_id == b.text_id && a.text_label == b.text_label;
}

// A last line without a newline counts, and a closing newline starts no further line: "a\nb" and
// "a\nb\n" both have 2 lines, and empty text has 0.
int line_count(const std::string &text)
{
    int lines = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        ++lines;
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built with its size, so NUL bytes in the input stay part of the text.
    const std::string text(reinterpret_cast<const char *>(data), size);
    dialog_layout layout;
    dialog_file_problem problem;
    if (!parse_dialog_file(text, layout, problem)) {
        // The bytes are already in memory, so a problem marked cannot_read is a finding too.
        if (problem.cannot_read || problem.line < 1 || problem.line > line_count(text) || problem.what.empty())
            fuzz::finding("a refused dialog file gets line " + std::to_string(problem.line) + " of " +
                          std::to_string(line_count(text)) + ": '" + problem.what + "'");
        return 0;
    }
    const std::string written = format(layout);
    // A fresh layout, so nothing from the first parse can hide a difference.
    dialog_layout again;
    if (!parse_dialog_file(written, again, problem))
        fuzz::finding("the file written from an accepted one is refused: line " + std::to_string(problem.line) +
                      ": " + problem.what + "\n" + written);
    // The layouts are compared and not the texts, since an accepted input may be laid out
    // otherwise than format writes it. Any bytes the reader accepts have to survive word's escapes
    // for this to hold.
    if (!same(layout, again))
        fuzz::finding("the file written from an accepted one reads back otherwise:\n" + written + "---\n" +
                      format(again));
    return 0;
}
