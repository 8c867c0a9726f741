// The list's phrases as they stand when captured, so that they can be
// brought back after the list was cleared or changed. What the list holds
// then, and when it is captured, is the caller's to order.
#include <stdio.h>
#include "template_files.h"
#include "templates.h"
#include "../widgets/widgets.h"

static char template_store[MAX_TEMPLATES][TEMPLATE_TEXT_MAX + 1];
static int template_count;

void capture_templates(int dialog_id)
{
    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_ALL, 0);
    template_count = 0;
    if (UF_STYLER_ask_value(dialog_id, &record) == 0 && record.value.strings != NULL) {
        for (int i = 0; i < record.count && template_count < MAX_TEMPLATES; ++i) {
            const char *text = record.value.strings[i];
            // Longer initial items keep their first TEMPLATE_TEXT_MAX characters.
            snprintf(template_store[template_count], sizeof template_store[0], "%.*s", (int)TEMPLATE_TEXT_MAX,
                     text ? text : "");
            ++template_count;
        }
        UF_free_string_array(record.count, record.value.strings);
    }
    release_item_record(&record);
}

int restore_stored_templates(int dialog_id)
{
    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_INSERT, 0);
    for (int i = 0; i < template_count; ++i)
        list_insert(dialog_id, &record, i, template_store[i]);
    release_item_record(&record);
    return template_count;
}

void clear_template_list(int dialog_id)
{
    list_clear(dialog_id);
}
