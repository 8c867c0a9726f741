// Template files: plain text, one list item per line, CR LF or LF.
#include <stdio.h>
#include <string.h>
#include "templates.h"
#include "../shell/shell.h"

static const char merge_title[] = "Merge List with file..?";
static const char open_failed[] = "Cannot OPEN or Read File !!!\n break ..";
static const char write_open_failed[] = "Cannot OPEN or Read File for WRITE|APPEND !!!\n break ..";
static const char write_failed[] = "Cannot WRITE File !!!\n break ..";

enum { FILEBOX_NOT_CONFIRMED = -1, NO_SUCH_FILE = -2, CANNOT_OPEN = -3 };

static int choose_file(const char *prompt, const char *title, const char *default_name, char *path)
{
    int response = 0;
    path[0] = '\0';
    UF_UI_create_filebox(prompt, title, "*.txt", default_name, path, &response);
    path[HOST_PATH_SIZE - 1] = '\0';
    return response == HOST_FILEBOX_CHOSEN;
}

// The file a block at a time: getc takes the stream's lock for every byte,
// which cost more than the host's own work for each line.
struct file_block {
    FILE *file;
    size_t length;
    unsigned char bytes[4096];
};

// The next block's length; 0 at the end of the file or when a read failed.
static size_t read_block(struct file_block *block)
{
    block->length = fread(block->bytes, 1, sizeof block->bytes, block->file);
    return block->length;
}

// The item being read, and where the next one goes in the list.
struct item_reader {
    int dialog_id;
    struct host_item_value *record;
    int position;
    size_t length;
    char item[TEMPLATE_TEXT_MAX + 1];
};

static void put_item(struct item_reader *reader)
{
    reader->item[reader->length] = '\0';
    list_insert(reader->dialog_id, reader->record, reader->position++, reader->item);
    reader->length = 0;
}

// A full item goes into the list only when more of its line follows, so a
// line of exactly TEMPLATE_TEXT_MAX characters stays one item.
static void add_bytes(struct item_reader *reader, const unsigned char *bytes, size_t count)
{
    while (count > 0) {
        if (reader->length == TEMPLATE_TEXT_MAX)
            put_item(reader);
        size_t room = TEMPLATE_TEXT_MAX - reader->length;
        size_t taken = count < room ? count : room;
        memcpy(reader->item + reader->length, bytes, taken);
        reader->length += taken;
        bytes += taken;
        count -= taken;
    }
}

// Reads items into the list from position on: the bytes already in the
// block, then the rest of the file, a line at a time. A line of up to
// TEMPLATE_TEXT_MAX characters (its CR dropped) is one item; a longer one is
// split into pieces of that length, the rest forming the last piece. Returns
// 0, or -1 when a read failed.
static int read_items(struct file_block *block, int dialog_id, struct host_item_value *record, int position)
{
    static const unsigned char cr[] = {'\r'};
    struct item_reader reader;
    reader.dialog_id = dialog_id;
    reader.record = record;
    reader.position = position;
    reader.length = 0;
    int pending_cr = 0; // a CR that ended a block, held back until we know whether LF follows
    int in_line = 0;    // something of the current line was read

    do {
        const unsigned char *at = block->bytes, *end = block->bytes + block->length;
        while (at < end) {
            const unsigned char *lf = (const unsigned char *)memchr(at, '\n', (size_t)(end - at));
            const unsigned char *stop = lf ? lf : end;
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
    } while (read_block(block) > 0);
    if (ferror(block->file))
        return -1;
    if (in_line) // a last line without a line end; a lone CR before the end is its line end
        put_item(&reader);
    return 0;
}

int load_template_file(int dialog_id)
{
    char path[HOST_PATH_SIZE];
    if (!choose_file("Specify LOAD file name", "LOAD Specification", "", path))
        return FILEBOX_NOT_CONFIRMED;

    int status = 1;
    UF_CFI_ask_file_exist(path, &status);
    if (status != 0) {
        show_message("File not exists !!!\n break ..");
        return NO_SUCH_FILE;
    }

    static const char *const lines[] = {"", "", "", NULL};
    int answer = ask_merge_choice(merge_title, lines, 1);
    if (answer == MERGE_CANCEL)
        return 0;

    FILE *file = fopen(path, "r");
    if (file == NULL) {
        show_message(open_failed);
        return CANNOT_OPEN;
    }
    // The list is only given up once the file has proved readable.
    struct file_block block;
    block.file = file;
    if (read_block(&block) == 0 && ferror(file)) {
        fclose(file);
        show_message(open_failed);
        return CANNOT_OPEN;
    }
    if (answer == MERGE_REWRITE)
        clear_template_list(dialog_id);

    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_INSERT, 0);
    int failed = read_items(&block, dialog_id, &record, ask_list_count(dialog_id));
    fclose(file);
    release_item_record(&record);
    if (failed) {
        show_message(open_failed);
        return CANNOT_OPEN;
    }
    return 0;
}

int save_template_file(int dialog_id)
{
    char path[HOST_PATH_SIZE];
    if (!choose_file("Specify Output file name", " Output Specification", "1.txt", path))
        return FILEBOX_NOT_CONFIRMED;

    const char *mode = "w";
    int status = 1;
    UF_CFI_ask_file_exist(path, &status);
    if (status == 0) {
        static const char *const lines[] = {"FILE - exists ?", "", "", NULL};
        int answer = ask_merge_choice(merge_title, lines, 1);
        if (answer == MERGE_CANCEL)
            return 0;
        if (answer == MERGE_APPEND)
            mode = "a";
    }

    FILE *file = fopen(path, mode);
    if (file == NULL) {
        show_message(write_open_failed);
        return CANNOT_OPEN;
    }

    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_ALL, 0);
    int failed = 0;
    if (UF_STYLER_ask_value(dialog_id, &record) == 0 && record.value.strings != NULL) {
        for (int i = 0; i < record.count && !failed; ++i) {
            const char *text = record.value.strings[i];
            failed = fputs(text ? text : "", file) < 0 || putc('\n', file) == EOF;
        }
        UF_free_string_array(record.count, record.value.strings);
    }
    // A full disk often shows only when the buffer is flushed or the file closed.
    if (fflush(file) != 0)
        failed = 1;
    if (fclose(file) != 0)
        failed = 1;
    release_item_record(&record);
    if (failed) {
        show_message(write_failed);
        return CANNOT_OPEN;
    }
    return 0;
}
