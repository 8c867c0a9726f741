// The "DESC1" attribute of CAM programs and operations: written onto the
// navigator's selection, and read back from the part into the list.
#ifndef VELMORA_ATTRIBUTES_H
#define VELMORA_ATTRIBUTES_H

#include "libhostcore.h"

extern const char description_attribute[];

int apply_description(int dialog_id);

int merge_from_part(int dialog_id);
host_logical visit_group_member(host_tag member, void *data);
int insert_part_description(const char *text);

#endif
