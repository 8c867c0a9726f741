// The probe's front door: entered through ufusr like the plug-in, it opens
// a dialog from the plug-in's dialog file, checks the dialog's items when it
// has been built, the navigator and the part when the user presses OK, then
// the files, and reports.
#include <stdio.h>
#include "host_export.h"
#include "hostcheck.h"
#include "../widgets/widgets.h"

int construct_runs, ok_runs, other_callback_first;

static int on_construct(int dialog_id, void *, struct host_item_value *)
{
    if (ok_runs > 0)
        other_callback_first = 1;
    ++construct_runs;
    if (UF_initialize() != 0) {
        report_fact("context-nested", "a host context entered in a callback, inside ufusr's", "answered",
                    "refused by UF_initialize", DIFFERS);
        return HOST_CB_CONTINUE_DIALOG;
    }
    report_fact("context-nested", "a host context entered in a callback, inside ufusr's", "answered", "answered",
                AGREES);
    check_dialog(dialog_id);
    show_message("velmora-hostcheck has checked the dialog's list and text field and put them back.\n"
                 "Now select in the operation navigator two operations, or a program with operations under it,\n"
                 "then press OK. With nothing selected, OK checks what the navigator answers for that;\n"
                 "Cancel leaves the navigator unchecked.");
    UF_terminate();
    return HOST_CB_CONTINUE_DIALOG;
}

static int on_ok(int, void *, struct host_item_value *)
{
    if (construct_runs == 0)
        other_callback_first = 1;
    ++ok_runs;
    if (UF_initialize() != 0)
        return HOST_CB_EXIT_DIALOG;
    check_navigator();
    UF_terminate();
    return HOST_CB_EXIT_DIALOG;
}

static const struct host_callback_row probe_table[] = {
    {UF_STYLER_DIALOG_INDEX, HOST_CB_CONSTRUCT, 0, on_construct},
    {UF_STYLER_DIALOG_INDEX, HOST_CB_OK, 0, on_ok},
    {UF_STYLER_NULL_OBJECT, HOST_CB_TERMINATOR, 0, NULL},
};

static void report_callbacks(int created)
{
    char found[120];
    if (created != 0) {
        report_fact("callbacks-order", "the construct callback runs once, before any other", "once, first",
                    call_kind("UF_STYLER_create_dialog", created, found, sizeof found), DIFFERS);
        return;
    }
    snprintf(found, sizeof found, "%s%s", construct_runs == 1 ? "once" : construct_runs == 0 ? "never" : "more than once",
             other_callback_first ? ", after another" : ", first");
    report_compare("callbacks-order", "the construct callback runs once, before any other", "once, first", found);
    if (ok_runs == 0)
        report_fact("navigator", "the navigator's selection and its objects' attributes", "checked at OK",
                    "OK in the probe's dialog (it was closed another way)", NOT_CHECKED);
}

static void probe(void)
{
    report_fact("context", "UF_initialize in ufusr", "answered", "answered", AGREES);
    int module = 0;
    char found[120];
    int code = UF_ask_application_module(&module);
    if (code != 0)
        call_kind("UF_ask_application_module", code, found, sizeof found);
    else
        snprintf(found, sizeof found, "%d%s", module, module == HOST_APPLICATION_CAM ? " (CAM)" : "");
    report_compare("application", "the application code while the CAM application runs", "16 (CAM)", found);
    host_tag part = UF_PART_ask_display_part();
    if (part == 0)
        report_fact("display-part", "the displayed part's tag", "a tag", "a part displayed in the host", NOT_CHECKED);
    else
        report_fact("display-part", "the displayed part's tag", "a tag", "a tag", AGREES);
    construct_runs = ok_runs = other_callback_first = 0;
    int response = 0;
    report_callbacks(UF_STYLER_create_dialog("velmora.dlg", probe_table,
                                             (int)(sizeof probe_table / sizeof probe_table[0]), NULL, &response));
    if (part != 0)
        check_program_tree();
    check_files();
}

VELMORA_EXPORT void ufusr(char *param, int *retcode, int param_len)
{
    (void)param;
    (void)param_len;
    report_start();
    if (UF_initialize() == 0) {
        probe();
        report_finish();
        UF_terminate();
    } else {
        report_fact("context", "UF_initialize in ufusr", "answered", "refused by UF_initialize", DIFFERS);
        report_finish();
    }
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
