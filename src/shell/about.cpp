/*
 * Shows a fixed text in a host message box with a single Ok button and ignores the response.
 */
#include "shell.h"

// The box is the host's own, apart from the dialog.
void show_about(int)
{
    static const char *const lines[] = {
        "Данная программа предназначена для быстрого",
        "заполнения по шаблону",
        "атрибута 'DESCR' при написаниии",
        "технологии .",
        "че (2007 год).",
        NULL,
    };
    struct host_button_set buttons = {{1, 0, 0}, 0, {"Ok", NULL, NULL}, {1, 2, 3}};
    int response = 0;
    // The closing NULL is not counted: six entries give five lines.
    UF_UI_message_dialog("About program...", HOST_MESSAGE_QUESTION, lines,
                         (int)(sizeof lines / sizeof lines[0]) - 1, 1, &buttons, &response);
}
