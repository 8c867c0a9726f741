// The "DESC1" attribute of CAM programs and operations: written onto the
// navigator's selection, and read back from the part into the list.
#ifndef VELMORA_ATTRIBUTES_H
#define VELMORA_ATTRIBUTES_H

#include "libhostcore.h"

extern const char description_attribute[];

void apply_description(int dialog_id);

void merge_from_part(int dialog_id);

#endif
