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

// Item ids the host gives a meaning of its own: the dialog itself, and the
// callback table's terminator row.
#define UF_STYLER_DIALOG_INDEX "UF_STYLER_DIALOG_INDEX"
#define UF_STYLER_NULL_OBJECT "UF_STYLER_NULL_OBJECT"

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
    HOST_MESSAGE_QUESTION = 3, // message dialog type of the merge prompt and the About box
    HOST_PATH_MAX = 256,       // the most a file box writes, before its terminator
    HOST_PATH_SIZE = HOST_PATH_MAX + 1
};

// Responses of the dialog and of the file box.
enum {
    HOST_RESPONSE_PICK = 1,
    HOST_RESPONSE_OK = 2,
    HOST_RESPONSE_CANCEL = 3,
    HOST_RESPONSE_BACK = 4,
    HOST_RESPONSE_APPLY = 5,
    HOST_FILEBOX_CHOSEN = HOST_RESPONSE_OK
};

// What an item-value record's value holds: its indicator.
enum {
    HOST_VALUE_TEXT = 0,
    HOST_VALUE_TEXTS = 1,
    HOST_VALUE_INTEGER = 2,
    HOST_VALUE_INTEGERS = 3,
    HOST_VALUE_REAL = 4,
    HOST_VALUE_REALS = 5,
    HOST_VALUE_SELECTION = 6
};

// The value of an item-value record: all 32 bytes are the value's, the
// largest being the host's own records (a selection).
union alignas(8) host_item_data {
    char *string;
    char **strings;
    int integer;
    int *integers;
    double real;
    double *reals;
    unsigned char host_record[32];
};

// Item-value record. In callback data the host writes the kind of callback
// that fired into reason; the plug-in never writes it. There is no room for
// the host's own bookkeeping: UF_STYLER_free_value frees whatever the value
// points at.
struct host_item_value {
    int reason;
    const char *item_id;
    int subitem_index;
    int count;
    int item_attr;
    int indicator;
    union host_item_data value;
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
// Both widths: pointers take 4 bytes on 32-bit Windows and 8 on 64-bit, and
// every record after a pointer moves with it.
static_assert(sizeof(host_item_data) == 32 && alignof(host_item_data) == 8, "item value: 32 bytes aligned to 8");
static_assert(offsetof(host_item_value, reason) == 0, "item-value: callback reason");
static_assert(offsetof(host_button_set, show) == 0 && sizeof(host_button_set::show) == 3, "button show flags");
static_assert(offsetof(host_callback_row, item_id) == 0, "callback row: item id first");
#if defined(_WIN64)
static_assert(offsetof(host_item_value, item_id) == 8, "item-value: item id");
static_assert(offsetof(host_item_value, subitem_index) == 16, "item-value: sub-item index");
static_assert(offsetof(host_item_value, count) == 20, "item-value: count");
static_assert(offsetof(host_item_value, item_attr) == 24, "item-value: item attribute code");
static_assert(offsetof(host_item_value, indicator) == 28, "item-value: indicator");
static_assert(offsetof(host_item_value, value) == 32, "item-value: value");
static_assert(sizeof(host_item_value) == 64 && alignof(host_item_value) == 8, "item-value record: 64 bytes aligned to 8");
static_assert(offsetof(host_button_set, label) == 8, "button labels at the next 8-byte boundary");
static_assert(offsetof(host_button_set, response) == 32, "button responses");
static_assert(sizeof(host_button_set) == 48 && alignof(host_button_set) == 8, "button set: 48 bytes");
static_assert(offsetof(host_callback_row, kind) == 8 && offsetof(host_callback_row, flag) == 12 &&
                  offsetof(host_callback_row, handler) == 16 &&
                  sizeof(host_callback_row) == 24 && alignof(host_callback_row) == 8,
              "callback row: item id, kind, flag, handler in 24 bytes");
#else
static_assert(offsetof(host_item_value, item_id) == 4, "item-value: item id");
static_assert(offsetof(host_item_value, subitem_index) == 8, "item-value: sub-item index");
static_assert(offsetof(host_item_value, count) == 12, "item-value: count");
static_assert(offsetof(host_item_value, item_attr) == 16, "item-value: item attribute code");
static_assert(offsetof(host_item_value, indicator) == 20, "item-value: indicator");
static_assert(offsetof(host_item_value, value) == 24, "item-value: value");
static_assert(sizeof(host_item_value) == 56 && alignof(host_item_value) == 8, "item-value record: 56 bytes aligned to 8");
static_assert(offsetof(host_button_set, label) == 4, "button labels after one byte of padding");
static_assert(offsetof(host_button_set, response) == 16, "button responses");
static_assert(sizeof(host_button_set) == 28 && alignof(host_button_set) == 4, "button set: 28 bytes");
static_assert(offsetof(host_callback_row, kind) == 4 && offsetof(host_callback_row, flag) == 8 &&
                  offsetof(host_callback_row, handler) == 12 &&
                  sizeof(host_callback_row) == 16 && alignof(host_callback_row) == 4,
              "callback row: four 32-bit fields");
#endif
#endif

#endif
