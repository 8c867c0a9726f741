// Template files: the save, through a temporary file beside the target.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <sys/stat.h>
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif
#include "template_files.h"
#include "templates.h"
#include "../widgets/widgets.h"

static const char write_open_failed[] = "Cannot OPEN or Read File for WRITE|APPEND !!!\n break ..";
static const char write_failed[] = "Cannot WRITE File !!!\n break ..";
static const char hard_linked[] =
    "The file has %lu names (hard links), and Rewrite would change it under this one alone:\n"
    "the file was not changed. Append adds to it under every name.";
static const char list_unreadable[] = "The list could not be read:\nthe file was not changed.";

// The names beside the file for writing it anew, in the order they are
// tried: "~" before the file's name, then "~1~" ... "~9~"; 0 past the last,
// or for a name the host could not hold.
enum { TEMPORARY_NAMES = 10 };

static int temporary_name(const char *path, int attempt, char *temporary)
{
    int folder = (int)(file_name_of(path) - path);
    char mark[16] = "~";
    if (attempt > 0)
        snprintf(mark, sizeof mark, "~%d~", attempt);
    int length = snprintf(temporary, HOST_PATH_SIZE, "%.*s%s%s", folder, path, mark, path + folder);
    return length > 0 && length < HOST_PATH_SIZE && strcmp(temporary, path) != 0;
}

#if defined(_WIN32)
// A free name beside the file for the old one to step aside to.
static int temporary_path(const char *path, char *temporary)
{
    for (int attempt = 0; attempt < TEMPORARY_NAMES; ++attempt)
        if (temporary_name(path, attempt, temporary) && path_kind_of(temporary) == PATH_MISSING)
            return 1;
    return 0;
}
#endif

// What Rewrite keeps of the file it replaces.
struct old_file {
    int exists;
    unsigned long links; // names the file has (hard links)
#if !defined(_WIN32)
    struct stat status;
#endif
};

// Looks at the file Rewrite replaces through the file itself, opened for
// writing without waiting on what is there now (a FIFO put in its place while
// the question waited would block for ever): 0, or -1 when it is no regular
// file or the user may not write it, as writing it in place would be refused.
static int examine_old_file(const char *target, struct old_file *old)
{
    old->exists = 0;
    old->links = 1;
#if defined(_WIN32)
    int fd = _open(target, _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        return errno == ENOENT ? 0 : -1;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle((HANDLE)_get_osfhandle(fd), &information))
        old->links = information.nNumberOfLinks;
    _close(fd);
    old->exists = 1;
    return 0;
#else
    int fd = open(target, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : -1;
    int regular = fstat(fd, &old->status) == 0 && S_ISREG(old->status.st_mode);
    close(fd);
    old->exists = 1;
    old->links = regular ? (unsigned long)old->status.st_nlink : 1;
    return regular ? 0 : -1;
#endif
}

// Creates the temporary file beside the target under the first name that is
// free, exclusively and never through a link, so two saves of one file never
// share one, and a link put at its name leads nowhere. It has the final
// permissions from the start: the old file's (never wider), with its owner and
// group where the user may give them; else those a new file gets.
static FILE *create_temporary(const char *target, const struct old_file *old, char *temporary)
{
    for (int attempt = 0; attempt < TEMPORARY_NAMES; ++attempt) {
        if (!temporary_name(target, attempt, temporary))
            return NULL;
#if defined(_WIN32)
        (void)old; // a new file takes its folder's access rules
        int fd = _open(temporary, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return NULL;
        }
#else
        mode_t mode = old->exists ? (old->status.st_mode & 0777) : 0666;
        int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                      old->exists ? 0600 & mode : mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return NULL;
        }
        if (old->exists) {
            struct stat made;
            if (fchown(fd, old->status.st_uid, old->status.st_gid) != 0 &&
                fchown(fd, (uid_t)-1, old->status.st_gid) != 0) {
                // the user may give neither: the file is the user's, in the user's group
            }
            // A group the file could not keep gets none of the old group's rights.
            if (fstat(fd, &made) == 0 && made.st_gid != old->status.st_gid)
                mode &= ~(mode_t)070;
            if (fchmod(fd, mode) != 0) {
                // it keeps the owner's rights it was made with, narrower still
            }
        }
#endif
        FILE *file = fdopen(fd, "wb");
        if (file == NULL) {
#if defined(_WIN32)
            _close(fd);
#else
            close(fd);
#endif
            remove(temporary);
        }
        return file;
    }
    return NULL;
}

// Append opens the file itself, never waiting on what it finds there, and
// writes only to a regular file.
static FILE *open_for_append(const char *target)
{
#if defined(_WIN32)
    return fopen(target, "ab");
#else
    int fd = open(target, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return NULL;
    struct stat status;
    FILE *file = NULL;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        file = fdopen(fd, "ab");
    if (file == NULL)
        close(fd);
    return file;
#endif
}

// What was written reaches the disk before the file takes the old one's
// place, so a crash leaves the old list or the new one, never an empty file.
static int flush_to_disk(FILE *file)
{
    if (fflush(file) != 0)
        return 0;
#if defined(_WIN32)
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

#if !defined(_WIN32)
// The rename itself reaches the disk with the folder that holds it; a file
// system that cannot sync a folder has nothing more to do.
static void sync_folder_of(const char *path)
{
    char folder[HOST_PATH_SIZE];
    int length = (int)(file_name_of(path) - path);
    snprintf(folder, sizeof folder, "%.*s", length > 0 ? length : 1, length > 0 ? path : ".");
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        if (fsync(fd) != 0) {
            // the rename is done; only its durability is the file system's
        }
        close(fd);
    }
}
#endif

// The whole new file takes the old one's place. POSIX's rename does that in
// one step; Windows' does not replace a file, so there the old file steps
// aside first and comes back if the new one cannot take its place.
static int replace_file(const char *temporary, const char *path, int exists)
{
#if defined(_WIN32)
    char aside[HOST_PATH_SIZE];
    if (!exists)
        return rename(temporary, path) == 0;
    if (!temporary_path(path, aside) || rename(path, aside) != 0)
        return 0;
    if (rename(temporary, path) != 0) {
        rename(aside, path);
        return 0;
    }
    remove(aside);
    return 1;
#else
    (void)exists;
    if (rename(temporary, path) != 0)
        return 0;
    sync_folder_of(path);
    return 1;
#endif
}

// The items go to the file a block at a time: two stdio calls an item, each
// taking the stream's lock, cost a fifth of a save. Static, as the reading
// block is; failed: a write failed, and nothing more is written.
struct item_writer {
    FILE *file;
    size_t length;
    int failed;
};
static unsigned char writing_block[65536];

static void write_block(struct item_writer *writer)
{
    if (!writer->failed && writer->length > 0 &&
        fwrite(writing_block, 1, writer->length, writer->file) != writer->length)
        writer->failed = 1;
    writer->length = 0;
}

static void write_bytes(struct item_writer *writer, const char *bytes, size_t count)
{
    while (count > 0 && !writer->failed) {
        if (writer->length == sizeof writing_block)
            write_block(writer);
        size_t room = sizeof writing_block - writer->length;
        size_t taken = count < room ? count : room;
        memcpy(writing_block + writer->length, bytes, taken);
        writer->length += taken;
        bytes += taken;
        count -= taken;
    }
}

// An item and its line end: CR LF on Windows, LF elsewhere. An item that
// ends in a CR gets CR LF everywhere, since the reader takes one CR before
// the LF as part of the line end; so every item without a LF comes back.
static void write_item(struct item_writer *writer, const char *text)
{
    size_t length = strlen(text);
#if defined(_WIN32)
    int crlf = 1;
#else
    int crlf = length > 0 && text[length - 1] == '\r';
#endif
    write_bytes(writer, text, length);
    if (crlf)
        write_bytes(writer, "\r\n", 2);
    else
        write_bytes(writer, "\n", 1);
}

// Rewrite and a new file go through a temporary file beside the target,
// which takes the target's place only once it is whole: a full disk or a
// lost share leaves the old file as it was. Append adds to the file itself.
// On POSIX the target of a symbolic link is the file the link points to;
// Windows saves onto the path as it is.
void save_template_file(int dialog_id)
{
    char path[HOST_PATH_SIZE];
    if (!choose_file("Specify Output file name", " Output Specification", "1.txt", path))
        return;

    int append = 0;
    int status = 1;
    if (UF_CFI_ask_file_exist(path, &status) != 0) {
        show_message(check_failed);
        return;
    }
    // Asked also when only the file system sees the file: never overwrite unasked.
    enum path_kind kind = path_kind_of(path);
    if (status == 0 || kind == PATH_FILE) {
        static const char *const lines[] = {"FILE - exists ?", "", "", NULL};
        int answer = ask_merge_choice(merge_title, lines, 1);
        if (answer == MERGE_CANCEL)
            return;
        append = answer == MERGE_APPEND;
    }

    if (kind == PATH_OTHER) {
        show_message(write_open_failed);
        return;
    }
    // The list first: a list that cannot be read must not cost the file.
    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_ALL, 0);
    if (UF_STYLER_ask_value(dialog_id, &record) != 0 || (record.count > 0 && record.value.strings == NULL)) {
        release_item_record(&record);
        show_message(list_unreadable);
        return;
    }

    char target[HOST_PATH_SIZE];
#if defined(_WIN32)
    memcpy(target, path, sizeof target);
    int found = 1;
#else
    int found = link_target(path, target);
#endif
    char temporary[HOST_PATH_SIZE];
    FILE *file = NULL;
    struct old_file old;
    old.exists = 0;
    old.links = 1;
    if (!found) {
        // a target whose path the host could not have handed over either
    } else if (append) {
        file = open_for_append(target);
    } else if (examine_old_file(target, &old) == 0 && old.links == 1) {
        file = create_temporary(target, &old, temporary);
    }
    if (file == NULL) {
        if (record.value.strings != NULL)
            UF_free_string_array(record.count, record.value.strings);
        release_item_record(&record);
        // Another name of the file would keep the old list without a word.
        if (old.links > 1) {
            char linked[200];
            snprintf(linked, sizeof linked, hard_linked, old.links);
            show_message(linked);
        } else {
            show_message(write_open_failed);
        }
        return;
    }

    struct item_writer writer = {file, 0, 0};
    if (record.value.strings != NULL) {
        for (int i = 0; i < record.count && !writer.failed; ++i) {
            const char *text = record.value.strings[i];
            write_item(&writer, text ? text : "");
        }
        UF_free_string_array(record.count, record.value.strings);
    }
    write_block(&writer);
    int failed = writer.failed;
    // A full disk often shows only when the buffer is flushed or the file closed.
    if (!flush_to_disk(file))
        failed = 1;
    if (fclose(file) != 0)
        failed = 1;
    release_item_record(&record);
    if (!append) {
        if (failed || !replace_file(temporary, target, old.exists)) {
            remove(temporary);
            failed = 1;
        }
    }
    if (failed)
        show_message(write_failed);
}
