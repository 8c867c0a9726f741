#include <string.h>
#include "widgets.h"

void item_record(struct host_item_value *record, const char *item_id, int item_attr, int subitem_index)
{
    memset(record, 0, sizeof *record);
    record->item_id = item_id;
    record->item_attr = item_attr;
    record->subitem_index = subitem_index;
}

// UF_STYLER_free_value frees whatever the record's value holds. After a set
// the value is the plug-in's own text, and after UF_free_string_array the
// array is gone already: neither may reach the host, so the record goes back
// holding nothing.
void release_item_record(struct host_item_value *record)
{
    memset(&record->value, 0, sizeof record->value);
    record->count = 0;
    UF_STYLER_free_value(record);
}

size_t ask_item_text(int dialog_id, const char *item_id, char *out, size_t size)
{
    size_t length;
    read_item_text(dialog_id, item_id, out, size, &length);
    return length;
}

void set_item_text(int dialog_id, const char *item_id, const char *text)
{
    struct host_item_value record;
    item_record(&record, item_id, HOST_ITEM_VALUE, 0);
    record.value.string = (char *)text;
    UF_STYLER_set_value(dialog_id, &record);
    release_item_record(&record);
}

int ask_list_count(int dialog_id)
{
    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_ALL, 0);
    int count = -1;
    if (UF_STYLER_ask_value(dialog_id, &record) == 0) {
        // Items without their array cannot be counted on.
        if (record.count <= 0 || record.value.strings != NULL)
            count = record.count > 0 ? record.count : 0;
        if (record.value.strings != NULL)
            UF_free_string_array(record.count, record.value.strings);
    }
    release_item_record(&record);
    return count;
}

int list_insert(int dialog_id, struct host_item_value *record, int position, const char *text)
{
    item_record(record, LIST_DESCR, HOST_ITEM_LIST_INSERT, position);
    record->value.string = (char *)text;
    return UF_STYLER_set_value(dialog_id, record);
}

void list_select(int dialog_id, struct host_item_value *record, int position, const char *text)
{
    item_record(record, LIST_DESCR, HOST_ITEM_VALUE, position);
    record->value.string = (char *)text;
    UF_STYLER_set_value(dialog_id, record);
}

void list_add_selected(int dialog_id, const char *text)
{
    struct host_item_value record;
    list_insert(dialog_id, &record, 0, text);
    list_select(dialog_id, &record, 0, text);
    release_item_record(&record);
}

int list_clear(int dialog_id)
{
    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_DELETE, -1);
    int code = UF_STYLER_set_value(dialog_id, &record);
    release_item_record(&record);
    return code;
}

int read_item_text(int dialog_id, const char *item_id, char *out, size_t size, size_t *length)
{
    struct host_item_value record;
    item_record(&record, item_id, HOST_ITEM_VALUE, 0);
    int failed = UF_STYLER_ask_value(dialog_id, &record) != 0 || record.value.string == NULL;
    *length = 0;
    out[0] = '\0';
    if (!failed) {
        *length = strlen(record.value.string);
        size_t copied = *length < size ? *length : size - 1;
        memcpy(out, record.value.string, copied);
        out[copied] = '\0';
    }
    UF_STYLER_free_value(&record);
    return failed ? -1 : 0;
}
