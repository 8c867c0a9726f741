// Filling the list from the "DESC1" values already on the part, listing the
// attributes of the program root's members on standard output as they go.
#include <stdio.h>
#include <string.h>
#include "attributes.h"
#include "../widgets/widgets.h"

// What the visitor works on, handed to it through the cycling's data: the
// dialog it inserts into, the DESC1 values it found, and those it left out
// for a line break.
struct harvest {
    int dialog_id;
    int found;
    int refused;
};

static host_logical visit_group_member(host_tag member, void *data);

void merge_from_part(int dialog_id)
{
    static const char *const lines[] = {"", "", "", NULL};
    int answer = ask_merge_choice("Merge List with PRT..?", lines, 3);
    if (answer == MERGE_CANCEL)
        return;
    if (answer == MERGE_REWRITE)
        list_clear(dialog_id);

    host_tag setup = 0;
    host_tag root = 0;
    UF_SETUP_ask_setup(&setup);
    if (setup != 0) // a part without CAM setup has nothing to merge
        UF_SETUP_ask_program_root(setup, &root);
    struct harvest harvest = {dialog_id, 0, 0};
    if (root != 0)
        UF_NCGROUP_cycle_members(root, visit_group_member, &harvest);
    if (harvest.refused > 0) {
        char message[200];
        snprintf(message, sizeof message,
                 "%d of %d descriptions found on the part hold a line break, but a template is one line:\n"
                 "they were not added to the list.",
                 harvest.refused, harvest.found);
        show_message(message);
    }
}

// Only string and reference values are texts; a date-time is two ints.
static const char *attribute_text(const struct host_attr_value *value)
{
    if (value->type != HOST_ATTR_STRING && value->type != HOST_ATTR_REFERENCE)
        return NULL;
    return value->value.text;
}

static void list_attribute(const char *title, const struct host_attr_value *value)
{
    const char *text = attribute_text(value);
    switch (value->type) {
    case HOST_ATTR_INTEGER:
        printf("%s = %d (INTEGER)\n", title, value->value.integer);
        break;
    case HOST_ATTR_REAL:
        printf("%s = %f (FLOATING POINT)\n", title, value->value.real);
        break;
    case HOST_ATTR_NULL:
        printf("%s = (NULL)\n", title);
        break;
    case HOST_ATTR_STRING:
        printf("%s = %s (STRING)\n", title, text != NULL ? text : "");
        break;
    case HOST_ATTR_REFERENCE:
        printf("%s = %s (REFERENCE)\n", title, text != NULL ? text : "");
        break;
    default: // times and kinds the listing does not know
        break;
    }
}

static host_logical visit_group_member(host_tag member, void *data)
{
    struct harvest *harvest = (struct harvest *)data;
    int index = 0;
    for (;;) {
        char title[HOST_ATTR_TITLE_SIZE] = "";
        struct host_attr_value value;
        memset(&value, 0, sizeof value);
        if (UF_ATTR_cycle(member, &index, HOST_ATTR_ANY, title, &value) != 0 || index == 0)
            break;
        title[HOST_ATTR_TITLE_SIZE - 1] = '\0';
        list_attribute(title, &value);
        char *text = (char *)attribute_text(&value);
        if (value.type == HOST_ATTR_STRING && text != NULL && strcmp(title, description_attribute) == 0) {
            ++harvest->found;
            // A template file holds one item a line: a line break would split it.
            if (strchr(text, '\n') != NULL)
                ++harvest->refused;
            else
                list_add_selected(harvest->dialog_id, text);
        }
        // The host handed the text out for this one reading; the list keeps its own copy.
        if (text != NULL)
            UF_free(text);
    }
    return 1;
}
