// What differs between Linux and Windows for the driver: where the program
// lives, absolute paths, the narrow encoding of file names, the terminal.
// Paths inside the driver are UTF-8, and the driver opens them as such
// (simtext::open_file, on Windows through the wide calls). "Native" is the
// narrow encoding a program's fopen takes, as the plug-in is handed paths:
// UTF-8 on Linux, the system's ANSI code page on Windows (1251 on a Russian
// system). platform.cpp holds the path code both share, platform_posix.cpp
// and platform_windows.cpp the rest.
#ifndef SIMHOST_PLATFORM_H
#define SIMHOST_PLATFORM_H

#include <cstdio>
#include <string>
#include <vector>

// The folder of the running simhost executable, UTF-8, without a trailing
// separator.
std::string program_folder();

// The file name of a plug-in library of that base name ("velmora" ->
// "velmora.so" / "velmora.dll").
std::string library_file_name(const std::string &base);

bool path_is_absolute(const std::string &path);
// PATH made absolute against FOLDER (itself absolute), with "." and ".."
// steps taken out.
std::string path_absolute(const std::string &path, const std::string &folder);
std::string current_folder();
std::string folder_of(const std::string &path);
std::string path_join(const std::string &folder, const std::string &name);
// Has the path a folder part (a separator)?
bool path_has_folder(const std::string &path);
bool path_has_extension(const std::string &path);
// An absolute path as the transcript shows it: from the current folder when
// it lies below it, else whole; control characters as \xHH, so that a name
// holding a line end cannot make a line of its own.
std::string path_for_display(const std::string &absolute);
// Control characters but the tab as \xHH, as the transcript shows them.
std::string escape_controls(const std::string &text);
// An absolute path as a script in FOLDER names it: from FOLDER when it lies
// below it, else whole.
std::string path_from(const std::string &folder, const std::string &absolute);

// The command line in UTF-8 (on Windows read as UTF-16, so any name works).
std::vector<std::string> command_line(int argc, char **argv);

// False when the text cannot be converted: on Windows, a name the ANSI code
// page cannot hold (no best-fit stand-ins: "ø" for "ш" names another file).
bool native_to_utf8(const std::string &native, std::string &utf8);
bool utf8_to_native(const std::string &utf8, std::string &native);
// The narrow encoding of file names, as a message names it
// ("code page 1252", "UTF-8").
std::string native_encoding_name();

// Writes UTF-8 text: to a Windows console as wide characters (its narrow
// output garbles them), elsewhere as the bytes.
void put_text(std::FILE *out, const std::string &utf8);

bool stdin_is_terminal();

// A line typed at the terminal or read from standard input, without its line
// end, in UTF-8 (a Windows console is read as UTF-16 and converted). False at
// the end of the input.
bool read_input_line(std::string &utf8);
// Lets a Windows console show the UTF-8 the transcript is written in.
void console_shows_utf8();

// Ctrl-C at the terminal from now on only sets a flag (a read waiting for
// the person returns at once), so the session can end as at the end of input.
void catch_interrupt();
bool interrupted();
// Fills bytes from the system's source of random numbers; false when it
// gives none.
bool random_bytes(unsigned char *bytes, size_t count);
// From now on a request to stop the program (SIGINT or SIGTERM; on Windows
// Ctrl-C, Ctrl-Break or the console closed) calls handler, on a thread of
// its own, once.
void on_stop_request(void (*handler)());
// Opens the address in the PC's own web browser, or hands it to the program
// the variable SIMHOST_BROWSER names; false with why when nothing took it.
bool open_in_browser(const std::string &url, std::string &why);
// The size of the terminal on standard input; false when there is none.
bool terminal_size(int &columns, int &rows);

// Makes a FIFO (a named pipe) at the path; false where there are none.
bool make_fifo(const std::string &path_utf8);

// Opens a descriptor as a stdio stream for writing.
std::FILE *stream_from_descriptor(int fd);

// Ends the process at once, after flushing every stdio stream. Used where the
// session stops in the middle of a call into the plug-in, so no destructor
// runs under its feet.
[[noreturn]] void exit_now(int status);
// What exit_now runs before it ends the process, set by a layer above (the
// session's scratch folder is removed so); one hook, the last one set.
void on_exit_now(void (*hook)());

#endif
