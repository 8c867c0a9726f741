// A fixture that records everything the host libraries tell the driver, and
// starts each test from a fresh scene and run.
#ifndef SIMHOST_TESTS_HOST_TEST_H
#define SIMHOST_TESTS_HOST_TEST_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim_control.h"

// Each vector grows in the order the host libraries made their calls, and a test with several
// rounds clears the ones it looks at between rounds.
struct host_record {
    std::vector<std::string> notes, checks, output, boxes, statuses, opened, closed;
    struct input_error {
        std::string file;
        int line;
        std::string what;
    };
    std::vector<input_error> input_errors;
    std::vector<std::vector<std::string>> dialogs; // title, lines, then "[label]" per shown button
    // The three handlers below are a test's way to act as the user. While one is empty, its hook
    // falls back to a fixed answer.
    std::function<void()> run_dialog;
    std::function<int(const sim_message_dialog *)> message_dialog;
    std::function<int(const sim_filebox *, char *, size_t)> filebox;
};

// The hooks are plain functions with no argument for a context, so they find the running test's
// record here. The pointer is null outside SetUp to TearDown, and the hooks follow it unchecked.
inline host_record *&recording()
{
    static host_record *current = nullptr;
    return current;
}

namespace hooks {
inline void note(const char *text) { recording()->notes.push_back(text); }
inline void check_failed(const char *what, const char *expected, const char *found)
{
    recording()->checks.push_back(std::string(what) + " | expected " + expected + " | found " + found);
}
inline void output_line(const char *line) { recording()->output.push_back(line); }
inline void status(const char *text) { recording()->statuses.push_back(text); }
inline void message_box(const char *text) { recording()->boxes.push_back(text); }
inline int message_dialog(const sim_message_dialog *d)
{
    std::vector<std::string> shown{d->title};
    for (int i = 0; i < d->line_count; ++i)
        shown.push_back(d->lines[i]);
    // A button that is not shown has a null label and is skipped: labels "Rewrite", null, "Cancel"
    // are recorded as "[Rewrite]" and "[Cancel]".
    for (int i = 0; i < 3; ++i)
        if (d->label[i])
            shown.push_back("[" + std::string(d->label[i]) + "]");
    recording()->dialogs.push_back(shown);
    // The dialog is recorded before the handler answers. Without a handler the answer is the first
    // slot's response.
    return recording()->message_dialog ? recording()->message_dialog(d) : d->response[0];
}
inline int filebox(const sim_filebox *box, char *path, size_t size)
{
    // 0 means the user closed the box without choosing a path.
    return recording()->filebox ? recording()->filebox(box, path, size) : 0;
}
inline void dialog_opened(const char *file) { recording()->opened.push_back(file); }
inline void dialog_closed(const char *how) { recording()->closed.push_back(how); }
inline void run_dialog()
{
    if (recording()->run_dialog)
        recording()->run_dialog();
}
inline void input_error(const char *file, int line, const char *what)
{
    recording()->input_errors.push_back({file, line, what});
}
} // namespace hooks

class HostTest : public ::testing::Test {
protected:
    host_record record;

    void SetUp() override
    {
        recording() = &record;
        static const struct sim_hooks all = {
            hooks::note,           hooks::check_failed, hooks::output_line,   hooks::status,
            nullptr,               hooks::message_box,  hooks::message_dialog, hooks::filebox,
            hooks::dialog_opened,  hooks::dialog_closed, hooks::run_dialog,   hooks::input_error};
        sim_set_hooks(&all);
        sim_fail_clear();
        sim_readings_reset();
        sim_set_application(HOST_APPLICATION_CAM);
        sim_part_reset(1, 0);
        sim_select(nullptr, 0);
        sim_run_begin();
    }

    void TearDown() override
    {
        // Whatever a test left outstanding is settled here, not in the next test.
        sim_balance ignored;
        // Ending the run may still report checks and notes, so it comes before the hooks are
        // removed and the record pointer is cleared.
        sim_run_end(&ignored);
        sim_fail_clear();
        sim_set_hooks(nullptr);
        recording() = nullptr;
    }

    // Leaks are known only once the run ends, so call this before looking for them in
    // record.checks.
    sim_balance end_run()
    {
        sim_balance balance = {};
        sim_run_end(&balance);
        return balance;
    }

    // Everything recorded so far of one kind, one line each, for failure messages.
    static std::string lines(const std::vector<std::string> &all)
    {
        std::string text;
        for (const auto &line : all)
            text += "  " + line + "\n";
        return text.empty() ? "  (none)\n" : text;
    }

    bool noted(const std::string &part) const
    {
        for (const auto &n : record.notes)
            if (n.find(part) != std::string::npos)
                return true;
        return false;
    }
};

#endif
