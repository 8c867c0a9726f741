// The session's transcript: what a person would have seen, in order, UTF-8.
// Script lines are echoed with their numbers and what the host showed is
// indented under them. Quiet sessions keep only failures and the closing line.
#ifndef SIMHOST_TRANSCRIPT_H
#define SIMHOST_TRANSCRIPT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class Transcript {
public:
    Transcript(std::FILE *out, bool quiet) : out_(out), quiet_(quiet) {}

    // A line of the session's own, not under any script line.
    void heading(const std::string &utf8);
    void echo(int number, const std::string &text);
    // A host event; a text of several lines is indented as a block.
    void say(const std::string &utf8);
    // A text the plug-in gave (message box, dialog lines), each line behind
    // a bar so leading and trailing blanks show.
    void show_text(const std::vector<std::string> &lines);
    // Always written, quiet or not.
    void failure(const std::string &utf8);
    void closing(int passed, int failed);
    // The columns say() puts before each line.
    static constexpr size_t say_indent = 7;

private:
    void write(const std::string &indent, const std::string &utf8);

    std::FILE *out_;
    bool quiet_;
};

// How much of a script line a message shows: past it the line is cut.
enum { LINE_SHOWN_MAX = 160 };

// A text as a message shows it: control characters (a NUL would cut the
// message, a CR overwrite it) and bytes that are no UTF-8 as \xHH, and cut
// after max characters (0: whole) with how much was left out.
std::string shown(const std::string &utf8, size_t max = 0);

// A text as a script would write it: in double quotes, with \" \\ \n \t and
// \xHH for other control characters.
std::string quote(const std::string &utf8);
// A word as a script would write it: bare when it reads back the same,
// else quoted.
std::string script_word(const std::string &utf8);

#endif
