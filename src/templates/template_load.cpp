// Template files: plain text, one list item per line, CR LF or LF; the load.
#include <stdio.h>
#include <string.h>
#include "../files/files.h"
#include "file_text.h"
#include "template_files.h"
#include "templates.h"
#include "../widgets/widgets.h"

static const char open_failed[] = "Cannot OPEN or Read File !!!\n break ..";
static const char load_cut[] = "The file has more than %d items:\nonly its first %d were loaded.";
static const char load_refused[] = "The list took only the first %d items of the file:\nthe rest was not loaded.";
static const char load_list_unreadable[] = "The list could not be read:\nnothing was loaded.";
static const char load_list_kept[] = "The list could not be emptied:\nnothing was loaded.";
static const char load_not_1251[] =
    "The file is UTF-8, and its line %lu holds a character code page 1251 lacks:\nnothing was loaded.";
static const char load_broken_utf8[] = "The file starts as UTF-8, but its line %lu is not UTF-8:\nnothing was loaded.";

// The most bytes a load reads: one item more than LOAD_ITEMS_MAX at the most
// bytes an item can take (HOST_ATTR_TEXT_MAX characters of three UTF-8 bytes,
// and CR LF), after a byte-order mark. A file longer than that has more items
// than a load takes, so a device or a growing file is never read without end,
// and a huge file's size tells the plant's list so before a byte is read.
static const unsigned long long LOAD_BYTES_MAX = 3 + (LOAD_ITEMS_MAX + 1ULL) * (3 * HOST_ATTR_TEXT_MAX + 2);

// The file a block at a time: getc takes the stream's lock for every byte,
// which cost more than the host's own work for each line. A block of 256 KiB
// is one read of the system for some 7,500 short lines, and a file that fits
// it, as template files do, is read once, its text told from the block
// itself. A UTF-8 file's blocks are converted to 1251 as they come.
struct file_block {
    FILE *file;
    struct file_text_convert *convert; // NULL: the bytes as they are
    int failed;                        // a UTF-8 file no longer converts: it changed
    int cut;                           // the file is longer than LOAD_BYTES_MAX
    unsigned long long left;           // bytes still to be read of LOAD_BYTES_MAX
    size_t length;
    unsigned char bytes[LOAD_BLOCK_SIZE];
};

// Too large for the host thread's stack; the host's thread reads one file at
// a time, a template file or the phrase list.
static struct file_block reading_block;

// The next block's length; 0 at the end of the file or when a read failed.
static size_t read_block(struct file_block *block)
{
    for (;;) {
        size_t wanted = block->left < sizeof block->bytes ? (size_t)block->left : sizeof block->bytes;
        block->length = block->failed || wanted == 0 ? 0 : fread(block->bytes, 1, wanted, block->file);
        block->left -= block->length;
        if (block->convert == NULL || block->failed)
            return block->length;
        // A sequence cut where the read stops is no fault of the file.
        if (block->length == 0) {
            block->failed = !block->cut && !file_text_convert_end(block->convert);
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

static void rewind_block(struct file_block *block)
{
    rewind(block->file);
    block->left = LOAD_BYTES_MAX;
}

// The line (from 1) of a byte of the file, counting its line feeds; the
// file is then at its start again.
static unsigned long line_of_byte(struct file_block *block, unsigned long long at)
{
    unsigned long line = 1;
    unsigned long long seen = 0;
    rewind_block(block);
    while (seen < at && read_block(block) > 0) {
        size_t count = block->length;
        if (at - seen < count)
            count = (size_t)(at - seen);
        for (const unsigned char *lf = block->bytes, *end = block->bytes + count;
             (lf = (const unsigned char *)memchr(lf, '\n', (size_t)(end - lf))) != NULL; ++lf)
            ++line;
        seen += block->length;
    }
    rewind_block(block);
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
    size_t first_length = block->length;
    int past_first = 0; // the block no longer holds the file's first bytes
    while (file_text_scan_bytes(&scan, block->bytes, block->length)) {
        if (read_block(block) == 0)
            break;
        past_first = 1;
    }
    if (ferror(block->file))
        return -1;
    if (block->cut)
        file_text_scan_cut(&scan);
    unsigned long long at = 0;
    *kind = file_text_scan_end(&scan, &at);
    if (*kind == FILE_TEXT_NOT_1251 || *kind == FILE_TEXT_BROKEN_UTF8) {
        *line = line_of_byte(block, at);
        return 0;
    }
    // A 1251 file told within its first block (most are: a Cyrillic one at
    // its first letter, a short one at its end) is read on from there; the
    // block's bytes are as they were, since a read at the end writes none.
    if (*kind != FILE_TEXT_UTF8 && !past_first) {
        block->length = first_length;
        return 0;
    }
    rewind_block(block);
    if (*kind == FILE_TEXT_UTF8) {
        file_text_convert_start(convert);
        block->convert = convert;
    }
    if (read_block(block) == 0 && block_failed(block))
        return -1;
    return 0;
}

// A text that cannot be loaded as it stands: nothing of such a file is.
static int text_refused(enum file_text_kind kind)
{
    return kind == FILE_TEXT_NOT_1251 || kind == FILE_TEXT_BROKEN_UTF8;
}

// Opens a regular file at its start, nothing read yet; NULL when it cannot be.
static FILE *open_block(const char *path, struct file_block *block)
{
    unsigned long long size = 0;
    block->file = open_for_reading(path, &size);
    block->convert = NULL;
    block->failed = 0;
    block->cut = size > LOAD_BYTES_MAX;
    block->left = LOAD_BYTES_MAX;
    block->length = 0;
    return block->file;
}

// Tells the text of the file the block opened, which then stands at its first
// block: 0, or -1 with the file closed when it could not be read or its text
// is refused: *kind then says so, and *line where.
static int open_text(struct file_block *block, struct file_text_convert *convert, enum file_text_kind *kind,
                     unsigned long *line)
{
    *kind = FILE_TEXT_1251;
    *line = 0;
    if ((read_block(block) == 0 && ferror(block->file)) || tell_text(block, convert, kind, line) != 0 ||
        text_refused(*kind)) {
        fclose(block->file);
        return -1;
    }
    return 0;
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
    struct file_block *block = &reading_block;
    struct file_text_convert convert;
    enum file_text_kind text;
    unsigned long line;
    FILE *file = open_block(path, block);
    if (file == NULL)
        return PHRASES_UNREADABLE;
    // All of a list is used or none: one longer than a load takes is refused unread.
    if (block->cut) {
        fclose(file);
        return PHRASES_TOO_MANY;
    }
    if (open_text(block, &convert, &text, &line) != 0) {
        if (text_refused(text))
            return text == FILE_TEXT_NOT_1251 ? PHRASES_NOT_1251 : PHRASES_BROKEN_UTF8;
        return PHRASES_UNREADABLE;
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

// The file to load and where its items go: -1 when nothing is to be loaded,
// else the position, and *rewrite for a Rewrite. Where Append's items go is
// asked before anything is read or changed: items put at the end of a list
// that could not be counted would break its order. Rewrite puts them at the
// top of the emptied list and asks nothing: a count would have the host copy
// out the whole list only to drop it, and the list's selected item, which
// there may be none of, tells nothing a refused emptying does not.
static int choose_load(int dialog_id, char *path, int *rewrite)
{
    if (!choose_file("Specify LOAD file name", "LOAD Specification", "", path))
        return -1;
    int status = 1;
    if (UF_CFI_ask_file_exist(path, &status) != 0) {
        show_message(check_failed);
        return -1;
    }
    if (status != 0) {
        show_message("File not exists !!!\n break ..");
        return -1;
    }
    static const char *const lines[] = {"", "", "", NULL};
    int answer = ask_merge_choice(merge_title, lines, 1);
    if (answer == MERGE_CANCEL)
        return -1;
    *rewrite = answer == MERGE_REWRITE;
    int position = *rewrite ? 0 : ask_list_count(dialog_id);
    if (position < 0)
        show_message(load_list_unreadable);
    return position;
}

// The file opened at its first block once the whole of it has proved
// readable, and loadable as the text it holds; NULL, said to the user, when
// it has not.
static FILE *open_load_file(const char *path, struct file_block *block, struct file_text_convert *convert)
{
    enum file_text_kind kind = FILE_TEXT_1251;
    unsigned long line = 0;
    FILE *file = path_kind_of(path) == PATH_FILE ? open_block(path, block) : NULL;
    if (file != NULL && open_text(block, convert, &kind, &line) == 0)
        return file;
    if (!text_refused(kind)) {
        show_message(open_failed);
        return NULL;
    }
    char refusal[160];
    if (kind == FILE_TEXT_NOT_1251)
        snprintf(refusal, sizeof refusal, load_not_1251, line);
    else
        snprintf(refusal, sizeof refusal, load_broken_utf8, line);
    show_message(refusal);
    return NULL;
}

// What the user learns of a load that did not take the whole file.
static void tell_load_end(int failed, enum load_stop stop, int count)
{
    char message[120];
    if (failed) {
        show_message(open_failed);
    } else if (stop == LOAD_CUT) {
        snprintf(message, sizeof message, load_cut, LOAD_ITEMS_MAX, LOAD_ITEMS_MAX);
        show_message(message);
    } else if (stop == LOAD_REFUSED) {
        snprintf(message, sizeof message, load_refused, count);
        show_message(message);
    }
}

// Rewrite's emptying of the list; a host may refuse to empty one that is
// empty already, which then has nothing to lose.
static int empty_list(int dialog_id)
{
    return list_clear(dialog_id) == 0 || ask_list_count(dialog_id) == 0;
}

// The list is only given up once the whole file has proved readable.
void load_template_file(int dialog_id)
{
    char path[HOST_PATH_SIZE];
    int rewrite = 0;
    int position = choose_load(dialog_id, path, &rewrite);
    if (position < 0)
        return;
    struct file_block *block = &reading_block;
    struct file_text_convert convert;
    FILE *file = open_load_file(path, block, &convert);
    if (file == NULL)
        return;
    if (rewrite && !empty_list(dialog_id)) {
        fclose(file);
        show_message(load_list_kept);
        return;
    }
    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_INSERT, 0);
    enum load_stop stop = LOAD_WHOLE;
    int count = 0;
    int failed = read_items(block, dialog_id, &record, position, &stop, &count);
    fclose(file);
    release_item_record(&record);
    tell_load_end(failed, stop, count);
}
