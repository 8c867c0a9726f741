// Text pictures of what a person would see in the host: the open dialog and
// the displayed part's program tree. Both read the host's state and return
// UTF-8 text of several lines.
#ifndef SIMHOST_PICTURE_H
#define SIMHOST_PICTURE_H

#include <string>

// The open dialog in a frame: the list with its selected item marked, the
// text field, the buttons and the file menu with the commands that reach
// them, the status line; then the navigator's selection. Empty when no
// dialog is open.
std::string dialog_picture();

// The program tree with each object's DESC1, objects selected in the
// navigator marked with '*'.
std::string part_picture();

#endif
