// What the template list's own files share: the file box, what a path
// names, the words load and save both say, the stored phrases and the
// plant's phrase list.
#ifndef VELMORA_TEMPLATE_FILES_H
#define VELMORA_TEMPLATE_FILES_H

#include <stddef.h>

static const char merge_title[] = "Merge List with file..?";
static const char check_failed[] = "The host could not tell whether the file exists:\nnothing was done.";

// 1 when the user chose a file; path holds HOST_PATH_SIZE bytes.
int choose_file(const char *prompt, const char *title, const char *default_name, char *path);

// The name after the folder part of a path.
const char *file_name_of(const char *path);

// What a path names. Only a regular file is read or written: a FIFO would
// block the host for ever, and a device such as /dev/zero never ends.
enum path_kind { PATH_MISSING, PATH_FILE, PATH_OTHER };
enum path_kind path_kind_of(const char *path);

#if !defined(_WIN32)
// The file a path names once its symbolic links are followed; 0 when that
// path is too long.
int link_target(const char *path, char *target);
#endif

// The stored phrases back at the top of the list; returns how many.
int restore_stored_templates(int dialog_id);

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
