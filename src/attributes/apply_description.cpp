// OK and Apply: the text of WIDE_S_DESC becomes "DESC1" on every selected
// program and operation.
#include <stdio.h>
#include <string.h>
#include "attributes.h"
#include "../widgets/widgets.h"

const char description_attribute[] = "DESC1";

static void report_problems(size_t length, int refused, int selected, int undoable)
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
    if (!undoable && refused < selected) {
        snprintf(message, sizeof message, "The host could not set an undo mark:\nits Undo cannot take this %s back.",
                 description_attribute);
        show_message(message);
    }
}

// Responses of the question asked before an empty text is written.
enum { CLEAR_DESCRIPTIONS = 1, KEEP_DESCRIPTIONS = 2 };

// An empty text would wipe the DESC1 of every selected node: asked first.
// A question the host could not ask was not answered, so nothing is written.
static int clear_confirmed(int count)
{
    char line[120];
    if (count == 1)
        snprintf(line, sizeof line, "1 selected operation/program would lose its %s.", description_attribute);
    else
        snprintf(line, sizeof line, "%d selected operations/programs would lose their %s.", count,
                 description_attribute);
    const char *const lines[] = {line, NULL};
    struct host_button_set buttons = {{1, 1, 0}, 0, {"Clear", "Cancel", NULL},
                                      {CLEAR_DESCRIPTIONS, KEEP_DESCRIPTIONS, 3}};
    int response = 0;
    if (UF_UI_message_dialog("The description is empty", HOST_MESSAGE_QUESTION, lines, 1, 1, &buttons,
                             &response) != 0)
        return 0;
    return response == CLEAR_DESCRIPTIONS;
}

// One mark before the first write, named for the host's Undo list after
// what Undo would take back; 0, or the host's code when it set none.
static int set_undo_mark(const char *value, size_t length, int count)
{
    char name[100];
    const char *objects = count == 1 ? "object" : "objects";
    if (length == 0)
        snprintf(name, sizeof name, "velmora: %s cleared on %d %s", description_attribute, count, objects);
    else
        snprintf(name, sizeof name, "velmora: %s = \"%.40s%s\" on %d %s", description_attribute, value,
                 length > 40 ? "..." : "", count, objects);
    int mark = 0;
    return UF_UNDO_set_mark(HOST_UNDO_VISIBLE, name, &mark);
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
    if (length == 0) {
        UF_UI_toggle_stoplight(0);
        if (!clear_confirmed(count)) {
            UF_free(nodes);
            return;
        }
        UF_UI_toggle_stoplight(1);
    }
    char title[HOST_ATTR_TITLE_SIZE];
    snprintf(title, sizeof title, "%s", description_attribute);

    struct host_attr_value attribute;
    memset(&attribute, 0, sizeof attribute);
    attribute.type = HOST_ATTR_STRING;
    attribute.value.text = value;
    // Without a mark the text is written all the same, and the user told Undo cannot take it back.
    int undoable = set_undo_mark(value, length, count) == 0;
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
    report_problems(length, count - written, count, undoable);
}
