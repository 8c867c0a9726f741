// simhost: the stand-in host's driver. Reads the command line, sets the host
// up and runs a session script against the plug-in, or a session typed by a
// person at the terminal. The one translation unit that includes CLI11.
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

// A command-line path: UTF-8 in (see command_line), absolute out.
static bool argument_path(const std::string &utf8, const char *, std::string &out)
{
    out = path_absolute(utf8, current_folder());
    return true;
}

// The plug-in: a bare name (no folder, no extension) is a library beside
// simhost, so session scripts can name one the same way on every platform.
static bool plugin_path(const std::string &utf8, std::string &out)
{
    if (!utf8.empty() && !path_has_folder(utf8) && !path_has_extension(utf8))
        out = path_join(program_folder(), library_file_name(utf8));
    else
        out = path_absolute(utf8, current_folder());
    return true;
}

int main(int argc, char **argv)
{
    CLI::App app{"simhost: the stand-in CAD/CAM host. Loads the plug-in library, calls ufusr and runs\n"
                 "its dialog from a session script (SCRIPT, or '-' for standard input), or from a person\n"
                 "typing the same commands (-i; type help for the list).",
                 "simhost"};
    std::string script, plugin, part, dialog, save_part, record;
    bool interactive = false, quiet = false;
    app.add_option("SCRIPT", script, "session script; '-' reads standard input")->type_name("FILE");
    app.add_option("--plugin", plugin,
                   "the plug-in library (default: velmora beside simhost; a bare name such as 'rogue' is a "
                   "library beside simhost)")->type_name("PATH");
    app.add_option("--part", part, "the displayed part (default: the built-in sample part)")->type_name("FILE");
    app.add_option("--dialog", dialog,
                   "the file read when the plug-in asks for \"velmora.dlg\" (default: velmora.dlg beside the "
                   "plug-in library)")->type_name("FILE");
    app.add_option("--save-part", save_part, "write the part, as it is at the end, as a part file")->type_name("FILE");
    app.add_flag("-i,--interactive", interactive,
                 "a person types the commands and answers the plug-in's questions (the default with no SCRIPT "
                 "when standard input is a terminal)");
    app.add_option("--record", record,
                   "write what the person does in an interactive session as a session script that replays it")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", quiet, "print only failed checks, errors and the closing line");
    app.footer("Exit status: 0 when every check held, 1 when a check failed, 2 when the command line, the\n"
               "script, a part file or a dialog file is wrong (an interactive session refuses a wrong line\n"
               "and goes on). The last line is \"N passed, M failed\".");
    app.set_version_flag("--version", "simhost " SIMHOST_VERSION);
    // Paths may start with '/' (Wine passes Unix paths through); no option does.
    app.allow_windows_style_options(false);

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
        put_text(stderr, std::string("simhost: ") + e.what() + " (simhost --help lists the options)\n");
        return EXIT_BAD_INPUT;
    }

    if (interactive && !script.empty())
        return command_line_error("-i takes the commands from the terminal: give -i or a script, not both");
    bool live = interactive || (script.empty() && stdin_is_terminal());
    if (live && quiet)
        return command_line_error("--quiet is for scripts: an interactive session shows what a person needs to see");
    if (!record.empty() && !live)
        return command_line_error("--record records an interactive session (-i), not a script");

    SessionOptions options;
    options.quiet = quiet;
    if (plugin.empty())
        options.plugin = path_join(program_folder(), library_file_name("velmora"));
    else if (!plugin_path(plugin, options.plugin))
        return EXIT_BAD_INPUT;
    std::string dialog_file;
    if (dialog.empty())
        dialog_file = path_join(folder_of(options.plugin), "velmora.dlg");
    else if (!argument_path(dialog, "--dialog", dialog_file))
        return EXIT_BAD_INPUT;
    // A missing dialog file is the plug-in's to meet (its dialog cannot be
    // made); a folder, a device or a pipe is a wrong command line.
    if (!dialog.empty()) {
        std::string problem;
        std::FILE *file = simtext::open_regular_file(dialog_file, problem);
        if (file)
            std::fclose(file);
        else if (errno != ENOENT)
            return command_line_error("--dialog: " + path_for_display(dialog_file) + " " + problem);
    }
    if (!part.empty() && !argument_path(part, "--part", options.part))
        return EXIT_BAD_INPUT;
    if (!save_part.empty() && !argument_path(save_part, "--save-part", options.save_part))
        return EXIT_BAD_INPUT;

    Recorder recorder;
    if (!record.empty()) {
        std::string path, problem;
        if (!argument_path(record, "--record", path))
            return EXIT_BAD_INPUT;
        if (!recorder.open(path, problem))
            return command_line_error("--record: " + problem);
        recorder.head("# A session recorded by simhost -i. Replay it: simhost " + path_for_display(path));
        if (!plugin.empty())
            recorder.head("#! args --plugin " + script_word(options.plugin));
        if (!options.part.empty())
            recorder.head("part " + script_word(recorder.path_word(options.part)));
        if (!dialog.empty())
            recorder.head("dialog " + script_word(recorder.path_word(dialog_file)));
    }

    std::FILE *script_stream = stdin;
    std::string label = "<stdin>", folder = current_folder();
    if (!script.empty() && script != "-") {
        const std::string &utf8 = script;
        std::string absolute = path_absolute(utf8, current_folder());
        label = path_for_display(absolute);
        folder = folder_of(absolute);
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

    // From here on standard output belongs to the plug-in; the transcript
    // goes to the descriptor the host hands back.
    int fd = sim_capture_start();
    std::FILE *out = fd >= 0 ? stream_from_descriptor(fd) : nullptr;
    if (!out)
        return command_line_error("the host cannot capture the plug-in's standard output");

    Session session(options, out);
    if (live)
        session.transcript().heading("simhost " SIMHOST_VERSION ": an interactive session. help lists the commands, "
                                     "run starts the plug-in, quit ends.");
    else
        session.transcript().heading("simhost " SIMHOST_VERSION ": session " + label);
    session.transcript().heading("plug-in: " + path_for_display(options.plugin));
    session.transcript().heading("dialog file: " + path_for_display(dialog_file));
    sim_dialog_file_set(dialog_file.c_str());
    session.prepare();
    int status = 0;
    if (live) {
        Terminal terminal(out, Session::command_names());
        TerminalFrontEnd front_end(terminal);
        if (!record.empty())
            session.set_recorder(&recorder);
        status = session.run(front_end);
    } else {
        ScriptFrontEnd front_end(source);
        status = session.run(front_end);
    }
    std::fflush(out);
    std::string lost;
    if (!record.empty() && !recorder.close(lost)) {
        std::fprintf(stderr, "simhost: %s\n", lost.c_str());
        status = EXIT_BAD_INPUT;
    }
    return status;
}
