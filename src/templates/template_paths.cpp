// Template files: the file the user chooses, and the texts load and save share.
#include "template_files.h"
#include "../widgets/widgets.h"

const char merge_title[] = "Merge List with file..?";
const char check_failed[] = "The host could not tell whether the file exists:\nnothing was done.";

int choose_file(const char *prompt, const char *title, const char *default_name, char *path)
{
    int response = 0;
    path[0] = '\0';
    UF_UI_create_filebox(prompt, title, "*.txt", default_name, path, &response);
    path[HOST_PATH_SIZE - 1] = '\0';
    return response == HOST_FILEBOX_CHOSEN;
}
