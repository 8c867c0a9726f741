// The host's dialog file: what the dialog shows and which items it defines.
#ifndef SIMHOST_DIALOG_FILE_H
#define SIMHOST_DIALOG_FILE_H

#include <string>
#include <vector>

// Ids are ASCII; labels, the title and the items are code page 1251.
struct dialog_layout {
    struct button {
        std::string id, label;
    };
    std::string title;
    std::vector<button> buttons;
    std::string menu_id;
    std::vector<std::string> menu_labels;
    std::string list_id, list_label;
    std::vector<std::string> items;
    std::string text_id, text_label;
    std::vector<std::string> item_order; // every item id, in the order of its line
};

// Reading a file that is not there or not readable is not the file's fault:
// cannot_read tells the two apart.
struct dialog_file_problem {
    bool cannot_read = false;
    int line = 0;
    std::string what; // UTF-8
};

bool read_dialog_file(const std::string &path_utf8, dialog_layout &layout, dialog_file_problem &problem);

// The same from text already in memory (a line break is LF or CR LF).
bool parse_dialog_file(const std::string &content, dialog_layout &layout, dialog_file_problem &problem);

#endif
