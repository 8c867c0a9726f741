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

// Reads items into the list from position on. A line of up to
// TEMPLATE_TEXT_MAX characters (its CR dropped) is one item; a longer one is
// split into pieces of that length, the rest forming the last piece. `first`
// is the character already read. Returns 0, or -1 when a read failed.
static int read_items(FILE *file, int first, int dialog_id, struct host_item_value *record, int position)
{
    char item[TEMPLATE_TEXT_MAX + 1];
    size_t length = 0;
    int pending_cr = 0; // a CR held back until we know whether LF follows
    int in_line = 0;    // something of the current line was read

    for (int c = first; c != EOF; c = getc(file)) {
        if (c == '\n') {
            item[length] = '\0';
            list_insert(dialog_id, record, position++, item);
            length = 0;
            pending_cr = 0;
            in_line = 0;
            continue;
        }
        in_line = 1;
        int pending[2];
        int count = 0;
        if (pending_cr) {
            pending[count++] = '\r';
            pending_cr = 0;
        }
        if (c == '\r') {
            pending_cr = 1;
        } else {
            pending[count++] = c;
        }
        for (int i = 0; i < count; ++i) {
            if (length == TEMPLATE_TEXT_MAX) {
                item[length] = '\0';
                list_insert(dialog_id, record, position++, item);
                length = 0;
            }
            item[length++] = (char)pending[i];
        }
    }
    if (ferror(file))
        return -1;
    if (in_line) { // a last line without a line end; a lone CR before the end is its line end
        item[length] = '\0';
        list_insert(dialog_id, record, position, item);
    }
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
    int first = getc(file);
    if (first == EOF && ferror(file)) {
        fclose(file);
        show_message(open_failed);
        return CANNOT_OPEN;
    }
    if (answer == MERGE_REWRITE)
        clear_template_list(dialog_id);

    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_INSERT, 0);
    int failed = read_items(file, first, dialog_id, &record, ask_list_count(dialog_id));
    fclose(file);
    UF_STYLER_free_value(&record);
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
    UF_STYLER_free_value(&record);
    if (failed) {
        show_message(write_failed);
        return CANNOT_OPEN;
    }
    return 0;
}
