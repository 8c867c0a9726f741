// The template list: its captured initial phrases, composing the description
// from phrases, and template files.
#ifndef VELMORA_TEMPLATES_H
#define VELMORA_TEMPLATES_H

enum {
    MAX_TEMPLATES = 50,
    TEMPLATE_TEXT_MAX = 100,    // longest phrase the plug-in puts in the list
    COMPOSED_TEXT_MAX = 99,     // longest text a double-click leaves in WIDE_S_DESC
    LOAD_ITEMS_MAX = 100000,    // most items one load puts in the list
    LOAD_BLOCK_SIZE = 262144    // bytes a load reads from its file at a time
};

// The store: the list's phrases as they are when captured, to be brought
// back at the top of the list (restore returns how many).
void capture_templates(int dialog_id);
int restore_stored_templates(int dialog_id);
void clear_template_list(int dialog_id);

// The plant's phrase list in place of the dialog file's, when it names one:
// 1 when the list now holds the plant's phrases. Restore reads it again.
int start_with_plant_phrases(int dialog_id);
// 1 when restore is the plant's list's to do (done), 0 when the store's.
int restore_plant_phrases(int dialog_id);

void compose_description(int dialog_id);
void add_template(int dialog_id);
void clear_description(int dialog_id);

void load_template_file(int dialog_id);
void save_template_file(int dialog_id);

#endif
