// The dialog's state and what the session reads of it.
#include "dialog_state.h"

namespace hostui {

// Holds the single dialog_state, made on the first call, and gives the session plain C access to
// it. The item lookups serve the code that opens the dialog and the code that reads or sets its
// values. Most getters return pointers into the state, good only until the string or list behind
// them changes. They also work after the dialog has closed, since its layout, items and text stay
// until the next one opens.
dialog_state &dialog()
{
    static dialog_state state;
    return state;
}

std::string items_text(size_t n)
{
    return std::to_string(n) + (n == 1 ? " item" : " items");
}

// An item the dialog lacks has an empty id in the layout, so an empty id must be turned away first
// or it would match a missing menu, list or text field.
item_kind kind_in(const dialog_layout &l, const std::string &id)
{
    if (id.empty())
        return NO_ITEM;
    if (id == UF_STYLER_DIALOG_INDEX)
        return DIALOG_ITEM;
    for (const auto &b : l.buttons)
        if (b.id == id)
            return BUTTON_ITEM;
    if (id == l.menu_id)
        return MENU_ITEM;
    if (id == l.list_id)
        return LIST_ITEM;
    if (id == l.text_id)
        return TEXT_ITEM;
    return NO_ITEM;
}

item_kind kind_of(const std::string &id)
{
    return kind_in(dialog().layout, id);
}

} // namespace hostui

using namespace hostui;

extern "C" {

// Takes effect at the next UF_STYLER_create_dialog; null stores an empty path, which makes that
// call fail.
SIMUI_API void sim_dialog_file_set(const char *path_utf8)
{
    dialog().file = path_utf8 ? path_utf8 : "";
}

SIMUI_API const char *sim_dialog_file(void)
{
    return dialog().file.c_str();
}

SIMUI_API int sim_dialog_is_open(void)
{
    return dialog().open ? 1 : 0;
}

SIMUI_API const char *sim_dialog_title(void)
{
    return dialog().layout.title.c_str();
}

SIMUI_API int sim_list_count(void)
{
    return static_cast<int>(dialog().items.size());
}

SIMUI_API const char *sim_list_item(int index)
{
    const auto &items = dialog().items;
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return nullptr;
    return items.text(static_cast<size_t>(index));
}

// Rises when a dialog opens, an item is inserted or the list is emptied; a change of selection
// leaves it alone.
SIMUI_API unsigned long sim_list_version(void)
{
    return dialog().items_version;
}

SIMUI_API int sim_list_selected(void)
{
    return dialog().selected;
}

SIMUI_API const char *sim_list_label(void)
{
    return dialog().layout.list_label.c_str();
}

SIMUI_API const char *sim_text(void)
{
    return dialog().text.c_str();
}

SIMUI_API const char *sim_text_label(void)
{
    return dialog().layout.text_label.c_str();
}

SIMUI_API int sim_menu_count(void)
{
    return static_cast<int>(dialog().layout.menu_labels.size());
}

SIMUI_API const char *sim_menu_label(int index)
{
    const auto &labels = dialog().layout.menu_labels;
    if (index < 0 || static_cast<size_t>(index) >= labels.size())
        return nullptr;
    return labels[index].c_str();
}

SIMUI_API int sim_button_count(void)
{
    return static_cast<int>(dialog().layout.buttons.size());
}

SIMUI_API const char *sim_button_id(int index)
{
    const auto &buttons = dialog().layout.buttons;
    if (index < 0 || static_cast<size_t>(index) >= buttons.size())
        return nullptr;
    return buttons[index].id.c_str();
}

SIMUI_API const char *sim_button_label(int index)
{
    const auto &buttons = dialog().layout.buttons;
    if (index < 0 || static_cast<size_t>(index) >= buttons.size())
        return nullptr;
    return buttons[index].label.c_str();
}

// Replaces the whole text and runs no callback; that takes a SIM_ENTER action.
SIMUI_API void sim_text_type(const char *text)
{
    dialog().text = text ? text : "";
}

} // extern "C"
