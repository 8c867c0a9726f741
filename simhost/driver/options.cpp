// The one translation unit that includes CLI11.
#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <CLI/CLI.hpp>

#include "platform/platform.h"
#include "session/scratch.h"
#include "session/session_text.h"
#include "text/whole_file.h"

#ifndef SIMHOST_VERSION
// Fallback when the build defines no version; main.cpp has the same one, so --version and the
// session heading agree.
#  define SIMHOST_VERSION "0"
#endif

int command_line_error(const std::string &what)
{
    // Standard error, because standard output is handed over to the plug-in once the session is
    // set up. The status comes back so that main can return it in the same statement.
    put_text(stderr, "simhost: " + what + "\n");
    return EXIT_BAD_INPUT;
}

namespace {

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
    bool interactive = false, quiet = false, serve = false, open = false;
    int port = 0;
    std::vector<std::string> readings; // FACT=READING, in the order given
};

// The options, for the command line and for a script's `#! args` lines.
void add_options(CLI::App &app, Options &o)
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
    app.add_flag("--open", o.open,
                 "with --serve: open the address, with its token, in the PC's own web browser (the program "
                 "the variable SIMHOST_BROWSER names, if set)");
    app.add_option("--record", o.record.text,
                   "write what the person does in an interactive or browser session as a session script that "
                   "replays it")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", o.quiet, "print only failed checks, errors and the closing line");
    app.add_option("--reading", o.readings,
                   "the host answers a fact the real host may answer otherwise by this reading, such as "
                   "list-unselected=empty (docs/host-facts.md lists the facts; repeatable)")
        ->type_name("FACT=READING")
        ->allow_extra_args(false); // one reading an option: the words after it are not readings
    // Paths may start with '/' (Wine passes Unix paths through); no option does.
    app.allow_windows_style_options(false);
}

// A path option's value as UTF-8.
bool given_utf8(const Given &given, const char *option, std::string &out)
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
bool argument_path(const Given &given, const char *option, std::string &out)
{
    std::string utf8;
    if (!given_utf8(given, option, utf8))
        return false;
    out = path_absolute(utf8, given.folder);
    return true;
}

// The plug-in: a bare name (no folder, no extension) is a library beside
// simhost, so session scripts can name one the same way on every platform.
bool plugin_path(const Given &given, std::string &out)
{
    std::string utf8;
    if (!given_utf8(given, "--plugin", utf8))
        return false;
    // With --plugin rogue the library is looked for in simhost's own folder, under the file name
    // library_file_name makes of it. A name with a folder or an extension is an ordinary path,
    // taken from given.folder.
    if (!utf8.empty() && !path_has_folder(utf8) && !path_has_extension(utf8))
        out = path_join(program_folder(), library_file_name(utf8));
    else
        out = path_absolute(utf8, given.folder);
    return true;
}

// command_line_error, where false stands for it.
bool refused(const std::string &what)
{
    command_line_error(what);
    return false;
}

// The options of the script's `#! args` lines, where the command line gives
// none of its own.
bool take_script_options(const std::vector<ScriptFrontEnd::Args> &head, const std::string &folder,
                                CLI::App &command_line, Options &options)
{
    if (head.empty())
        return true;
    std::vector<std::string> all;
    const ScriptLine &first = head.front().line;
    std::string at = where(first) + ": #! args: ";
    Options from;
    CLI::App app;
    add_options(app, from);
    for (const ScriptFrontEnd::Args &a : head) {
        // Each line alone first, so a wrong option is told at its own line.
        Options alone;
        CLI::App check;
        add_options(check, alone);
        std::vector<std::string> words(a.words.rbegin(), a.words.rend());
        std::string line_at = where(a.line) + ": #! args: ";
        try {
            check.parse(words);
        } catch (const CLI::Success &) {
            return refused(line_at + "--help and --version belong on the command line");
        } catch (const CLI::ParseError &e) {
            return refused(line_at + e.what());
        }
        if (!alone.script.empty())
            return refused(line_at + "a script names no other script (found \"" + alone.script + "\")");
        all.insert(all.end(), a.words.begin(), a.words.end());
    }
    std::reverse(all.begin(), all.end());
    try {
        app.parse(all);
    } catch (const CLI::ParseError &e) {
        return refused(at + e.what());
    }
    // A script is replayed, not served.
    if (app.count("--serve") > 0 || app.count("--port") > 0 || app.count("--files") > 0 || app.count("--open") > 0)
        return refused(at + "--serve, --port, --files and --open start a browser session: give them on the command "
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
    // The command line's readings come after, and so win.
    options.readings.insert(options.readings.begin(), from.readings.begin(), from.readings.end());
    return true;
}

// The command line into given; false with status set when simhost stops
// here (help, version, a wrong command line).
bool parse_command_line(CLI::App &app, Options &given, int argc, char **argv, int &status)
{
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
        status = app.exit(e);
        return false;
    } catch (const CLI::CallForVersion &e) {
        status = app.exit(e);
        return false;
    } catch (const CLI::ParseError &e) {
        // CLI11's own words, in the form of every other command-line error.
        std::fflush(stdout);
        command_line_error(std::string(e.what()) + " (simhost --help lists the options)");
        return false;
    }
    return true;
}

// The ways of running that exclude each other.
bool fronts_agree(const Options &given)
{
    if (given.interactive && !given.script.empty())
        return refused("-i takes the commands from the terminal: give -i or a script, not both");
#if !defined(SIMHOST_SERVE)
    if (given.serve)
        return refused("--serve: this simhost is built without browser sessions; the trial kit's simhost "
                       "has them, and so has the Linux simhost");
#endif
    if (given.serve && (given.interactive || !given.script.empty()))
        return refused("--serve takes the session from the browser: give --serve, -i or a script, "
                       "not two of them");
    if (!given.serve && (given.port != 0 || !given.files.text.empty()))
        return refused("--port and --files are for browser sessions (--serve)");
    if (!given.serve && given.open)
        return refused("--open opens a browser session's address: give it with --serve");
    if (given.port < 0 || given.port > 65535)
        return refused("--port: a port is 0 to 65535");
    return true;
}

// Opens the script and reads its head, whose options join given.
bool open_script(CLI::App &app, Options &given, const std::string &here, RunOptions &run)
{
    const std::string &script = given.script;
    std::FILE *script_stream = stdin;
    std::string label = "<stdin>", folder = here;
    std::string problem;
    if (!script.empty() && script != "-") {
        std::string absolute = path_absolute(script, here);
        label = path_for_display(absolute);
        folder = folder_of(absolute);
        // Only a regular file: a folder would read as an empty script, a
        // device or a pipe never end.
        script_stream = simtext::open_regular_file(absolute, problem);
        if (!script_stream)
            return refused("cannot read the script " + script + ": " + problem);
    } else if (!simtext::is_regular_file(stdin, problem) && problem.find("folder") != std::string::npos) {
        return refused("cannot read the script from standard input: it " + problem);
    }
    run.script_label = label;
    run.source.reset(new StreamLineSource(script_stream, script_stream != stdin, label, folder));
    run.script.reset(new ScriptFrontEnd(*run.source));
    std::vector<ScriptFrontEnd::Args> head;
    if (!run.script->read_head(head, problem))
        return refused(problem);
    if (run.script->wants_scratch()) {
        std::string scratch;
        if (!scratch_folder(folder, scratch, problem))
            return refused(label + ": #! scratch: " + problem);
        folder = scratch;
        run.source->set_folder(folder);
    }
    if (!take_script_options(head, folder, app, given))
        return false;
    if (given.interactive)
        return refused("-i takes the commands from the terminal: give -i or a script, not both");
    return true;
}

// The host's readings, the script's first and the command line's after, so
// the command line wins for a fact both name.
bool take_readings(const Options &given)
{
    for (const std::string &reading : given.readings) {
        char problem[300];
        if (sim_reading_set(reading.c_str(), problem, sizeof problem) != 0)
            return refused(std::string("--reading: ") + problem);
    }
    return true;
}

// The plug-in and the dialog file it is served.
bool plugin_and_dialog(const Options &given, RunOptions &run)
{
    SessionOptions &options = run.session;
    if (given.plugin.text.empty())
        options.plugin = path_join(program_folder(), library_file_name("velmora"));
    else if (!plugin_path(given.plugin, options.plugin))
        return false;
    if (given.dialog.text.empty())
        run.dialog_file = path_join(folder_of(options.plugin), "velmora.dlg");
    else if (!argument_path(given.dialog, "--dialog", run.dialog_file))
        return false;
    run.dialog_given = !given.dialog.text.empty();
    // A missing dialog file is the plug-in's to meet (its dialog cannot be
    // made); a folder, a device or a pipe is a wrong command line.
    if (run.dialog_given) {
        std::string problem;
        std::FILE *file = simtext::open_regular_file(run.dialog_file, problem);
        if (file)
            std::fclose(file);
        else if (errno != ENOENT)
            return refused("--dialog: " + path_for_display(run.dialog_file) + " " + problem);
    }
    return true;
}

// The other paths: the part, where it is saved, the recording, the files the
// browser's file box shows.
bool other_paths(const Options &given, const std::string &here, RunOptions &run)
{
    SessionOptions &options = run.session;
    if (!given.part.text.empty() && !argument_path(given.part, "--part", options.part))
        return false;
    if (!given.save_part.text.empty() && !argument_path(given.save_part, "--save-part", options.save_part))
        return false;
    if (!given.record.text.empty()) {
        if (!argument_path(given.record, "--record", run.record))
            return false;
        if (!given.plugin.text.empty() && !given_utf8(given.plugin, "--plugin", run.plugin_named))
            run.plugin_named.clear();
    }
    if (run.front == RunOptions::BROWSER) {
        run.port = given.port;
        run.open = given.open;
        if (given.files.text.empty())
            run.files = here;
        else if (!argument_path(given.files, "--files", run.files))
            return false;
    }
    return true;
}

} // namespace

bool read_options(int argc, char **argv, RunOptions &run, int &status)
{
    status = EXIT_BAD_INPUT;
    CLI::App app{"simhost: the stand-in CAD/CAM host. Loads the plug-in library, calls ufusr and runs\n"
                 "its dialog from a session script (SCRIPT, or '-' for standard input), or from a person\n"
                 "typing the same commands (-i; type help for the list). A script's '#! args' lines at its\n"
                 "top give options as here (paths from the script's folder); options given here win.",
                 "simhost"};
    Options given;
    if (!parse_command_line(app, given, argc, argv, status))
        return false;
    const std::string here = current_folder();
    for (Given *g : {&given.plugin, &given.part, &given.dialog, &given.save_part, &given.record, &given.files}) {
        g->folder = here;
        g->utf8 = true;
    }
    if (!fronts_agree(given))
        return false;
    bool live = given.serve || given.interactive || (given.script.empty() && stdin_is_terminal());
    // The script is read from here on; its top may give more options.
    if (!live && !open_script(app, given, here, run))
        return false;
    if (live && given.quiet)
        return refused("--quiet is for scripts: an interactive session shows what a person needs to see");
    if (!given.record.text.empty() && !live)
        return refused("--record records an interactive or browser session (-i, --serve), not a script");
    run.front = given.serve ? RunOptions::BROWSER : live ? RunOptions::TERMINAL : RunOptions::SCRIPT;
    run.session.quiet = given.quiet;
    if (!take_readings(given) || !plugin_and_dialog(given, run) || !other_paths(given, here, run))
        return false;
    status = 0;
    return true;
}
