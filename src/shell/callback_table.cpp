// The one table binding dialog items to handlers, and the host context every
// handler runs in. A handler only runs when its own nested context could be
// entered; otherwise the event is dropped and the dialog stays open.
#include "shell.h"
#include "../templates/templates.h"
#include "../attributes/attributes.h"

// A NULL handler enters and leaves the context only.
static int run_in_host_context(dialog_handler handler, int dialog_id, int result)
{
    if (UF_initialize() != 0)
        return HOST_CB_CONTINUE_DIALOG;
    if (handler != NULL)
        handler(dialog_id);
    UF_terminate();
    return result;
}

// The dialog's own phrases are stored first, so that a plant's list that
// cannot be used leaves them; the plant's, when they take their place, are
// stored in turn.
static void start_dialog(int dialog_id)
{
    UF_UI_ONT_switch_view(0);
    begin_apply_dialog();
    capture_templates(dialog_id);
    if (start_with_plant_phrases(dialog_id))
        capture_templates(dialog_id);
}

static int on_dialog_built(int dialog_id, void *, struct host_item_value *)
{
    return run_in_host_context(start_dialog, dialog_id, HOST_CB_CONTINUE_DIALOG);
}

// OK closes once its Apply is done, but not while the user still means to
// fix the text: the empty-field question answered otherwise than Clear.
static int on_ok(int dialog_id, void *, struct host_item_value *)
{
    if (UF_initialize() != 0)
        return HOST_CB_CONTINUE_DIALOG;
    int outcome = apply_description(dialog_id);
    UF_terminate();
    return outcome == APPLY_KEEPS_DIALOG ? HOST_CB_CONTINUE_DIALOG : HOST_CB_EXIT_DIALOG;
}

static void apply_and_stay(int dialog_id)
{
    apply_description(dialog_id);
}

static int on_apply(int dialog_id, void *, struct host_item_value *)
{
    return run_in_host_context(apply_and_stay, dialog_id, HOST_CB_CONTINUE_DIALOG);
}

static int on_about(int dialog_id, void *, struct host_item_value *)
{
    return run_in_host_context(show_about, dialog_id, HOST_CB_CONTINUE_DIALOG);
}

static int on_file_option(int dialog_id, void *, struct host_item_value *event)
{
    return run_in_host_context(file_option_handler(event), dialog_id, HOST_CB_CONTINUE_DIALOG);
}

// Activating a list item or the text field needs nothing but the context.
static int ignore_activate(int dialog_id, void *, struct host_item_value *)
{
    return run_in_host_context(NULL, dialog_id, HOST_CB_CONTINUE_DIALOG);
}

static int on_compose(int dialog_id, void *, struct host_item_value *)
{
    return run_in_host_context(compose_description, dialog_id, HOST_CB_CONTINUE_DIALOG);
}

static int on_add_template(int dialog_id, void *, struct host_item_value *)
{
    return run_in_host_context(add_template, dialog_id, HOST_CB_CONTINUE_DIALOG);
}

static int on_clear_description(int dialog_id, void *, struct host_item_value *)
{
    return run_in_host_context(clear_description, dialog_id, HOST_CB_CONTINUE_DIALOG);
}

static const struct host_callback_row callback_table[] = {
    {UF_STYLER_DIALOG_INDEX, HOST_CB_CONSTRUCT, 0, on_dialog_built},
    {UF_STYLER_DIALOG_INDEX, HOST_CB_OK, 0, on_ok},
    {UF_STYLER_DIALOG_INDEX, HOST_CB_APPLY, 0, on_apply},
    {ACTION_ABOUT, HOST_CB_ACTIVATE, 0, on_about},
    {BLO_FILE, HOST_CB_ACTIVATE, 0, on_file_option},
    {LIST_DESCR, HOST_CB_ACTIVATE, 0, ignore_activate},
    {LIST_DESCR, HOST_CB_DOUBLE_CLICK, 0, on_compose},
    {WIDE_S_DESC, HOST_CB_ACTIVATE, 0, ignore_activate},
    {ACTION_ADD_TEMPLATE, HOST_CB_ACTIVATE, 0, on_add_template},
    {ACTION_DEL, HOST_CB_ACTIVATE, 0, on_clear_description},
    {UF_STYLER_NULL_OBJECT, HOST_CB_TERMINATOR, 0, NULL},
};

// Modal: returns once the dialog has closed. The host is told the row count,
// terminator included.
int create_dialog(const char *file_name)
{
    int response = 0;
    return UF_STYLER_create_dialog(file_name, callback_table,
                                   (int)(sizeof callback_table / sizeof callback_table[0]), NULL, &response);
}
