// The checks: expect and its kinds, each comparing what a user would see
// with what the line says, and the score of passed and failed checks.
#include "session.h"

#include <cstdio>

#include "session_text.h"

void Session::check(bool held, const std::string &what, const std::string &expected, const std::string &found,
                    const char *ok_text)
{
    if (held) {
        ++passed_;
        transcript_.say(ok_text);
        return;
    }
    ++failed_;
    transcript_.failure("FAILED at " + where(current_) + " (" + shown(trimmed(current_.text), LINE_SHOWN_MAX) + "): " + what +
                        "\n  expected: " + expected + "\n  found:    " + found);
}

struct Session::ExpectKind {
    const char *name;
    void (Session::*run)(const Words &);
};

const Session::ExpectKind Session::expect_kinds[] = {
    {"list", &Session::expect_list},
    {"selected", &Session::expect_selected},
    {"text", &Session::expect_text},
    {"status", &Session::expect_status},
    {"message", &Session::expect_message},
    {"some-message", &Session::expect_some_message},
    {"no-message", &Session::expect_no_message},
    {"output", &Session::expect_output},
    {"no-output", &Session::expect_no_output},
    {"attribute", &Session::expect_attribute},
    {"dialog", &Session::expect_dialog},
    {nullptr, nullptr},
};

void Session::cmd_expect(const Words &w)
{
    std::string known;
    for (const ExpectKind *k = expect_kinds; k->name; ++k) {
        if (w.size() > 1 && !w[1].quoted && w[1].utf8 == k->name) {
            (this->*k->run)(w);
            return;
        }
        known += std::string(known.empty() ? "" : ", ") + k->name;
    }
    if (w.size() < 2)
        bad_input("usage: expect CHECK ..., where CHECK is one of " + known);
    bad_input("expect: unknown check \"" + w[1].utf8 + "\" (one of " + known + ")");
}

std::vector<std::string> Session::texts_from(const Words &w, size_t first)
{
    std::vector<std::string> texts;
    for (size_t i = first; i < w.size(); ++i)
        texts.push_back(text_of(w[i]));
    return texts;
}

void Session::expect_list(const Words &w)
{
    std::vector<std::string> texts = texts_from(w, 2);
    DialogView now = dialog_view();
    if (!now.open)
        check(false, "the list", q_list(texts), "no dialog is open");
    else
        check(texts == now.items, "the list", q_list(texts), q_list(now.items));
}

void Session::expect_selected(const Words &w)
{
    need_words(w, 2, 2, "expect selected TEXT | expect selected none");
    bool none = is_keyword(w[2], "none");
    std::string wanted = none ? std::string() : text_of(w[2]);
    std::string expected = none ? "none" : q(wanted);
    DialogView now = dialog_view();
    if (!now.open) {
        check(false, "the selected list item", expected, "no dialog is open");
        return;
    }
    bool has = now.selected >= 0 && now.selected < int(now.items.size());
    std::string found =
        has ? "item " + std::to_string(now.selected + 1) + " " + q(now.items[size_t(now.selected)]) : "none";
    check(none ? !has : has && now.items[size_t(now.selected)] == wanted, "the selected list item", expected,
          found);
}

void Session::expect_text(const Words &w)
{
    need_words(w, 2, 2, "expect text TEXT");
    std::string wanted = text_of(w[2]);
    DialogView now = dialog_view();
    if (!now.open)
        check(false, "the text field", q(wanted), "no dialog is open");
    else
        check(now.text == wanted, "the text field", q(wanted), q(now.text));
}

void Session::expect_status(const Words &w)
{
    need_words(w, 2, 2, "expect status TEXT");
    std::string wanted = text_of(w[2]);
    const char *status = sim_status();
    std::string found = status ? status : "";
    check(found == wanted, "the status line", q(wanted), q(found));
}

void Session::expect_message(const Words &w)
{
    if (w.size() < 3)
        bad_input("usage: expect message TEXT [LINE...]");
    std::vector<std::string> texts = texts_from(w, 2);
    if (messages_.empty()) {
        check(false, "the next message", q_list(texts), "no message left to check");
        return;
    }
    Message m = messages_.front();
    messages_.pop_front();
    check(m.texts == texts, "the next message", q_list(texts), q_list(m.texts));
}

void Session::expect_some_message(const Words &w)
{
    need_words(w, 1, 1, "expect some-message");
    bool any = !messages_.empty();
    if (any)
        messages_.pop_front();
    check(any, "a message not yet checked", "a message", "every message shown has been checked");
}

void Session::expect_no_message(const Words &w)
{
    need_words(w, 1, 1, "expect no-message");
    std::string found;
    for (const Message &m : messages_)
        found += (found.empty() ? "" : "; ") + q_list(m.texts);
    int count = int(messages_.size());
    messages_.clear(); // reported now, so a later check starts afresh
    check(count == 0, "messages not yet checked", "none",
          count ? plural(count, "message", "messages") + ": " + found : "");
}

void Session::expect_output(const Words &w)
{
    need_words(w, 2, 2, "expect output TEXT");
    std::string wanted = text_of(w[2]);
    if (outputs_.empty()) {
        check(false, "the next output line", q(wanted), "no output line left to check");
        return;
    }
    std::string line = outputs_.front();
    outputs_.pop_front();
    check(line == wanted, "the next output line", q(wanted), q(line));
}

void Session::expect_no_output(const Words &w)
{
    need_words(w, 1, 1, "expect no-output");
    std::string found;
    for (const std::string &line : outputs_)
        found += (found.empty() ? "" : "; ") + q(line);
    int count = int(outputs_.size());
    outputs_.clear();
    check(count == 0, "output lines not yet checked", "none",
          count ? plural(count, "line", "lines") + ": " + found : "");
}

std::string describe_attribute(const struct sim_attribute &a)
{
    switch (a.type) {
    case HOST_ATTR_STRING: return q(a.text ? a.text : "");
    case HOST_ATTR_INTEGER: return "an integer attribute: " + std::to_string(a.integer);
    case HOST_ATTR_REAL: {
        char number[64];
        std::snprintf(number, sizeof number, "%.17g", a.real);
        return std::string("a real attribute: ") + number;
    }
    case HOST_ATTR_TIME: return "a time attribute: " + u(a.text);
    case HOST_ATTR_NULL: return "a null attribute";
    case HOST_ATTR_REFERENCE: return "a reference attribute: " + u(a.text);
    default: return "an attribute of type " + std::to_string(a.type);
    }
}

void Session::expect_attribute(const Words &w)
{
    need_words(w, 4, 4, "expect attribute NAME TITLE TEXT | expect attribute NAME TITLE none");
    const std::string &name = w[2].utf8;
    host_tag tag = sim_object_find(name.c_str());
    if (tag == 0)
        bad_input("expect attribute: the part has no object named " + quote(name));
    std::string title = text_of(w[3]);
    bool none = is_keyword(w[4], "none");
    std::string wanted = none ? std::string() : text_of(w[4]);
    struct sim_attribute a = {};
    bool has = sim_attribute_find(tag, title.c_str(), &a) >= 0;
    std::string found = has ? describe_attribute(a) : "no attribute " + q(title);
    std::string what = "attribute " + q(title) + " of " + name;
    if (none)
        check(!has, what, "no such attribute", found);
    else
        check(has && a.type == HOST_ATTR_STRING && wanted == (a.text ? a.text : ""), what, q(wanted), found);
}

void Session::expect_dialog(const Words &w)
{
    need_words(w, 2, 2, "expect dialog open | expect dialog closed");
    bool want_open = is_keyword(w[2], "open");
    if (!want_open && !is_keyword(w[2], "closed"))
        bad_input("usage: expect dialog open | expect dialog closed");
    bool open = sim_dialog_is_open() != 0;
    check(open == want_open, "the dialog", want_open ? "open" : "closed", open ? "open" : "closed");
}
