// The user's actions in the open dialog: each one a host event the
// plug-in's callbacks answer, then what it changed shown.
#include "session.h"

// pick and double-click name a list item counted from 1.
void Session::list_item_action(const Words &w, int action)
{
    const std::string &command = w[0].utf8;
    need_words(w, 1, 1, (command + " N (list items count from 1)").c_str());
    int n = number_of(w[1], "a list item number");
    if (n < 1)
        bad_input(command + ": list items count from 1");
    act(action, n - 1, nullptr);
}

void Session::cmd_pick(const Words &w)
{
    list_item_action(w, SIM_PICK);
}

void Session::cmd_double_click(const Words &w)
{
    list_item_action(w, SIM_DOUBLE_CLICK);
}

void Session::cmd_type(const Words &w)
{
    need_words(w, 1, 1, "type TEXT (in quotes when it holds blanks)");
    sim_text_type(text_of(w[1]).c_str());
    DialogView before = shown_;
    shown_ = dialog_view();
    front_->show_dialog(transcript_, DIALOG_TYPED, before, shown_);
}

void Session::cmd_enter(const Words &w)
{
    need_words(w, 0, 0, "enter");
    act(SIM_ENTER, 0, nullptr);
}

void Session::cmd_press(const Words &w)
{
    need_words(w, 1, 1, "press BUTTON_ID");
    act(SIM_PRESS, 0, w[1].utf8.c_str());
}

void Session::cmd_file(const Words &w)
{
    need_words(w, 1, 1, "file N (the entry's index, from 0) | file none (no event record)");
    if (is_keyword(w[1], "none"))
        act(SIM_FILE_ENTRY_BARE, 0, nullptr);
    else
        act(SIM_FILE_ENTRY, number_of(w[1], "a file menu entry"), nullptr);
}

void Session::cmd_apply(const Words &w)
{
    need_words(w, 0, 0, "apply");
    act(SIM_APPLY, 0, nullptr);
}

void Session::cmd_ok(const Words &w)
{
    need_words(w, 0, 0, "ok");
    act(SIM_OK, 0, nullptr);
}

void Session::cmd_cancel(const Words &w)
{
    need_words(w, 0, 0, "cancel");
    act(SIM_CANCEL, 0, nullptr);
}

void Session::act(int action, int arg, const char *id)
{
    char error[512] = "";
    if (sim_dialog_action(action, arg, id, error, sizeof error) != 0)
        bad_input(error[0] ? error : "the dialog refused the action");
    sim_capture_drain(0);
    if (sim_dialog_is_open()) {
        DialogView now = dialog_view();
        front_->show_dialog(transcript_, DIALOG_ACTED, shown_, now);
        shown_ = now;
    }
}
