// A person at a terminal: the command lines of an interactive session, and
// the answers to the plug-in's questions typed as they come. With GNU
// readline (native builds, standard input a terminal) lines can be edited and
// recalled and Tab completes commands, object names and paths; otherwise
// plain lines are read from standard input, and shown after their prompt so
// a piped session reads like a typed one. Ctrl-C ends the input as Ctrl-D
// does, wherever the session is.
#ifndef SIMHOST_INTERACTIVE_H
#define SIMHOST_INTERACTIVE_H

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "session/line_source.h"

class Terminal : public LineSource {
public:
    // Prompts go to out, the transcript's stream (standard output belongs to
    // the plug-in). commands: the words Tab completes first on a line.
    Terminal(std::FILE *out, std::vector<std::string> commands);
    ~Terminal() override;
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    // The words Tab completes after a command (object names after select):
    // true with them for a command whose arguments are such words, false to
    // complete paths. Asked while a line is read.
    typedef std::function<bool(const std::string &command, std::vector<std::string> &words)> ArgumentWords;
    void complete_arguments(ArgumentWords words) { argument_words_ = std::move(words); }

    bool next(ScriptLine &line) override;
    // The current folder: a person's paths are taken from where simhost runs.
    const std::string &folder() const override { return folder_; }

    // One of several buttons: the label typed whole, its first letters or
    // its number. The index of the label chosen; -1 when the input ended.
    int choose(const std::vector<std::string> &labels);
    // A file box: false when the person closes it ("cancel", or an empty
    // line when no name is proposed) or the input ends; else the path as
    // typed (empty for the proposed name). Tab offers folders and the files
    // the filter matches.
    bool choose_path(const std::string &proposed, const std::string &filter, std::string &path);
    // Waits for Enter, when there is a person to press it. A line typed
    // there is kept and given by next() before anything more is read.
    void acknowledge(const std::string &prompt);
    bool ended() const { return ended_; }
    // The terminal's size now; 0 when the input is no terminal.
    int columns() const;
    int rows() const;

    // What Tab completes while a line is asked for.
    enum Completion { COMPLETE_COMMANDS, COMPLETE_PATHS, COMPLETE_NOTHING };

private:
    bool read(const std::string &prompt, Completion completion, bool remember, std::string &line);
    void say(const std::string &utf8);
    void remember(const std::string &line); // for Up, in the line editor's history

    std::FILE *out_;
    std::vector<std::string> commands_;
    ArgumentWords argument_words_;
    std::string folder_;
    bool live_;     // standard input is a terminal
    bool editing_;  // readline reads it
    bool ended_ = false;
    int number_ = 0;
    std::deque<std::string> kept_; // lines typed at a box that waited for Enter
};

#endif
