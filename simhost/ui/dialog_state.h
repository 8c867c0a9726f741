// The one dialog the host shows at a time, as the parts of libhostui share it.
#ifndef SIMHOST_UI_DIALOG_STATE_H
#define SIMHOST_UI_DIALOG_STATE_H

#include <string>
#include <vector>

#include "item_list.h"
#include "text/dialog_file.h"
#include "host_calls.h"

namespace hostui {

enum item_kind { NO_ITEM, DIALOG_ITEM, BUTTON_ITEM, MENU_ITEM, LIST_ITEM, TEXT_ITEM };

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
    // A merge puts every value at the top: N insertions in front.
    item_list items;
    // Counts changes of items, so a viewer can tell its copy is stale
    // without comparing the whole list.
    unsigned long items_version = 0;
    int selected = -1;
    std::string text;
    std::vector<callback_row> callbacks;
    void *client_data = nullptr;
    int response = 0;
    // Asks of all list items still to be answered with a count and no array.
    int withheld_arrays = 0;
};

dialog_state &dialog();
item_kind kind_in(const dialog_layout &l, const std::string &id);
item_kind kind_of(const std::string &id);
std::string items_text(size_t n);

} // namespace hostui

#endif
