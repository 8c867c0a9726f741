// The plug-in's files: what a path names, the plug-in's own folder, and the
// operations a template file's load and save are made of. One header for
// every platform; files_posix.cpp or files_windows.cpp, chosen by the build,
// holds each platform's side, and temporary_names.cpp what both share.
#ifndef VELMORA_FILES_H
#define VELMORA_FILES_H

#include <stddef.h>
#include <stdio.h>

// The line end the save writes after an item: LF, or CR LF on Windows.
extern const char file_line_end[];

// The name after the folder part of a path.
const char *file_name_of(const char *path);

// What a path names. Only a regular file is read or written: a FIFO would
// block the host for ever, and a device such as /dev/zero never ends.
enum path_kind { PATH_MISSING, PATH_FILE, PATH_OTHER };
enum path_kind path_kind_of(const char *path);

// The file a save writes for a path, in target (HOST_PATH_SIZE bytes): on
// POSIX the file its symbolic links lead to, even one not made yet; on
// Windows the path as it is. 0 when that path is too long.
int save_target(const char *path, char *target);

// The folder the plug-in was loaded from, with its closing separator (""
// for the current folder); -1 when the platform cannot tell, and
// PLUGIN_FOLDER_NOT_ANSI when its name does not fit Windows' ANSI code page,
// so no path in it reaches a file (folder then shows the name with '?').
enum { PLUGIN_FOLDER_NOT_ANSI = -2, PLUGIN_FOLDER_WIDE = 1024 };
int plugin_folder(char *folder, size_t size);

// Whether a file or folder of this name stands in the plug-in's folder, found
// by the folder's own name where plugin_folder could not give it.
int plugin_folder_holds(const char *name);

// A regular file opened for reading, in binary (both builds read the same
// items from the same bytes: a Windows text-mode stream ends at a Ctrl-Z and
// takes CR CR LF for CR LF), and its size. NULL when it cannot be opened, or
// when the opened file is no regular file (a device, a FIFO, a folder), told
// before anything is read from it.
FILE *open_for_reading(const char *path, unsigned long long *size);

// What a Rewrite keeps of the file it replaces.
struct old_file {
    int exists;
    unsigned long links; // names the file has (hard links)
    unsigned long mode;  // its permission bits, where the platform has them
    unsigned long owner;
    unsigned long group;
};

// Looks at the file a Rewrite replaces, through the file itself: 0, or -1
// when it is no regular file or the user may not write it.
int examine_old_file(const char *target, struct old_file *old);

// The names beside a file for writing it anew, in the order they are tried:
// "~" before the file's name, then "~1~" ... "~9~". 0 past the last, or for a
// name the host could not hold.
enum { TEMPORARY_NAMES = 10 };
int temporary_name(const char *path, int attempt, char *temporary);

// Creates the temporary file beside the target under the first free name,
// with the old file's rights (never wider); its name in temporary.
FILE *create_temporary(const char *target, const struct old_file *old, char *temporary);

// Append opens the file itself, never waiting on what it finds there, and
// writes only to a regular file.
FILE *open_for_append(const char *target);

// 1 when the file's read-only attribute forbids writing it (Windows, where
// Wine run as root would write it all the same); POSIX leaves the rights to
// the system's own open.
int read_only(const char *path);

// What was written reaches the disk and the file is closed: 0 when any of it
// failed (a full disk often shows only then).
int close_written(FILE *file);

// The whole new file takes the old one's place. Where the platform's rename
// cannot replace a file, the old one steps aside first under a temporary
// name (in aside, HOST_PATH_SIZE bytes), comes back if the new one cannot
// take its place, and is removed once it has.
enum replace_result {
    REPLACED,
    REPLACED_ASIDE_KEPT, // the new file in place; the old one could not be removed from aside
    NOT_REPLACED,        // the old file as it was
    NOT_REPLACED_ASIDE   // the old file could not come back: it is at aside
};
enum replace_result replace_file(const char *temporary, const char *path, int exists, char *aside);

#endif
