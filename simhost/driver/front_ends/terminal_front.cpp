#include "terminal_front.h"

#include "session/dialog_view.h"
#include "interactive.h"
#include "session/picture.h"
#include "session/session_text.h"
#include "sim_control.h"

namespace {

void object_names(host_tag object, std::vector<std::string> &names)
{
    const char *name = sim_object_name(object);
    if (name)
        names.push_back(name);
    if (!sim_object_is_group(object))
        return;
    int members = sim_object_member_count(object);
    for (int i = 0; i < members; ++i)
        object_names(sim_object_member(object, i), names);
}

// Tab after select offers the displayed part's objects.
bool argument_words(const std::string &command, std::vector<std::string> &words)
{
    if (command != "select")
        return false;
    if (sim_part_displayed() && sim_part_has_setup() && sim_part_root() != 0)
        object_names(sim_part_root(), words);
    return true;
}

size_t lines_of(const std::string &text)
{
    size_t n = 1;
    for (char c : text)
        n += c == '\n';
    return n;
}

} // namespace

TerminalFrontEnd::TerminalFrontEnd(Terminal &terminal) : terminal_(terminal)
{
    terminal_.complete_arguments(argument_words);
}

bool TerminalFrontEnd::next(ScriptLine &line)
{
    return terminal_.next(line);
}

const std::string &TerminalFrontEnd::folder() const
{
    return terminal_.folder();
}

int TerminalFrontEnd::choose_button(const ButtonQuestion &question)
{
    return terminal_.choose(question.labels);
}

bool TerminalFrontEnd::choose_path(const FileQuestion &question, std::string &path)
{
    return terminal_.choose_path(question.proposed, question.listed, path);
}

void TerminalFrontEnd::acknowledge(const Notice &notice)
{
    if (notice.button.empty())
        terminal_.acknowledge("press Enter to close the message box ");
    else
        terminal_.acknowledge("press Enter for [" + notice.button + "] ");
}

// The whole frame each time, as a person reads a dialog; on a terminal too
// short for the frame, only what changed (show draws the frame).
void TerminalFrontEnd::show_dialog(Transcript &transcript, DialogMoment moment, const DialogView &before,
                                   const DialogView &now)
{
    size_t screen = width();
    std::string picture = dialog_picture(screen > Transcript::say_indent ? screen - Transcript::say_indent : screen);
    int rows = terminal_.rows();
    // Room for the picture, the line typed and the next prompt.
    if (rows == 0 || lines_of(picture) + 3 <= size_t(rows)) {
        transcript.say(picture);
        return;
    }
    if (moment == DIALOG_OPENED)
        show_compact_opening(transcript, now);
    else
        show_compact_changes(transcript, before, now, size_t(rows));
}

// A short list shows whole; a long one by its count.
static void show_items(Transcript &transcript, const DialogView &now, size_t rows, size_t screen)
{
    if (now.items.size() + 6 > rows) {
        transcript.say("  (" + plural(int(now.items.size()), "item", "items") + ": show list FROM [COUNT] lists them)");
        return;
    }
    for (size_t i = 0; i < now.items.size(); ++i)
        transcript.say(wrapped((int(i) == now.selected ? "  > " : "    ") + std::to_string(i + 1) + "  " +
                                   u(now.items[i]),
                               screen, 8));
}

void TerminalFrontEnd::show_compact_opening(Transcript &transcript, const DialogView &now)
{
    size_t screen = width() > Transcript::say_indent ? width() - Transcript::say_indent : 0;
    std::string list = "list " + q(sim_list_label() ? sim_list_label() : "") + ": " +
                       plural(int(now.items.size()), "item", "items");
    if (now.selected >= 0 && now.selected < int(now.items.size()))
        list += ", item " + std::to_string(now.selected + 1) + " selected";
    transcript.say(wrapped(list, screen, 2));
    transcript.say(wrapped("text field " + q(sim_text_label() ? sim_text_label() : "") + ": " + q(now.text), screen, 2));
    std::string buttons;
    for (int i = 0; i < sim_button_count(); ++i)
        buttons += std::string(buttons.empty() ? "" : ", ") + "press " + (sim_button_id(i) ? sim_button_id(i) : "");
    transcript.say(wrapped("buttons: " + buttons + (buttons.empty() ? "" : ", ") + "ok, apply, cancel", screen, 2));
    std::string menu;
    for (int i = 0; i < sim_menu_count(); ++i)
        menu += std::string(menu.empty() ? "" : ", ") + "file " + std::to_string(i) + " " + u(sim_menu_label(i));
    if (!menu.empty())
        transcript.say(wrapped("file menu: " + menu, screen, 2));
    transcript.say(wrapped("(a short terminal: only what changes is shown; show draws the whole dialog)", screen, 1));
}

void TerminalFrontEnd::show_compact_changes(Transcript &transcript, const DialogView &before, const DialogView &now,
                                            size_t rows)
{
    size_t screen = width() > Transcript::say_indent ? width() - Transcript::say_indent : 0;
    bool any = false;
    if (now.items != before.items) {
        transcript.say(now.items.empty() ? std::string("list now empty")
                                         : "list now holds " + plural(int(now.items.size()), "item", "items") + ":");
        show_items(transcript, now, rows, screen);
        any = true;
    } else if (now.selected != before.selected) {
        if (now.selected < 0 || now.selected >= int(now.items.size()))
            transcript.say("no list item selected");
        else
            transcript.say(wrapped("list item " + std::to_string(now.selected + 1) + " selected: " +
                                       q(now.items[size_t(now.selected)]),
                                   screen, 2));
        any = true;
    }
    if (now.text != before.text) {
        transcript.say(wrapped("text field now " + q(now.text), screen, 2));
        any = true;
    }
    if (!any)
        transcript.say("(the dialog is unchanged)");
}

std::string TerminalFrontEnd::help_footer() const
{
    return "Texts with blanks go in double quotes. Relative paths are taken from the current folder.\n"
           "The plug-in's questions are asked as they come.\n"
           "Up and Down recall lines; Tab completes commands, object names and paths.\n"
           "quit, Ctrl-D or Ctrl-C ends the session.";
}

size_t TerminalFrontEnd::width() const
{
    return size_t(terminal_.columns());
}
