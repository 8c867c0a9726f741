// What the template list's own files share: the file box, the words load
// and save both say, and the plant's phrase list as a load reads it. The
// files themselves are the file layer's (../files/files.h).
#ifndef VELMORA_TEMPLATE_FILES_H
#define VELMORA_TEMPLATE_FILES_H

#include <stddef.h>

extern const char merge_title[];
extern const char check_failed[];

// 1 when the user chose a file; path holds HOST_PATH_SIZE bytes.
int choose_file(const char *prompt, const char *title, const char *default_name, char *path);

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

#endif
