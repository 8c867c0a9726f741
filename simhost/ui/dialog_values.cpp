// The values of the dialog's items, as the plug-in asks and sets them.
#include <cstring>
#include <string>

#include "dialog_state.h"

using namespace hostui;

namespace {

// Lets the plug-in read and change the open dialog's text field and list through a host_item_value
// record. An ask or set first passes check_record, then looks up the item and acts on its
// attribute code. An ask hands out a fresh copy and marks the record with an indicator, which
// UF_STYLER_free_value later reads to tell what to give back. The plug-in must therefore leave the
// indicator and pointer alone between the ask and the free.
int check_dialog(const char *operation, int dialog_id)
{
    const dialog_state &d = dialog();
    if (!d.open)
        return host_refuse(operation, HOST_ERR_NO_DIALOG,
                           "dialog " + std::to_string(dialog_id) + " is not open (no dialog is open)");
    if (dialog_id != d.id)
        return host_refuse(operation, HOST_ERR_NO_DIALOG,
                           "dialog " + std::to_string(dialog_id) + " is not open; the open dialog is " +
                               std::to_string(d.id));
    return 0;
}

// The copy includes the NUL and is independent of the dialog, so later changes of the text or list
// do not touch it.
void hand_out_text(host_item_value *value, const std::string &text, const std::string &item)
{
    char *copy = static_cast<char *>(sim_memory_hand_out(text.size() + 1, SIM_MEMORY_ASK));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    sim_memory_describe(copy, ("the text of an ask of " + item + " (code 2)").c_str(), 0);
    value->count = 1;
    value->indicator = HOST_VALUE_TEXT;
    value->value.string = copy;
}

// The strings follow the array in the same block, so that whichever call
// gives it back frees both.
void hand_out_items(host_item_value *value, const std::string &item)
{
    dialog_state &d = dialog();
    const item_list &items = d.items;
    char **array = nullptr;
    if (d.withheld_arrays > 0) {
        --d.withheld_arrays;
        host_note("withheld: the ask of " + item + " (code 6) reports " + items_text(items.size()) +
                  " and hands out no array");
    } else if (!items.empty()) {
        size_t size = items.size() * sizeof(char *);
        for (size_t i = 0; i < items.size(); ++i)
            size += items.length(i) + 1;
        array = static_cast<char **>(sim_memory_hand_out(size, SIM_MEMORY_STRING_ARRAY));
        sim_memory_describe(array, ("the array of an ask of " + item + " (code 6)").c_str(),
                            static_cast<int>(items.size()));
        char *text = reinterpret_cast<char *>(array + items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            array[i] = text;
            std::memcpy(text, items.text(i), items.length(i) + 1);
            text += items.length(i) + 1;
        }
    }
    value->count = static_cast<int>(items.size());
    value->indicator = HOST_VALUE_TEXTS;
    value->value.strings = array;
}

std::string no_code(const std::string &item, int attr)
{
    return item + " has no attribute code " + std::to_string(attr);
}

// What an ask and a set both need before the host looks at the item: 0, or
// the code of the refusal.
int check_record(const char *op, int dialog_id, const struct host_item_value *value)
{
    // The record must be tested before its item_id is read. A wrong dialog is reported ahead of a
    // missing item name.
    if (!value)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the record is null");
    if (int code = check_dialog(op, dialog_id))
        return code;
    if (!value->item_id)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the record names no item");
    return 0;
}

// A text set into the text field or a list item, by the reading of the
// host's limit: 0 and the text the item takes, or the code of a refusal.
int item_text(const char *op, const std::string &item, const char *given, std::string &text)
{
    text = given;
    if (text.size() <= HOST_ATTR_TEXT_MAX)
        return 0;
    int reading = sim_reading(SIM_ITEM_TEXT_LIMIT);
    if (reading == SIM_ITEM_TEXT_REFUSED)
        return host_refuse(op, HOST_ERR_TEXT_TOO_LONG,
                           item + ": a text of " + std::to_string(text.size()) + " bytes, the most is " +
                               std::to_string(HOST_ATTR_TEXT_MAX) + " (reading item-text-limit=refused)");
    if (reading == SIM_ITEM_TEXT_CUT) {
        text.resize(HOST_ATTR_TEXT_MAX);
        host_note(std::string(op) + ": " + item + ": the text cut to " + std::to_string(HOST_ATTR_TEXT_MAX) +
                  " bytes (reading item-text-limit=cut)");
    }
    return 0;
}

} // namespace

extern "C" {

HOSTUI_API int UF_STYLER_ask_value(int dialog_id, struct host_item_value *value)
{
    static const char op[] = "UF_STYLER_ask_value";
    if (int code = host_enter(op)) {
        if (value) {
            value->value.string = nullptr;
            value->count = 0;
        }
        return code;
    }
    if (int code = check_record(op, dialog_id, value))
        return code;
    const dialog_state &d = dialog();
    std::string item = value->item_id;
    item_kind kind = kind_of(item);
    int attr = value->item_attr;
    if (kind == NO_ITEM)
        return host_refuse(op, HOST_ERR_UNKNOWN_ITEM, "the dialog has no item " + item);
    if (kind == TEXT_ITEM && attr == HOST_ITEM_VALUE) {
        hand_out_text(value, d.text, item);
        return 0;
    }
    if (kind == LIST_ITEM && attr == HOST_ITEM_VALUE) {
        if (d.selected < 0 && sim_reading(SIM_LIST_UNSELECTED) == SIM_LIST_UNSELECTED_REFUSED) {
            value->value.string = nullptr;
            value->count = 0;
            return host_refuse(op, HOST_ERR_INDEX_RANGE,
                               item + " has no selected item to give (reading list-unselected=refused)");
        }
        hand_out_text(value, d.selected >= 0 ? d.items.copy(static_cast<size_t>(d.selected)) : std::string(), item);
        return 0;
    }
    if (kind == LIST_ITEM && attr == HOST_ITEM_LIST_ALL) {
        hand_out_items(value, item);
        return 0;
    }
    if (kind == LIST_ITEM && (attr == HOST_ITEM_LIST_INSERT || attr == HOST_ITEM_LIST_DELETE))
        return host_refuse(op, HOST_ERR_BAD_ITEM_ATTR,
                           item + ": attribute code " + std::to_string(attr) + " can be set, not asked");
    return host_refuse(op, HOST_ERR_BAD_ITEM_ATTR, no_code(item, attr));
}

HOSTUI_API int UF_STYLER_set_value(int dialog_id, struct host_item_value *value)
{
    static const char op[] = "UF_STYLER_set_value";
    if (int code = host_enter(op))
        return code;
    if (int code = check_record(op, dialog_id, value))
        return code;
    dialog_state &d = dialog();
    std::string item = value->item_id;
    item_kind kind = kind_of(item);
    int attr = value->item_attr;
    int index = value->subitem_index;
    size_t count = d.items.size();
    if (kind == NO_ITEM)
        return host_refuse(op, HOST_ERR_UNKNOWN_ITEM, "the dialog has no item " + item);

    if (kind == TEXT_ITEM && attr == HOST_ITEM_VALUE) {
        if (!value->value.string)
            return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the text for " + item + " is null");
        std::string text;
        if (int code = item_text(op, item, value->value.string, text))
            return code;
        d.text = text;
        return 0;
    }
    if (kind != LIST_ITEM)
        return host_refuse(op, HOST_ERR_BAD_ITEM_ATTR, no_code(item, attr));
    switch (attr) {
    case HOST_ITEM_VALUE:
        if (index < 0 || static_cast<size_t>(index) >= count)
            return host_refuse(op, HOST_ERR_INDEX_RANGE,
                               item + ": cannot select sub-item " + std::to_string(index) + ", the list holds " +
                                   items_text(count));
        d.selected = index;
        return 0;
    case HOST_ITEM_LIST_INSERT: {
        if (!value->value.string)
            return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the text to insert into " + item + " is null");
        if (index < 0 || static_cast<size_t>(index) > count)
            return host_refuse(op, HOST_ERR_INDEX_RANGE,
                               item + ": cannot insert at sub-item " + std::to_string(index) + ", the list holds " +
                                   items_text(count) + " (0 to " + std::to_string(count) + " allowed)");
        std::string text;
        if (int code = item_text(op, item, value->value.string, text))
            return code;
        d.items.insert(static_cast<size_t>(index), text.c_str());
        ++d.items_version;
        if (d.selected >= index)
            ++d.selected;
        return 0;
    }
    case HOST_ITEM_LIST_DELETE:
        if (index != -1)
            return host_refuse(op, HOST_ERR_INDEX_RANGE,
                               item + ": attribute code 14 removes every item with sub-item -1, not " +
                                   std::to_string(index));
        if (d.items.empty() && sim_reading(SIM_CLEAR_EMPTY) == SIM_CLEAR_EMPTY_REFUSED)
            return host_refuse(op, HOST_ERR_INDEX_RANGE, item + ": the list has no items to remove");
        d.items.clear();
        ++d.items_version;
        d.selected = -1;
        return 0;
    case HOST_ITEM_LIST_ALL:
        return host_refuse(op, HOST_ERR_BAD_ITEM_ATTR, item + ": attribute code 6 can be asked, not set");
    default:
        return host_refuse(op, HOST_ERR_BAD_ITEM_ATTR, no_code(item, attr));
    }
}

SIMUI_API int sim_withhold_array(void)
{
    return ++dialog().withheld_arrays;
}

SIMUI_API int sim_withhold_pending(void)
{
    return dialog().withheld_arrays;
}

SIMUI_API void sim_withhold_clear(void)
{
    dialog().withheld_arrays = 0;
}

// Not failable: it only releases. Like the host it frees whatever the
// record's value points at, so a text the plug-in put in, or an array it
// gave back already, is caught here; the record itself carries no stamp.
HOSTUI_API int UF_STYLER_free_value(struct host_item_value *value)
{
    static const char op[] = "UF_STYLER_free_value";
    if (!value)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the record is null");
    void *held = nullptr;
    int kinds = 0;
    // The indicator picks both the union member to read and the kind of block expected there, so a
    // text record cannot give back an array.
    switch (value->indicator) {
    case HOST_VALUE_TEXT:
        held = value->value.string;
        kinds = SIM_MEMORY_ASK;
        break;
    case HOST_VALUE_TEXTS:
        held = value->value.strings;
        kinds = SIM_MEMORY_STRING_ARRAY;
        break;
    // No ask here hands out integers or reals, so kinds stays 0 for both.
    case HOST_VALUE_INTEGERS:
        held = value->value.integers;
        break;
    case HOST_VALUE_REALS:
        held = value->value.reals;
        break;
    // These values lie in the record itself, so there is nothing to release.
    case HOST_VALUE_INTEGER:
    case HOST_VALUE_REAL:
    case HOST_VALUE_SELECTION:
        return 0;
    // With an unknown indicator no union member can be trusted to hold a pointer, so the record is
    // reported and nothing is freed.
    default: {
        std::string what = std::string(op) + ": the record of " + (value->item_id ? value->item_id : "no item") +
                           " has indicator " + std::to_string(value->indicator) +
                           ", no value type; the host would free what it points at";
        sim_check_failed(what.c_str(), "indicator 0 to 6", std::to_string(value->indicator).c_str());
        return HOST_ERR_FOREIGN_MEMORY;
    }
    }
    if (!held)
        return 0;
    std::string call = std::string(op) + " of the " + (value->item_id ? value->item_id : "(no item)") +
                       " record (code " + std::to_string(value->item_attr) + ")";
    // Any failure to give the block back reaches the plug-in as this one code; the call text names
    // the item and attribute for the report.
    return sim_memory_give_back(held, kinds, call.c_str()) == 0 ? 0 : HOST_ERR_FOREIGN_MEMORY;
}

} // extern "C"
