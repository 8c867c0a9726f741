// The template list: its captured initial phrases, composing the description
// from phrases, and template files.
#ifndef VELMORA_TEMPLATES_H
#define VELMORA_TEMPLATES_H

enum {
    MAX_TEMPLATES = 50,
    TEMPLATE_TEXT_MAX = 100,    // longest phrase the plug-in puts in the list
    COMPOSED_TEXT_MAX = 99,     // longest text a double-click leaves in WIDE_S_DESC
    LOAD_ITEMS_MAX = 100000     // most items one load puts in the list
};

int capture_templates(int dialog_id);
int restore_templates(int dialog_id);
int clear_template_list(int dialog_id);

int compose_description(int dialog_id);
int add_template(int dialog_id);
int clear_description(int dialog_id);

int load_template_file(int dialog_id);
int save_template_file(int dialog_id);

#endif
