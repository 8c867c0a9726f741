#include "front_end.h"

#include "dialog_view.h"

int FrontEnd::choose_button(const ButtonQuestion &)
{
    return -1;
}

bool FrontEnd::choose_path(const FileQuestion &, std::string &)
{
    return false;
}

void FrontEnd::acknowledge(const Notice &)
{
}

bool FrontEnd::confine(const std::string &, std::string &) const
{
    return true;
}

void FrontEnd::show_dialog(Transcript &transcript, DialogMoment moment, const DialogView &before,
                           const DialogView &now)
{
    if (moment == DIALOG_OPENED)
        describe_dialog(transcript, now);
    else if (moment == DIALOG_ACTED)
        describe_changes(transcript, before, now);
}

void FrontEnd::seen(SessionEvent, const std::string &)
{
}

std::string FrontEnd::help_footer() const
{
    return "Texts with blanks go in double quotes. Relative paths are taken from the script's folder.";
}
