// The script front end: the lines of a session script (a file or standard
// input), no person to ask. Every question needs its queued answer and a
// wrong line ends the session with status 2.
#ifndef SIMHOST_SCRIPT_FRONT_H
#define SIMHOST_SCRIPT_FRONT_H

#include "front_end.h"

class ScriptFrontEnd : public FrontEnd {
public:
    explicit ScriptFrontEnd(LineSource &lines) : lines_(lines) {}

    bool next(ScriptLine &line) override { return lines_.next(line); }
    const std::string &folder() const override { return lines_.folder(); }
    std::string problem() const override { return lines_.problem(); }
    bool live() const override { return false; }

private:
    LineSource &lines_;
};

#endif
