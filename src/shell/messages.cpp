// Message boxes and the Rewrite / Append / Cancel prompt.
#include "shell.h"

void show_message(const char *text)
{
    uc1601(text, 1);
}

int ask_merge_choice(const char *title, const char *const *lines, int line_count)
{
    // Labels and response values pair up by position, so Rewrite answers MERGE_REWRITE; reordering
    // one list without the other would change what a caller does.
    struct host_button_set buttons = {{1, 1, 1}, 0, {"Rewrite", "Append", "Cancel"},
                                      {MERGE_REWRITE, MERGE_APPEND, MERGE_CANCEL}};
    int response = 0;
    UF_UI_message_dialog(title, HOST_MESSAGE_QUESTION, lines, line_count, 1, &buttons, &response);
    return response;
}
