// Setting the scene: the navigator's selection, the application, the
// displayed part (loaded, sampled, saved), the dialog file, and the host
// failures queued for the plug-in to meet.
#include "session.h"

#include <cerrno>
#include <cstring>

#include "part_files/part_file.h"
#include "part_files/part_host.h"
#include "platform/platform.h"
#include "text/wide.h"
#include "session_text.h"
#include "text/whole_file.h"

void Session::prepare()
{
    install_hooks();
    sim_set_application(HOST_APPLICATION_CAM);
    if (options_.part.empty())
        load_sample_part();
    else
        load_part_file(options_.part, nullptr);
}

void Session::cmd_select(const Words &w)
{
    std::vector<host_tag> tags;
    std::string names;
    for (size_t i = 1; i < w.size(); ++i) {
        host_tag tag = sim_object_find(w[i].utf8.c_str());
        if (tag == 0)
            bad_input("select: the part has no object named " + quote(w[i].utf8));
        tags.push_back(tag);
        names += (names.empty() ? "" : ", ") + w[i].utf8;
    }
    sim_select(tags.empty() ? nullptr : tags.data(), int(tags.size()));
    transcript_.say("navigator selection: " + (names.empty() ? std::string("nothing") : names));
}

void Session::cmd_application(const Words &w)
{
    need_words(w, 1, 1, "application cam | application N");
    if (is_keyword(w[1], "cam")) {
        sim_set_application(HOST_APPLICATION_CAM);
        transcript_.say("application: CAM (" + std::to_string(HOST_APPLICATION_CAM) + ")");
        return;
    }
    int code = number_of(w[1], "an application is \"cam\" or a code, which");
    sim_set_application(code);
    transcript_.say("application: " + std::to_string(code) + (code == HOST_APPLICATION_CAM ? " (CAM)" : ""));
}

void Session::cmd_part(const Words &w)
{
    need_words(w, 1, 1, "part FILE | part none");
    // The navigator shows the new part: tags of the old one must not stay selected.
    if (sim_selection_count() > 0) {
        sim_select(nullptr, 0);
        transcript_.say("navigator selection cleared");
    }
    if (is_keyword(w[1], "none")) {
        sim_part_reset(0, 0);
        transcript_.say("no displayed part");
        return;
    }
    ScriptLine named_at = current_;
    load_part_file(path_of(w[1]), &named_at);
}

void Session::cmd_dialog(const Words &w)
{
    need_words(w, 1, 1, "dialog FILE");
    std::string path = path_of(w[1]);
    sim_dialog_file_set(path.c_str());
    dialog_named_ = path;
    transcript_.say("dialog file from now on: " + path_for_display(path));
}

void Session::cmd_fail(const Words &w)
{
    need_words(w, 1, 2, "fail OPERATION [CODE]");
    const std::string &operation = w[1].utf8;
    int failable = 0;
    if (!sim_operation_known(operation.c_str(), &failable))
        bad_input("fail: the host has no operation " + quote(operation));
    if (!failable)
        bad_input("fail: " + operation + " has no failure to inject (it returns no result)");
    int code = w.size() > 2 ? number_of(w[2], "a failure code") : 1;
    if (code == 0)
        bad_input("fail: code 0 means success; a failure code is not 0");
    if (sim_fail_queue(operation.c_str(), code) != 0)
        bad_input("fail: the host refused to queue a failure of " + operation);
    transcript_.say("queued: a call of " + operation + " fails with code " + std::to_string(code));
}

void Session::cmd_pass(const Words &w)
{
    need_words(w, 1, 1, "pass OPERATION");
    const std::string &operation = w[1].utf8;
    int failable = 0;
    if (!sim_operation_known(operation.c_str(), &failable))
        bad_input("pass: the host has no operation " + quote(operation));
    if (!failable || sim_pass_queue(operation.c_str()) != 0)
        bad_input("pass: " + operation + " has no failure to pass over (it returns no result)");
    transcript_.say("queued: a call of " + operation + " goes through");
}

void Session::cmd_withhold(const Words &w)
{
    need_words(w, 1, 1, "withhold array | withhold existence");
    if (is_keyword(w[1], "existence")) {
        sim_withhold_existence();
        transcript_.say("queued: the next ask whether a file exists answers that it does not");
        return;
    }
    if (!is_keyword(w[1], "array"))
        bad_input("withhold: the host can withhold an array or a file's existence (withhold array, withhold existence)");
    sim_withhold_array();
    transcript_.say("queued: the next ask of all list items gives their count and no array");
}

void Session::cmd_save_part(const Words &w)
{
    need_words(w, 1, 1, "save-part FILE");
    std::string problem;
    if (!save_part(path_of(w[1]), problem))
        bad_input("save-part: " + problem);
}

// The user's Undo, as the host's Edit menu gives it: what it took back is
// listed, newest first.
void Session::cmd_undo(const Words &w)
{
    need_words(w, 0, 0, "undo");
    const char *name = sim_undo_next();
    if (!name) {
        transcript_.say("undo: nothing to undo (no undo mark is set)");
        return;
    }
    std::string heading = "undo: back to the mark " + (*name ? "'" + u(name) + "'" : std::string("without a name"));
    std::string taken;
    auto each = [](const struct sim_undone *change, void *data) {
        const char *object = sim_object_name(change->object);
        *static_cast<std::string *>(data) +=
            "\n  " + std::string(object ? object : "?") + " " + u(change->title) + ": " +
            describe_attribute(change->now) +
            (change->existed ? " back to " + describe_attribute(change->before) : " removed (it had none)");
    };
    sim_undo(each, &taken);
    transcript_.say(heading + (taken.empty() ? ": nothing was changed after it" : taken));
}

void Session::report(const std::string &utf8)
{
    if (started_)
        transcript_.say(utf8);
    else
        transcript_.heading(utf8);
}

void Session::load_part_file(const std::string &path, const ScriptLine *named_at)
{
    // Only a regular file, and only so much of it: a device or a pipe named
    // as the part would never end or never come.
    std::string text, why;
    if (!simtext::read_whole_file(path, simtext::PART_FILE_MAX, text, why)) {
        std::string what = "cannot read the part file " + path_for_display(path) + ": " + why;
        if (named_at)
            bad_input_at(*named_at, what);
        std::fflush(nullptr);
        std::fprintf(stderr, "simhost: --part: %s\n", what.c_str());
        stop(2);
    }

    Part part;
    PartFileError error;
    std::string problem;
    if (!part_parse(text, part, error)) {
        // The host's part is untouched yet, so a person can try another file.
        if (live() && named_at)
            bad_input_at(*named_at, path_for_display(path) + ":" + std::to_string(error.line) + ": " + error.what);
        std::fflush(nullptr);
        std::fprintf(stderr, "%s:%d: %s\n", path_for_display(path).c_str(), error.line, error.what.c_str());
        stop(2);
    }
    if (!part_install(part, problem)) {
        std::fprintf(stderr, "%s: %s\n", path_for_display(path).c_str(), problem.c_str());
        stop(2);
    }
    if (part.has_setup)
        report("displayed part: " + path_for_display(path) + " (" + plural(part_object_count(part), "object", "objects") +
                        " under " + part.root.name + ")");
    else
        report("displayed part: " + path_for_display(path) + " (no CAM setup)");
}

void Session::load_sample_part()
{
    Part part;
    PartFileError error;
    std::string problem;
    if (!part_parse(sample_part_json, part, error) || !part_install(part, problem)) {
        std::fprintf(stderr, "simhost: the built-in sample part is broken (line %d: %s%s)\n", error.line,
                     error.what.c_str(), problem.c_str());
        stop(2);
    }
    report("displayed part: the built-in sample part (" +
                    plural(part_object_count(part), "object", "objects") + " under " + part.root.name + ")");
}

bool Session::save_part(const std::string &path, std::string &problem)
{
    if (!sim_part_displayed()) {
        problem = "no part is displayed, so there is nothing to save";
        return false;
    }
    Part part = part_from_host();
    std::string text = part_format(part);
    std::FILE *file = simtext::open_file(path, "wb");
    if (!file) {
        problem = "cannot write the part file " + path_for_display(path) + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        problem = "cannot write the part file " + path_for_display(path);
        return false;
    }
    transcript_.say("part saved to " + path_for_display(path) + " (" +
                    plural(part_object_count(part), "object", "objects") + ")");
    return true;
}
