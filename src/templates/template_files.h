// What the template file's load and save share: the file box, what a path
// names, and the words both say.
#ifndef VELMORA_TEMPLATE_FILES_H
#define VELMORA_TEMPLATE_FILES_H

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

#endif
