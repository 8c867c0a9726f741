// The browser front end of the session engine. The engine runs on its own
// thread (the host's); the HTTP server's threads hand it work through a
// mailbox that the engine empties whenever it waits: for the next line, or
// for the answer to one of the plug-in's questions. Every click on the page
// becomes a session line, so its effect, its transcript and its recording
// are the ones a script's line has.
#ifndef SIMHOST_SERVE_BROWSER_FRONT_H
#define SIMHOST_SERVE_BROWSER_FRONT_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "session/front_end.h"
#include "file_box.h"
#include "mailbox.h"
#include "server.h"

namespace serve {

class BrowserFront : public FrontEnd, public Backend {
public:
    // files: the file box's folder, which is also where relative paths of
    // host commands are taken from. part: how the title bar names the part.
    BrowserFront(const FileFolder &files, std::string part);

    // FrontEnd, on the engine's thread.
    bool live() const override { return true; }
    bool echoes_lines() const override { return true; }
    bool next(ScriptLine &line) override;
    const std::string &folder() const override { return files_.root(); }
    int choose_button(const ButtonQuestion &question) override;
    bool choose_path(const FileQuestion &question, std::string &path) override;
    bool confine(const std::string &absolute, std::string &problem) const override;
    void acknowledge(const Notice &notice) override;
    void seen(SessionEvent event, const std::string &utf8) override;
    std::string help_footer() const override;

    // Backend, on the server's threads.
    Reply state() override;
    Reply act(const std::string &body) override;
    Reply answer(const std::string &body) override;
    Reply rows(const std::string &from, const std::string &count) override;
    Reply files(const std::string &folder) override;
    Reply quit() override;

    // SIGINT / SIGTERM.
    void interrupt() { mailbox_.interrupt(); }
    // The engine has ended the session: the last state is kept for the page.
    void ended();

private:
    enum Waiting { WAIT_NONE, WAIT_LINE, WAIT_ANSWER };
    struct Given {
        bool ready = false, cancel = false;
        std::string label, path;
    };
    std::string snapshot();     // engine's thread
    nlohmann::json state_now(); // engine's thread
    nlohmann::json box_shown() const; // engine's thread; null when no box is open
    static std::string view_of(const nlohmann::json &state);
    bool view_is_current(const nlohmann::json &request); // engine's thread
    // The state now; 409 when the request came from a view no longer shown.
    Reply snapshot_reply(bool stale = false);
    Reply run_lines(const nlohmann::json &request, const std::vector<std::string> &lines);
    bool wait_answer();         // engine's thread; false when the session ends

    const FileFolder &files_;
    std::string part_;
    Mailbox mailbox_;
    std::mutex acting_; // one request's lines run together

    // The engine's thread alone touches these (the mailbox's work included).
    Waiting waiting_ = WAIT_NONE;
    bool have_line_ = false, quit_ = false;
    std::string line_;
    int number_ = 0;
    enum BoxKind { BOX_NONE, BOX_MESSAGE, BOX_FILE };
    BoxKind box_ = BOX_NONE;    // the question now asking
    std::vector<std::string> box_lines_, box_answers_;
    FileQuestion file_question_;
    std::string box_problem_, box_path_;
    Given given_;
    std::string error_;
    // The Information window keeps the plug-in's last lines; the page reads
    // the figure from the state.
    static constexpr size_t KEEP_OUTPUT = 200;
    std::deque<std::string> output_;
    long output_first_ = 0;
    bool busy_ = false;
    std::string balance_;
    int opening_ = 0;
    unsigned long seq_ = 0;

    std::mutex end_mutex_;
    std::condition_variable end_cv_;
    bool ended_ = false;
    std::string last_state_;
};

} // namespace serve

#endif
