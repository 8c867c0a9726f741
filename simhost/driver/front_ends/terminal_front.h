// The terminal front end: a person types the commands and answers the
// plug-in's questions at the prompts (interactive.h reads the lines), and
// sees the dialog drawn after each action, to the terminal's width; on a
// terminal too short for the drawing, only what each action changed.
#ifndef SIMHOST_TERMINAL_FRONT_H
#define SIMHOST_TERMINAL_FRONT_H

#include "session/front_end.h"

class Terminal;

class TerminalFrontEnd : public FrontEnd {
public:
    explicit TerminalFrontEnd(Terminal &terminal);

    bool next(ScriptLine &line) override;
    const std::string &folder() const override;
    bool live() const override { return true; }
    int choose_button(const ButtonQuestion &question) override;
    bool choose_path(const FileQuestion &question, std::string &path) override;
    void acknowledge(const Notice &notice) override;
    void show_dialog(Transcript &transcript, DialogMoment moment, const DialogView &before,
                     const DialogView &now) override;
    std::string help_footer() const override;
    size_t width() const override;

private:
    void show_compact_opening(Transcript &transcript, const DialogView &now);
    void show_compact_changes(Transcript &transcript, const DialogView &before, const DialogView &now, size_t rows);

    Terminal &terminal_;
};

#endif
