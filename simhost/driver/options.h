// simhost's command line, with the options a script's `#! args` lines add,
// read and checked into one record before anything starts.
#ifndef SIMHOST_OPTIONS_H
#define SIMHOST_OPTIONS_H

#include <memory>
#include <string>

#include "session/line_source.h"
#include "front_ends/script_front.h"
#include "session/session.h"

enum { EXIT_BAD_INPUT = 2 };

// Says a wrong command line on standard error; EXIT_BAD_INPUT.
int command_line_error(const std::string &what);

struct RunOptions {
    enum Front { SCRIPT, TERMINAL, BROWSER };
    Front front = SCRIPT;
    SessionOptions session;
    std::string dialog_file;  // UTF-8, absolute
    bool dialog_given = false;
    // SCRIPT: the script, its header read.
    std::string script_label; // as the transcript names it
    std::unique_ptr<StreamLineSource> source;
    std::unique_ptr<ScriptFrontEnd> script;
    // --record: UTF-8, absolute; empty when nothing is recorded.
    std::string record;
    std::string plugin_named; // --plugin as given (UTF-8), empty when not given
    // BROWSER
    int port = 0;
    std::string files; // UTF-8, absolute
    bool open = false; // --open: the address opened in the PC's web browser
};

// False when simhost is not to run a session: then status is the exit
// status, and what was wrong has been said (or help or the version shown).
bool read_options(int argc, char **argv, RunOptions &options, int &status);

#endif
