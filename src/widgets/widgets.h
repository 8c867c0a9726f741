// The helpers every handler uses to reach the dialog's items, and the
// message boxes and prompts they show.
#ifndef VELMORA_WIDGETS_H
#define VELMORA_WIDGETS_H

#include <stddef.h>
#include "libhostui.h"

// Dialog item identifiers, as "velmora.dlg" defines them.
#define ACTION_ABOUT "ACTION_ABOUT"
#define BLO_FILE "BLO_FILE"
#define LIST_DESCR "LIST_DESCR"
#define WIDE_S_DESC "WIDE_S_DESC"
#define ACTION_ADD_TEMPLATE "ACTION_ADD_TEMPLATE"
#define ACTION_DEL "ACTION_DEL"

// Answers of the Rewrite / Append / Cancel prompt; a prompt the host could
// not show counts as Cancel.
enum { MERGE_REWRITE = 1, MERGE_APPEND = 2, MERGE_CANCEL = 3 };
int ask_merge_choice(const char *title, const char *const *lines, int line_count);
void show_message(const char *text);

// Item values. Each helper fills a record, calls the host and gives back what
// the host handed out, so no caller handles host memory for a single text.
void item_record(struct host_item_value *record, const char *item_id, int item_attr, int subitem_index);
// Gives back a record that holds nothing of the host's any more: one used
// for sets, or an ask's whose array went back with UF_free_string_array.
// After an ask of a single text the record goes to UF_STYLER_free_value as
// it is, since the host frees that text.
void release_item_record(struct host_item_value *record);
// Copies the item's text (code 2) into out, cut to size - 1 bytes; returns the
// length of the host's whole text, so a caller can tell it was cut.
size_t ask_item_text(int dialog_id, const char *item_id, char *out, size_t size);
// The same, for callers that must not go on without the text: 0, or -1 when
// the host could not report it (out is then empty and *length 0).
int read_item_text(int dialog_id, const char *item_id, char *out, size_t size, size_t *length);
void set_item_text(int dialog_id, const char *item_id, const char *text);
// The list's item count (code 6), with the array given straight back; -1
// when the host could not report the list.
int ask_list_count(int dialog_id);
// Inserts / selects through the caller's record, which the caller releases
// once after its last set with release_item_record. An insert returns the
// host's result: 0, or the code of a refusal.
int list_insert(int dialog_id, struct host_item_value *record, int position, const char *text);
void list_select(int dialog_id, struct host_item_value *record, int position, const char *text);
// Puts text at the head of the list and selects it there.
void list_add_selected(int dialog_id, const char *text);
// Empties the list: 0, or the host's code when it could not.
int list_clear(int dialog_id);

#endif
