#include "shell.h"

int show_about(void)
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
    UF_UI_message_dialog("About program...", HOST_MESSAGE_QUESTION, lines,
                         (int)(sizeof lines / sizeof lines[0]) - 1, 1, &buttons, &response);
    return 0;
}
