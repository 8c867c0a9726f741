// The template list: its captured initial phrases, composing the description
// from phrases, and template files.
#ifndef VELMORA_TEMPLATES_H
#define VELMORA_TEMPLATES_H

#include <stddef.h>

enum {
    MAX_TEMPLATES = 50,
    TEMPLATE_TEXT_MAX = 100,    // longest phrase the plug-in puts in the list
    COMPOSED_TEXT_MAX = 99,     // longest text a double-click leaves in WIDE_S_DESC
    LOAD_ITEMS_MAX = 100000     // most items one load puts in the list
};

void capture_templates(int dialog_id);
void restore_templates(int dialog_id);
// The stored phrases back at the top of the list; returns how many.
int restore_stored_templates(int dialog_id);
void clear_template_list(int dialog_id);

void compose_description(int dialog_id);
void add_template(int dialog_id);
void clear_description(int dialog_id);

void load_template_file(int dialog_id);
void save_template_file(int dialog_id);

// A template file read as the plant's phrase list, by the rules of a load:
// its items go into the list from position on, or with insert 0 are only
// counted; *count says how many.
enum phrase_file_result {
    PHRASES_READ,
    PHRASES_MISSING,
    PHRASES_NOT_A_FILE,
    PHRASES_UNREADABLE,
    PHRASES_TOO_MANY,
    PHRASES_REFUSED,
    PHRASES_NOT_1251,   // UTF-8 holding a character 1251 lacks
    PHRASES_BROKEN_UTF8 // starts as UTF-8, then is not
};
enum phrase_file_result read_phrase_file(int dialog_id, const char *path, int position, int insert, int *count);

// The plant's phrase list in place of the dialog file's, when it names one:
// 1 when the list now holds the plant's phrases. Restore reads it again.
int start_with_plant_phrases(int dialog_id);
// 1 when restore is the plant's list's to do (done), 0 when the store's.
int restore_plant_phrases(int dialog_id);
// The folder the plug-in was loaded from, with its closing separator (""
// for the current folder); -1 when the platform cannot tell.
int plugin_folder(char *folder, size_t size);

#endif
