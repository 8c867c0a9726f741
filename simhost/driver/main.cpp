// simhost: the stand-in host's driver. Reads the command line, sets the host
// up and runs a session script against the plug-in, or a session typed by a
// person at the terminal. The one translation unit that includes CLI11.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "interactive.h"
#include "line_source.h"
#include "platform.h"
#include "recorder.h"
#include "script_front.h"
#include "session.h"
#if defined(SIMHOST_SERVE)
#  include "serve/serve_session.h"
#endif
#include "sim_control.h"
#include "terminal_front.h"
#include "text/whole_file.h"

#ifndef SIMHOST_VERSION
#  define SIMHOST_VERSION "0"
#endif

enum { EXIT_BAD_INPUT = 2 };

static int command_line_error(const std::string &what)
{
    put_text(stderr, "simhost: " + what + "\n");
    return EXIT_BAD_INPUT;
}

// An option's value and the folder a relative path in it is taken from:
// the current folder on the command line, the script's folder in its
// `#! args` lines.
struct Given {
    std::string text; // UTF-8 (see command_line), or native where utf8 is not set
    bool utf8 = false;
    std::string folder;
};

struct Options {
    std::string script;
    Given plugin, part, dialog, save_part, record, files;
    bool interactive = false, quiet = false, serve = false;
    int port = 0;
};

// The options, for the command line and for a script's `#! args` lines.
static void add_options(CLI::App &app, Options &o)
{
    app.add_option("SCRIPT", o.script, "session script; '-' reads standard input")->type_name("FILE");
    app.add_option("--plugin", o.plugin.text,
                   "the plug-in library (default: velmora beside simhost; a bare name such as 'rogue' is a "
                   "library beside simhost)")->type_name("PATH");
    app.add_option("--part", o.part.text, "the displayed part (default: the built-in sample part)")->type_name("FILE");
    app.add_option("--dialog", o.dialog.text,
                   "the file read when the plug-in asks for \"velmora.dlg\" (default: velmora.dlg beside the "
                   "plug-in library)")->type_name("FILE");
    app.add_option("--save-part", o.save_part.text, "write the part, as it is at the end, as a part file")->type_name("FILE");
    app.add_flag("-i,--interactive", o.interactive,
                 "a person types the commands and answers the plug-in's questions (the default with no SCRIPT "
                 "when standard input is a terminal)");
    app.add_flag("--serve", o.serve, "a person uses the plug-in in a web browser: simhost prints the address to open");
    app.add_option("--port", o.port, "with --serve: the port on 127.0.0.1 (default 0: a free one)")->type_name("N");
    app.add_option("--files", o.files.text, "with --serve: the folder the file box browses (default: the current one)")
        ->type_name("DIR");
    app.add_option("--record", o.record.text,
                   "write what the person does in an interactive or browser session as a session script that "
                   "replays it")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", o.quiet, "print only failed checks, errors and the closing line");
    // Paths may start with '/' (Wine passes Unix paths through); no option does.
    app.allow_windows_style_options(false);
}

// A path option's value as UTF-8.
static bool given_utf8(const Given &given, const char *option, std::string &out)
{
    if (given.utf8) {
        out = given.text;
        return true;
    }
    if (!native_to_utf8(given.text, out)) {
        command_line_error(std::string(option) + ": the path is not in the code page of file names");
        return false;
    }
    return true;
}

// A path: UTF-8 and absolute out.
static bool argument_path(const Given &given, const char *option, std::string &out)
{
    std::string utf8;
    if (!given_utf8(given, option, utf8))
        return false;
    out = path_absolute(utf8, given.folder);
    return true;
}

// The plug-in: a bare name (no folder, no extension) is a library beside
// simhost, so session scripts can name one the same way on every platform.
static bool plugin_path(const Given &given, std::string &out)
{
    std::string utf8;
    if (!given_utf8(given, "--plugin", utf8))
        return false;
    if (!utf8.empty() && !path_has_folder(utf8) && !path_has_extension(utf8))
        out = path_join(program_folder(), library_file_name(utf8));
    else
        out = path_absolute(utf8, given.folder);
    return true;
}

static bool script_error(const std::string &what)
{
    command_line_error(what);
    return false;
}

// The options of the script's `#! args` lines, where the command line gives
// none of its own.
static bool take_script_options(const std::vector<ScriptFrontEnd::Args> &head, const std::string &folder,
                                CLI::App &command_line, Options &options)
{
    if (head.empty())
        return true;
    std::vector<std::string> all;
    const ScriptLine &first = head.front().line;
    std::string at = first.file + ":" + std::to_string(first.number) + ": #! args: ";
    Options from;
    CLI::App app;
    add_options(app, from);
    for (const ScriptFrontEnd::Args &a : head) {
        // Each line alone first, so a wrong option is told at its own line.
        Options alone;
        CLI::App check;
        add_options(check, alone);
        std::vector<std::string> words(a.words.rbegin(), a.words.rend());
        std::string line_at = a.line.file + ":" + std::to_string(a.line.number) + ": #! args: ";
        try {
            check.parse(words);
        } catch (const CLI::Success &) {
            return script_error(line_at + "--help and --version belong on the command line");
        } catch (const CLI::ParseError &e) {
            return script_error(line_at + e.what());
        }
        if (!alone.script.empty())
            return script_error(line_at + "a script names no other script (found \"" + alone.script + "\")");
        all.insert(all.end(), a.words.begin(), a.words.end());
    }
    std::reverse(all.begin(), all.end());
    try {
        app.parse(all);
    } catch (const CLI::ParseError &e) {
        return script_error(at + e.what());
    }
    // A script is replayed, not served.
    if (app.count("--serve") > 0 || app.count("--port") > 0 || app.count("--files") > 0)
        return script_error(at + "--serve, --port and --files start a browser session: give them on the command "
                                 "line, not in a script");
    static const struct {
        const char *name;
        Given Options::*path;
    } paths[] = {
        {"--plugin", &Options::plugin}, {"--part", &Options::part},     {"--dialog", &Options::dialog},
        {"--save-part", &Options::save_part}, {"--record", &Options::record}, {nullptr, nullptr},
    };
    for (const auto *p = paths; p->name; ++p) {
        if (command_line.count(p->name) == 0 && app.count(p->name) > 0) {
            options.*p->path = from.*p->path;
            (options.*p->path).utf8 = true;
            (options.*p->path).folder = folder;
        }
    }
    if (command_line.count("--interactive") == 0 && app.count("--interactive") > 0)
        options.interactive = from.interactive;
    if (command_line.count("--quiet") == 0 && app.count("--quiet") > 0)
        options.quiet = from.quiet;
    return true;
}

int main(int argc, char **argv)
{
    CLI::App app{"simhost: the stand-in CAD/CAM host. Loads the plug-in library, calls ufusr and runs\n"
                 "its dialog from a session script (SCRIPT, or '-' for standard input), or from a person\n"
                 "typing the same commands (-i; type help for the list). A script's '#! args' lines at its\n"
                 "top give options as here (paths from the script's folder); options given here win.",
                 "simhost"};
    Options given;
    add_options(app, given);
    app.footer("Exit status: 0 when every check held, 1 when a check failed, 2 when the command line, the\n"
               "script, a part file or a dialog file is wrong (an interactive session refuses a wrong line\n"
               "and goes on). The last line is \"N passed, M failed\".");
    app.set_version_flag("--version", "simhost " SIMHOST_VERSION);

    try {
        // The arguments in UTF-8 whatever the code page (a Cyrillic name on
        // a Windows whose ANSI code page is not 1251 included).
        std::vector<std::string> words = command_line(argc, argv);
        std::vector<char *> pointers;
        for (std::string &word : words)
            pointers.push_back(&word[0]);
        app.parse(int(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        // CLI11's own words, in the form of every other command-line error.
        std::fflush(stdout);
        return command_line_error(std::string(e.what()) + " (simhost --help lists the options)");
    }
    const std::string here = current_folder();
    for (Given *g : {&given.plugin, &given.part, &given.dialog, &given.save_part, &given.record, &given.files}) {
        g->folder = here;
        g->utf8 = true;
    }
    const std::string &script = given.script;

    if (given.interactive && !script.empty())
        return command_line_error("-i takes the commands from the terminal: give -i or a script, not both");
#if !defined(SIMHOST_SERVE)
    if (given.serve)
        return command_line_error("--serve: this simhost is built without browser sessions (the HTTP library "
                                  "has no Windows build here); use the Linux simhost");
#endif
    if (given.serve && (given.interactive || !script.empty()))
        return command_line_error("--serve takes the session from the browser: give --serve, -i or a script, "
                                  "not two of them");
    if (!given.serve && (given.port != 0 || !given.files.text.empty()))
        return command_line_error("--port and --files are for browser sessions (--serve)");
    if (given.port < 0 || given.port > 65535)
        return command_line_error("--port: a port is 0 to 65535");
    const bool serve = given.serve;
    bool live = serve || given.interactive || (script.empty() && stdin_is_terminal());

    // The script is read from here on; its top may give more options.
    std::FILE *script_stream = stdin;
    std::string label = "<stdin>", folder = here;
    if (!live && !script.empty() && script != "-") {
        const std::string &utf8 = script;
        std::string absolute = path_absolute(utf8, here);
        label = path_for_display(absolute);
        folder = folder_of(absolute);
        // Only a regular file: a folder would read as an empty script, a
        // device or a pipe never end.
        std::string problem;
        script_stream = simtext::open_regular_file(absolute, problem);
        if (!script_stream)
            return command_line_error("cannot read the script " + utf8 + ": " + problem);
    } else if (!live) {
        std::string problem;
        if (!simtext::is_regular_file(stdin, problem) && problem.find("folder") != std::string::npos)
            return command_line_error("cannot read the script from standard input: it " + problem);
    }
    StreamLineSource source(script_stream, script_stream != stdin, label, folder);
    ScriptFrontEnd script_front(source);
    if (!live) {
        std::vector<ScriptFrontEnd::Args> head;
        std::string problem;
        if (!script_front.read_head(head, problem))
            return command_line_error(problem);
        if (!take_script_options(head, folder, app, given))
            return EXIT_BAD_INPUT;
        if (given.interactive)
            return command_line_error("-i takes the commands from the terminal: give -i or a script, not both");
    }

    if (live && given.quiet)
        return command_line_error("--quiet is for scripts: an interactive session shows what a person needs to see");
    if (!given.record.text.empty() && !live)
        return command_line_error("--record records an interactive or browser session (-i, --serve), not a script");

    SessionOptions options;
    options.quiet = given.quiet;
    if (given.plugin.text.empty())
        options.plugin = path_join(program_folder(), library_file_name("velmora"));
    else if (!plugin_path(given.plugin, options.plugin))
        return EXIT_BAD_INPUT;
    std::string dialog_file;
    if (given.dialog.text.empty())
        dialog_file = path_join(folder_of(options.plugin), "velmora.dlg");
    else if (!argument_path(given.dialog, "--dialog", dialog_file))
        return EXIT_BAD_INPUT;
    // A missing dialog file is the plug-in's to meet (its dialog cannot be
    // made); a folder, a device or a pipe is a wrong command line.
    if (!given.dialog.text.empty()) {
        std::string problem;
        std::FILE *file = simtext::open_regular_file(dialog_file, problem);
        if (file)
            std::fclose(file);
        else if (errno != ENOENT)
            return command_line_error("--dialog: " + path_for_display(dialog_file) + " " + problem);
    }
    if (!given.part.text.empty() && !argument_path(given.part, "--part", options.part))
        return EXIT_BAD_INPUT;
    if (!given.save_part.text.empty() && !argument_path(given.save_part, "--save-part", options.save_part))
        return EXIT_BAD_INPUT;

    Recorder recorder;
    if (!given.record.text.empty()) {
        std::string path, problem;
        if (!argument_path(given.record, "--record", path))
            return EXIT_BAD_INPUT;
        if (!recorder.open(path, problem))
            return command_line_error("--record: " + problem);
        recorder.head(std::string("# A session recorded by simhost ") + (serve ? "--serve" : "-i") +
                      ". Replay it: simhost " + path_for_display(path));
        // A bare plug-in name stays bare: the replay finds the library beside
        // whichever simhost runs it.
        std::string plugin_named;
        if (!given.plugin.text.empty() && given_utf8(given.plugin, "--plugin", plugin_named)) {
            bool bare = !path_has_folder(plugin_named) && !path_has_extension(plugin_named);
            recorder.head("#! args --plugin " + script_word(bare ? plugin_named : recorder.path_word(options.plugin)));
        }
        if (!options.part.empty())
            recorder.head("part " + script_word(recorder.path_word(options.part)));
        if (!given.dialog.text.empty())
            recorder.head("dialog " + script_word(recorder.path_word(dialog_file)));
    }

    // From here on standard output belongs to the plug-in; the transcript
    // goes to the descriptor the host hands back.
    int fd = sim_capture_start();
    std::FILE *out = fd >= 0 ? stream_from_descriptor(fd) : nullptr;
    if (!out)
        return command_line_error("the host cannot capture the plug-in's standard output");

#if defined(SIMHOST_SERVE)
    if (serve) {
        ServeOptions serving;
        serving.port = given.port;
        if (given.files.text.empty())
            serving.files = current_folder();
        else if (!argument_path(given.files, "--files", serving.files))
            return EXIT_BAD_INPUT;
        serving.part = options.part.empty() ? "the built-in sample part" : path_for_display(options.part);
        std::string problem;
        if (!serve_bind(serving, out, problem))
            return command_line_error(problem);
    }
#endif

    Session session(options, out);
    if (serve)
        session.transcript().heading("simhost " SIMHOST_VERSION ": a browser session. Quit on the page, or "
                                     "Ctrl-C here, ends it.");
    else if (live)
        session.transcript().heading("simhost " SIMHOST_VERSION ": an interactive session. help lists the commands,\n"
                                     "run starts the plug-in, quit ends.");
    else
        session.transcript().heading("simhost " SIMHOST_VERSION ": session " + label);
    session.transcript().heading("plug-in: " + path_for_display(options.plugin));
    session.transcript().heading("dialog file: " + path_for_display(dialog_file));
    sim_dialog_file_set(dialog_file.c_str());
    session.prepare();
    int status = 0;
#if defined(SIMHOST_SERVE)
    if (serve) {
        if (!given.record.text.empty())
            session.set_recorder(&recorder);
        status = serve_run(session);
        std::fflush(out);
        return status;
    }
#endif
    if (live) {
        Terminal terminal(out, Session::command_names());
        TerminalFrontEnd front_end(terminal);
        if (!given.record.text.empty())
            session.set_recorder(&recorder);
        status = session.run(front_end);
    } else {
        status = session.run(script_front);
    }
    std::fflush(out);
    std::string lost;
    if (!given.record.text.empty() && !recorder.close(lost)) {
        put_text(stderr, "simhost: " + lost + "\n");
        status = EXIT_BAD_INPUT;
    }
    return status;
}
