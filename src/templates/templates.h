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

void capture_templates(int dialog_id);
void restore_templates(int dialog_id);
void clear_template_list(int dialog_id);

void compose_description(int dialog_id);
void add_template(int dialog_id);
void clear_description(int dialog_id);

void load_template_file(int dialog_id);
void save_template_file(int dialog_id);

#endif
