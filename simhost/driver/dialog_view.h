// The open dialog as its user sees it, read from the host, and the two ways
// a transcript shows it: every item as it opens, and what an action changed.
// The framed picture a person at a terminal sees is in picture.h.
#ifndef SIMHOST_DIALOG_VIEW_H
#define SIMHOST_DIALOG_VIEW_H

#include <string>
#include <vector>

class Transcript;

struct DialogView {
    bool open = false;
    std::vector<std::string> items; // 1251
    int selected = -1;
    std::string text; // 1251
};

// The dialog now; closed when none is open.
DialogView dialog_view();
// Its buttons, file menu, list and text field.
void describe_dialog(Transcript &transcript, const DialogView &now);
// The list, the selection and the text field, where they differ.
void describe_changes(Transcript &transcript, const DialogView &before, const DialogView &now);

#endif
