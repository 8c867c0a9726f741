// The plug-in's questions: message boxes, message dialogs with buttons and
// file boxes. Each is answered from the queue that answer and filebox lines
// fill; when none is queued a live front end asks its person, and a script
// stops with an error.
#include "session.h"

#include <cstring>

#include "platform/platform.h"
#include "recorder.h"
#include "session_text.h"

void Session::cmd_answer(const Words &w)
{
    need_words(w, 1, 1, "answer LABEL | answer close");
    Answer a;
    a.close = is_keyword(w[1], "close");
    a.label = a.close ? std::string() : text_of(w[1]);
    a.line = current_;
    answers_.push_back(a);
    transcript_.say(a.close ? std::string("queued answer: close the box without a button")
                            : "queued answer: " + u(a.label));
}

void Session::cmd_filebox(const Words &w)
{
    need_words(w, 1, 1, "filebox PATH | filebox cancel");
    FileChoice c;
    c.line = current_;
    if (is_keyword(w[1], "cancel")) {
        c.cancel = true;
        transcript_.say("queued file box answer: close it without a choice");
    } else {
        c.shown = path_of(w[1]);
        if (!utf8_to_native(c.shown, c.path))
            bad_input("filebox: the path " + path_for_display(c.shown) + " has no form in the code page of file names (" +
                      native_encoding_name() + "), so the plug-in could not open it");
        if (c.path.size() >= HOST_PATH_SIZE)
            bad_input("filebox: the path is " + std::to_string(c.path.size()) + " bytes; a file box holds at most " +
                      std::to_string(HOST_PATH_SIZE - 1));
        transcript_.say("queued file box answer: " + path_for_display(c.shown));
    }
    file_choices_.push_back(c);
}

void Session::on_message_box(const char *text)
{
    Message m;
    m.texts.push_back(text ? text : "");
    messages_.push_back(m);
    transcript_.say("message box:");
    transcript_.show_text({u(text)});
    if (live()) {
        Notice notice;
        notice.texts.push_back(u(text));
        front_->acknowledge(notice);
    }
}

int Session::on_message_dialog(const struct sim_message_dialog *dialog)
{
    Message m;
    m.texts.push_back(dialog->title ? dialog->title : "");
    for (int i = 0; i < dialog->line_count; ++i)
        m.texts.push_back(dialog->lines && dialog->lines[i] ? dialog->lines[i] : "");
    messages_.push_back(m);

    std::vector<int> shown;
    std::string labels;
    for (int i = 0; i < 3; ++i) {
        if (!dialog->show[i])
            continue;
        shown.push_back(i);
        labels += std::string(labels.empty() ? "" : " ") + "[" + u(dialog->label[i]) + "]";
    }
    transcript_.say("message dialog " + q(m.texts[0]) + " with " + (labels.empty() ? "no buttons" : labels) + ":");
    std::vector<std::string> lines;
    for (size_t i = 1; i < m.texts.size(); ++i)
        lines.push_back(u(m.texts[i]));
    transcript_.show_text(lines);

    if (shown.empty()) {
        transcript_.say("(a message dialog without buttons: closed with response 0)");
        return 0;
    }
    if (shown.size() == 1) {
        if (live()) {
            Notice notice;
            for (const std::string &t : m.texts)
                notice.texts.push_back(u(t));
            notice.button = u(dialog->label[shown[0]]);
            front_->acknowledge(notice);
        }
        transcript_.say("answered " + u(dialog->label[shown[0]]) + " (the only button)");
        return dialog->response[shown[0]];
    }
    if (answers_.empty() && !live())
        bad_input("the message dialog " + q(m.texts[0]) + " asks " + labels +
                  " and no answer is queued: put \"answer LABEL\" before this line");
    if (!answers_.empty()) {
        Answer a = answers_.front();
        answers_.pop_front();
        if (a.close) {
            transcript_.say("closed without a button (the answer of line " + std::to_string(a.line.number) + ")");
            record_answer("answer close");
            return SIM_CLOSED_WITHOUT_BUTTON;
        }
        for (int i : shown) {
            if (dialog->label[i] && a.label == dialog->label[i]) {
                transcript_.say("answered " + u(a.label) + " (the answer of line " + std::to_string(a.line.number) +
                                ")");
                record_answer("answer " + script_word(u(a.label)));
                return dialog->response[i];
            }
        }
        std::string wrong = "answer " + q(a.label) + " fits no button of the message dialog " + q(m.texts[0]) +
                            " (it has " + labels + "; asked at line " + std::to_string(current_.number) + ")";
        if (!live())
            bad_input_at(a.line, wrong);
        transcript_.say(wrong + ": the question is asked here");
    }
    int chosen = ask_button(dialog, shown);
    transcript_.say("answered " + u(dialog->label[chosen]));
    record_answer("answer " + script_word(u(dialog->label[chosen])));
    return dialog->response[chosen];
}

int Session::ask_button(const struct sim_message_dialog *dialog, const std::vector<int> &shown)
{
    ButtonQuestion question;
    question.title = u(dialog->title);
    for (int i = 0; i < dialog->line_count; ++i)
        question.lines.push_back(u(dialog->lines ? dialog->lines[i] : nullptr));
    for (int i : shown)
        question.labels.push_back(u(dialog->label[i]));
    int picked = front_->choose_button(question);
    if (picked >= int(shown.size()))
        picked = -1;
    if (picked >= 0)
        return shown[size_t(picked)];
    // The input ended in the middle of the question: the safest button.
    for (int i : shown)
        if (u(dialog->label[i]) == "Cancel")
            return i;
    return shown.back();
}

void Session::record_answer(const std::string &line)
{
    if (recorder_)
        recorder_->answer(line);
}

int Session::on_filebox(const struct sim_filebox *box, char *path, size_t path_size)
{
    std::string about = "file box " + q(box->title ? box->title : "") + ": " + u(box->prompt);
    if (box->filter && *box->filter)
        about += ", filter " + u(box->filter);
    if (box->default_name && *box->default_name)
        about += ", proposed name " + u(box->default_name);
    transcript_.say(about);
    if (file_choices_.empty() && !live())
        bad_input("a file box asks for a file and no answer is queued: put \"filebox PATH\" or \"filebox cancel\" "
                  "before this line");
    FileChoice c;
    std::string from;
    if (!file_choices_.empty()) {
        c = file_choices_.front();
        file_choices_.pop_front();
        from = " (the filebox of line " + std::to_string(c.line.number) + ")";
        // The path is checked again now it is handed on: what it names may
        // have changed since the line that queued it.
        std::string wrong;
        if (!c.cancel && (!path || c.path.size() >= path_size))
            wrong = "filebox: the path is " + std::to_string(c.path.size()) + " bytes; this file box holds at most " +
                    std::to_string(path_size ? path_size - 1 : 0);
        else if (!c.cancel && front_ && !front_->confine(c.shown, wrong))
            wrong = "filebox: " + wrong;
        if (!wrong.empty()) {
            if (!live())
                bad_input_at(c.line, wrong);
            transcript_.say(wrong + ": the file is asked for here");
            std::string refused = c.shown;
            c = FileChoice();
            ask_path(box, c, path_size, wrong, refused);
            from = c.how;
        }
    } else {
        ask_path(box, c, path_size);
        from = c.how;
    }
    if (c.cancel || !path) {
        transcript_.say("closed without a choice" + from);
        record_answer("filebox cancel");
        return 0;
    }
    std::memcpy(path, c.path.c_str(), c.path.size() + 1);
    transcript_.say("chosen: " + path_for_display(c.shown) + from);
    if (recorder_)
        record_answer("filebox " + script_word(recorder_->path_word(c.shown)));
    return 1;
}

// Until a path fits the box or the person closes it.
bool Session::ask_path(const struct sim_filebox *box, FileChoice &choice, size_t path_size, const std::string &problem,
                       const std::string &refused)
{
    FileQuestion question;
    question.title = u(box->title);
    question.prompt = u(box->prompt);
    question.filter = u(box->filter);
    question.listed = u(box->listed);
    question.proposed = u(box->default_name);
    question.problem = problem;
    question.typed = refused;
    for (;;) {
        std::string typed;
        if (!front_->choose_path(question, typed)) {
            choice.cancel = true;
            choice.how = " (answered here)";
            return false;
        }
        // An empty answer takes the proposed name, as a host's file box does.
        choice.how = typed.empty() ? " (an empty answer: the proposed name)" : " (typed here)";
        if (typed.empty())
            typed = question.proposed;
        choice.shown = path_absolute(typed, front_->folder());
        if (!utf8_to_native(choice.shown, choice.path))
            question.problem = "the path " + path_for_display(choice.shown) + " has no form in the code page of file names (" +
                               native_encoding_name() + "), so the plug-in could not open it";
        else if (choice.path.size() >= path_size || choice.path.size() >= HOST_PATH_SIZE)
            question.problem = "the path is " + std::to_string(choice.path.size()) +
                               " bytes; a file box holds at most " + std::to_string(HOST_PATH_SIZE - 1);
        else
            return true;
        transcript_.say(question.problem);
        question.typed = typed;
    }
}

// A live session's person may queue an answer no question came for: it is
// dropped with a note. In a script it is an error.
void Session::unused_answers()
{
    if (live()) {
        for (const Answer &a : answers_)
            transcript_.say("note: answer " + (a.close ? std::string("close") : u(a.label)) + " was never asked for");
        for (const FileChoice &c : file_choices_)
            transcript_.say("note: filebox " + (c.cancel ? std::string("cancel") : path_for_display(c.shown)) +
                            " was never asked for");
        answers_.clear();
        file_choices_.clear();
    }
    if (!answers_.empty() || !file_choices_.empty()) {
        for (const Answer &a : answers_)
            std::fprintf(stderr, "%s: answer %s was never asked for\n", where(a.line).c_str(),
                         a.close ? "close" : q(a.label).c_str());
        for (const FileChoice &c : file_choices_)
            std::fprintf(stderr, "%s: filebox %s was never asked for\n", where(c.line).c_str(),
                         c.cancel ? "cancel" : quote(c.shown).c_str());
        stop(2);
    }
}
