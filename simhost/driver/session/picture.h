// Text pictures of what a person would see in the host: the open dialog and
// the displayed part's program tree. Both read the host's state and return
// UTF-8 text of several lines.
#ifndef SIMHOST_PICTURE_H
#define SIMHOST_PICTURE_H

#include <cstddef>
#include <string>

// The open dialog in a frame: the list with its selected item marked, the
// text field, the buttons and the file menu with the commands that reach
// them, the status line; then the navigator's selection. Empty when no
// dialog is open. With a width (terminal columns), no line is wider. A long
// list shows only the rows around its selected item.
std::string dialog_picture(size_t width = 0);

// The open dialog's list items from index from on, at most count of them,
// under a line saying which of how many they are.
std::string list_picture(int from, int count);

// The program tree with each object's DESC1, objects selected in the
// navigator marked with '*'.
std::string part_picture();

// A text of one line broken at blanks into lines of at most width columns,
// the lines after the first indented; width 0 leaves it whole.
std::string wrapped(const std::string &utf8, size_t width, size_t indent);
// Terminal columns of a UTF-8 text: one per character.
int text_columns(const std::string &utf8);

#endif
