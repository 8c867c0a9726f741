// The plug-in's front door: launch, the callback table, the BLO_FILE menu and
// the About box. It calls down into the handlers' areas; nothing below it
// includes this header.
#ifndef VELMORA_SHELL_H
#define VELMORA_SHELL_H

#include "../widgets/widgets.h"

// What a dialog item's callback does once the host context is entered. A
// handler tells the user of any trouble itself: the host has no use for a code.
typedef void (*dialog_handler)(int dialog_id);

void launch_dialog(void);
int create_dialog(const char *file_name);
void show_about(int dialog_id);
// The handler of the BLO_FILE entry an event chose; NULL for none.
dialog_handler file_option_handler(const struct host_item_value *event);

#endif
