// What a front end gives the session engine: the command lines (a script, a
// person at a terminal, a page in a browser), the answers to the plug-in's
// questions that no queued answer covers, and how the dialog is shown. A
// front end holds no session logic: every line it gives runs through the
// engine's command table, with the same effect and transcript whoever sent it.
//
// The engine calls these on its own thread, the one that calls into the
// plug-in, and each call may wait: next() until there is a line, the
// questions until they are answered (the plug-in's call waits meanwhile).
#ifndef SIMHOST_FRONT_END_H
#define SIMHOST_FRONT_END_H

#include <cstddef>
#include <string>
#include <vector>

#include "line_source.h"

struct DialogView;
class Transcript;

// A message dialog with several buttons. All texts UTF-8.
struct ButtonQuestion {
    std::string title;
    std::vector<std::string> lines;
    std::vector<std::string> labels; // the buttons shown, in order
};

// A file box. All texts UTF-8; filter and proposed may be empty; listed is
// the filter the box lists files by (empty: every file). Asked again after a
// name the host refused: typed is that name, problem why.
struct FileQuestion {
    std::string title, prompt, filter, listed, proposed;
    std::string typed, problem;
};

// A box with nothing to choose: a message box (no button label), or a
// message dialog with one button.
struct Notice {
    std::vector<std::string> texts; // the text, or the title and its lines
    std::string button;
};

// When the engine shows the dialog.
enum DialogMoment {
    DIALOG_OPENED,  // before is the view as it opened
    DIALOG_ACTED,   // after an action, while it stays open
    DIALOG_TYPED,   // after `type` (no callback ran)
};

// What happened, for a front end that shows more than the transcript.
enum SessionEvent {
    EVENT_LINE_DONE,     // a line ran (or was refused); text: the line
    EVENT_REFUSED,       // a live session refused a line; text: why
    EVENT_OUTPUT,        // the plug-in wrote a line to standard output
    EVENT_STATUS,        // the status line changed
    EVENT_BUSY,          // text "on" or "off"
    EVENT_NOTE,          // the host said something (the balance line among them)
    EVENT_DIALOG_OPENED, // text: the dialog's title
    EVENT_DIALOG_CLOSED, // text: how
    EVENT_RUN_ENDED,     // ufusr and the unload question are over
};

class FrontEnd : public LineSource {
public:
    // A person drives the session: a wrong line is refused and the session
    // goes on, and a question with no queued answer is asked here. A script
    // is not live: either ends it with status 2.
    virtual bool live() const = 0;
    // Each line is echoed into the transcript with its number (a person at
    // a terminal already sees what was typed).
    virtual bool echoes_lines() const { return !live(); }

    // The questions, asked of live front ends only. The index into labels
    // of the button chosen; -1 when the person has gone (the input ended).
    virtual int choose_button(const ButtonQuestion &question);
    // False when the box is closed without a choice; else the path, taken
    // from folder() when relative (empty: the proposed name).
    virtual bool choose_path(const FileQuestion &question, std::string &path);
    // Returns once the person has seen the box.
    virtual void acknowledge(const Notice &notice);
    // Whether the session may use a path (absolute, UTF-8) that a line
    // names or a file box answers; false with why when not. Asked when the
    // line runs and again when the host hands the path on. A browser
    // session keeps every path inside its file box's folder.
    virtual bool confine(const std::string &absolute, std::string &problem) const;

    // The dialog in the transcript: by default its items as it opens and
    // what each action changed, as a script's transcript shows them.
    virtual void show_dialog(Transcript &transcript, DialogMoment moment, const DialogView &before,
                             const DialogView &now);
    virtual void seen(SessionEvent event, const std::string &utf8);
    // What help says under the list of commands.
    virtual std::string help_footer() const;
    // Columns the help and the dialog's picture must fit in; 0: any.
    virtual size_t width() const { return 0; }
};

#endif
