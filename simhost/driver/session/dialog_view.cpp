#include "dialog_view.h"

#include <cstdio>

#include "session_text.h"
#include "sim_control.h"

const std::shared_ptr<const std::vector<std::string>> &ListItems::no_items()
{
    static const std::shared_ptr<const std::vector<std::string>> none = std::make_shared<std::vector<std::string>>();
    return none;
}

DialogView dialog_view()
{
    DialogView v;
    v.open = sim_dialog_is_open() != 0;
    if (!v.open)
        return v;
    // Read again only when the host's list has changed since the last view.
    static std::shared_ptr<const std::vector<std::string>> last;
    static unsigned long last_version = 0;
    if (!last || last_version != sim_list_version()) {
        auto items = std::make_shared<std::vector<std::string>>();
        int count = sim_list_count();
        for (int i = 0; i < count; ++i) {
            const char *item = sim_list_item(i);
            items->push_back(item ? item : "");
        }
        last = items;
        last_version = sim_list_version();
    }
    v.items = ListItems(last);
    v.selected = sim_list_selected();
    const char *text = sim_text();
    v.text = text ? text : "";
    return v;
}

static void show_list(Transcript &t, const std::vector<std::string> &items, int selected)
{
    for (size_t i = 0; i < items.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%3d  ", int(i) == selected ? "> " : "  ", int(i) + 1);
        t.say(number + u(items[i]));
    }
}

void describe_dialog(Transcript &transcript, const DialogView &now)
{
    std::string buttons;
    for (int i = 0; i < sim_button_count(); ++i)
        buttons += std::string(buttons.empty() ? "" : ", ") + "[" + u(sim_button_label(i)) + "] " +
                   (sim_button_id(i) ? sim_button_id(i) : "");
    if (!buttons.empty())
        transcript.say("  buttons: " + buttons + ", [OK], [Apply], [Cancel]");
    int entries = sim_menu_count();
    if (entries > 0) {
        std::string menu;
        for (int i = 0; i < entries; ++i)
            menu += std::string(menu.empty() ? "" : ", ") + std::to_string(i) + " " + u(sim_menu_label(i));
        transcript.say("  file menu: " + menu);
    }
    // A dialog file may leave the list or the text field out.
    const char *list_label = sim_list_label();
    if ((list_label && *list_label) || !now.items.empty()) {
        transcript.say("  list " + q(list_label ? list_label : "") + ": " +
                       plural(int(now.items.size()), "item", "items"));
        show_list(transcript, now.items, now.selected);
    }
    const char *text_label = sim_text_label();
    if ((text_label && *text_label) || !now.text.empty())
        transcript.say("  text field " + q(text_label ? text_label : "") + ": " + q(now.text));
}

void describe_changes(Transcript &transcript, const DialogView &before, const DialogView &now)
{
    if (now.items != before.items) {
        if (now.items.empty())
            transcript.say("list now empty");
        else
            transcript.say("list now holds " + plural(int(now.items.size()), "item", "items") + ":");
        show_list(transcript, now.items, now.selected);
    } else if (now.selected != before.selected) {
        if (now.selected < 0 || now.selected >= int(now.items.size()))
            transcript.say("no list item selected");
        else
            transcript.say("list item " + std::to_string(now.selected + 1) + " selected: " +
                           q(now.items[size_t(now.selected)]));
    }
    if (now.text != before.text)
        transcript.say("text field now " + q(now.text));
}
