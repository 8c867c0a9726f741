// The five entries of BLO_FILE, chosen by the index the event carries.
#include "shell.h"
#include "../templates/templates.h"
#include "../attributes/attributes.h"

// The initial list back: the plant's, read again, when the dialog started
// with it; else the phrases stored when the dialog was built.
static void restore_templates(int dialog_id)
{
    if (!restore_plant_phrases(dialog_id))
        restore_stored_templates(dialog_id);
}

struct file_option {
    int index;
    dialog_handler action;
};

// The last row is recognised by its NULL action, since index 0 is a real entry.
static const struct file_option file_options[] = {
    {0, load_template_file},
    {1, save_template_file},
    {2, clear_template_list},
    {3, restore_templates},
    {4, merge_from_part},
    {0, NULL},
};

// Index 4 gives merge_from_part; 5 matches no row and gives NULL, which run_in_host_context
// accepts as nothing to run.
dialog_handler file_option_handler(const struct host_item_value *event)
{
    if (event == NULL)
        return NULL;
    for (const struct file_option *option = file_options; option->action != NULL; ++option) {
        if (option->index == event->value.integer)
            return option->action;
    }
    return NULL;
}
