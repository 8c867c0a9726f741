// OK and Apply: the text of WIDE_S_DESC becomes "DESC1" on every selected
// program and operation.
#include <stdio.h>
#include <string.h>
#include "attributes.h"
#include "selection.h"
#include "../widgets/widgets.h"

const char description_attribute[] = "DESC1";

// Set once the user has learnt that the host refused an undo mark: every
// later Apply of the dialog would only say it again.
static int undo_refusal_told;

void begin_apply_dialog(void)
{
    undo_refusal_told = 0;
}

static void report_problems(size_t length, int refused, int selected, int undoable)
{
    char message[320];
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
    // The plug-in cannot see the host's Undo list: whatever mark stands last
    // there, set by velmora or not, is where Undo goes back to.
    if (!undoable && refused < selected && !undo_refusal_told) {
        snprintf(message, sizeof message,
                 "The host could not set an undo mark for this Apply:\nUndo takes its %s back only together with all "
                 "done since the last mark\non the host's Undo list, whatever set that mark.\nThis is told once "
                 "while the dialog stays open.",
                 description_attribute);
        show_message(message);
        undo_refusal_told = 1;
    }
}

// Responses of the question asked before an empty text is written.
enum { CLEAR_DESCRIPTIONS = 1, KEEP_DESCRIPTIONS = 2 };

// An empty text would wipe the DESC1 of every selected node that has one:
// asked first. Only the Clear button clears: a question the host could not
// ask, or one closed without a button, was not answered.
static int clear_confirmed(int described, int selected)
{
    char line[120];
    const char *whose = described == 1 ? "its" : "their";
    if (described == selected)
        snprintf(line, sizeof line, "%d selected %s would lose %s %s.", described,
                 described == 1 ? "operation/program" : "operations/programs", whose, description_attribute);
    else
        snprintf(line, sizeof line, "%d of the %d selected operations/programs would lose %s %s.", described,
                 selected, whose, description_attribute);
    const char *const lines[] = {line, NULL};
    struct host_button_set buttons = {{1, 1, 0}, 0, {"Clear", "Cancel", NULL},
                                      {CLEAR_DESCRIPTIONS, KEEP_DESCRIPTIONS, 3}};
    int response = 0;
    if (UF_UI_message_dialog("The description is empty", HOST_MESSAGE_QUESTION, lines, 1, 1, &buttons,
                             &response) != 0)
        return 0;
    return response == CLEAR_DESCRIPTIONS;
}

// The most of the text an undo mark's name shows; a longer one ends in "...".
enum { UNDO_NAME_TEXT_MAX = 40 };

// One mark before the first write, named for the host's Undo list after
// what Undo would take back; 0, or the host's code when it set none.
static int set_undo_mark(const char *value, size_t length, int count)
{
    char name[100];
    const char *objects = count == 1 ? "object" : "objects";
    if (length == 0)
        snprintf(name, sizeof name, "velmora: %s cleared on %d %s", description_attribute, count, objects);
    else
        snprintf(name, sizeof name, "velmora: %s = \"%.*s%s\" on %d %s", description_attribute,
                 (int)UNDO_NAME_TEXT_MAX, value, length > UNDO_NAME_TEXT_MAX ? "..." : "", count, objects);
    int mark = 0;
    return UF_UNDO_set_mark(HOST_UNDO_VISIBLE, name, &mark);
}

// The selection, each object once however often the host's array names it;
// 0 when there is none to write on (the user has been told, and nothing is
// left to give back).
static int selected_nodes(host_tag **nodes)
{
    int count = 0;
    *nodes = NULL;
    int failed = UF_UI_ONT_ask_selected_nodes(&count, nodes) != 0;
    if (failed || count <= 0 || *nodes == NULL) {
        if (*nodes != NULL)
            UF_free(*nodes);
        *nodes = NULL;
        if (failed)
            show_message("The selected operations/programs could not be read:\nnothing was written.");
        else
            show_message("There are no operations/programs selected");
        return 0;
    }
    return distinct_nodes(*nodes, count);
}

// Writes value on every node, gives the array back and says what was done;
// the busy indicator is on when it starts.
static void write_description(host_tag *nodes, int count, const char *value, size_t length)
{
    char title[HOST_ATTR_TITLE_SIZE];
    snprintf(title, sizeof title, "%s", description_attribute);

    struct host_attr_value attribute;
    memset(&attribute, 0, sizeof attribute);
    attribute.type = HOST_ATTR_STRING;
    attribute.value.text = (char *)value;
    // Without a mark the text is written all the same, and the user told what Undo will do.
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

int apply_description(int dialog_id)
{
    host_tag *nodes = NULL;
    int count = selected_nodes(&nodes);
    if (count == 0)
        return APPLY_DONE;

    UF_UI_toggle_stoplight(1);
    char value[HOST_ATTR_TEXT_MAX + 1];
    size_t length = 0;
    // An empty DESC1 in place of a text the host could not give would wipe every node's.
    if (read_item_text(dialog_id, WIDE_S_DESC, value, sizeof value, &length) != 0) {
        UF_free(nodes);
        UF_UI_toggle_stoplight(0);
        show_message("The description could not be read:\nnothing was written.");
        return APPLY_DONE;
    }
    // Nothing to lose where no node has a DESC1: no question then.
    int described = length == 0 ? count_described(nodes, count) : 0;
    if (described > 0) {
        // The host is not busy while the user thinks.
        UF_UI_toggle_stoplight(0);
        if (!clear_confirmed(described, count)) {
            UF_free(nodes);
            return APPLY_KEEPS_DIALOG;
        }
        UF_UI_toggle_stoplight(1);
    }
    write_description(nodes, count, value, length);
    return APPLY_DONE;
}
