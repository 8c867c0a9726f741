// Building the description in WIDE_S_DESC from list phrases.
#include <stdio.h>
#include <string.h>
#include "templates.h"
#include "../widgets/widgets.h"

void compose_description(int dialog_id)
{
    // Only the first TEMPLATE_TEXT_MAX characters of either take part.
    char phrase[TEMPLATE_TEXT_MAX + 1];
    char text[TEMPLATE_TEXT_MAX + 1];
    ask_item_text(dialog_id, LIST_DESCR, phrase, sizeof phrase);
    ask_item_text(dialog_id, WIDE_S_DESC, text, sizeof text);

    char composed[2 * TEMPLATE_TEXT_MAX + 2];
    snprintf(composed, sizeof composed, "%.*s %.*s", (int)TEMPLATE_TEXT_MAX, text, (int)TEMPLATE_TEXT_MAX, phrase);
    if (strlen(composed) > COMPOSED_TEXT_MAX)
        composed[COMPOSED_TEXT_MAX] = '\0';

    set_item_text(dialog_id, WIDE_S_DESC, composed);
}

void add_template(int dialog_id)
{
    char text[TEMPLATE_TEXT_MAX + 1];
    ask_item_text(dialog_id, WIDE_S_DESC, text, sizeof text);
    // A template file holds one item a line: a line break would split it.
    if (strchr(text, '\n') != NULL) {
        show_message("The text holds a line break, but a template is one line:\nit was not added to the list.");
        return;
    }

    list_add_selected(dialog_id, text);
}

void clear_description(int dialog_id)
{
    set_item_text(dialog_id, WIDE_S_DESC, "");
}
