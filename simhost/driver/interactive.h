// A person at a terminal: the command lines of an interactive session, and
// the answers to the plug-in's questions typed as they come. With GNU
// readline (native builds, standard input a terminal) lines can be edited and
// recalled and Tab completes commands and paths; otherwise plain lines are
// read from standard input, and shown after their prompt so a piped session
// reads like a typed one.
#ifndef SIMHOST_INTERACTIVE_H
#define SIMHOST_INTERACTIVE_H

#include <cstdio>
#include <string>
#include <vector>

#include "line_source.h"

class Terminal : public LineSource {
public:
    // Prompts go to out, the transcript's stream (standard output belongs to
    // the plug-in). commands: the words Tab completes first on a line.
    Terminal(std::FILE *out, std::vector<std::string> commands);
    ~Terminal() override;
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    bool next(ScriptLine &line) override;
    // The current folder: a person's paths are taken from where simhost runs.
    const std::string &folder() const override { return folder_; }

    // One of several buttons: the label typed whole, its first letters or
    // its number. The index of the label chosen; -1 when the input ended.
    int choose(const std::vector<std::string> &labels);
    // A file box: false when the person closes it (an empty line or
    // "cancel") or the input ends; else the path as typed.
    bool choose_path(std::string &path);
    // Waits for Enter, when there is a person to press it.
    void acknowledge(const std::string &prompt);
    bool ended() const { return ended_; }

    // What Tab completes while a line is asked for.
    enum Completion { COMPLETE_COMMANDS, COMPLETE_PATHS, COMPLETE_NOTHING };

private:
    bool read(const std::string &prompt, Completion completion, bool remember, std::string &line);
    void say(const std::string &utf8);

    std::FILE *out_;
    std::vector<std::string> commands_;
    std::string folder_;
    bool live_;     // standard input is a terminal
    bool editing_;  // readline reads it
    bool ended_ = false;
    int number_ = 0;
};

#endif
