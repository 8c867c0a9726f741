// The session engine: the host's scene, the user's actions in the plug-in's
// dialog, the plug-in's questions, the checks and their score, the
// transcript and the recording. A front end (front_end.h) feeds it lines and
// answers what no queued answer covers; the engine does the rest, on one
// thread, the one that calls into the plug-in.
//
// Where each part lives:
//   session.cpp     lines in: dispatch, refusals, the end of the session
//   commands.cpp    the command table, help, reading a command's arguments
//   scene.cpp       setting the scene: selection, application, part, dialog
//                   file, injected failures, saving the part
//   plugin_run.cpp  run: calling ufusr, the unload question, the run's balance
//   actions.cpp     the user's actions in the open dialog
//   questions.cpp   the plug-in's questions and the queued answers
//   checks.cpp      expect and the score
//   host_events.cpp what the host reports while the plug-in runs
//   dialog_view.cpp the dialog as the transcript shows it
#ifndef SIMHOST_SESSION_H
#define SIMHOST_SESSION_H

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "dialog_view.h"
#include "front_end.h"
#include "platform/plugin_library.h"
#include "sim_control.h"
#include "text/words.h"
#include "transcript.h"

class Recorder;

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
    // Runs every line the front end gives, then ends the session (unused
    // answers, ufusr_cleanup, --save-part, the closing line); returns the
    // exit status.
    int run(FrontEnd &front_end);

    Transcript &transcript() { return transcript_; }
    // Writes what the person did as a session script.
    void set_recorder(Recorder *recorder) { recorder_ = recorder; }
    // Every command's name, for completion.
    static std::vector<std::string> command_names();

    // The host's hooks, reached through host_events.cpp.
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
    // A row of the command table (commands.cpp).
    struct Command {
        const char *name;
        Where where;
        void (Session::*run)(const Words &);
        Keep keep;
        const char *usage; // for help
        const char *about;
    };
    static const Command commands[];
    struct ExpectKind;
    static const ExpectKind expect_kinds[];

    struct Answer {
        std::string label; // 1251
        bool close = false; // the box closed without a button
        ScriptLine line;
    };
    struct FileChoice {
        bool cancel = false;
        std::string path; // native encoding, absolute
        std::string shown; // UTF-8
        std::string how;   // for the transcript: where the answer came from
        ScriptLine line;
    };
    struct Message {
        std::vector<std::string> texts; // 1251: the text, or a title and its lines
    };

    bool live() const { return front_ && front_->live(); }
    void tell(SessionEvent event, const std::string &utf8)
    {
        if (front_)
            front_->seen(event, utf8);
    }

    // session.cpp: a line; in a live session a refused line is reported
    // and dropped.
    void perform(const ScriptLine &line);
    void execute(const ScriptLine &line);
    void record(const Command &command, const Words &words, const std::string &text);
    int finish();
    [[noreturn]] void bad_input(const std::string &what);
    [[noreturn]] void bad_input_at(const ScriptLine &line, const std::string &what);
    [[noreturn]] void stop(int status);

    // commands.cpp: arguments, and the commands about the session itself.
    void need_words(const Words &words, size_t least, size_t most, const char *usage);
    std::string text_of(const simtext::Word &word);
    int number_of(const simtext::Word &word, const char *what);
    std::string path_of(const simtext::Word &word);
    static bool is_keyword(const simtext::Word &word, const char *keyword);
    void cmd_show(const Words &w);
    void cmd_help(const Words &w);
    void cmd_quit(const Words &w);

    // scene.cpp
    void cmd_select(const Words &w);
    void cmd_application(const Words &w);
    void cmd_part(const Words &w);
    void cmd_dialog(const Words &w);
    void cmd_fail(const Words &w);
    void cmd_withhold(const Words &w);
    void cmd_pass(const Words &w);
    void cmd_save_part(const Words &w);
    void cmd_undo(const Words &w);
    void report(const std::string &utf8); // under the running line, or a heading before the first
    void load_part_file(const std::string &path, const ScriptLine *named_at);
    void load_sample_part();
    bool save_part(const std::string &path, std::string &problem);

    // plugin_run.cpp
    void cmd_run(const Words &w);
    void run_plugin();
    void unload_plugin_at_end();
    void begin_accounting();
    void account_run(const char *what);

    // actions.cpp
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
    void act(int action, int arg, const char *id);

    // questions.cpp
    void cmd_answer(const Words &w);
    void cmd_filebox(const Words &w);
    int ask_button(const struct sim_message_dialog *dialog, const std::vector<int> &shown);
    // problem, refused: why the path queued for this box was not taken.
    bool ask_path(const struct sim_filebox *box, FileChoice &choice, size_t path_size,
                  const std::string &problem = std::string(), const std::string &refused = std::string());
    void record_answer(const std::string &line);
    void unused_answers();

    // checks.cpp
    void check(bool held, const std::string &what, const std::string &expected, const std::string &found,
               const char *ok_text = "ok");
    void cmd_expect(const Words &w);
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

    // host_events.cpp
    void attach_hooks();
    void detach_hooks();
    void install_hooks();

    SessionOptions options_;
    Transcript transcript_;
    FrontEnd *front_ = nullptr;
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

    std::string dialog_named_; // the dialog file a line named; empty: the command line's

    Recorder *recorder_ = nullptr;
    bool quit_ = false;
};

#endif
