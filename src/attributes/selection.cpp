// The navigator's selection as Apply works on it: each object once, however
// often the host's array names it, and which of them hold a DESC1.
#include <string.h>
#include "selection.h"
#include "attributes.h"

// Slots of the set of objects seen, at most half of them taken so probes
// stay short. A slot is taken when its stamp is this pass's.
enum { NODE_SLOTS = 1 << 18, NODE_SET_MAX = NODE_SLOTS / 2 };

struct node_slot {
    host_tag tag;
    unsigned stamp;
};
static struct node_slot node_slots[NODE_SLOTS];
static unsigned node_stamp;

// Tags the host hands out in a row land in neighbouring slots.
static unsigned slot_of(host_tag tag)
{
    return (tag ^ (tag >> 18)) & (NODE_SLOTS - 1);
}

// 1 when tag is new to this pass (and now taken), 0 when seen before.
static int first_sight(host_tag tag)
{
    unsigned slot = slot_of(tag);
    while (node_slots[slot].stamp == node_stamp) {
        if (node_slots[slot].tag == tag)
            return 0;
        slot = (slot + 1) & (NODE_SLOTS - 1);
    }
    node_slots[slot].tag = tag;
    node_slots[slot].stamp = node_stamp;
    return 1;
}

static void sift_down(host_tag *nodes, int root, int count)
{
    for (int child = 2 * root + 1; child < count; child = 2 * root + 1) {
        if (child + 1 < count && nodes[child + 1] > nodes[child])
            ++child;
        if (nodes[root] >= nodes[child])
            return;
        host_tag held = nodes[root];
        nodes[root] = nodes[child];
        nodes[child] = held;
        root = child;
    }
}

// More objects than the set holds: sorted in place, so each is still
// written once, in the order of the tags.
static int distinct_by_sorting(host_tag *nodes, int count)
{
    for (int i = count / 2 - 1; i >= 0; --i)
        sift_down(nodes, i, count);
    for (int end = count - 1; end > 0; --end) {
        host_tag held = nodes[0];
        nodes[0] = nodes[end];
        nodes[end] = held;
        sift_down(nodes, 0, end);
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (kept == 0 || nodes[kept - 1] != nodes[i])
            nodes[kept++] = nodes[i];
    }
    return kept;
}

int distinct_nodes(host_tag *nodes, int count)
{
    if (++node_stamp == 0) { // every slot taken by a pass long gone
        memset(node_slots, 0, sizeof node_slots);
        node_stamp = 1;
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (kept == NODE_SET_MAX) {
            // What is kept and what is still to see hold every object between them.
            memmove(nodes + kept, nodes + i, (size_t)(count - i) * sizeof nodes[0]);
            return distinct_by_sorting(nodes, kept + count - i);
        }
        if (first_sight(nodes[i]))
            nodes[kept++] = nodes[i];
    }
    return kept;
}

// Whatever its type: an empty text written over an integer DESC1 loses it too.
static int stop_at_description(const char *title, const struct host_attr_value *value, void *data)
{
    (void)value;
    if (strcmp(title, description_attribute) != 0)
        return 1;
    *(int *)data = 1;
    return 0;
}

static int has_description(host_tag node)
{
    int found = 0;
    cycle_attributes(node, stop_at_description, &found);
    return found;
}

int count_described(const host_tag *nodes, int count)
{
    int described = 0;
    for (int i = 0; i < count; ++i)
        described += has_description(nodes[i]);
    return described;
}
