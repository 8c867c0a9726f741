// The checks before anything is shown, and the one modal dialog.
#include <stdio.h>
#include "shell.h"

static const char dialog_file_name[] = "velmora.dlg";

void launch_dialog(void)
{
    int module = 0;
    UF_ask_application_module(&module);
    if (module != HOST_APPLICATION_CAM) {
        show_message("Запуск DLL - производится из модуля CAM \n, 2007.\nDLL terminated...");
        return;
    }
    if (UF_PART_ask_display_part() == 0) {
        show_message("Cam-часть не активна.....\n программа прервана.");
        return;
    }

    int code = create_dialog(dialog_file_name);
    if (code == 0)
        return;

    char message[HOST_FAIL_MESSAGE_SIZE] = "";
    UF_get_fail_message(code, message);
    message[HOST_FAIL_MESSAGE_SIZE - 1] = '\0'; // whatever the host wrote, it ends here
    UF_UI_set_status(message);
    printf("%s\n", message);
    show_message("Ошибка загрузки шаблона диалога\n -Ошибка памяти- ");
}
