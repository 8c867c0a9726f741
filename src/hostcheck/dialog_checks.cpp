// The dialog's list and text field: each attribute code the plug-in uses,
// with and without a selected item, texts at the lengths that matter and
// every byte above 0x7F. What the dialog held is kept first and put back
// last.
#include <stdio.h>
#include <string.h>
#include "hostcheck.h"
#include "../widgets/widgets.h"

enum { KEPT_ITEMS_MAX = 1000, KEPT_ITEM = 300, KEPT_TEXT = 600, PROBE_TEXT = 200 };

static char kept_items[KEPT_ITEMS_MAX][KEPT_ITEM];
static int kept_count, kept_all;
static char kept_text[KEPT_TEXT];
static char kept_selected[KEPT_ITEM];
static int text_kept, selected_kept;

// The list's items (code 6): the host's code, the count in *count, and the
// first max texts copied into items (NULL: none copied).
static int read_list(int dialog_id, char (*items)[KEPT_ITEM], int max, int *count)
{
    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_ALL, 0);
    int code = UF_STYLER_ask_value(dialog_id, &record);
    *count = 0;
    if (code == 0) {
        *count = record.count > 0 ? record.count : 0;
        for (int i = 0; items != NULL && i < *count && i < max; ++i)
            snprintf(items[i], KEPT_ITEM, "%s", record.value.strings[i] != NULL ? record.value.strings[i] : "");
        if (record.value.strings != NULL)
            UF_free_string_array(record.count, record.value.strings);
    }
    release_item_record(&record);
    return code;
}

// A code-2 ask: the host's code, the text (cut to size) in out.
static int ask_value(int dialog_id, const char *item_id, char *out, size_t size)
{
    struct host_item_value record;
    item_record(&record, item_id, HOST_ITEM_VALUE, 0);
    int code = UF_STYLER_ask_value(dialog_id, &record);
    out[0] = '\0';
    if (code == 0 && record.value.string != NULL)
        snprintf(out, size, "%s", record.value.string);
    UF_STYLER_free_value(&record);
    return code;
}

static int set_value(int dialog_id, const char *item_id, int subitem, const char *text)
{
    struct host_item_value record;
    item_record(&record, item_id, HOST_ITEM_VALUE, subitem);
    record.value.string = (char *)text;
    int code = UF_STYLER_set_value(dialog_id, &record);
    release_item_record(&record);
    return code;
}

static void keep_dialog(int dialog_id)
{
    char found[120];
    selected_kept = ask_value(dialog_id, LIST_DESCR, kept_selected, sizeof kept_selected) == 0;
    int code = read_list(dialog_id, kept_items, KEPT_ITEMS_MAX, &kept_all);
    kept_count = kept_all < KEPT_ITEMS_MAX ? kept_all : KEPT_ITEMS_MAX;
    report_compare("list-all", "an ask of every list item (code 6)", "answered",
                   call_kind("UF_STYLER_ask_value", code, found, sizeof found));
    if (code != 0)
        kept_count = kept_all = -1;
    text_kept = ask_value(dialog_id, WIDE_S_DESC, kept_text, sizeof kept_text) == 0;
    report_compare("text-field", "an ask of the text field (code 2)", "answered",
                   text_kept ? "answered" : "refused by UF_STYLER_ask_value");
}

// The list as "A, B, C", or the kind of a refusal.
static const char *list_now(int dialog_id, char *out, size_t size)
{
    static char items[8][KEPT_ITEM];
    int count = 0;
    int code = read_list(dialog_id, items, 8, &count);
    if (code != 0)
        return call_kind("UF_STYLER_ask_value", code, out, size);
    out[0] = '\0';
    if (count == 0)
        snprintf(out, size, "the list empty");
    for (int i = 0; i < count && i < 8; ++i) {
        size_t used = strlen(out);
        snprintf(out + used, size - used, "%s%s", i > 0 ? ", " : "", items[i]);
    }
    return out;
}

static void check_list_codes(int dialog_id)
{
    char found[KEPT_ITEM + 40], text[KEPT_ITEM];
    int code = list_clear(dialog_id);
    report_compare("list-clear", "code 14, sub-item -1, removes every item", "the list empty",
                   code != 0 ? call_kind("UF_STYLER_set_value", code, found, sizeof found)
                             : list_now(dialog_id, found, sizeof found));
    if (code == 0) {
        code = list_clear(dialog_id);
        report_compare("clear-empty", "code 14 on a list that is empty already", "refused",
                       code != 0 ? "refused" : "done");
    } else {
        report_fact("clear-empty", "code 14 on a list that is empty already", "refused",
                    "a list the clear before emptied", NOT_CHECKED);
    }
    code = ask_value(dialog_id, LIST_DESCR, text, sizeof text);
    snprintf(found, sizeof found, "%s", code != 0 ? "refused" : text[0] == '\0' ? "an empty text" : text);
    report_compare("list-unselected", "an ask of the list's selected item (code 2) with none selected", "refused",
                   found);
    struct host_item_value record;
    list_insert(dialog_id, &record, 0, "A");
    list_insert(dialog_id, &record, 1, "B");
    list_insert(dialog_id, &record, 0, "C");
    release_item_record(&record);
    report_compare("list-insert", "code 13 at sub-item 0 (the top) and at the count (the end): A at 0, B at 1, C at 0",
                   "C, A, B", list_now(dialog_id, found, sizeof found));
    code = set_value(dialog_id, LIST_DESCR, 0, "C");
    if (code == 0)
        code = ask_value(dialog_id, LIST_DESCR, text, sizeof text);
    report_compare("list-selected", "code 2 set at sub-item 0, then asked: the selected item's text", "C",
                   code != 0 ? call_kind("UF_STYLER_set_value or UF_STYLER_ask_value", code, found, sizeof found)
                             : text);
}

// What became of a text: kept, cut to N, refused, or changed.
static const char *text_fate(int code, const char *given, const char *back, char *out, size_t size)
{
    if (code != 0) {
        snprintf(out, size, "refused");
        return out;
    }
    size_t length = strlen(given), now = strlen(back);
    if (strcmp(given, back) == 0)
        snprintf(out, size, "kept");
    else if (now < length && strncmp(given, back, now) == 0)
        snprintf(out, size, "cut to %u", (unsigned)now);
    else
        snprintf(out, size, "changed");
    return out;
}

static void check_lengths(int dialog_id)
{
    static const int lengths[] = {0, 99, 100, 131, 132, 133, -1};
    char given[PROBE_TEXT], back[KEPT_TEXT], found[40], id[40], what[120];
    for (const int *length = lengths; *length >= 0; ++length) {
        memset(given, 'x', (size_t)*length);
        given[*length] = '\0';
        const char *expected = *length <= HOST_ATTR_TEXT_MAX ? "kept" : "refused";
        int code = set_value(dialog_id, WIDE_S_DESC, 0, given);
        if (code == 0)
            code = ask_value(dialog_id, WIDE_S_DESC, back, sizeof back);
        snprintf(id, sizeof id, "text-field-%d", *length);
        snprintf(what, sizeof what, "a text of %d characters set into the text field", *length);
        report_compare(id, what, expected, text_fate(code, given, back, found, sizeof found));
        list_clear(dialog_id);
        struct host_item_value record;
        code = list_insert(dialog_id, &record, 0, given);
        release_item_record(&record);
        int count = 0;
        char (*items)[KEPT_ITEM] = (char (*)[KEPT_ITEM])back;
        if (code == 0)
            code = read_list(dialog_id, items, 1, &count);
        if (code == 0 && count == 0)
            code = -1;
        snprintf(id, sizeof id, "list-text-%d", *length);
        snprintf(what, sizeof what, "a list item of %d characters (code 13)", *length);
        report_compare(id, what, expected, text_fate(code, given, code == 0 ? items[0] : "", found, sizeof found));
    }
}

// Every byte from 0x80 to 0xFF, 0x98 (which code page 1251 leaves
// undefined) among them, through the text field and a list item.
static void check_bytes(int dialog_id)
{
    char given[129], back[KEPT_TEXT], found[40];
    for (int i = 0; i < 128; ++i)
        given[i] = (char)(0x80 + i);
    given[128] = '\0';
    int code = set_value(dialog_id, WIDE_S_DESC, 0, given);
    if (code == 0)
        code = ask_value(dialog_id, WIDE_S_DESC, back, sizeof back);
    report_compare("text-field-bytes", "the bytes 0x80 to 0xFF (0x98 too) in the text field", "kept",
                   text_fate(code, given, back, found, sizeof found));
    list_clear(dialog_id);
    struct host_item_value record;
    code = list_insert(dialog_id, &record, 0, given);
    release_item_record(&record);
    char (*items)[KEPT_ITEM] = (char (*)[KEPT_ITEM])back;
    int count = 0;
    if (code == 0)
        code = read_list(dialog_id, items, 1, &count);
    report_compare("list-bytes", "the bytes 0x80 to 0xFF (0x98 too) in a list item", "kept",
                   text_fate(code == 0 && count == 0 ? -1 : code, given, code == 0 ? items[0] : "", found,
                             sizeof found));
}

static void put_back(int dialog_id)
{
    char note[200];
    if (kept_all < 0) {
        report_note("the list could not be read, so it was not changed (its checks were left out)");
        return;
    }
    int failed = list_clear(dialog_id) != 0;
    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_INSERT, 0);
    for (int i = 0; !failed && i < kept_count; ++i)
        failed = list_insert(dialog_id, &record, i, kept_items[i]) != 0;
    release_item_record(&record);
    int selected = -1;
    for (int i = 0; selected_kept && kept_selected[0] != '\0' && selected < 0 && i < kept_count; ++i)
        if (strcmp(kept_items[i], kept_selected) == 0)
            selected = i;
    if (!failed && selected >= 0)
        failed = set_value(dialog_id, LIST_DESCR, selected, kept_items[selected]) != 0;
    int text_failed = text_kept && set_value(dialog_id, WIDE_S_DESC, 0, kept_text) != 0;
    if (failed || kept_count < kept_all || text_failed) {
        snprintf(note, sizeof note, "could not put back:%s%s%s", failed ? " the list (the host refused an item)" : "",
                 kept_count < kept_all ? " the list's items after the first 1000" : "",
                 text_failed ? " the text field" : "");
        report_note(note);
    } else {
        snprintf(note, sizeof note, "put back: the list's %d items%s and the text field", kept_count,
                 selected >= 0 ? ", its selected item" : "");
        report_note(note);
    }
}

void check_dialog(int dialog_id)
{
    keep_dialog(dialog_id);
    if (kept_all < 0)
        return put_back(dialog_id);
    check_list_codes(dialog_id);
    check_lengths(dialog_id);
    check_bytes(dialog_id);
    put_back(dialog_id);
}
