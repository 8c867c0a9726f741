// Building the description in WIDE_S_DESC from list phrases.
#include <stdio.h>
#include <string.h>
#include "templates.h"
#include "../widgets/widgets.h"
#include "libhostcore.h"

static const char COMPOSE_UNREAD_STATUS[] =
    "The host did not report the description: the phrase was not added.";

// A double-click never shortens what the field holds: the text is read
// whole, and once it has COMPOSED_TEXT_MAX characters no phrase can follow,
// so it stays as it is and the status line says why.
void compose_description(int dialog_id)
{
    // Only the first TEMPLATE_TEXT_MAX characters of the phrase take part.
    char phrase[TEMPLATE_TEXT_MAX + 1];
    char text[HOST_ATTR_TEXT_MAX + 1];
    size_t length = 0;
    ask_item_text(dialog_id, LIST_DESCR, phrase, sizeof phrase);
    if (read_item_text(dialog_id, WIDE_S_DESC, text, sizeof text, &length) != 0) {
        UF_UI_set_status(COMPOSE_UNREAD_STATUS);
        return;
    }
    if (length >= COMPOSED_TEXT_MAX) {
        char status[128];
        snprintf(status, sizeof status,
                 "The description has %d characters or more: the phrase was not added, the text stays as it is.",
                 (int)COMPOSED_TEXT_MAX);
        UF_UI_set_status(status);
        return;
    }

    // The text is shorter than COMPOSED_TEXT_MAX here; the precision says so
    // to the compiler too.
    char composed[COMPOSED_TEXT_MAX + 1 + TEMPLATE_TEXT_MAX + 1];
    snprintf(composed, sizeof composed, "%.*s %.*s", (int)COMPOSED_TEXT_MAX, text,
             (int)TEMPLATE_TEXT_MAX, phrase);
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
