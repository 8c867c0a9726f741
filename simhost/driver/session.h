// The command executor: runs session lines against the host, answers the
// plug-in's questions from the queued answers, keeps the checks' score.
// Lines come from a LineSource; while the plug-in's dialog is open the
// executor pulls the user's actions from the same source.
#ifndef SIMHOST_SESSION_H
#define SIMHOST_SESSION_H

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "line_source.h"
#include "plugin_library.h"
#include "sim_control.h"
#include "text/words.h"
#include "transcript.h"

class Recorder;
class Terminal;

struct SessionOptions {
    std::string plugin;    // UTF-8, absolute
    std::string part;      // UTF-8, absolute; empty: the built-in sample part
    std::string save_part; // UTF-8, absolute; empty: none
    bool quiet = false;
};

class Session {
public:
    Session(const SessionOptions &options, std::FILE *transcript);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Sets the host up (hooks, application, the displayed part); a bad part
    // file ends the process with status 2.
    void prepare();
    // Runs every line of the source; returns the exit status.
    int run(LineSource &source);

    Transcript &transcript() { return transcript_; }

    // An interactive session: the lines and the answers to the plug-in's
    // questions come from a person at the terminal, a wrong line is refused
    // and the session goes on, and the dialog is drawn after each action.
    void set_terminal(Terminal *terminal) { terminal_ = terminal; }
    // Writes what the person did as a session script.
    void set_recorder(Recorder *recorder) { recorder_ = recorder; }
    // Every command's name, for completion at the terminal.
    static std::vector<std::string> command_names();

    // Hooks, reached through the static functions of session.cpp.
    void on_note(const char *utf8);
    void on_check_failed(const char *what, const char *expected, const char *found);
    void on_output_line(const char *line);
    void on_status(const char *text);
    void on_busy(int on);
    void on_message_box(const char *text);
    int on_message_dialog(const struct sim_message_dialog *dialog);
    int on_filebox(const struct sim_filebox *box, char *path, size_t path_size);
    void on_dialog_opened(const char *file);
    void on_dialog_closed(const char *how);
    void on_run_dialog();
    [[noreturn]] void on_input_error(const char *file, int line, const char *what);

private:
    typedef std::vector<simtext::Word> Words;
    // Where a command may run.
    enum Where { ANYWHERE, DIALOG_CLOSED, DIALOG_OPEN };
    // How a recording keeps a line: as typed, with its path argument made
    // relative to the recorded script, or not at all (answers are recorded
    // where they are used).
    enum Keep { KEEP_LINE, KEEP_PATH, KEEP_NOT };
    struct Command;
    static const Command commands[];

    struct Answer {
        std::string label; // 1251
        ScriptLine line;
    };
    struct FileChoice {
        bool cancel = false;
        std::string path; // native encoding, absolute
        std::string shown; // UTF-8
        ScriptLine line;
    };
    struct Message {
        std::vector<std::string> texts; // 1251: the text, or a title and its lines
    };
    struct DialogView {
        bool open = false;
        std::vector<std::string> items;
        int selected = -1;
        std::string text;
    };

    // A line; at a terminal a refused line is reported and dropped.
    void perform(const ScriptLine &line);
    void execute(const ScriptLine &line);
    void record(const Command &command, const Words &words, const std::string &text);
    void finish_source();
    int finish();

    [[noreturn]] void bad_input(const std::string &what);
    [[noreturn]] void bad_input_at(const ScriptLine &line, const std::string &what);
    [[noreturn]] void stop(int status);

    // Arguments.
    void need_words(const Words &words, size_t least, size_t most, const char *usage);
    std::string text_of(const simtext::Word &word);
    int number_of(const simtext::Word &word, const char *what);
    std::string path_of(const simtext::Word &word);
    static bool is_keyword(const simtext::Word &word, const char *keyword);

    // Checks.
    void check(bool held, const std::string &what, const std::string &expected, const std::string &found,
               const char *ok_text = "ok");

    // The part.
    void report(const std::string &utf8); // under the running line, or a heading before the first
    void load_part_file(const std::string &path, const ScriptLine *named_at);
    void load_sample_part();
    bool save_part(const std::string &path, std::string &problem);

    // The dialog as the user sees it.
    DialogView view() const;
    void show_dialog(const DialogView &now);
    void show_changes(const DialogView &before, const DialogView &now);
    void act(int action, int arg, const char *id);
    // The person's answers, asked live.
    int ask_button(const struct sim_message_dialog *dialog, const std::vector<int> &shown);
    bool ask_path(FileChoice &choice, size_t path_size);
    void record_answer(const std::string &line);

    void run_plugin();
    void unload_plugin_at_end();

    // Commands (the table in session.cpp).
    void cmd_select(const Words &w);
    void cmd_application(const Words &w);
    void cmd_part(const Words &w);
    void cmd_dialog(const Words &w);
    void cmd_fail(const Words &w);
    void cmd_run(const Words &w);
    void cmd_save_part(const Words &w);
    void list_item_action(const Words &w, int action);
    void cmd_pick(const Words &w);
    void cmd_double_click(const Words &w);
    void cmd_type(const Words &w);
    void cmd_enter(const Words &w);
    void cmd_press(const Words &w);
    void cmd_file(const Words &w);
    void cmd_apply(const Words &w);
    void cmd_ok(const Words &w);
    void cmd_cancel(const Words &w);
    void cmd_answer(const Words &w);
    void cmd_filebox(const Words &w);
    void cmd_expect(const Words &w);
    void cmd_show(const Words &w);
    void cmd_help(const Words &w);
    void cmd_quit(const Words &w);

    struct ExpectKind;
    static const ExpectKind expect_kinds[];
    std::vector<std::string> texts_from(const Words &w, size_t first);
    void expect_list(const Words &w);
    void expect_selected(const Words &w);
    void expect_text(const Words &w);
    void expect_status(const Words &w);
    void expect_message(const Words &w);
    void expect_some_message(const Words &w);
    void expect_no_message(const Words &w);
    void expect_output(const Words &w);
    void expect_no_output(const Words &w);
    void expect_attribute(const Words &w);
    void expect_dialog(const Words &w);

    SessionOptions options_;
    Transcript transcript_;
    LineSource *source_ = nullptr;
    ScriptLine current_; // the line running
    bool started_ = false;
    int passed_ = 0, failed_ = 0;

    std::deque<Answer> answers_;
    std::deque<FileChoice> file_choices_;
    std::deque<Message> messages_; // not yet checked
    std::deque<std::string> outputs_; // not yet checked, 1251

    PluginLibrary plugin_;
    bool in_run_ = false;
    int run_host_failures_ = 0;
    DialogView shown_;

    Terminal *terminal_ = nullptr;
    Recorder *recorder_ = nullptr;
    bool quit_ = false;
};

#endif
