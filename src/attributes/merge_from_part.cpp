// Filling the list from the "DESC1" values already on the part, listing the
// attributes of the program tree's members on standard output as they go.
#include <stdio.h>
#include <string.h>
#include "attributes.h"
#include "../widgets/widgets.h"

// Whether cycling the program root presents only its direct members or every
// member below it is the host's. The merge walks the tree itself: each
// member presented is kept, and after the root's cycling each kept member is
// cycled in turn (a call that fails is an operation's), so every member is
// reached either way. A member presented again is known by its tag and
// visited once.
enum { MERGE_MEMBERS_MAX = 1 << 20, MERGE_SEEN_SLOTS = 2 * MERGE_MEMBERS_MAX };

static host_tag members[MERGE_MEMBERS_MAX];
static host_tag seen[MERGE_SEEN_SLOTS]; // open addressing; 0 is a free slot

// What the visitor works on, handed to it through the cycling's data: the
// dialog it inserts into, the members kept, the DESC1 values it found, and
// those it left out for a line break.
struct harvest {
    int dialog_id;
    int count;
    int dropped;
    int found;
    int refused;
};

static host_logical visit_group_member(host_tag member, void *data);

static size_t seen_slot(host_tag tag)
{
    size_t slot = (size_t)((tag * 2654435761u) & (MERGE_SEEN_SLOTS - 1));
    while (seen[slot] != 0 && seen[slot] != tag)
        slot = (slot + 1) & (MERGE_SEEN_SLOTS - 1);
    return slot;
}

// 1 when the member is new and now kept, 0 for a repeat or no room.
static int keep_member(struct harvest *harvest, host_tag member)
{
    size_t slot = seen_slot(member);
    if (seen[slot] == member)
        return 0;
    if (harvest->count == MERGE_MEMBERS_MAX) {
        ++harvest->dropped;
        return 0;
    }
    seen[slot] = member;
    members[harvest->count++] = member;
    return 1;
}

static void forget_members(const struct harvest *harvest)
{
    for (int i = 0; i < harvest->count; ++i)
        seen[seen_slot(members[i])] = 0;
}

static void report_harvest(const struct harvest *harvest)
{
    char message[200];
    if (harvest->refused > 0) {
        snprintf(message, sizeof message,
                 "%d of %d descriptions found on the part hold a line break, but a template is one line:\n"
                 "they were not added to the list.",
                 harvest->refused, harvest->found);
        show_message(message);
    }
    if (harvest->dropped > 0) {
        snprintf(message, sizeof message,
                 "The part has more than %d programs and operations:\nthe descriptions of %d of them were not read.",
                 MERGE_MEMBERS_MAX, harvest->dropped);
        show_message(message);
    }
}

void merge_from_part(int dialog_id)
{
    static const char *const lines[] = {"", "", "", NULL};
    int answer = ask_merge_choice("Merge List with PRT..?", lines, 3);
    if (answer == MERGE_CANCEL)
        return;
    // A host may refuse to empty a list that is empty already: nothing to lose then.
    if (answer == MERGE_REWRITE && list_clear(dialog_id) != 0 && ask_list_count(dialog_id) != 0) {
        show_message("The list could not be emptied:\nnothing was merged.");
        return;
    }

    host_tag setup = 0;
    host_tag root = 0;
    UF_SETUP_ask_setup(&setup);
    if (setup != 0) // a part without CAM setup has nothing to merge
        UF_SETUP_ask_program_root(setup, &root);
    struct harvest harvest = {dialog_id, 0, 0, 0, 0};
    if (root != 0) {
        keep_member(&harvest, root); // a cycling that presents the root again adds nothing
        UF_NCGROUP_cycle_members(root, visit_group_member, &harvest);
        // The kept members grow while they are cycled: a program's members are
        // cycled in their turn, after the members kept before them.
        for (int i = 1; i < harvest.count; ++i)
            UF_NCGROUP_cycle_members(members[i], visit_group_member, &harvest);
    }
    forget_members(&harvest);
    report_harvest(&harvest);
}

static void list_attribute(const char *title, const struct host_attr_value *value)
{
    const char *text = attribute_text(value);
    switch (value->type) {
    case HOST_ATTR_INTEGER:
        printf("%s = %d (INTEGER)\n", title, value->value.integer);
        break;
    case HOST_ATTR_REAL:
        printf("%s = %f (FLOATING POINT)\n", title, value->value.real);
        break;
    case HOST_ATTR_NULL:
        printf("%s = (NULL)\n", title);
        break;
    case HOST_ATTR_STRING:
        printf("%s = %s (STRING)\n", title, text != NULL ? text : "");
        break;
    case HOST_ATTR_REFERENCE:
        printf("%s = %s (REFERENCE)\n", title, text != NULL ? text : "");
        break;
    default: // times and kinds the listing does not know
        break;
    }
}

// Lists one attribute, and takes a DESC1 text into the list.
static int harvest_attribute(const char *title, const struct host_attr_value *value, void *data)
{
    struct harvest *harvest = (struct harvest *)data;
    list_attribute(title, value);
    const char *text = attribute_text(value);
    if (value->type == HOST_ATTR_STRING && text != NULL && strcmp(title, description_attribute) == 0) {
        ++harvest->found;
        // A template file holds one item a line: a line break would split it.
        if (strchr(text, '\n') != NULL)
            ++harvest->refused;
        else
            list_add_selected(harvest->dialog_id, text);
    }
    return 1;
}

static host_logical visit_group_member(host_tag member, void *data)
{
    struct harvest *harvest = (struct harvest *)data;
    if (keep_member(harvest, member))
        cycle_attributes(member, harvest_attribute, harvest);
    return 1;
}
