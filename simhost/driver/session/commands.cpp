// The command table: every command a session line can give, where it may
// run, how a recording keeps it and what help says of it; then reading a
// command's arguments, and the commands about the session itself.
#include "session.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "picture.h"
#include "platform/platform.h"
#include "session_text.h"

// The list items `show list FROM` draws when it names no COUNT.
#define SHOW_LIST_COUNT 20
#define TEXT_OF(number) #number
#define NUMBER_TEXT(number) TEXT_OF(number)

const Session::Command Session::commands[] = {
    {"select", ANYWHERE, &Session::cmd_select, KEEP_LINE, "select NAME...",
     "the navigator's selection, in this order (no names: nothing selected)"},
    {"application", DIALOG_CLOSED, &Session::cmd_application, KEEP_LINE, "application cam | N",
     "the application the host reports (cam, 16, is the default)"},
    {"part", DIALOG_CLOSED, &Session::cmd_part, KEEP_PATH, "part FILE | part none",
     "load FILE as the displayed part / display no part"},
    {"dialog", DIALOG_CLOSED, &Session::cmd_dialog, KEEP_PATH, "dialog FILE", "the dialog file served from now on"},
    {"fail", ANYWHERE, &Session::cmd_fail, KEEP_LINE, "fail OPERATION [CODE]",
     "the next call of that host operation fails with CODE (default 1)"},
    {"pass", ANYWHERE, &Session::cmd_pass, KEEP_LINE, "pass OPERATION",
     "the next call of that host operation goes through; a fail queued after it falls on the call after"},
    {"withhold", ANYWHERE, &Session::cmd_withhold, KEEP_LINE, "withhold array | withhold existence",
     "the next ask of all list items gives their count and no array / of a file's existence says missing"},
    {"run", DIALOG_CLOSED, &Session::cmd_run, KEEP_LINE, "run", "the host calls the plug-in (ufusr): its dialog opens"},
    {"save-part", DIALOG_CLOSED, &Session::cmd_save_part, KEEP_PATH, "save-part FILE",
     "write the part, with its attributes as they are now"},
    {"undo", ANYWHERE, &Session::cmd_undo, KEEP_LINE, "undo",
     "the host's Undo: every change since the last undo mark is taken back"},
    {"pick", DIALOG_OPEN, &Session::cmd_pick, KEEP_LINE, "pick N",
     "select list item N (from 1) and run the list's activate callback"},
    {"double-click", DIALOG_OPEN, &Session::cmd_double_click, KEEP_LINE, "double-click N",
     "select list item N and run the list's double-click callback"},
    {"type", DIALOG_OPEN, &Session::cmd_type, KEEP_LINE, "type TEXT",
     "the text field now holds TEXT (in quotes when it holds blanks); no callback"},
    {"enter", DIALOG_OPEN, &Session::cmd_enter, KEEP_LINE, "enter", "run the text field's activate callback"},
    {"press", DIALOG_OPEN, &Session::cmd_press, KEEP_LINE, "press ID",
     "push the button ID (the picture of the dialog names them)"},
    {"file", DIALOG_OPEN, &Session::cmd_file, KEEP_LINE, "file N | file none",
     "choose entry N of the file menu (from 0) / run its callback with no event record"},
    {"apply", DIALOG_OPEN, &Session::cmd_apply, KEEP_LINE, "apply", "run the Apply callback"},
    {"ok", DIALOG_OPEN, &Session::cmd_ok, KEEP_LINE, "ok", "run the OK callback; the dialog closes when it returns 1"},
    {"cancel", DIALOG_OPEN, &Session::cmd_cancel, KEEP_LINE, "cancel", "close the dialog; no callback runs"},
    {"answer", ANYWHERE, &Session::cmd_answer, KEEP_NOT, "answer LABEL | answer close",
     "answer the next message dialog with buttons (Rewrite, Append, Clear, Cancel) / close it without one"},
    {"filebox", ANYWHERE, &Session::cmd_filebox, KEEP_NOT, "filebox PATH | filebox cancel",
     "answer the next file box: PATH is chosen / it is closed"},
    {"expect", ANYWHERE, &Session::cmd_expect, KEEP_LINE, "expect CHECK ...",
     "a check: list, selected, text, status, message, some-message, no-message, output, no-output, attribute, "
     "dialog"},
    {"show", ANYWHERE, &Session::cmd_show, KEEP_LINE, "show | show part | show list FROM [COUNT]",
     "draw the dialog / the part's program tree with each object's DESC1 / COUNT list items (" NUMBER_TEXT(
         SHOW_LIST_COUNT) ") from item FROM"},
    {"help", ANYWHERE, &Session::cmd_help, KEEP_NOT, "help", "this list"},
    {"quit", ANYWHERE, &Session::cmd_quit, KEEP_LINE, "quit",
     "end the session here (an open dialog is closed as cancel closes it)"},
    {nullptr, ANYWHERE, nullptr, KEEP_NOT, nullptr, nullptr},
};

std::vector<std::string> Session::command_names()
{
    std::vector<std::string> names;
    for (const Command *command = commands; command->name; ++command)
        names.push_back(command->name);
    return names;
}

void Session::need_words(const Words &words, size_t least, size_t most, const char *usage)
{
    size_t args = words.size() - 1;
    if (args < least || args > most)
        bad_input(std::string("usage: ") + usage);
}

bool Session::is_keyword(const simtext::Word &word, const char *keyword)
{
    return !word.quoted && word.utf8 == keyword;
}

std::string Session::text_of(const simtext::Word &word)
{
    if (!word.text_error.empty())
        bad_input(word.text_error);
    return word.cp1251;
}

int Session::number_of(const simtext::Word &word, const char *what)
{
    const char *text = word.utf8.c_str();
    char *end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        bad_input(std::string(what) + " is a whole number, found " + quote(word.utf8));
    return int(value);
}

std::string Session::path_of(const simtext::Word &word)
{
    if (word.utf8.empty())
        bad_input("an empty path");
    std::string path = path_absolute(word.utf8, front_ ? front_->folder() : current_folder());
    std::string problem;
    if (front_ && !front_->confine(path, problem))
        bad_input(problem);
    return path;
}

void Session::cmd_show(const Words &w)
{
    static const char usage[] = "show | show part | show list FROM [COUNT]";
    need_words(w, 0, 3, usage);
    if (w.size() > 1 && is_keyword(w[1], "list")) {
        if (!sim_dialog_is_open())
            bad_input("show list: no dialog is open (run opens it)");
        int total = sim_list_count();
        int from = w.size() > 2 ? number_of(w[2], "FROM") : 1;
        int count = w.size() > 3 ? number_of(w[3], "COUNT") : SHOW_LIST_COUNT;
        if (from < 1 || (from > total && !(total == 0 && from == 1)))
            bad_input("show list: there is no list item " + std::to_string(from) + ": the list holds " +
                      plural(total, "item", "items"));
        if (count < 1)
            bad_input("show list: COUNT is at least 1, found " + std::to_string(count));
        transcript_.say(list_picture(from - 1, count));
        return;
    }
    if (w.size() > 2 || (w.size() == 2 && !is_keyword(w[1], "part")))
        bad_input(std::string("usage: ") + usage);
    if (w.size() == 2) {
        transcript_.say(part_picture());
    } else if (sim_dialog_is_open()) {
        size_t screen = front_->width();
        transcript_.say(dialog_picture(screen > Transcript::say_indent ? screen - Transcript::say_indent : screen));
    } else {
        transcript_.say("no dialog is open (run opens it; show part draws the part)");
    }
}

void Session::cmd_help(const Words &w)
{
    need_words(w, 0, 0, "help");
    static const struct {
        Where where;
        const char *heading;
    } groups[] = {
        {DIALOG_CLOSED, "Setting the scene (while no dialog is open):"},
        {DIALOG_OPEN, "The user's actions (while the dialog is open):"},
        {ANYWHERE, "Any time:"},
    };
    // The transcript indents each line; what is left of the screen for help.
    size_t screen = front_->width();
    size_t room = screen > Transcript::say_indent + 20 ? screen - Transcript::say_indent : screen ? 20 : 0;
    // A usage wider than the column stands on a line of its own.
    const size_t column = 22, indent = 2 + column + 2;
    bool narrow = room && room < indent + 30;
    auto under = [&](const std::string &text, size_t at) {
        std::string lines = wrapped(text, room ? room - at : 0, 0), out;
        for (size_t from = 0; from <= lines.size();) {
            size_t end = lines.find('\n', from);
            if (end == std::string::npos)
                end = lines.size();
            out += (from ? "\n" + std::string(at, ' ') : std::string()) + lines.substr(from, end - from);
            from = end + 1;
        }
        return out;
    };
    std::string out;
    for (const auto &group : groups) {
        out += std::string(out.empty() ? "" : "\n") + wrapped(group.heading, room, 0);
        for (const Command *c = commands; c->name; ++c) {
            if (c->where != group.where)
                continue;
            size_t length = std::strlen(c->usage);
            if (narrow)
                out += "\n  " + std::string(c->usage) + "\n      " + under(c->about, 6);
            else if (length > column)
                out += "\n  " + std::string(c->usage) + "\n" + std::string(indent, ' ') + under(c->about, indent);
            else
                out += "\n  " + std::string(c->usage) + std::string(column - length + 2, ' ') + under(c->about, indent);
        }
    }
    std::string footer = front_->help_footer();
    for (size_t at = 0; at <= footer.size();) {
        size_t end = footer.find('\n', at);
        if (end == std::string::npos)
            end = footer.size();
        out += "\n" + wrapped(footer.substr(at, end - at), room, 0);
        at = end + 1;
    }
    transcript_.say(out);
}

void Session::cmd_quit(const Words &w)
{
    need_words(w, 0, 0, "quit");
    quit_ = true;
}
