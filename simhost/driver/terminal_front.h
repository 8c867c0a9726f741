// The terminal front end: a person types the commands and answers the
// plug-in's questions at the prompts (interactive.h reads the lines), and
// sees the dialog drawn after each action.
#ifndef SIMHOST_TERMINAL_FRONT_H
#define SIMHOST_TERMINAL_FRONT_H

#include "front_end.h"

class Terminal;

class TerminalFrontEnd : public FrontEnd {
public:
    explicit TerminalFrontEnd(Terminal &terminal) : terminal_(terminal) {}

    bool next(ScriptLine &line) override;
    const std::string &folder() const override;
    bool live() const override { return true; }
    int choose_button(const ButtonQuestion &question) override;
    bool choose_path(const FileQuestion &question, std::string &path) override;
    void acknowledge(const Notice &notice) override;
    void show_dialog(Transcript &transcript, DialogMoment moment, const DialogView &before,
                     const DialogView &now) override;
    std::string help_footer() const override;

private:
    Terminal &terminal_;
};

#endif
