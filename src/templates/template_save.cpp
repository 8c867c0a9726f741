// Template files: the save, through a temporary file beside the target.
#include <stdio.h>
#include <string.h>
#include "../files/files.h"
#include "template_files.h"
#include "templates.h"
#include "../widgets/widgets.h"

static const char write_open_failed[] = "Cannot OPEN or Read File for WRITE|APPEND !!!\n break ..";
static const char write_failed[] = "Cannot WRITE File !!!\n break ..";
static const char hard_linked[] =
    "The file has %lu names (hard links), and Rewrite would change it under this one alone:\n"
    "the file was not changed. Append adds to it under every name.";
static const char list_unreadable[] = "The list could not be read:\nthe file was not changed.";
static const char read_only_file[] = "The file is read-only:\nit was not changed.";
static const char aside_kept[] =
    "The list was saved, but the old file could not be removed:\nit stays beside the new one as %.200s.";
static const char aside_stranded[] =
    "Cannot WRITE File !!!\nThe old file could not be put back: it is now %.200s.";
static const char saved_status[] = "The list was saved to %.100s: %d phrases.";
static const char appended_status[] = "The list was added to %.100s: %d phrases.";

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

// An item and its line end. An item that ends in a CR gets CR LF everywhere,
// since the reader takes one CR before the LF as part of the line end; so
// every item without a LF comes back.
static void write_item(struct item_writer *writer, const char *text)
{
    size_t length = strlen(text);
    write_bytes(writer, text, length);
    if (length > 0 && text[length - 1] == '\r' && file_line_end[0] == '\n')
        write_bytes(writer, "\r\n", 2);
    else
        write_bytes(writer, file_line_end, strlen(file_line_end));
}

// The file the user chose, and whether to add to it: 0 when nothing is to be
// saved. Asked also when only the file system sees the file: never overwrite
// unasked.
static int choose_save_file(char *path, int *append)
{
    *append = 0;
    if (!choose_file("Specify Output file name", " Output Specification", "1.txt", path))
        return 0;
    int status = 1;
    if (UF_CFI_ask_file_exist(path, &status) != 0) {
        show_message(check_failed);
        return 0;
    }
    enum path_kind kind = path_kind_of(path);
    if (status == 0 || kind == PATH_FILE) {
        static const char *const lines[] = {"FILE - exists ?", "", "", NULL};
        int answer = ask_merge_choice(merge_title, lines, 1);
        if (answer == MERGE_CANCEL)
            return 0;
        *append = answer == MERGE_APPEND;
    }
    if (kind == PATH_OTHER) {
        show_message(write_open_failed);
        return 0;
    }
    return 1;
}

// The whole list, read before the file is touched: a list that cannot be
// read must not cost the file.
static int read_whole_list(int dialog_id, struct host_item_value *record)
{
    item_record(record, LIST_DESCR, HOST_ITEM_LIST_ALL, 0);
    if (UF_STYLER_ask_value(dialog_id, record) != 0 || (record->count > 0 && record->value.strings == NULL)) {
        release_item_record(record);
        show_message(list_unreadable);
        return 0;
    }
    return 1;
}

static void release_whole_list(struct host_item_value *record)
{
    if (record->value.strings != NULL)
        UF_free_string_array(record->count, record->value.strings);
    record->value.strings = NULL;
    release_item_record(record);
}

// The file the items go to: the target itself for Append, else a temporary
// beside it. NULL, said to the user, when it cannot be opened; another name
// of the file (a hard link) would keep the old list without a word.
static FILE *open_save_file(const char *target, int append, struct old_file *old, char *temporary)
{
    old->exists = 0;
    old->links = 1;
    FILE *file = NULL;
    if (read_only(target)) {
        show_message(read_only_file);
        return NULL;
    }
    if (append)
        file = open_for_append(target);
    else if (examine_old_file(target, old) == 0 && old->links == 1)
        file = create_temporary(target, old, temporary);
    if (file == NULL && old->links > 1) {
        char linked[200];
        snprintf(linked, sizeof linked, hard_linked, old->links);
        show_message(linked);
    } else if (file == NULL) {
        show_message(write_open_failed);
    }
    return file;
}

// Writes the items and closes the file: 0 when anything failed.
static int write_list(FILE *file, const struct host_item_value *record)
{
    struct item_writer writer = {file, 0, 0};
    for (int i = 0; record->value.strings != NULL && i < record->count && !writer.failed; ++i) {
        const char *text = record->value.strings[i];
        write_item(&writer, text ? text : "");
    }
    write_block(&writer);
    int written = close_written(file) && !writer.failed;
    return written;
}

// The new file in the old one's place, and the user told how it ended: 1
// when the list is in the file.
static int put_in_place(const char *temporary, const char *target, int exists)
{
    char aside[HOST_PATH_SIZE];
    char message[300];
    switch (replace_file(temporary, target, exists, aside)) {
    case REPLACED:
        return 1;
    case REPLACED_ASIDE_KEPT:
        snprintf(message, sizeof message, aside_kept, file_name_of(aside));
        show_message(message);
        return 1;
    case NOT_REPLACED_ASIDE:
        remove(temporary);
        snprintf(message, sizeof message, aside_stranded, file_name_of(aside));
        show_message(message);
        return 0;
    case NOT_REPLACED:
        break;
    }
    remove(temporary);
    show_message(write_failed);
    return 0;
}

// A save that worked says so on the status line, where a real host shows it
// too; one line, whatever the file's name holds.
static void tell_saved(const char *path, int append, int count)
{
    char status[160];
    if (append)
        snprintf(status, sizeof status, appended_status, file_name_of(path), count);
    else
        snprintf(status, sizeof status, saved_status, file_name_of(path), count);
    for (char *at = status; *at; ++at)
        if ((unsigned char)*at < 0x20)
            *at = '?';
    UF_UI_set_status(status);
}

// Rewrite and a new file go through a temporary file beside the target,
// which takes the target's place only once it is whole: a full disk or a
// lost share leaves the old file as it was. Append adds to the file itself.
void save_template_file(int dialog_id)
{
    char path[HOST_PATH_SIZE];
    int append = 0;
    struct host_item_value record;
    if (!choose_save_file(path, &append) || !read_whole_list(dialog_id, &record))
        return;
    char target[HOST_PATH_SIZE];
    char temporary[HOST_PATH_SIZE];
    struct old_file old;
    // A target whose path the host could not have handed over either is not opened.
    FILE *file = NULL;
    if (save_target(path, target))
        file = open_save_file(target, append, &old, temporary);
    else
        show_message(write_open_failed);
    if (file == NULL) {
        release_whole_list(&record);
        return;
    }
    int count = record.value.strings != NULL ? record.count : 0;
    int written = write_list(file, &record);
    release_whole_list(&record);
    if (!written) {
        if (!append)
            remove(temporary);
        show_message(write_failed);
    } else if (append || put_in_place(temporary, target, old.exists)) {
        tell_saved(path, append, count);
    }
}
