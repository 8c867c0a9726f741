// The three entry points the host's user-function interface looks up.
#include "host_export.h"
#include "shell.h"

VELMORA_EXPORT void ufusr(char *param, int *retcode, int param_len)
{
    (void)param;
    (void)param_len;
    // The context stays open for the whole modal dialog, and is left only if it was entered.
    if (UF_initialize() == 0) {
        launch_dialog();
        UF_terminate();
    }
    // The caller gets 0 even when the dialog could not be shown.
    if (retcode != NULL)
        *retcode = 0;
}

VELMORA_EXPORT int ufusr_ask_unload(void)
{
    return HOST_UNLOAD_IMMEDIATELY;
}

VELMORA_EXPORT void ufusr_cleanup(void)
{
}
