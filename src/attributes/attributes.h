// The "DESC1" attribute of CAM programs and operations: written onto the
// navigator's selection, and read back from the part into the list.
#ifndef VELMORA_ATTRIBUTES_H
#define VELMORA_ATTRIBUTES_H

#include "libhostcore.h"

extern const char description_attribute[];

// What OK does once Apply is done: close the dialog, or keep it open
// because the empty-field question was not answered Clear.
enum apply_outcome { APPLY_DONE = 0, APPLY_KEEPS_DIALOG = 1 };
int apply_description(int dialog_id);
// A new run of the dialog: what Apply told the user once is told again.
void begin_apply_dialog(void);

void merge_from_part(int dialog_id);

#endif
