// simhost: the stand-in host's driver. Reads the command line (options.cpp),
// sets the host up and runs a session through one of its front ends: a
// session script, a person at the terminal, or one in a web browser. Every
// front end ends the same way: the recording closed, the status set.
#include <cstdio>
#include <string>

#include "front_ends/interactive.h"
#include "options.h"
#include "platform/platform.h"
#include "session/recorder.h"
#include "session/session.h"
#if defined(SIMHOST_SERVE)
#  include "front_ends/serve/serve_session.h"
#endif
#include "sim_control.h"
#include "front_ends/terminal_front.h"

#ifndef SIMHOST_VERSION
#  define SIMHOST_VERSION "0"
#endif

namespace {

// The recording's head: how to replay it, and the options a replay needs.
bool start_recording(const RunOptions &run, Recorder &recorder)
{
    std::string problem;
    if (!recorder.open(run.record, problem)) {
        command_line_error("--record: " + problem);
        return false;
    }
    recorder.head(std::string("# A session recorded by simhost ") +
                  (run.front == RunOptions::BROWSER ? "--serve" : "-i") +
                  ". Replay it: simhost " + path_for_display(run.record));
    // A bare plug-in name stays bare: the replay finds the library beside
    // whichever simhost runs it.
    if (!run.plugin_named.empty()) {
        const std::string &named = run.plugin_named;
        bool bare = !path_has_folder(named) && !path_has_extension(named);
        recorder.head("#! args --plugin " + script_word(bare ? named : recorder.path_word(run.session.plugin)));
    }
    // The host's readings, so the replay meets the same host.
    for (int fact = 0; sim_fact_name(fact); ++fact)
        if (sim_reading(fact) != 0)
            recorder.head(std::string("#! reading ") + sim_fact_name(fact) + "=" + sim_reading_name(fact));
    if (!run.session.part.empty())
        recorder.head("part " + script_word(recorder.path_word(run.session.part)));
    if (run.dialog_given)
        recorder.head("dialog " + script_word(recorder.path_word(run.dialog_file)));
    return true;
}

void headings(const RunOptions &run, Transcript &transcript)
{
    switch (run.front) {
    case RunOptions::BROWSER:
        transcript.heading("simhost " SIMHOST_VERSION ": a browser session. Quit on the page, or Ctrl-C here, "
                           "ends it.");
        break;
    case RunOptions::TERMINAL:
        transcript.heading("simhost " SIMHOST_VERSION ": an interactive session. help lists the commands,\n"
                           "run starts the plug-in, quit ends.");
        break;
    case RunOptions::SCRIPT:
        transcript.heading("simhost " SIMHOST_VERSION ": session " + run.script_label);
        break;
    }
    transcript.heading("plug-in: " + path_for_display(run.session.plugin));
    transcript.heading("dialog file: " + path_for_display(run.dialog_file));
    // Where the host answers otherwise than by default (docs/host-facts.md).
    std::string readings;
    for (int fact = 0; sim_fact_name(fact); ++fact)
        if (sim_reading(fact) != 0)
            readings += std::string(readings.empty() ? "" : ", ") + sim_fact_name(fact) + "=" + sim_reading_name(fact);
    if (!readings.empty())
        transcript.heading("host readings: " + readings);
}

int run_front_end(RunOptions &run, Session &session, std::FILE *out)
{
    switch (run.front) {
    case RunOptions::BROWSER:
#if defined(SIMHOST_SERVE)
        return serve_run(session);
#else
        return EXIT_BAD_INPUT; // refused with the options
#endif
    case RunOptions::TERMINAL: {
        Terminal terminal(out, Session::command_names());
        TerminalFrontEnd front_end(terminal);
        return session.run(front_end);
    }
    case RunOptions::SCRIPT:
        break;
    }
    return session.run(*run.script);
}

} // namespace

int main(int argc, char **argv)
{
    RunOptions run;
    int status = 0;
    if (!read_options(argc, argv, run, status))
        return status;

    Recorder recorder;
    bool recording = !run.record.empty();
    if (recording && !start_recording(run, recorder))
        return EXIT_BAD_INPUT;

    // From here on standard output belongs to the plug-in; the transcript
    // goes to the descriptor the host hands back.
    int fd = sim_capture_start();
    std::FILE *out = fd >= 0 ? stream_from_descriptor(fd) : nullptr;
    if (!out)
        return command_line_error("the host cannot capture the plug-in's standard output");

#if defined(SIMHOST_SERVE)
    if (run.front == RunOptions::BROWSER) {
        ServeOptions serving;
        serving.port = run.port;
        serving.files = run.files;
        serving.open = run.open;
        serving.part = run.session.part.empty() ? "the built-in sample part" : path_for_display(run.session.part);
        std::string problem;
        if (!serve_bind(serving, out, problem))
            return command_line_error(problem);
    }
#endif

    Session session(run.session, out);
    headings(run, session.transcript());
    sim_dialog_file_set(run.dialog_file.c_str());
    session.prepare();
    if (recording)
        session.set_recorder(&recorder);
    status = run_front_end(run, session, out);
    std::fflush(out);
    return end_recording(recording ? &recorder : nullptr, status);
}
