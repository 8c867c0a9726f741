#include "session.h"

#include "platform/platform.h"
#include "recorder.h"
#include "session_text.h"

namespace {

// A line refused in a live session; caught where the line was taken, never
// inside a call into the plug-in.
struct Refused {};

} // namespace

Session::Session(const SessionOptions &options, std::FILE *transcript)
    : options_(options), transcript_(transcript, options.quiet)
{
    attach_hooks();
}

Session::~Session()
{
    detach_hooks();
}

int Session::run(FrontEnd &front_end)
{
    front_ = &front_end;
    started_ = true;
    ScriptLine line;
    while (!quit_ && front_end.next(line))
        perform(line);
    // An input that failed is no end of the script: nothing after it ran.
    std::string problem = quit_ ? std::string() : front_end.problem();
    if (!problem.empty()) {
        std::fflush(nullptr);
        std::fprintf(stderr, "%s\n", problem.c_str());
        stop(2);
    }
    return finish();
}

void Session::perform(const ScriptLine &line)
{
    if (!live()) {
        execute(line);
        front_->seen(EVENT_LINE_DONE, line.text);
        return;
    }
    size_t depth = recorder_ ? recorder_->depth() : 0;
    try {
        execute(line);
    } catch (const Refused &) {
        if (recorder_)
            recorder_->refuse_to(depth);
    }
    front_->seen(EVENT_LINE_DONE, line.text);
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
    if (front_->echoes_lines())
        transcript_.echo(line.number, line.text);

    const std::string &name = words[0].utf8;
    const Command *command = commands;
    while (command->name && (words[0].quoted || name != command->name))
        ++command;
    if (!command->name)
        bad_input("unknown command \"" + shown(name, LINE_SHOWN_MAX) + "\"" + (live() ? " (help lists the commands)" : ""));
    bool open = sim_dialog_is_open() != 0;
    if (command->where == DIALOG_OPEN && !open)
        bad_input("\"" + name + "\" is a user's action in the dialog, and no dialog is open" +
                  (live() ? " (run opens it)" : ""));
    if (command->where == DIALOG_CLOSED && open)
        bad_input("\"" + name + "\" cannot be done while the dialog is open (there: the user's actions, "
                                "answer, filebox, select, fail, pass, withhold, undo, expect, show, help and quit)");
    if (!recorder_ || command->keep == KEEP_NOT) {
        (this->*command->run)(words);
        return;
    }
    record(*command, words, line.text);
    (this->*command->run)(words);
    recorder_->end();
}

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
    if (started_)
        transcript_.closing(passed_, failed_);
    exit_now(end_recording(recorder_, status));
}

void Session::bad_input_at(const ScriptLine &line, const std::string &what)
{
    if (live()) {
        transcript_.failure("error: " + what);
        front_->seen(EVENT_REFUSED, what);
        throw Refused();
    }
    std::fflush(nullptr);
    std::fprintf(stderr, "%s: %s\n", where(line).c_str(), shown(what).c_str());
    stop(2);
}

void Session::bad_input(const std::string &what)
{
    bad_input_at(current_, what);
}

int Session::finish()
{
    unused_answers();
    int pending = sim_fail_pending();
    if (pending > 0) {
        transcript_.say("note: " + plural(pending, "queued failure was", "queued failures were") +
                        " never used (no call of that operation followed)");
        sim_fail_clear();
    }
    if (int withheld = sim_withhold_pending()) {
        transcript_.say("note: " + plural(withheld, "withheld array was", "withheld arrays were") +
                        " never used (no ask of all list items followed)");
        sim_withhold_clear();
    }
    if (int withheld = sim_withhold_existence_pending()) {
        transcript_.say("note: " + plural(withheld, "withheld existence was", "withheld existences were") +
                        " never used (no ask whether a file exists followed)");
        sim_withhold_existence_clear();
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
