/*
 * Runs the plug-in under the simulated host and turns whatever the run leaves behind into one
 * report that ends the process. A single shared state holds the sandbox path, the hooks, the last
 * notes and the failed checks. The host fills the notes and checks through the hooks, so these
 * must be installed before a run for a report to show them. A checked run clears the old checks,
 * compares the host's balance and the open files, and hands any difference to the finding, which
 * prints what was collected and aborts.
 */
#include "fuzz_support.h"
#include "text/whole_file.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// Enough of the host's notes to see what led up to a finding.
enum { KEPT_NOTES = 40 };

struct support_state {
    std::string sandbox;
    std::deque<std::string> notes;
    std::vector<std::string> checks;
    struct sim_hooks hooks = {};
};

support_state &state()
{
    // Built on first call, so it is ready whenever a hook or a target first asks for it.
    static support_state s;
    return s;
}

void remove_sandbox()
{
    // Takes the error code form, so a failed removal at exit does not throw. An abort skips exit
    // handlers, so a finding leaves the sandbox in place.
    std::error_code error;
    if (!state().sandbox.empty())
        fs::remove_all(state().sandbox, error);
}

void keep_note(const char *utf8)
{
    std::deque<std::string> &notes = state().notes;
    notes.push_back(utf8 ? utf8 : "");
    // The 41st note pushes out the first.
    if (notes.size() > KEPT_NOTES)
        notes.pop_front();
}

void keep_check(const char *what, const char *expected, const char *found)
{
    state().checks.push_back(std::string(what ? what : "") + " (expected " + (expected ? expected : "") +
                             ", found " + (found ? found : "") + ")");
}

std::string plural(int n, const char *what)
{
    return std::to_string(n) + " " + what;
}

// Files the process holds open: a FILE the plug-in forgot keeps one.
int open_descriptors()
{
    // The listing's own descriptor is counted as well. It is there in both counts of a run, so it
    // cancels out in the difference.
    int count = 0;
    std::error_code error;
    for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

} // namespace

const std::string &sandbox()
{
    support_state &s = state();
    if (s.sandbox.empty()) {
        fs::path folder = fs::current_path() / ("sandbox-" + std::to_string(getpid()));
        std::error_code error;
        // A folder left by an earlier process with the same id is removed first. The error tested
        // below is the one from creating the folder.
        fs::remove_all(folder, error);
        fs::create_directories(folder, error);
        if (error)
            finding("cannot make the sandbox " + folder.string() + ": " + error.message());
        s.sandbox = folder.string();
        // Registered after the state was built, so at exit it runs before the state is destroyed
        // and can still read the path.
        std::atexit(remove_sandbox);
    }
    return s.sandbox;
}

std::string in_sandbox(const std::string &name)
{
    return sandbox() + "/" + name;
}

void clear_sandbox()
{
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(sandbox(), error))
        fs::remove_all(entry.path(), error);
}

void write_file(const std::string &path, const std::string &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing is checked too, because buffered bytes may fail to reach the file only then. The
    // file is closed even after a short write.
    if (!file || std::fclose(file) != 0 || !written)
        finding("the target cannot write " + path);
}

bool read_file(const std::string &path, std::string &bytes)
{
    bytes.clear();
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool failed = !simtext::read_rest(file, bytes);
    std::fclose(file);
    return !failed;
}

void finding(const std::string &what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "\n==== velmora fuzz finding: %s\n", what.c_str());
    if (!state().checks.empty()) {
        std::fprintf(stderr, "failed host checks:\n");
        for (const std::string &check : state().checks)
            std::fprintf(stderr, "  %s\n", check.c_str());
    }
    std::fprintf(stderr, "the host's last notes:\n");
    for (const std::string &note : state().notes)
        std::fprintf(stderr, "  %s\n", note.c_str());
    std::abort();
}

struct sim_hooks &hooks()
{
    // Both collecting hooks are set again on each call, while hooks a target has added stay as
    // they are.
    support_state &s = state();
    s.hooks.note = keep_note;
    s.hooks.check_failed = keep_check;
    return s.hooks;
}

void install_hooks()
{
    sim_set_hooks(&hooks());
}

const std::vector<std::string> &failed_checks()
{
    return state().checks;
}

void run_plugin_checked()
{
    state().checks.clear();
    int descriptors = open_descriptors();
    sim_run_begin();
    char param[1] = "";
    // Starts at -1, so a ufusr that never sets its return code is reported.
    int retcode = -1;
    ufusr(param, &retcode, 0);
    // Asked before the unload call, so it shows how ufusr itself left the dialog.
    bool left_open = sim_dialog_is_open() != 0;
    ufusr_ask_unload();
    struct sim_balance balance = {};
    sim_run_end(&balance);

    // Gathers all the differences, so one finding names them together.
    std::string wrong;
    if (balance.outstanding)
        wrong += plural(balance.outstanding, "pieces of host memory not given back; ");
    if (balance.context_depth)
        wrong += plural(balance.context_depth, "host contexts not left; ");
    if (balance.failed || !state().checks.empty())
        wrong += plural(balance.failed, "host checks failed; ");
    if (left_open)
        wrong += "ufusr returned with the dialog open; ";
    // Any difference counts: 1 means a file still open, -1 a descriptor closed that was open
    // before the run.
    int left = open_descriptors() - descriptors;
    if (left)
        wrong += plural(left, "files left open; ");
    if (retcode != 0)
        wrong += "ufusr's return code is " + std::to_string(retcode) + "; ";
    if (!wrong.empty())
        finding("the host's accounting of the run does not hold: " + wrong);
}

std::string dialog_word(const std::string &bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string word = "\"";
    for (unsigned char c : bytes) {
        if (c == 0)
            continue;
        // Quotes and backslashes take the hex form as well, so a quote becomes \x22. NUL bytes are
        // dropped above.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            word += static_cast<char>(c);
        } else {
            word += "\\x";
            word += hex[c >> 4];
            word += hex[c & 15];
        }
    }
    return word + "\"";
}

} // namespace fuzz
