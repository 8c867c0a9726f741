// The host's hook table, bound to the session; and what the host reports
// while the plug-in runs (notes, failed host checks, output lines, the
// status line, the dialog opening and closing, its event loop). The hooks
// of the plug-in's questions lead to questions.cpp.
#include "session.h"

#include "platform/platform.h"
#include "session_text.h"

namespace {

Session *active = nullptr;

void hook_note(const char *utf8)
{
    if (active)
        active->on_note(utf8);
}
void hook_check_failed(const char *what, const char *expected, const char *found)
{
    if (active)
        active->on_check_failed(what, expected, found);
}
void hook_output_line(const char *line)
{
    if (active)
        active->on_output_line(line);
}
void hook_status(const char *text)
{
    if (active)
        active->on_status(text);
}
void hook_busy(int on)
{
    if (active)
        active->on_busy(on);
}
void hook_message_box(const char *text)
{
    if (active)
        active->on_message_box(text);
}
int hook_message_dialog(const struct sim_message_dialog *dialog)
{
    return active ? active->on_message_dialog(dialog) : 0;
}
int hook_filebox(const struct sim_filebox *box, char *path, size_t path_size)
{
    return active ? active->on_filebox(box, path, path_size) : 0;
}
void hook_dialog_opened(const char *file)
{
    if (active)
        active->on_dialog_opened(file);
}
void hook_dialog_closed(const char *how)
{
    if (active)
        active->on_dialog_closed(how);
}
void hook_run_dialog()
{
    if (active)
        active->on_run_dialog();
}
void hook_input_error(const char *file, int line, const char *what)
{
    if (active)
        active->on_input_error(file, line, what);
    std::fprintf(stderr, "%s:%d: %s\n", file ? file : "?", line, what ? what : "");
    exit_now(2);
}

} // namespace

void Session::attach_hooks()
{
    active = this;
}

void Session::detach_hooks()
{
    if (active == this)
        active = nullptr;
}

void Session::install_hooks()
{
    static const struct sim_hooks hooks = {
        hook_note,        hook_check_failed, hook_output_line,   hook_status,
        hook_busy,        hook_message_box,  hook_message_dialog, hook_filebox,
        hook_dialog_opened, hook_dialog_closed, hook_run_dialog, hook_input_error,
    };
    sim_set_hooks(&hooks);
}

void Session::on_note(const char *utf8)
{
    transcript_.say(utf8 ? utf8 : "");
    tell(EVENT_NOTE, utf8 ? utf8 : "");
}

void Session::on_check_failed(const char *what, const char *expected, const char *found)
{
    if (in_run_)
        ++run_host_failures_;
    else
        ++failed_;
    transcript_.failure("FAILED at " + where(current_) + " (" + shown(trimmed(current_.text), LINE_SHOWN_MAX) +
                        "): host check: " + (what ? what : "") + "\n  expected: " + (expected ? expected : "") +
                        "\n  found:    " + (found ? found : ""));
}

void Session::on_output_line(const char *line)
{
    outputs_.push_back(line ? line : "");
    transcript_.say("output: " + u(line));
    tell(EVENT_OUTPUT, u(line));
}

void Session::on_status(const char *text)
{
    transcript_.say("status line: " + u(text));
    tell(EVENT_STATUS, u(text));
}

void Session::on_busy(int on)
{
    transcript_.say(on ? "busy indicator on" : "busy indicator off");
    tell(EVENT_BUSY, on ? "on" : "off");
}

void Session::on_dialog_opened(const char *file)
{
    shown_ = dialog_view();
    shown_.open = true;
    std::string title = u(sim_dialog_title());
    transcript_.say("dialog " + quote(title) + " opened from " + path_for_display(file ? file : "?"));
    tell(EVENT_DIALOG_OPENED, title);
}

void Session::on_dialog_closed(const char *how)
{
    transcript_.say(std::string("dialog closed (") + (how ? how : "?") + ")");
    shown_ = DialogView();
    tell(EVENT_DIALOG_CLOSED, how ? how : "?");
}

void Session::on_run_dialog()
{
    // The dialog as its constructor left it, which may have put the plant's
    // phrases in the list in place of the dialog file's.
    shown_ = dialog_view();
    shown_.open = true;
    if (front_)
        front_->show_dialog(transcript_, DIALOG_OPENED, shown_, shown_);
    ScriptLine line;
    while (sim_dialog_is_open()) {
        if (quit_ || !front_ || !front_->next(line)) {
            transcript_.say(std::string(live() || quit_ ? "the session ends" : "the script ends") +
                            " with the dialog open: it is closed as Cancel would close it");
            act(SIM_CANCEL, 0, nullptr);
            break;
        }
        perform(line);
    }
}

void Session::on_input_error(const char *file, int line, const char *what)
{
    std::fflush(nullptr);
    std::fprintf(stderr, "%s:%d: %s\n", path_for_display(file ? file : "?").c_str(), line, what ? what : "");
    stop(2);
}
