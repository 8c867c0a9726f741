// Template files: plain text, one list item per line, CR LF or LF.
#include <ctype.h>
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
#  include <filesystem>
#  include <system_error>
#endif
#include "file_text.h"
#include "templates.h"
#include "../dialog/dialog.h"

static const char merge_title[] = "Merge List with file..?";
static const char open_failed[] = "Cannot OPEN or Read File !!!\n break ..";
static const char write_open_failed[] = "Cannot OPEN or Read File for WRITE|APPEND !!!\n break ..";
static const char write_failed[] = "Cannot WRITE File !!!\n break ..";
static const char hard_linked[] =
    "The file has %lu names (hard links), and Rewrite would change it under this one alone:\n"
    "the file was not changed. Append adds to it under every name.";
static const char check_failed[] = "The host could not tell whether the file exists:\nnothing was done.";
static const char list_unreadable[] = "The list could not be read:\nthe file was not changed.";
static const char load_cut[] = "The file has more than %d items:\nonly its first %d were loaded.";
static const char load_refused[] = "The list took only the first %d items of the file:\nthe rest was not loaded.";
static const char load_list_unreadable[] = "The list could not be read:\nnothing was loaded.";
static const char load_not_1251[] =
    "The file is UTF-8, and its line %lu holds a character code page 1251 lacks:\nnothing was loaded.";
static const char load_broken_utf8[] = "The file starts as UTF-8, but its line %lu is not UTF-8:\nnothing was loaded.";

#if defined(_WIN32)
// Windows opens a device for these names in any folder and with any
// extension: "aux.txt" is the serial port, and a save to it stores nothing.
static const char *const device_names[] = {
    "CON", "PRN", "AUX", "NUL",
    "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
    "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
    NULL,
};

static const char *file_name_of(const char *path)
{
    const char *name = path;
    for (const char *at = path; *at; ++at)
        if (*at == '/' || *at == '\\' || *at == ':')
            name = at + 1;
    return name;
}

// The name is the last part of the path, after any colons that end it:
// "nul:" and C:\work\com1: are devices as "nul" and "com1" are.
static int names_device(const char *path)
{
    size_t end = strlen(path);
    while (end > 0 && path[end - 1] == ':')
        --end;
    size_t start = end;
    while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\' && path[start - 1] != ':')
        --start;
    const char *name = path + start;
    size_t length = 0;
    while (start + length < end && name[length] != '.')
        ++length;
    while (length > 0 && name[length - 1] == ' ')
        --length;
    for (const char *const *device = device_names; *device != NULL; ++device) {
        size_t i = 0;
        while (i < length && (*device)[i] != '\0' && toupper((unsigned char)name[i]) == (*device)[i])
            ++i;
        if (i == length && (*device)[i] == '\0')
            return 1;
    }
    return 0;
}
#else
static const char *file_name_of(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}
#endif

// What a path names. Only a regular file is read or written: a FIFO would
// block the host for ever, and a device such as /dev/zero never ends.
enum path_kind { PATH_MISSING, PATH_FILE, PATH_OTHER };

#if defined(_WIN32)
// On Windows the kind is told with C stdio alone: the host hands paths over in
// the system's ANSI code page, which fopen reads them in, while MinGW's
// std::filesystem takes a narrow path's bytes as Latin-1, so a Cyrillic name
// would be another file to it. A folder cannot be opened; a device is named.
static enum path_kind path_kind_of(const char *path)
{
    if (names_device(path) || strncmp(path, "\\\\.\\", 4) == 0 || strncmp(path, "\\\\?\\", 4) == 0)
        return PATH_OTHER;
    errno = 0;
    FILE *probe = fopen(path, "rb");
    if (probe != NULL) {
        fclose(probe);
        return PATH_FILE;
    }
    return errno == ENOENT ? PATH_MISSING : PATH_OTHER;
}
#else
static enum path_kind path_kind_of(const char *path)
{
    std::error_code error;
    std::filesystem::file_type type = std::filesystem::status(path, error).type();
    if (type == std::filesystem::file_type::regular)
        return PATH_FILE;
    if (type == std::filesystem::file_type::not_found)
        return PATH_MISSING;
    return PATH_OTHER; // a folder, a device, a FIFO, or a path that cannot be examined
}
#endif

static int choose_file(const char *prompt, const char *title, const char *default_name, char *path)
{
    int response = 0;
    path[0] = '\0';
    UF_UI_create_filebox(prompt, title, "*.txt", default_name, path, &response);
    path[HOST_PATH_SIZE - 1] = '\0';
    return response == HOST_FILEBOX_CHOSEN;
}

// The file a block at a time: getc takes the stream's lock for every byte,
// which cost more than the host's own work for each line. A block of 64 KiB
// is one read of the system for some 2,000 short lines (with 4 KiB those
// reads were a twentieth of a load). A UTF-8 file's blocks are converted to
// 1251 as they come.
struct file_block {
    FILE *file;
    struct file_text_convert *convert; // NULL: the bytes as they are
    int failed;                        // a UTF-8 file no longer converts: it changed
    size_t length;
    unsigned char bytes[65536];
};

// Too large for the host thread's stack; the host's thread reads one file at
// a time, a template file or the phrase list.
static struct file_block reading_block;

// The next block's length; 0 at the end of the file or when a read failed.
static size_t read_block(struct file_block *block)
{
    for (;;) {
        block->length = block->failed ? 0 : fread(block->bytes, 1, sizeof block->bytes, block->file);
        if (block->convert == NULL || block->failed)
            return block->length;
        if (block->length == 0) {
            block->failed = !file_text_convert_end(block->convert);
            return 0;
        }
        long converted = file_text_convert_bytes(block->convert, block->bytes, block->length);
        if (converted < 0) {
            block->failed = 1;
            block->length = 0;
            return 0;
        }
        block->length = (size_t)converted;
        // A block of continuation bytes, or the byte-order mark alone, gives no character yet.
        if (converted > 0)
            return block->length;
    }
}

static int block_failed(const struct file_block *block)
{
    return block->failed || ferror(block->file);
}

// The line (from 1) of a byte of the file, counting its line feeds; the
// file is then at its start again.
static unsigned long line_of_byte(struct file_block *block, unsigned long long at)
{
    unsigned long line = 1;
    unsigned long long seen = 0;
    rewind(block->file);
    while (seen < at && read_block(block) > 0) {
        size_t count = block->length;
        if (at - seen < count)
            count = (size_t)(at - seen);
        for (const unsigned char *lf = block->bytes, *end = block->bytes + count;
             (lf = (const unsigned char *)memchr(lf, '\n', (size_t)(end - lf))) != NULL; ++lf)
            ++line;
        seen += block->length;
    }
    rewind(block->file);
    return line;
}

// Reads the whole file (or as far as it takes) to tell its kind, before
// anything changes, then stands at its start again with the first block
// read, converted for a UTF-8 file. -1 when a read failed; else 0 and the
// kind, with the line at fault for a refusal.
static int tell_text(struct file_block *block, struct file_text_convert *convert, enum file_text_kind *kind,
                     unsigned long *line)
{
    struct file_text_scan scan;
    file_text_scan_start(&scan);
    while (file_text_scan_bytes(&scan, block->bytes, block->length) && read_block(block) > 0) {
    }
    if (ferror(block->file))
        return -1;
    unsigned long long at = 0;
    *kind = file_text_scan_end(&scan, &at);
    if (*kind == FILE_TEXT_NOT_1251 || *kind == FILE_TEXT_BROKEN_UTF8) {
        *line = line_of_byte(block, at);
        return 0;
    }
    rewind(block->file);
    if (*kind == FILE_TEXT_UTF8) {
        file_text_convert_start(convert);
        block->convert = convert;
    }
    if (read_block(block) == 0 && block_failed(block))
        return -1;
    return 0;
}

// The file's first block, read once its text is told: -1 when a read failed.
static int open_text(FILE *file, struct file_block *block, struct file_text_convert *convert,
                     enum file_text_kind *kind, unsigned long *line)
{
    block->file = file;
    block->convert = NULL;
    block->failed = 0;
    *kind = FILE_TEXT_1251;
    *line = 0;
    if (read_block(block) == 0 && ferror(file))
        return -1;
    return tell_text(block, convert, kind, line);
}

// Why a load stopped before the end of its file.
enum load_stop { LOAD_WHOLE, LOAD_CUT, LOAD_REFUSED };

// The item being read, and where the next one goes in the list.
struct item_reader {
    int dialog_id;
    struct host_item_value *record;
    int position;
    size_t length;
    int count;           // items this load put in the list
    enum load_stop stop; // LOAD_CUT: one more item came after LOAD_ITEMS_MAX
    char item[HOST_ATTR_TEXT_MAX + 1]; // an item is at most a whole DESC1
};

// A refused item ends the load: the ones after it would land in the wrong
// place, or nowhere, without a word.
// Without a record the items are only counted.
static void put_text(struct item_reader *reader, const char *text)
{
    if (reader->count == LOAD_ITEMS_MAX) {
        reader->stop = LOAD_CUT;
        return;
    }
    if (reader->record != NULL && list_insert(reader->dialog_id, reader->record, reader->position, text) != 0) {
        reader->stop = LOAD_REFUSED;
        return;
    }
    ++reader->position;
    ++reader->count;
}

static void put_item(struct item_reader *reader)
{
    reader->item[reader->length] = '\0';
    put_text(reader, reader->item);
    if (reader->stop == LOAD_WHOLE)
        reader->length = 0;
}

// A full item goes into the list only when more of its line follows, so a
// line of exactly HOST_ATTR_TEXT_MAX characters stays one item.
static void add_bytes(struct item_reader *reader, const unsigned char *bytes, size_t count)
{
    while (count > 0 && reader->stop == LOAD_WHOLE) {
        if (reader->length == HOST_ATTR_TEXT_MAX) {
            put_item(reader);
            if (reader->stop != LOAD_WHOLE)
                return;
        }
        size_t room = HOST_ATTR_TEXT_MAX - reader->length;
        size_t taken = count < room ? count : room;
        memcpy(reader->item + reader->length, bytes, taken);
        reader->length += taken;
        bytes += taken;
        count -= taken;
    }
}

// Reads items into the list from position on: the bytes already in the
// block, then the rest of the file, a line at a time. A line of up to
// HOST_ATTR_TEXT_MAX characters (its CR dropped) is one item; a longer one is
// split into pieces of that length, the rest forming the last piece. At most
// LOAD_ITEMS_MAX items are taken; *stop says why reading ended early, and
// *count how many items went in. Returns 0, or -1 when a read failed.
static int read_items(struct file_block *block, int dialog_id, struct host_item_value *record, int position,
                      enum load_stop *stop, int *count)
{
    static const unsigned char cr[] = {'\r'};
    struct item_reader reader;
    reader.dialog_id = dialog_id;
    reader.record = record;
    reader.position = position;
    reader.length = 0;
    reader.count = 0;
    reader.stop = LOAD_WHOLE;
    int pending_cr = 0; // a CR that ended a block, held back until we know whether LF follows
    int in_line = 0;    // something of the current line was read

    do {
        unsigned char *at = block->bytes, *end = block->bytes + block->length;
        while (at < end && reader.stop == LOAD_WHOLE) {
            unsigned char *lf = (unsigned char *)memchr(at, '\n', (size_t)(end - at));
            unsigned char *stop = lf ? lf : end;
            // Most lines lie whole in the block and fit an item: they go to
            // the list from the block itself, ended where their line end was.
            if (lf != NULL && reader.length == 0 && !pending_cr) {
                if (stop > at && stop[-1] == '\r')
                    --stop;
                if ((size_t)(stop - at) <= HOST_ATTR_TEXT_MAX) {
                    *stop = '\0';
                    put_text(&reader, (const char *)at);
                    at = lf + 1;
                    continue;
                }
                stop = lf;
            }
            if (pending_cr && stop > at)
                add_bytes(&reader, cr, 1);
            pending_cr = 0;
            if (stop > at && stop[-1] == '\r') { // dropped before the LF; maybe before the next block's
                --stop;
                pending_cr = lf == NULL;
            }
            add_bytes(&reader, at, (size_t)(stop - at));
            in_line = 1;
            if (lf == NULL)
                break;
            put_item(&reader);
            in_line = 0;
            at = lf + 1;
        }
    } while (reader.stop == LOAD_WHOLE && read_block(block) > 0);
    if (reader.stop == LOAD_WHOLE && block_failed(block))
        return -1;
    // A last line without a line end; a lone CR before the end is its line end.
    if (in_line && reader.stop == LOAD_WHOLE)
        put_item(&reader);
    *count = reader.count;
    *stop = reader.stop;
    return 0;
}

enum phrase_file_result read_phrase_file(int dialog_id, const char *path, int position, int insert, int *count)
{
    *count = 0;
    enum path_kind kind = path_kind_of(path);
    if (kind != PATH_FILE)
        return kind == PATH_MISSING ? PHRASES_MISSING : PHRASES_NOT_A_FILE;
    FILE *file = fopen(path, "rb");
    if (file == NULL)
        return PHRASES_UNREADABLE;
    struct file_block *block = &reading_block;
    struct file_text_convert convert;
    enum file_text_kind text;
    unsigned long line;
    if (open_text(file, block, &convert, &text, &line) != 0) {
        fclose(file);
        return PHRASES_UNREADABLE;
    }
    if (text == FILE_TEXT_NOT_1251 || text == FILE_TEXT_BROKEN_UTF8) {
        fclose(file);
        return text == FILE_TEXT_NOT_1251 ? PHRASES_NOT_1251 : PHRASES_BROKEN_UTF8;
    }
    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_INSERT, 0);
    enum load_stop stop = LOAD_WHOLE;
    int failed = read_items(block, dialog_id, insert ? &record : NULL, position, &stop, count);
    fclose(file);
    if (insert)
        release_item_record(&record);
    if (failed)
        return PHRASES_UNREADABLE;
    if (stop == LOAD_CUT)
        return PHRASES_TOO_MANY;
    return stop == LOAD_REFUSED ? PHRASES_REFUSED : PHRASES_READ;
}

void load_template_file(int dialog_id)
{
    char path[HOST_PATH_SIZE];
    if (!choose_file("Specify LOAD file name", "LOAD Specification", "", path))
        return;

    int status = 1;
    if (UF_CFI_ask_file_exist(path, &status) != 0) {
        show_message(check_failed);
        return;
    }
    if (status != 0) {
        show_message("File not exists !!!\n break ..");
        return;
    }

    static const char *const lines[] = {"", "", "", NULL};
    int answer = ask_merge_choice(merge_title, lines, 1);
    if (answer == MERGE_CANCEL)
        return;
    // Where the items go, asked before anything is read or changed: items put
    // at the top of a list that could not be counted would break its order.
    // Rewrite puts them at the top of the emptied list, so it needs no count,
    // which would have the host copy out the whole list only to drop it; it
    // still leaves the list alone when the host cannot answer for it.
    int position = answer == MERGE_REWRITE ? (list_answers(dialog_id) ? 0 : -1) : ask_list_count(dialog_id);
    if (position < 0) {
        show_message(load_list_unreadable);
        return;
    }

    // Binary, so that both builds read the same items from the same bytes: a
    // Windows text-mode stream ends at a Ctrl-Z and takes CR CR LF for CR LF.
    FILE *file = path_kind_of(path) == PATH_FILE ? fopen(path, "rb") : NULL;
    if (file == NULL) {
        show_message(open_failed);
        return;
    }
    // The list is only given up once the whole file has proved readable,
    // and loadable as the text it holds.
    struct file_block *block = &reading_block;
    struct file_text_convert convert;
    enum file_text_kind kind;
    unsigned long line;
    if (open_text(file, block, &convert, &kind, &line) != 0) {
        fclose(file);
        show_message(open_failed);
        return;
    }
    if (kind == FILE_TEXT_NOT_1251 || kind == FILE_TEXT_BROKEN_UTF8) {
        fclose(file);
        char refusal[160];
        if (kind == FILE_TEXT_NOT_1251)
            snprintf(refusal, sizeof refusal, load_not_1251, line);
        else
            snprintf(refusal, sizeof refusal, load_broken_utf8, line);
        show_message(refusal);
        return;
    }
    if (answer == MERGE_REWRITE) {
        clear_template_list(dialog_id);
        position = 0;
    }

    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_INSERT, 0);
    enum load_stop stop = LOAD_WHOLE;
    int count = 0;
    int failed = read_items(block, dialog_id, &record, position, &stop, &count);
    fclose(file);
    release_item_record(&record);
    if (failed) {
        show_message(open_failed);
        return;
    }
    char message[120];
    if (stop == LOAD_CUT) {
        snprintf(message, sizeof message, load_cut, LOAD_ITEMS_MAX, LOAD_ITEMS_MAX);
        show_message(message);
    } else if (stop == LOAD_REFUSED) {
        snprintf(message, sizeof message, load_refused, count);
        show_message(message);
    }
}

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

#if !defined(_WIN32)
// The file a path names once its symbolic links are followed, even to a
// target not made yet: a rename onto the link would put a file in the
// link's place and leave its target as it was. 0 when that path is too long.
static int link_target(const char *path, char *target)
{
    std::error_code error;
    std::filesystem::path at(path);
    // The kernel's own limit; a longer chain is a loop, which the kind refused already.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(at, error); ++hops) {
        std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error)
            break;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    const std::string &name = at.native();
    if (name.size() >= HOST_PATH_SIZE)
        return 0;
    memcpy(target, name.c_str(), name.size() + 1);
    return 1;
}
#endif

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
