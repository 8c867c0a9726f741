// Message boxes and the Rewrite / Append / Cancel prompt.
#include "widgets.h"

void show_message(const char *text)
{
    uc1601(text, 1);
}

int ask_merge_choice(const char *title, const char *const *lines, int line_count)
{
    struct host_button_set buttons = {{1, 1, 1}, 0, {"Rewrite", "Append", "Cancel"},
                                      {MERGE_REWRITE, MERGE_APPEND, MERGE_CANCEL}};
    int response = 0;
    // A question the host could not ask was not answered: nothing may change.
    if (UF_UI_message_dialog(title, HOST_MESSAGE_QUESTION, lines, line_count, 1, &buttons, &response) != 0)
        return MERGE_CANCEL;
    if (response != MERGE_REWRITE && response != MERGE_APPEND)
        return MERGE_CANCEL;
    return response;
}
