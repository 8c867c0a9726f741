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

// Calls visit with each attribute of object, in the host's order, until it
// returns 0 or the cycling ends; a text the host handed out is given back
// after visit has seen it.
typedef int (*attribute_visitor)(const char *title, const struct host_attr_value *value, void *data);
void cycle_attributes(host_tag object, attribute_visitor visit, void *data);
// A string's or a reference's text, NULL for other kinds.
const char *attribute_text(const struct host_attr_value *value);

#endif
