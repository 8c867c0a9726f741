#include "terminal_front.h"

#include "interactive.h"
#include "picture.h"
#include "transcript.h"

bool TerminalFrontEnd::next(ScriptLine &line)
{
    return terminal_.next(line);
}

const std::string &TerminalFrontEnd::folder() const
{
    return terminal_.folder();
}

int TerminalFrontEnd::choose_button(const ButtonQuestion &question)
{
    return terminal_.choose(question.labels);
}

bool TerminalFrontEnd::choose_path(const FileQuestion &, std::string &path)
{
    return terminal_.choose_path(path);
}

void TerminalFrontEnd::acknowledge(const Notice &notice)
{
    // A notice with a button, say OK, prompts "press Enter for [OK] "; one without is taken as a
    // plain message box.
    if (notice.button.empty())
        terminal_.acknowledge("press Enter to close the message box ");
    else
        terminal_.acknowledge("press Enter for [" + notice.button + "] ");
}

// The whole frame each time: a person reads the dialog, not its changes.
void TerminalFrontEnd::show_dialog(Transcript &transcript, DialogMoment, const DialogView &, const DialogView &)
{
    transcript.say(dialog_picture());
}

std::string TerminalFrontEnd::help_footer() const
{
    return "Texts with blanks go in double quotes. Relative paths are taken from the current folder.\n"
           "The plug-in's questions are asked as they come. Tab completes commands and paths;\n"
           "Up and Down recall lines. quit or Ctrl-D ends the session.";
}
