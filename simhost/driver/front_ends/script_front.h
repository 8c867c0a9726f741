// The script front end: the lines of a session script (a file or standard
// input), no person to ask. Every question needs its queued answer and a
// wrong line ends the session with status 2.
//
// A script is self-contained: `#! args OPTION...` lines at its top give
// simhost options as on the command line; read_head collects them before
// the session starts, and the lines it read are still run (as comments).
#ifndef SIMHOST_SCRIPT_FRONT_H
#define SIMHOST_SCRIPT_FRONT_H

#include <deque>

#include "session/front_end.h"

class ScriptFrontEnd : public FrontEnd {
public:
    explicit ScriptFrontEnd(LineSource &lines) : lines_(lines) {}

    // One `#! args` line's options, UTF-8, as its words were written.
    struct Args {
        ScriptLine line;
        std::vector<std::string> words;
    };
    // Reads the script's top (blank lines and lines starting with '#') up
    // to its first command. False with "file:line: what" when a header line
    // ("#! WORD ...") has a word no session runner knows, or an args line
    // cannot be split into words.
    bool read_head(std::vector<Args> &args, std::string &problem);
    // The head asks for a scratch folder (`#! scratch`, see scratch.h).
    bool wants_scratch() const { return scratch_; }

    bool next(ScriptLine &line) override;
    const std::string &folder() const override { return lines_.folder(); }
    std::string problem() const override { return lines_.problem(); }
    bool live() const override { return false; }

private:
    LineSource &lines_;
    std::deque<ScriptLine> read_ahead_;
    bool scratch_ = false;
};

#endif
