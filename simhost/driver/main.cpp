// simhost: the stand-in host's driver. Reads the command line, sets the host
// up and runs a session script against the plug-in. The one translation unit
// that includes CLI11.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <CLI/CLI.hpp>

#include "line_source.h"
#include "platform.h"
#include "session.h"
#include "sim_control.h"

#ifndef SIMHOST_VERSION
#  define SIMHOST_VERSION "0"
#endif

enum { EXIT_BAD_INPUT = 2 };

static int command_line_error(const std::string &what)
{
    std::fprintf(stderr, "simhost: %s\n", what.c_str());
    return EXIT_BAD_INPUT;
}

// A command-line path: native encoding in, UTF-8 and absolute out.
static bool argument_path(const std::string &native, const char *option, std::string &out)
{
    std::string utf8;
    if (!native_to_utf8(native, utf8)) {
        command_line_error(std::string(option) + ": the path is not in the code page of file names");
        return false;
    }
    out = path_absolute(utf8, current_folder());
    return true;
}

// The plug-in: a bare name (no folder, no extension) is a library beside
// simhost, so session scripts can name one the same way on every platform.
static bool plugin_path(const std::string &native, std::string &out)
{
    std::string utf8;
    if (!native_to_utf8(native, utf8)) {
        command_line_error("--plugin: the path is not in the code page of file names");
        return false;
    }
    if (!utf8.empty() && !path_has_folder(utf8) && !path_has_extension(utf8))
        out = path_join(program_folder(), library_file_name(utf8));
    else
        out = path_absolute(utf8, current_folder());
    return true;
}

int main(int argc, char **argv)
{
    CLI::App app{"simhost: the stand-in CAD/CAM host. Loads the plug-in library, calls ufusr and runs\n"
                 "its dialog from a session script (SCRIPT, or '-' for standard input).",
                 "simhost"};
    std::string script, plugin, part, dialog, save_part;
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
    app.add_flag("-i,--interactive", interactive, "a person answers at the terminal");
    app.add_flag("-q,--quiet", quiet, "print only failed checks, errors and the closing line");
    app.footer("Exit status: 0 when every check held, 1 when a check failed, 2 when the command line, the\n"
               "script, a part file or a dialog file is wrong. The last line is \"N passed, M failed\".");
    app.set_version_flag("--version", "simhost " SIMHOST_VERSION);
    // Paths may start with '/' (Wine passes Unix paths through); no option does.
    app.allow_windows_style_options(false);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        app.exit(e);
        return EXIT_BAD_INPUT;
    }

    if (interactive || (script.empty() && stdin_is_terminal()))
        return command_line_error("interactive mode is not available yet; give a session script");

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
    if (!part.empty() && !argument_path(part, "--part", options.part))
        return EXIT_BAD_INPUT;
    if (!save_part.empty() && !argument_path(save_part, "--save-part", options.save_part))
        return EXIT_BAD_INPUT;

    std::FILE *script_stream = stdin;
    std::string label = "<stdin>", folder = current_folder();
    if (!script.empty() && script != "-") {
        std::string utf8;
        if (!native_to_utf8(script, utf8))
            return command_line_error("the script's path is not in the code page of file names");
        std::string absolute = path_absolute(utf8, current_folder());
        label = path_for_display(absolute);
        folder = folder_of(absolute);
        script_stream = open_file(absolute, "rb");
        if (!script_stream)
            return command_line_error("cannot open the script " + utf8 + ": " + std::strerror(errno));
    }
    StreamLineSource source(script_stream, script_stream != stdin, label, folder);

    // From here on standard output belongs to the plug-in; the transcript
    // goes to the descriptor the host hands back.
    int fd = sim_capture_start();
    std::FILE *out = fd >= 0 ? stream_from_descriptor(fd) : nullptr;
    if (!out)
        return command_line_error("the host cannot capture the plug-in's standard output");

    Session session(options, out);
    session.transcript().heading("simhost " SIMHOST_VERSION ": session " + label);
    session.transcript().heading("plug-in: " + path_for_display(options.plugin));
    session.transcript().heading("dialog file: " + path_for_display(dialog_file));
    sim_dialog_file_set(dialog_file.c_str());
    session.prepare();
    int status = session.run(source);
    std::fflush(out);
    return status;
}
