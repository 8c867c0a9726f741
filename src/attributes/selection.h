// The navigator's selection as Apply works on it.
#ifndef VELMORA_SELECTION_H
#define VELMORA_SELECTION_H

#include "libhostcore.h"

// Moves each object of nodes to the front once, in the order it first
// appears, and returns how many there are; linear in count for up to
// 131,072 objects, sorted by tag beyond them.
int distinct_nodes(host_tag *nodes, int count);

// How many of the nodes hold an attribute titled DESC1, of any type.
int count_described(const host_tag *nodes, int count);

#endif
