#include "session.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "interactive.h"
#include "part_file.h"
#include "part_host.h"
#include "picture.h"
#include "platform.h"
#include "recorder.h"
#include "sim_control.h"
#include "text/cp1251.h"
#include "text/whole_file.h"

struct Session::Command {
    const char *name;
    Where where;
    void (Session::*run)(const Words &);
    Keep keep;
    const char *usage; // for help
    const char *about;
};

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
    {"run", DIALOG_CLOSED, &Session::cmd_run, KEEP_LINE, "run", "the host calls the plug-in (ufusr): its dialog opens"},
    {"save-part", DIALOG_CLOSED, &Session::cmd_save_part, KEEP_PATH, "save-part FILE",
     "write the part, with its attributes as they are now"},
    {"pick", DIALOG_OPEN, &Session::cmd_pick, KEEP_LINE, "pick N",
     "select list item N (from 1) and run the list's activate callback"},
    {"double-click", DIALOG_OPEN, &Session::cmd_double_click, KEEP_LINE, "double-click N",
     "select list item N and run the list's double-click callback"},
    {"type", DIALOG_OPEN, &Session::cmd_type, KEEP_LINE, "type TEXT",
     "the text field now holds TEXT (in quotes when it holds blanks); no callback"},
    {"enter", DIALOG_OPEN, &Session::cmd_enter, KEEP_LINE, "enter", "run the text field's activate callback"},
    {"press", DIALOG_OPEN, &Session::cmd_press, KEEP_LINE, "press ID",
     "push the button ID (the picture of the dialog names them)"},
    {"file", DIALOG_OPEN, &Session::cmd_file, KEEP_LINE, "file N", "choose entry N of the file menu (from 0)"},
    {"apply", DIALOG_OPEN, &Session::cmd_apply, KEEP_LINE, "apply", "run the Apply callback"},
    {"ok", DIALOG_OPEN, &Session::cmd_ok, KEEP_LINE, "ok", "run the OK callback; the dialog closes when it returns 1"},
    {"cancel", DIALOG_OPEN, &Session::cmd_cancel, KEEP_LINE, "cancel", "close the dialog; no callback runs"},
    {"answer", ANYWHERE, &Session::cmd_answer, KEEP_NOT, "answer LABEL",
     "answer the next message dialog with buttons (Rewrite, Append, Cancel)"},
    {"filebox", ANYWHERE, &Session::cmd_filebox, KEEP_NOT, "filebox PATH | filebox cancel",
     "answer the next file box: PATH is chosen / it is closed"},
    {"expect", ANYWHERE, &Session::cmd_expect, KEEP_LINE, "expect CHECK ...",
     "a check: list, selected, text, status, message, some-message, no-message, output, no-output, attribute, "
     "dialog"},
    {"show", ANYWHERE, &Session::cmd_show, KEEP_LINE, "show | show part",
     "draw the dialog / the part's program tree with each object's DESC1"},
    {"help", ANYWHERE, &Session::cmd_help, KEEP_NOT, "help", "this list"},
    {"quit", ANYWHERE, &Session::cmd_quit, KEEP_LINE, "quit",
     "end the session here (an open dialog is closed as cancel closes it)"},
    {nullptr, ANYWHERE, nullptr, KEEP_NOT, nullptr, nullptr},
};

namespace {

// A line refused at the terminal; caught where the line was taken, never
// inside a call into the plug-in.
struct Refused {};

Session *active = nullptr;

std::string u(const char *cp1251)
{
    return simtext::cp1251_to_utf8(cp1251 ? cp1251 : "");
}

std::string u(const std::string &cp1251)
{
    return simtext::cp1251_to_utf8(cp1251);
}

// A 1251 text for a check's expected / found line.
std::string q(const std::string &cp1251)
{
    return quote(u(cp1251));
}

std::string q_list(const std::vector<std::string> &texts)
{
    if (texts.empty())
        return "(nothing)";
    std::string out;
    for (const std::string &t : texts)
        out += (out.empty() ? "" : " ") + q(t);
    return out;
}

std::string plural(int n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string where(const ScriptLine &line)
{
    return line.file + ":" + std::to_string(line.number);
}

std::string trimmed(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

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

Session::Session(const SessionOptions &options, std::FILE *transcript)
    : options_(options), transcript_(transcript, options.quiet)
{
    active = this;
}

Session::~Session()
{
    if (active == this)
        active = nullptr;
}

void Session::prepare()
{
    static const struct sim_hooks hooks = {
        hook_note,        hook_check_failed, hook_output_line,   hook_status,
        hook_busy,        hook_message_box,  hook_message_dialog, hook_filebox,
        hook_dialog_opened, hook_dialog_closed, hook_run_dialog, hook_input_error,
    };
    sim_set_hooks(&hooks);
    sim_set_application(HOST_APPLICATION_CAM);
    if (options_.part.empty())
        load_sample_part();
    else
        load_part_file(options_.part, nullptr);
}

std::vector<std::string> Session::command_names()
{
    std::vector<std::string> names;
    for (const Command *command = commands; command->name; ++command)
        names.push_back(command->name);
    return names;
}

int Session::run(LineSource &source)
{
    source_ = &source;
    started_ = true;
    ScriptLine line;
    while (!quit_ && source.next(line))
        perform(line);
    return finish();
}

void Session::perform(const ScriptLine &line)
{
    if (!terminal_) {
        execute(line);
        return;
    }
    size_t depth = recorder_ ? recorder_->depth() : 0;
    try {
        execute(line);
    } catch (const Refused &) {
        if (recorder_)
            recorder_->refuse_to(depth);
    }
}

void Session::execute(const ScriptLine &line)
{
    current_ = line;
    Words words;
    simtext::SplitError error;
    if (!simtext::split_words(line.text, words, error))
        bad_input("column " + std::to_string(error.column) + ": " + error.what);
    if (words.empty())
        return;
    // A person sees the line as typed.
    if (!terminal_)
        transcript_.echo(line.number, line.text);

    const std::string &name = words[0].utf8;
    const Command *command = commands;
    while (command->name && (words[0].quoted || name != command->name))
        ++command;
    if (!command->name)
        bad_input("unknown command \"" + name + "\"" + (terminal_ ? " (help lists the commands)" : ""));
    bool open = sim_dialog_is_open() != 0;
    if (command->where == DIALOG_OPEN && !open)
        bad_input("\"" + name + "\" is a user's action in the dialog, and no dialog is open" +
                  (terminal_ ? " (run opens it)" : ""));
    if (command->where == DIALOG_CLOSED && open)
        bad_input("\"" + name + "\" cannot be done while the dialog is open (there: the user's actions, "
                                "answer, filebox, select, fail, expect, show, help and quit)");
    if (!recorder_ || command->keep == KEEP_NOT) {
        (this->*command->run)(words);
        return;
    }
    record(*command, words, line.text);
    (this->*command->run)(words);
    recorder_->end();
}

// Only a KEEP_PATH line of exactly two words, the second neither none nor empty, is rebuilt; the
// rest are kept as typed, without outer blanks.
void Session::record(const Command &command, const Words &words, const std::string &text)
{
    std::string kept = trimmed(text);
    // The path as the recorded script, wherever it is, finds the same file.
    if (command.keep == KEEP_PATH && words.size() == 2 && !is_keyword(words[1], "none") && !words[1].utf8.empty())
        kept = words[0].utf8 + " " + script_word(recorder_->path_word(path_of(words[1])));
    recorder_->begin(kept);
}

void Session::stop(int status)
{
    if (recorder_)
        recorder_->flush();
    if (started_)
        transcript_.closing(passed_, failed_);
    exit_now(status);
}

void Session::bad_input_at(const ScriptLine &line, const std::string &what)
{
    if (terminal_) {
        transcript_.failure("error: " + what);
        throw Refused();
    }
    std::fflush(nullptr);
    std::fprintf(stderr, "%s: %s\n", where(line).c_str(), what.c_str());
    stop(2);
}

void Session::bad_input(const std::string &what)
{
    bad_input_at(current_, what);
}

int Session::finish()
{
    if (terminal_) {
        // A person may queue an answer no question came for; it is not kept.
        for (const Answer &a : answers_)
            transcript_.say("note: answer " + u(a.label) + " was never asked for");
        for (const FileChoice &c : file_choices_)
            transcript_.say("note: filebox " + (c.cancel ? std::string("cancel") : path_for_display(c.shown)) +
                            " was never asked for");
        answers_.clear();
        file_choices_.clear();
    }
    if (!answers_.empty() || !file_choices_.empty()) {
        for (const Answer &a : answers_)
            std::fprintf(stderr, "%s: answer %s was never asked for\n", where(a.line).c_str(), q(a.label).c_str());
        for (const FileChoice &c : file_choices_)
            std::fprintf(stderr, "%s: filebox %s was never asked for\n", where(c.line).c_str(),
                         c.cancel ? "cancel" : quote(c.shown).c_str());
        stop(2);
    }
    int pending = sim_fail_pending();
    if (pending > 0) {
        transcript_.say("note: " + plural(pending, "queued failure was", "queued failures were") +
                        " never used (no call of that operation followed)");
        sim_fail_clear();
    }
    unload_plugin_at_end();
    std::string problem;
    if (!options_.save_part.empty() && !save_part(options_.save_part, problem)) {
        std::fprintf(stderr, "simhost: --save-part: %s\n", problem.c_str());
        stop(2);
    }
    transcript_.closing(passed_, failed_);
    return failed_ ? 1 : 0;
}

// ---- Arguments ----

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
        bad_input(std::string(what) + " is a whole number, found \"" + word.utf8 + "\"");
    return int(value);
}

std::string Session::path_of(const simtext::Word &word)
{
    if (word.utf8.empty())
        bad_input("an empty path");
    return path_absolute(word.utf8, source_ ? source_->folder() : current_folder());
}

// ---- Checks ----

void Session::check(bool held, const std::string &what, const std::string &expected, const std::string &found,
                    const char *ok_text)
{
    if (held) {
        ++passed_;
        transcript_.say(ok_text);
        return;
    }
    ++failed_;
    transcript_.failure("FAILED at " + where(current_) + " (" + trimmed(current_.text) + "): " + what +
                        "\n  expected: " + expected + "\n  found:    " + found);
}

// ---- The part ----

void Session::report(const std::string &utf8)
{
    if (started_)
        transcript_.say(utf8);
    else
        transcript_.heading(utf8);
}

void Session::load_part_file(const std::string &path, const ScriptLine *named_at)
{
    std::FILE *file = open_file(path, "rb");
    if (!file) {
        std::string what = "cannot open the part file " + path_for_display(path) + ": " + std::strerror(errno);
        if (named_at)
            bad_input_at(*named_at, what);
        std::fprintf(stderr, "simhost: --part: %s\n", what.c_str());
        stop(2);
    }
    std::string text;
    bool read_failed = !simtext::read_rest(file, text);
    std::fclose(file);
    if (read_failed) {
        std::string what = "cannot read the part file " + path_for_display(path);
        if (named_at)
            bad_input_at(*named_at, what);
        std::fprintf(stderr, "simhost: --part: %s\n", what.c_str());
        stop(2);
    }

    Part part;
    PartFileError error;
    std::string problem;
    if (!part_parse(text, part, error)) {
        // The host's part is untouched yet, so a person can try another file.
        if (terminal_ && named_at)
            bad_input_at(*named_at, path_for_display(path) + ":" + std::to_string(error.line) + ": " + error.what);
        std::fflush(nullptr);
        std::fprintf(stderr, "%s:%d: %s\n", path_for_display(path).c_str(), error.line, error.what.c_str());
        stop(2);
    }
    if (!part_install(part, problem)) {
        std::fprintf(stderr, "%s: %s\n", path_for_display(path).c_str(), problem.c_str());
        stop(2);
    }
    if (part.has_setup)
        report("displayed part: " + path_for_display(path) + " (" + plural(part_object_count(part), "object", "objects") +
                        " under " + part.root.name + ")");
    else
        report("displayed part: " + path_for_display(path) + " (no CAM setup)");
}

void Session::load_sample_part()
{
    Part part;
    PartFileError error;
    std::string problem;
    if (!part_parse(sample_part_json, part, error) || !part_install(part, problem)) {
        std::fprintf(stderr, "simhost: the built-in sample part is broken (line %d: %s%s)\n", error.line,
                     error.what.c_str(), problem.c_str());
        stop(2);
    }
    report("displayed part: the built-in sample part (" +
                    plural(part_object_count(part), "object", "objects") + " under " + part.root.name + ")");
}

bool Session::save_part(const std::string &path, std::string &problem)
{
    if (!sim_part_displayed()) {
        problem = "no part is displayed, so there is nothing to save";
        return false;
    }
    Part part = part_from_host();
    std::string text = part_format(part);
    std::FILE *file = open_file(path, "wb");
    if (!file) {
        problem = "cannot write the part file " + path_for_display(path) + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        problem = "cannot write the part file " + path_for_display(path);
        return false;
    }
    transcript_.say("part saved to " + path_for_display(path) + " (" +
                    plural(part_object_count(part), "object", "objects") + ")");
    return true;
}

// ---- The dialog as the user sees it ----

Session::DialogView Session::view() const
{
    DialogView v;
    v.open = sim_dialog_is_open() != 0;
    if (!v.open)
        return v;
    int count = sim_list_count();
    for (int i = 0; i < count; ++i) {
        const char *item = sim_list_item(i);
        v.items.push_back(item ? item : "");
    }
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

void Session::show_dialog(const DialogView &now)
{
    std::string buttons;
    for (int i = 0; i < sim_button_count(); ++i)
        buttons += std::string(buttons.empty() ? "" : ", ") + "[" + u(sim_button_label(i)) + "] " +
                   (sim_button_id(i) ? sim_button_id(i) : "");
    if (!buttons.empty())
        transcript_.say("  buttons: " + buttons + ", [OK], [Apply], [Cancel]");
    int entries = sim_menu_count();
    if (entries > 0) {
        std::string menu;
        for (int i = 0; i < entries; ++i)
            menu += std::string(menu.empty() ? "" : ", ") + std::to_string(i) + " " + u(sim_menu_label(i));
        transcript_.say("  file menu: " + menu);
    }
    // A dialog file may leave the list or the text field out.
    const char *list_label = sim_list_label();
    if ((list_label && *list_label) || !now.items.empty()) {
        transcript_.say("  list " + q(list_label ? list_label : "") + ": " +
                        plural(int(now.items.size()), "item", "items"));
        show_list(transcript_, now.items, now.selected);
    }
    const char *text_label = sim_text_label();
    if ((text_label && *text_label) || !now.text.empty())
        transcript_.say("  text field " + q(text_label ? text_label : "") + ": " + q(now.text));
}

void Session::show_changes(const DialogView &before, const DialogView &now)
{
    if (now.items != before.items) {
        if (now.items.empty())
            transcript_.say("list now empty");
        else
            transcript_.say("list now holds " + plural(int(now.items.size()), "item", "items") + ":");
        show_list(transcript_, now.items, now.selected);
    } else if (now.selected != before.selected) {
        if (now.selected < 0 || now.selected >= int(now.items.size()))
            transcript_.say("no list item selected");
        else
            transcript_.say("list item " + std::to_string(now.selected + 1) + " selected: " +
                            q(now.items[size_t(now.selected)]));
    }
    if (now.text != before.text)
        transcript_.say("text field now " + q(now.text));
}

void Session::act(int action, int arg, const char *id)
{
    char error[512] = "";
    if (sim_dialog_action(action, arg, id, error, sizeof error) != 0)
        bad_input(error[0] ? error : "the dialog refused the action");
    sim_capture_drain(0);
    if (sim_dialog_is_open()) {
        DialogView now = view();
        if (terminal_)
            transcript_.say(dialog_picture());
        else
            show_changes(shown_, now);
        shown_ = now;
    }
}

// ---- The plug-in ----

void Session::run_plugin()
{
    ScriptLine run_line = current_;
    // Loaded before the run's accounting starts, so a person can be told
    // the plug-in is missing and go on.
    if (!plugin_.handle) {
        std::string reason;
        if (!plugin_load(options_.plugin, plugin_, reason))
            bad_input("cannot load the plug-in " + path_for_display(options_.plugin) + ": " + reason);
        transcript_.say("plug-in loaded: " + path_for_display(options_.plugin));
    }
    in_run_ = true;
    run_host_failures_ = 0;
    sim_run_begin();
    transcript_.say("ufusr called");
    char param[1] = "";
    int retcode = 0;
    plugin_.ufusr(param, &retcode, 0);
    sim_capture_drain(1);
    current_ = run_line;
    transcript_.say("ufusr returned; its return code: " + std::to_string(retcode));

    if (plugin_.ask_unload) {
        int answer = plugin_.ask_unload();
        sim_capture_drain(1);
        if (answer == 1) {
            plugin_unload(plugin_);
            transcript_.say("ufusr_ask_unload said 1: plug-in unloaded");
        } else {
            transcript_.say("ufusr_ask_unload said " + std::to_string(answer) +
                            ": the plug-in stays loaded until the session ends");
        }
    } else {
        transcript_.say("the plug-in has no ufusr_ask_unload: it stays loaded until the session ends");
    }

    // sim_run_end writes the balance line and reports what is outstanding
    // as failed host checks; the run's accounting is one check over it all.
    struct sim_balance balance = {};
    sim_run_end(&balance);
    in_run_ = false;

    int host_failures = balance.failed > run_host_failures_ ? balance.failed : run_host_failures_;
    int others = host_failures - balance.outstanding - (balance.context_depth > 0 ? 1 : 0);
    bool held = host_failures == 0 && balance.outstanding == 0 && balance.context_depth == 0;
    std::string found;
    if (balance.outstanding > 0)
        found += plural(balance.outstanding, "piece", "pieces") + " of host memory not given back";
    if (balance.context_depth != 0)
        found += (found.empty() ? "" : "; ") + plural(balance.context_depth, "context", "contexts") + " not left";
    if (others > 0)
        found += found.empty() ? plural(others, "host check", "host checks") + " failed, shown above"
                               : "; " + plural(others, "other host check", "other host checks") + " failed";
    check(held, "the host's accounting of the run",
          "all host memory given back, every host context left, no host check failed", found,
          "ok: the host's accounting of the run");
}

void Session::unload_plugin_at_end()
{
    if (!plugin_.handle)
        return;
    if (plugin_.cleanup) {
        transcript_.say("end of the session: ufusr_cleanup called");
        plugin_.cleanup();
        sim_capture_drain(1);
    }
    plugin_unload(plugin_);
    transcript_.say("plug-in unloaded");
}

// ---- Setting the scene ----

void Session::cmd_select(const Words &w)
{
    std::vector<host_tag> tags;
    std::string names;
    for (size_t i = 1; i < w.size(); ++i) {
        host_tag tag = sim_object_find(w[i].utf8.c_str());
        if (tag == 0)
            bad_input("select: the part has no object named \"" + w[i].utf8 + "\"");
        tags.push_back(tag);
        names += (names.empty() ? "" : ", ") + w[i].utf8;
    }
    sim_select(tags.empty() ? nullptr : tags.data(), int(tags.size()));
    transcript_.say("navigator selection: " + (names.empty() ? std::string("nothing") : names));
}

void Session::cmd_application(const Words &w)
{
    need_words(w, 1, 1, "application cam | application N");
    if (is_keyword(w[1], "cam")) {
        sim_set_application(HOST_APPLICATION_CAM);
        transcript_.say("application: CAM (" + std::to_string(HOST_APPLICATION_CAM) + ")");
        return;
    }
    int code = number_of(w[1], "an application is \"cam\" or a code, which");
    sim_set_application(code);
    transcript_.say("application: " + std::to_string(code) + (code == HOST_APPLICATION_CAM ? " (CAM)" : ""));
}

void Session::cmd_part(const Words &w)
{
    need_words(w, 1, 1, "part FILE | part none");
    // The navigator shows the new part: tags of the old one must not stay selected.
    if (sim_selection_count() > 0) {
        sim_select(nullptr, 0);
        transcript_.say("navigator selection cleared");
    }
    if (is_keyword(w[1], "none")) {
        sim_part_reset(0, 0);
        transcript_.say("no displayed part");
        return;
    }
    ScriptLine named_at = current_;
    load_part_file(path_of(w[1]), &named_at);
}

void Session::cmd_dialog(const Words &w)
{
    need_words(w, 1, 1, "dialog FILE");
    std::string path = path_of(w[1]);
    sim_dialog_file_set(path.c_str());
    transcript_.say("dialog file from now on: " + path_for_display(path));
}

void Session::cmd_fail(const Words &w)
{
    need_words(w, 1, 2, "fail OPERATION [CODE]");
    const std::string &operation = w[1].utf8;
    int failable = 0;
    if (!sim_operation_known(operation.c_str(), &failable))
        bad_input("fail: the host has no operation \"" + operation + "\"");
    if (!failable)
        bad_input("fail: " + operation + " has no failure to inject (it returns no result)");
    int code = w.size() > 2 ? number_of(w[2], "a failure code") : 1;
    if (code == 0)
        bad_input("fail: code 0 means success; a failure code is not 0");
    if (sim_fail_queue(operation.c_str(), code) != 0)
        bad_input("fail: the host refused to queue a failure of " + operation);
    transcript_.say("queued: a call of " + operation + " fails with code " + std::to_string(code));
}

void Session::cmd_run(const Words &w)
{
    need_words(w, 0, 0, "run");
    run_plugin();
}

void Session::cmd_save_part(const Words &w)
{
    need_words(w, 1, 1, "save-part FILE");
    std::string problem;
    if (!save_part(path_of(w[1]), problem))
        bad_input("save-part: " + problem);
}

// ---- The user's actions ----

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
    shown_ = view();
    if (terminal_)
        transcript_.say(dialog_picture());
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
    need_words(w, 1, 1, "file N (the entry's index, from 0)");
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

// ---- Looking and the session itself ----

void Session::cmd_show(const Words &w)
{
    need_words(w, 0, 1, "show | show part");
    if (w.size() == 2) {
        if (!is_keyword(w[1], "part"))
            bad_input("usage: show | show part");
        transcript_.say(part_picture());
    } else if (sim_dialog_is_open()) {
        transcript_.say(dialog_picture());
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
    size_t width = 0;
    for (const Command *c = commands; c->name; ++c)
        if (std::strlen(c->usage) > width)
            width = std::strlen(c->usage);
    std::string out;
    for (const auto &group : groups) {
        out += std::string(out.empty() ? "" : "\n") + group.heading;
        for (const Command *c = commands; c->name; ++c)
            if (c->where == group.where)
                out += "\n  " + std::string(c->usage) + std::string(width - std::strlen(c->usage) + 2, ' ') + c->about;
    }
    out += "\nTexts with blanks go in double quotes. Relative paths are taken from the " +
           std::string(terminal_ ? "current folder." : "script's folder.");
    if (terminal_)
        out += "\nThe plug-in's questions are asked as they come. Tab completes commands and paths;"
               "\nUp and Down recall lines. quit or Ctrl-D ends the session.";
    transcript_.say(out);
}

void Session::cmd_quit(const Words &w)
{
    need_words(w, 0, 0, "quit");
    quit_ = true;
}

// ---- Answers ----

void Session::cmd_answer(const Words &w)
{
    need_words(w, 1, 1, "answer LABEL");
    Answer a;
    a.label = text_of(w[1]);
    a.line = current_;
    answers_.push_back(a);
    transcript_.say("queued answer: " + u(a.label));
}

void Session::cmd_filebox(const Words &w)
{
    need_words(w, 1, 1, "filebox PATH | filebox cancel");
    FileChoice c;
    c.line = current_;
    if (is_keyword(w[1], "cancel")) {
        c.cancel = true;
        transcript_.say("queued file box answer: close it without a choice");
    } else {
        c.shown = path_of(w[1]);
        if (!utf8_to_native(c.shown, c.path))
            bad_input("filebox: the path " + c.shown + " has no form in the code page of file names");
        if (c.path.size() >= HOST_PATH_SIZE)
            bad_input("filebox: the path is " + std::to_string(c.path.size()) + " bytes; a file box holds at most " +
                      std::to_string(HOST_PATH_SIZE - 1));
        transcript_.say("queued file box answer: " + path_for_display(c.shown));
    }
    file_choices_.push_back(c);
}

// ---- Checks ----

struct Session::ExpectKind {
    const char *name;
    void (Session::*run)(const Words &);
};

const Session::ExpectKind Session::expect_kinds[] = {
    {"list", &Session::expect_list},
    {"selected", &Session::expect_selected},
    {"text", &Session::expect_text},
    {"status", &Session::expect_status},
    {"message", &Session::expect_message},
    {"some-message", &Session::expect_some_message},
    {"no-message", &Session::expect_no_message},
    {"output", &Session::expect_output},
    {"no-output", &Session::expect_no_output},
    {"attribute", &Session::expect_attribute},
    {"dialog", &Session::expect_dialog},
    {nullptr, nullptr},
};

void Session::cmd_expect(const Words &w)
{
    std::string known;
    for (const ExpectKind *k = expect_kinds; k->name; ++k) {
        if (w.size() > 1 && !w[1].quoted && w[1].utf8 == k->name) {
            (this->*k->run)(w);
            return;
        }
        known += std::string(known.empty() ? "" : ", ") + k->name;
    }
    if (w.size() < 2)
        bad_input("usage: expect CHECK ..., where CHECK is one of " + known);
    bad_input("expect: unknown check \"" + w[1].utf8 + "\" (one of " + known + ")");
}

std::vector<std::string> Session::texts_from(const Words &w, size_t first)
{
    std::vector<std::string> texts;
    for (size_t i = first; i < w.size(); ++i)
        texts.push_back(text_of(w[i]));
    return texts;
}

void Session::expect_list(const Words &w)
{
    std::vector<std::string> texts = texts_from(w, 2);
    DialogView now = view();
    if (!now.open)
        check(false, "the list", q_list(texts), "no dialog is open");
    else
        check(texts == now.items, "the list", q_list(texts), q_list(now.items));
}

void Session::expect_selected(const Words &w)
{
    need_words(w, 2, 2, "expect selected TEXT | expect selected none");
    bool none = is_keyword(w[2], "none");
    std::string wanted = none ? std::string() : text_of(w[2]);
    std::string expected = none ? "none" : q(wanted);
    DialogView now = view();
    if (!now.open) {
        check(false, "the selected list item", expected, "no dialog is open");
        return;
    }
    bool has = now.selected >= 0 && now.selected < int(now.items.size());
    std::string found =
        has ? "item " + std::to_string(now.selected + 1) + " " + q(now.items[size_t(now.selected)]) : "none";
    check(none ? !has : has && now.items[size_t(now.selected)] == wanted, "the selected list item", expected,
          found);
}

void Session::expect_text(const Words &w)
{
    need_words(w, 2, 2, "expect text TEXT");
    std::string wanted = text_of(w[2]);
    DialogView now = view();
    if (!now.open)
        check(false, "the text field", q(wanted), "no dialog is open");
    else
        check(now.text == wanted, "the text field", q(wanted), q(now.text));
}

void Session::expect_status(const Words &w)
{
    need_words(w, 2, 2, "expect status TEXT");
    std::string wanted = text_of(w[2]);
    const char *status = sim_status();
    std::string found = status ? status : "";
    check(found == wanted, "the status line", q(wanted), q(found));
}

void Session::expect_message(const Words &w)
{
    if (w.size() < 3)
        bad_input("usage: expect message TEXT [LINE...]");
    std::vector<std::string> texts = texts_from(w, 2);
    if (messages_.empty()) {
        check(false, "the next message", q_list(texts), "no message left to check");
        return;
    }
    Message m = messages_.front();
    messages_.pop_front();
    check(m.texts == texts, "the next message", q_list(texts), q_list(m.texts));
}

void Session::expect_some_message(const Words &w)
{
    need_words(w, 1, 1, "expect some-message");
    bool any = !messages_.empty();
    if (any)
        messages_.pop_front();
    check(any, "a message not yet checked", "a message", "every message shown has been checked");
}

void Session::expect_no_message(const Words &w)
{
    need_words(w, 1, 1, "expect no-message");
    std::string found;
    for (const Message &m : messages_)
        found += (found.empty() ? "" : "; ") + q_list(m.texts);
    int count = int(messages_.size());
    messages_.clear(); // reported now, so a later check starts afresh
    check(count == 0, "messages not yet checked", "none",
          count ? plural(count, "message", "messages") + ": " + found : "");
}

void Session::expect_output(const Words &w)
{
    need_words(w, 2, 2, "expect output TEXT");
    std::string wanted = text_of(w[2]);
    if (outputs_.empty()) {
        check(false, "the next output line", q(wanted), "no output line left to check");
        return;
    }
    std::string line = outputs_.front();
    outputs_.pop_front();
    check(line == wanted, "the next output line", q(wanted), q(line));
}

void Session::expect_no_output(const Words &w)
{
    need_words(w, 1, 1, "expect no-output");
    std::string found;
    for (const std::string &line : outputs_)
        found += (found.empty() ? "" : "; ") + q(line);
    int count = int(outputs_.size());
    outputs_.clear();
    check(count == 0, "output lines not yet checked", "none",
          count ? plural(count, "line", "lines") + ": " + found : "");
}

static std::string describe_attribute(const struct sim_attribute &a)
{
    switch (a.type) {
    case HOST_ATTR_STRING: return q(a.text ? a.text : "");
    case HOST_ATTR_INTEGER: return "an integer attribute: " + std::to_string(a.integer);
    case HOST_ATTR_REAL: {
        char number[64];
        std::snprintf(number, sizeof number, "%.17g", a.real);
        return std::string("a real attribute: ") + number;
    }
    case HOST_ATTR_TIME: return "a time attribute: " + u(a.text);
    case HOST_ATTR_NULL: return "a null attribute";
    case HOST_ATTR_REFERENCE: return "a reference attribute: " + u(a.text);
    default: return "an attribute of type " + std::to_string(a.type);
    }
}

void Session::expect_attribute(const Words &w)
{
    need_words(w, 4, 4, "expect attribute NAME TITLE TEXT | expect attribute NAME TITLE none");
    const std::string &name = w[2].utf8;
    host_tag tag = sim_object_find(name.c_str());
    if (tag == 0)
        bad_input("expect attribute: the part has no object named \"" + name + "\"");
    std::string title = text_of(w[3]);
    bool none = is_keyword(w[4], "none");
    std::string wanted = none ? std::string() : text_of(w[4]);
    struct sim_attribute a = {};
    bool has = sim_attribute_find(tag, title.c_str(), &a) >= 0;
    std::string found = has ? describe_attribute(a) : "no attribute " + q(title);
    std::string what = "attribute " + q(title) + " of " + name;
    if (none)
        check(!has, what, "no such attribute", found);
    else
        check(has && a.type == HOST_ATTR_STRING && wanted == (a.text ? a.text : ""), what, q(wanted), found);
}

void Session::expect_dialog(const Words &w)
{
    need_words(w, 2, 2, "expect dialog open | expect dialog closed");
    bool want_open = is_keyword(w[2], "open");
    if (!want_open && !is_keyword(w[2], "closed"))
        bad_input("usage: expect dialog open | expect dialog closed");
    bool open = sim_dialog_is_open() != 0;
    check(open == want_open, "the dialog", want_open ? "open" : "closed", open ? "open" : "closed");
}


// ---- Hooks ----

void Session::on_note(const char *utf8)
{
    transcript_.say(utf8 ? utf8 : "");
}

void Session::on_check_failed(const char *what, const char *expected, const char *found)
{
    if (in_run_)
        ++run_host_failures_;
    else
        ++failed_;
    transcript_.failure("FAILED at " + where(current_) + " (" + trimmed(current_.text) +
                        "): host check: " + (what ? what : "") + "\n  expected: " + (expected ? expected : "") +
                        "\n  found:    " + (found ? found : ""));
}

void Session::on_output_line(const char *line)
{
    outputs_.push_back(line ? line : "");
    transcript_.say("output: " + u(line));
}

void Session::on_status(const char *text)
{
    transcript_.say("status line: " + u(text));
}

void Session::on_busy(int on)
{
    transcript_.say(on ? "busy indicator on" : "busy indicator off");
}

void Session::on_message_box(const char *text)
{
    Message m;
    m.texts.push_back(text ? text : "");
    messages_.push_back(m);
    transcript_.say("message box:");
    transcript_.show_text({u(text)});
    if (terminal_)
        terminal_->acknowledge("press Enter to close the message box ");
}

int Session::on_message_dialog(const struct sim_message_dialog *dialog)
{
    Message m;
    m.texts.push_back(dialog->title ? dialog->title : "");
    for (int i = 0; i < dialog->line_count; ++i)
        m.texts.push_back(dialog->lines && dialog->lines[i] ? dialog->lines[i] : "");
    messages_.push_back(m);

    std::vector<int> shown;
    std::string labels;
    for (int i = 0; i < 3; ++i) {
        if (!dialog->show[i])
            continue;
        shown.push_back(i);
        labels += std::string(labels.empty() ? "" : " ") + "[" + u(dialog->label[i]) + "]";
    }
    transcript_.say("message dialog " + q(m.texts[0]) + " with " + (labels.empty() ? "no buttons" : labels) + ":");
    std::vector<std::string> lines;
    for (size_t i = 1; i < m.texts.size(); ++i)
        lines.push_back(u(m.texts[i]));
    transcript_.show_text(lines);

    if (shown.empty()) {
        transcript_.say("(a message dialog without buttons: closed with response 0)");
        return 0;
    }
    if (shown.size() == 1) {
        if (terminal_)
            terminal_->acknowledge("press Enter for [" + u(dialog->label[shown[0]]) + "] ");
        transcript_.say("answered " + u(dialog->label[shown[0]]) + " (the only button)");
        return dialog->response[shown[0]];
    }
    if (answers_.empty() && !terminal_)
        bad_input("the message dialog " + q(m.texts[0]) + " asks " + labels +
                  " and no answer is queued: put \"answer LABEL\" before this line");
    if (!answers_.empty()) {
        Answer a = answers_.front();
        answers_.pop_front();
        for (int i : shown) {
            if (dialog->label[i] && a.label == dialog->label[i]) {
                transcript_.say("answered " + u(a.label) + " (the answer of line " + std::to_string(a.line.number) +
                                ")");
                record_answer("answer " + script_word(u(a.label)));
                return dialog->response[i];
            }
        }
        std::string wrong = "answer " + q(a.label) + " fits no button of the message dialog " + q(m.texts[0]) +
                            " (it has " + labels + "; asked at line " + std::to_string(current_.number) + ")";
        if (!terminal_)
            bad_input_at(a.line, wrong);
        transcript_.say(wrong + ": the question is asked here");
    }
    int chosen = ask_button(dialog, shown);
    transcript_.say("answered " + u(dialog->label[chosen]));
    record_answer("answer " + script_word(u(dialog->label[chosen])));
    return dialog->response[chosen];
}

int Session::ask_button(const struct sim_message_dialog *dialog, const std::vector<int> &shown)
{
    std::vector<std::string> labels;
    for (int i : shown)
        labels.push_back(u(dialog->label[i]));
    int picked = terminal_->choose(labels);
    if (picked >= 0)
        return shown[size_t(picked)];
    // The input ended in the middle of the question: the safest button.
    for (int i : shown)
        if (u(dialog->label[i]) == "Cancel")
            return i;
    return shown.back();
}

void Session::record_answer(const std::string &line)
{
    if (recorder_)
        recorder_->answer(line);
}

int Session::on_filebox(const struct sim_filebox *box, char *path, size_t path_size)
{
    std::string about = "file box " + q(box->title ? box->title : "") + ": " + u(box->prompt);
    if (box->filter && *box->filter)
        about += ", filter " + u(box->filter);
    if (box->default_name && *box->default_name)
        about += ", proposed name " + u(box->default_name);
    transcript_.say(about);
    if (file_choices_.empty() && !terminal_)
        bad_input("a file box asks for a file and no answer is queued: put \"filebox PATH\" or \"filebox cancel\" "
                  "before this line");
    FileChoice c;
    std::string from = " (typed here)";
    if (!file_choices_.empty()) {
        c = file_choices_.front();
        file_choices_.pop_front();
        from = " (the filebox of line " + std::to_string(c.line.number) + ")";
        if (!c.cancel && (!path || c.path.size() >= path_size)) {
            std::string wrong = "filebox: the path is " + std::to_string(c.path.size()) +
                                " bytes; this file box holds at most " + std::to_string(path_size ? path_size - 1 : 0);
            if (!terminal_)
                bad_input_at(c.line, wrong);
            transcript_.say(wrong + ": the file is asked for here");
            c = FileChoice();
            from = " (typed here)";
            ask_path(c, path_size);
        }
    } else {
        ask_path(c, path_size);
    }
    if (c.cancel || !path) {
        transcript_.say("closed without a choice" + from);
        record_answer("filebox cancel");
        return 0;
    }
    std::memcpy(path, c.path.c_str(), c.path.size() + 1);
    transcript_.say("chosen: " + path_for_display(c.shown) + from);
    if (recorder_)
        record_answer("filebox " + script_word(recorder_->path_word(c.shown)));
    return 1;
}

// Until a path fits the box or the person closes it.
bool Session::ask_path(FileChoice &choice, size_t path_size)
{
    for (;;) {
        std::string typed;
        if (!terminal_->choose_path(typed)) {
            choice.cancel = true;
            return false;
        }
        choice.shown = path_absolute(typed, current_folder());
        if (!utf8_to_native(choice.shown, choice.path))
            transcript_.say("the path " + choice.shown + " has no form in the code page of file names");
        else if (choice.path.size() >= path_size || choice.path.size() >= HOST_PATH_SIZE)
            transcript_.say("the path is " + std::to_string(choice.path.size()) + " bytes; a file box holds at most " +
                            std::to_string(HOST_PATH_SIZE - 1));
        else
            return true;
    }
}

void Session::on_dialog_opened(const char *file)
{
    shown_ = view();
    shown_.open = true;
    transcript_.say("dialog " + q(sim_dialog_title() ? sim_dialog_title() : "") + " opened from " +
                    path_for_display(file ? file : "?"));
    if (terminal_)
        transcript_.say(dialog_picture());
    else
        show_dialog(shown_);
}

void Session::on_dialog_closed(const char *how)
{
    transcript_.say(std::string("dialog closed (") + (how ? how : "?") + ")");
    shown_ = DialogView();
}

void Session::on_run_dialog()
{
    ScriptLine line;
    while (sim_dialog_is_open()) {
        if (quit_ || !source_ || !source_->next(line)) {
            transcript_.say(std::string(terminal_ || quit_ ? "the session ends" : "the script ends") +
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
