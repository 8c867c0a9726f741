// The plug-in's front door: launch, the callback table, the BLO_FILE menu and
// the About box. It calls down into the handlers' areas; nothing below it
// includes this header.
#ifndef VELMORA_SHELL_H
#define VELMORA_SHELL_H

#include "../dialog/dialog.h"

typedef int (*dialog_handler)(int dialog_id);

int launch_dialog(void);
int create_dialog(const char *file_name);
int show_about(void);
int dispatch_file_option(int dialog_id, struct host_item_value *event);

#endif
