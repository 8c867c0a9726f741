// The open dialog as its user sees it, read from the host, and the two ways
// a transcript shows it: every item as it opens, and what an action changed.
// The framed picture a person at a terminal sees is in picture.h.
#ifndef SIMHOST_DIALOG_VIEW_H
#define SIMHOST_DIALOG_VIEW_H

#include <memory>
#include <string>
#include <vector>

class Transcript;

// The list's items, shared between views while the host's list does not
// change: an action in a dialog of 100,000 phrases copies none of them.
class ListItems {
public:
    ListItems() : items_(no_items()) {}
    explicit ListItems(std::shared_ptr<const std::vector<std::string>> items) : items_(std::move(items)) {}
    operator const std::vector<std::string> &() const { return *items_; }
    size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    const std::string &operator[](size_t i) const { return (*items_)[i]; }
    friend bool operator==(const ListItems &a, const ListItems &b) { return a.items_ == b.items_ || *a.items_ == *b.items_; }
    friend bool operator!=(const ListItems &a, const ListItems &b) { return !(a == b); }
    friend bool operator==(const std::vector<std::string> &a, const ListItems &b) { return a == *b.items_; }

private:
    static const std::shared_ptr<const std::vector<std::string>> &no_items();
    std::shared_ptr<const std::vector<std::string>> items_;
};

struct DialogView {
    bool open = false;
    ListItems items; // 1251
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
