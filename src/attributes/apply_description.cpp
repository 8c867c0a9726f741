// OK and Apply: the text of WIDE_S_DESC becomes "DESC1" on every selected
// program and operation.
#include <stdio.h>
#include <string.h>
#include "attributes.h"
#include "../dialog/dialog.h"

const char description_attribute[] = "DESC1";

static void report_problems(size_t length, int refused, int selected)
{
    char message[200];
    if (length > HOST_ATTR_TEXT_MAX) {
        snprintf(message, sizeof message,
                 "The description has %u characters, but %s holds at most %d:\nonly its first %d were written.",
                 (unsigned)length, description_attribute, HOST_ATTR_TEXT_MAX, HOST_ATTR_TEXT_MAX);
        show_message(message);
    }
    if (refused > 0) {
        snprintf(message, sizeof message, "%d of %d selected nodes refused the attribute %s:\nthey keep their old value.",
                 refused, selected, description_attribute);
        show_message(message);
    }
}

void apply_description(int dialog_id)
{
    int count = 0;
    host_tag *nodes = NULL;
    if (UF_UI_ONT_ask_selected_nodes(&count, &nodes) != 0) {
        if (nodes != NULL)
            UF_free(nodes);
        show_message("The selected operations/programs could not be read:\nnothing was written.");
        return;
    }
    if (count <= 0 || nodes == NULL) {
        if (nodes != NULL)
            UF_free(nodes);
        show_message("There are no operations/programs selected");
        return;
    }

    UF_UI_toggle_stoplight(1);
    char value[HOST_ATTR_TEXT_MAX + 1];
    size_t length = 0;
    // An empty DESC1 in place of a text the host could not give would wipe every node's.
    if (read_item_text(dialog_id, WIDE_S_DESC, value, sizeof value, &length) != 0) {
        UF_free(nodes);
        UF_UI_toggle_stoplight(0);
        show_message("The description could not be read:\nnothing was written.");
        return;
    }
    char title[HOST_ATTR_TITLE_SIZE];
    snprintf(title, sizeof title, "%s", description_attribute);

    struct host_attr_value attribute;
    memset(&attribute, 0, sizeof attribute);
    attribute.type = HOST_ATTR_STRING;
    attribute.value.text = value;
    int written = 0;
    for (int i = 0; i < count; ++i) {
        if (UF_ATTR_assign(nodes[i], title, attribute) == 0)
            ++written;
    }
    UF_free(nodes);
    UF_UI_toggle_stoplight(0);

    char status[136];
    snprintf(status, sizeof status, "ADD PARAM (%d)(%.10s)=%.100s", written, title, value);
    UF_UI_set_status(status);
    report_problems(length, count - written, count);
}
