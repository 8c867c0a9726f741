// A part file's content placed into the host's state, and read back from it.
#ifndef SIMHOST_PART_HOST_H
#define SIMHOST_PART_HOST_H

#include <string>

#include "part_file.h"

// Makes the part the displayed part; false with what the host refused.
bool part_install(const Part &part, std::string &problem);
// The displayed part as it is now, attributes and all.
Part part_from_host();
// Objects in the part (groups and operations, the root included).
int part_object_count(const Part &part);

#endif
