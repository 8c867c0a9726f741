// libhostui: dialogs and their item values, message and file boxes, the
// status line, the busy indicator and the operation navigator.
#ifndef VELMORA_LIBHOSTUI_H
#define VELMORA_LIBHOSTUI_H

#include <stddef.h>
#include "libhostcore.h"

// Item attribute codes of an item-value record.
enum {
    HOST_ITEM_VALUE = 2,       // text field's text / list's selected item
    HOST_ITEM_LIST_ALL = 6,    // every item of a list, with its count
    HOST_ITEM_LIST_INSERT = 13,
    HOST_ITEM_LIST_DELETE = 14 // with sub-item -1: every item
};

// Callback kinds of the callback table.
enum {
    HOST_CB_ACTIVATE = 0,
    HOST_CB_DOUBLE_CLICK = 3,
    HOST_CB_OK = 4,
    HOST_CB_APPLY = 5,
    HOST_CB_CONSTRUCT = 8,
    HOST_CB_TERMINATOR = -1
};

enum {
    HOST_CB_CONTINUE_DIALOG = 0,
    HOST_CB_EXIT_DIALOG = 1,
    HOST_FILEBOX_CHOSEN = 2,
    HOST_MESSAGE_QUESTION = 3, // message dialog type of the merge prompt and the About box
    HOST_PATH_SIZE = 260
};

// Item-value record: 56 bytes, the first seven fields the caller's.
struct host_item_value {
    int reserved;          // the host's; never touched
    const char *item_id;
    int subitem_index;
    int count;
    int item_attr;
    int indicator;         // 0 on every text the plug-in sets
    union {
        char *string;
        char **strings;
        int integer;
    } value;
    int host_private[7];   // the host's bookkeeping for what an ask handed out
};

// Buttons of a message dialog: show flags, labels, responses.
struct host_button_set {
    unsigned char show[3];
    unsigned char padding;
    const char *label[3];
    int response[3];
};

typedef int (*host_dialog_callback)(int dialog_id, void *client_data, struct host_item_value *event);

struct host_callback_row {
    const char *item_id;
    int kind;
    int flag;
    host_dialog_callback handler;
};

extern "C" {

HOSTUI_API int UF_STYLER_create_dialog(const char *file_name, const struct host_callback_row *table,
                                       int row_count, void *client_data, int *response);
HOSTUI_API int UF_STYLER_ask_value(int dialog_id, struct host_item_value *value);
HOSTUI_API int UF_STYLER_set_value(int dialog_id, struct host_item_value *value);
HOSTUI_API int UF_STYLER_free_value(struct host_item_value *value);
HOSTUI_API int UF_UI_message_dialog(const char *title, int type, const char *const *lines, int line_count, int flag,
                                    struct host_button_set *buttons, int *response);
HOSTUI_API int UF_UI_create_filebox(const char *prompt, const char *title, const char *filter,
                                    const char *default_name, char *path, int *response);
HOSTUI_API int UF_UI_set_status(const char *text);
HOSTUI_API int UF_UI_toggle_stoplight(int on);
HOSTUI_API int UF_UI_ONT_ask_selected_nodes(int *count, host_tag **nodes);
HOSTUI_API int UF_UI_ONT_switch_view(int view);
HOSTUI_API int uc1601(const char *text, int mode);

}

#if HOST_LAYOUT_CHECKED
static_assert(offsetof(host_item_value, reserved) == 0, "item-value field 1");
static_assert(offsetof(host_item_value, item_id) == 4, "item-value field 2");
static_assert(offsetof(host_item_value, subitem_index) == 8, "item-value field 3");
static_assert(offsetof(host_item_value, count) == 12, "item-value field 4");
static_assert(offsetof(host_item_value, item_attr) == 16, "item-value field 5");
static_assert(offsetof(host_item_value, indicator) == 20, "item-value field 6");
static_assert(offsetof(host_item_value, value) == 24, "item-value field 7");
static_assert(sizeof(host_item_value) == 56, "item-value record size");
static_assert(offsetof(host_button_set, label) == 4, "button labels after one byte of padding");
static_assert(offsetof(host_button_set, response) == 16, "button responses");
static_assert(sizeof(host_button_set) == 28, "button set size");
static_assert(offsetof(host_callback_row, kind) == 4 && offsetof(host_callback_row, flag) == 8 &&
                  offsetof(host_callback_row, handler) == 12 && sizeof(host_callback_row) == 16,
              "callback row: four 32-bit fields");
#endif

#endif
