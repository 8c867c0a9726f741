// The navigator's selection, the attributes of the selected objects, and
// which members cycling the program tree presents. Only asks: nothing of
// the part is changed.
#include <stdio.h>
#include <string.h>
#include "hostcheck.h"

enum { NODES_CHECKED = 50, CYCLE_CALLS_MAX = 10000, TREE_MEMBERS = 4096, OPERATIONS_TRIED = 8 };

struct attribute_survey {
    int objects, attributes, texts, longest, stuck, refused, no_text;
};

static void survey_object(host_tag object, struct attribute_survey *survey)
{
    int index = 0, calls = 0;
    ++survey->objects;
    while (calls++ < CYCLE_CALLS_MAX) {
        char title[HOST_ATTR_TITLE_SIZE] = "";
        struct host_attr_value value;
        memset(&value, 0, sizeof value);
        int before = index;
        if (UF_ATTR_cycle(object, &index, HOST_ATTR_ANY, title, &value) != 0) {
            ++survey->refused;
            return;
        }
        if (index == 0)
            return;
        if (index == before)
            ++survey->stuck;
        ++survey->attributes;
        if (value.type == HOST_ATTR_STRING || value.type == HOST_ATTR_REFERENCE) {
            if (value.value.text == NULL) {
                ++survey->no_text;
                continue;
            }
            int length = (int)strlen(value.value.text);
            survey->longest = length > survey->longest ? length : survey->longest;
            ++survey->texts;
            UF_free(value.value.text);
        }
    }
    ++survey->stuck; // never ended
}

static void report_survey(const struct attribute_survey *s)
{
    char found[160];
    if (s->attributes == 0 && s->refused == 0) {
        report_fact("attr-cycle", "cycling the selected objects' attributes (type 6) ends with index 0", "ends",
                    "objects with attributes selected", NOT_CHECKED);
        return;
    }
    snprintf(found, sizeof found, "%s after %d attributes of %d objects%s", s->stuck ? "stuck" : "ends",
             s->attributes, s->objects, s->refused ? ", a call refused" : "");
    report_fact("attr-cycle", "cycling the selected objects' attributes (type 6) ends with index 0, the index "
                "moving on at each call", "ends", found, s->stuck || s->refused ? DIFFERS : AGREES);
    if (s->texts == 0 && s->no_text == 0) {
        report_fact("attr-text", "a string or reference attribute's text, handed out to give back with UF_free",
                    "a text of at most 132 bytes", "a selected object with a string attribute", NOT_CHECKED);
        return;
    }
    snprintf(found, sizeof found, "%s, the longest %d bytes", s->no_text ? "some without a text" : "a text",
             s->longest);
    report_fact("attr-text", "a string or reference attribute's text, handed out to give back with UF_free",
                "a text of at most 132 bytes", found, s->no_text || s->longest > HOST_ATTR_TEXT_MAX ? DIFFERS : AGREES);
}

static void check_selection(const host_tag *nodes, int count)
{
    int repeated = 0;
    struct attribute_survey survey;
    memset(&survey, 0, sizeof survey);
    for (int i = 0; i < count && i < NODES_CHECKED; ++i) {
        int seen = 0;
        for (int j = 0; j < i; ++j)
            seen = seen || nodes[j] == nodes[i];
        if (seen)
            ++repeated;
        else
            survey_object(nodes[i], &survey);
    }
    if (repeated > 0)
        report_fact("node-repeats", "a node selected twice is in the navigator's array twice", "a tag repeated",
                    "a tag repeated", AGREES);
    else
        report_fact("node-repeats", "a node selected twice is in the navigator's array twice", "a tag repeated",
                    "the same node selected twice, which a navigator may not allow", NOT_CHECKED);
    report_survey(&survey);
}

void check_navigator(void)
{
    int count = -1;
    host_tag *nodes = NULL;
    char found[120];
    int code = UF_UI_ONT_ask_selected_nodes(&count, &nodes);
    if (code != 0) {
        if (nodes != NULL)
            UF_free(nodes);
        report_fact("navigator", "the nodes selected in the navigator (with nothing selected too)", "answered",
                    call_kind("UF_UI_ONT_ask_selected_nodes", code, found, sizeof found), DIFFERS);
        return;
    }
    if (count <= 0) {
        report_compare("nothing-selected", "the navigator's answer with nothing selected", "an array of none",
                       nodes != NULL ? "an array of none" : "no array");
        if (nodes != NULL)
            UF_free(nodes);
        report_fact("node-repeats", "a node selected twice is in the navigator's array twice", "a tag repeated",
                    "nodes selected in the navigator", NOT_CHECKED);
        return;
    }
    report_fact("nothing-selected", "the navigator's answer with nothing selected", "an array of none",
                "OK with nothing selected in the navigator", NOT_CHECKED);
    if (nodes == NULL) {
        report_fact("navigator", "the nodes selected in the navigator", "an array", "a count without an array",
                    DIFFERS);
        return;
    }
    check_selection(nodes, count);
    UF_free(nodes);
}

struct members {
    host_tag *tags;
    int count, dropped;
};

static host_tag presented[TREE_MEMBERS], below[TREE_MEMBERS];

static host_logical collect(host_tag member, void *data)
{
    struct members *m = (struct members *)data;
    if (m->count < TREE_MEMBERS)
        m->tags[m->count++] = member;
    else
        ++m->dropped;
    return 1;
}

static int presented_by(const struct members *m, host_tag tag)
{
    for (int i = 0; i < m->count; ++i)
        if (m->tags[i] == tag)
            return 1;
    return 0;
}

// Each member the root presents cycled in turn: its members are found among
// the root's (every member below) or not (direct members only).
static void check_groups(const struct members *root)
{
    int groups = 0, also = 0, only_below = 0, refused = 0, empty = 0;
    for (int i = 0; i < root->count; ++i) {
        struct members sub = {below, 0, 0};
        if (UF_NCGROUP_cycle_members(root->tags[i], collect, &sub) != 0) {
            ++refused;
            continue;
        }
        if (sub.count == 0)
            ++empty;
        else
            ++groups;
        for (int j = 0; j < sub.count; ++j) {
            if (presented_by(root, sub.tags[j]))
                ++also;
            else
                ++only_below;
        }
        // A member below, cycled in turn: an operation's cycling is refused
        // or presents none.
        struct members none = {below, 0, 0};
        if (sub.count > 0 && refused + empty < OPERATIONS_TRIED && !presented_by(root, sub.tags[sub.count - 1])) {
            host_tag last = sub.tags[sub.count - 1];
            if (UF_NCGROUP_cycle_members(last, collect, &none) != 0)
                ++refused;
            else if (none.count == 0)
                ++empty;
        }
    }
    char found[120];
    if (groups == 0)
        report_fact("group-members", "the members cycling the program root presents", "its direct members",
                    "a program with operations under the program root", NOT_CHECKED);
    else
        report_compare("group-members", "the members cycling the program root presents", "its direct members",
                       also == 0 ? "its direct members" : only_below == 0 ? "every member below it" : "some members below it");
    snprintf(found, sizeof found, "%s", refused > 0 ? "refused" : empty > 0 ? "answered with none" : "");
    if (found[0] == '\0')
        report_fact("operation-members", "cycling an operation's members", "refused", "an operation under the program root",
                    NOT_CHECKED);
    else
        report_compare("operation-members", "cycling an operation's members", "refused", found);
}

void check_program_tree(void)
{
    host_tag setup = 0, root = 0;
    char found[120];
    int code = UF_SETUP_ask_setup(&setup);
    if (code == 0 && setup != 0)
        code = UF_SETUP_ask_program_root(setup, &root);
    if (code != 0 || root == 0) {
        report_fact("program-root", "the CAM setup's program root", "a tag",
                    code != 0 ? call_kind("UF_SETUP_ask_setup or UF_SETUP_ask_program_root", code, found, sizeof found)
                              : "a part with a CAM setup",
                    code != 0 ? DIFFERS : NOT_CHECKED);
        return;
    }
    struct members all = {presented, 0, 0};
    code = UF_NCGROUP_cycle_members(root, collect, &all);
    if (code != 0) {
        report_fact("group-members", "the members cycling the program root presents", "its direct members",
                    call_kind("UF_NCGROUP_cycle_members", code, found, sizeof found), DIFFERS);
        return;
    }
    int repeats = 0;
    for (int i = 0; i < all.count; ++i)
        for (int j = 0; j < i; ++j)
            repeats += all.tags[j] == all.tags[i];
    if (repeats == 0)
        snprintf(found, sizeof found, "once each");
    else
        snprintf(found, sizeof found, "%d repeated", repeats);
    report_compare("root-repeats", "cycling the program root presents each member once", "once each", found);
    check_groups(&all);
}
