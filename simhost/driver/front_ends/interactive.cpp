#include "interactive.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "sim_control.h"

#if defined(SIMHOST_READLINE)
#  include <clocale>
#  include <unistd.h>
#  include <editline/readline.h> // libedit: readline's calls, history's too
#  include <dirent.h>
#  include <sys/stat.h>
#  include "text/name_filter.h"
#endif

namespace {

std::string trimmed(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Labels match whatever the case of their Latin letters.
bool same_ignoring_case(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

#if defined(SIMHOST_READLINE)
// readline's completion hooks are plain functions: they read the line being
// asked for through these.
const std::vector<std::string> *completion_commands = nullptr;
const Terminal::ArgumentWords *completion_arguments = nullptr;
Terminal::Completion completion_kind = Terminal::COMPLETE_COMMANDS;
// What word_match offers: the commands, or a command's argument words.
const std::vector<std::string> *completion_words = nullptr;
std::vector<std::string> argument_candidates;
std::string completion_filter; // the file box's, while one asks

// What a file box offers for the path typed so far: the folders, and the
// files its filter matches, in the folder the typed part names.
void path_candidates(const std::string &typed, std::vector<std::string> &out)
{
    out.clear();
    size_t slash = typed.rfind('/');
    std::string lead = slash == std::string::npos ? std::string() : typed.substr(0, slash + 1);
    DIR *dir = opendir(lead.empty() ? "." : lead.c_str());
    if (!dir)
        return;
    while (struct dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        if (stat((lead + name).c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            out.push_back(lead + name + "/");
        else if (simtext::filter_matches(completion_filter, name))
            out.push_back(lead + name);
    }
    closedir(dir);
}

char *word_match(const char *text, int state)
{
    static size_t at;
    if (state == 0)
        at = 0;
    size_t length = std::strlen(text);
    while (completion_words && at < completion_words->size()) {
        const std::string &name = (*completion_words)[at++];
        if (name.compare(0, length, text) == 0)
            return strdup(name.c_str());
    }
    return nullptr;
}

// Keys come through here so that Ctrl-C, which interrupts the read, ends
// the line as the end of input does.
int read_byte(FILE *in)
{
    for (;;) {
        if (interrupted())
            return EOF;
        unsigned char c = 0;
        ssize_t got = ::read(fileno(in), &c, 1);
        if (got == 1)
            return c;
        if (got < 0 && errno == EINTR)
            continue;
        return EOF;
    }
}

// libedit takes what this returns as a whole character, not a byte: a UTF-8
// sequence is read whole and handed over as its code point.
int read_key(FILE *in)
{
    int c = read_byte(in);
    if (c == EOF || c < 0xC0)
        return c;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    int code = c & (0x3F >> more);
    while (more-- > 0) {
        int next = read_byte(in);
        if (next == EOF)
            return EOF;
        if ((next & 0xC0) != 0x80)
            return 0xFFFD;
        code = (code << 6) | (next & 0x3F);
    }
    return code;
}

// Returning null lets readline complete file names.
char **complete(const char *text, int start, int)
{
    if (completion_kind == Terminal::COMPLETE_NOTHING) {
        rl_attempted_completion_over = 1;
        return nullptr;
    }
    if (completion_kind == Terminal::COMPLETE_PATHS) { // the whole line is one path
        rl_completion_append_character = '\0';
        rl_attempted_completion_over = 1;
        path_candidates(std::string(rl_line_buffer, size_t(start)) + text, argument_candidates);
        completion_words = &argument_candidates;
        return rl_completion_matches(text, word_match);
    }
    std::string before(rl_line_buffer, size_t(start));
    size_t first = before.find_first_not_of(" \t");
    if (first == std::string::npos) {
        rl_attempted_completion_over = 1;
        completion_words = completion_commands;
        return rl_completion_matches(text, word_match);
    }
    std::string command = before.substr(first, before.find_first_of(" \t", first) - first);
    argument_candidates.clear();
    if (completion_arguments && *completion_arguments && (*completion_arguments)(command, argument_candidates)) {
        rl_attempted_completion_over = 1;
        completion_words = &argument_candidates;
        return rl_completion_matches(text, word_match);
    }
    return nullptr;
}
#endif

} // namespace

Terminal::Terminal(std::FILE *out, std::vector<std::string> commands)
    : out_(out), commands_(std::move(commands)), folder_(current_folder()), live_(stdin_is_terminal())
{
#if defined(SIMHOST_READLINE)
    editing_ = live_;
    if (editing_) {
        // readline edits multibyte text by the locale; the transcript is
        // UTF-8 whatever the environment says.
        const char *ctype = std::setlocale(LC_CTYPE, "");
        if (!ctype || (!std::strstr(ctype, "UTF-8") && !std::strstr(ctype, "utf8")))
            std::setlocale(LC_CTYPE, "C.UTF-8");
        rl_instream = stdin;
        rl_outstream = out_;
        rl_readline_name = "simhost";
        rl_attempted_completion_function = complete;
        rl_completer_quote_characters = "\"";
        rl_getc_function = read_key;
        // Ctrl-C is ours (catch_interrupt below), not readline's.
        rl_catch_signals = 0;
        completion_commands = &commands_;
        completion_arguments = &argument_words_;
        using_history();
    }
#else
    editing_ = false;
#endif
    if (live_)
        console_shows_utf8();
    catch_interrupt();
}

Terminal::~Terminal()
{
#if defined(SIMHOST_READLINE)
    if (editing_) {
        completion_commands = nullptr;
        completion_arguments = nullptr;
        clear_history();
    }
#endif
}

void Terminal::say(const std::string &utf8)
{
    put_text(out_, utf8 + "\n");
    std::fflush(out_);
}

bool Terminal::read(const std::string &prompt, Completion completion, bool remember, std::string &line)
{
    if (ended_)
        return false;
    if (interrupted()) {
        ended_ = true;
        say("");
        return false;
    }
#if defined(SIMHOST_READLINE)
    if (editing_) {
        completion_kind = completion;
        static char path_breaks[] = "", word_breaks[] = " \t";
        rl_completer_word_break_characters = completion == COMPLETE_PATHS ? path_breaks : word_breaks;
        char *got = readline(prompt.c_str());
        if (!got || interrupted()) { // a line half typed when Ctrl-C came is dropped
            std::free(got);
            ended_ = true;
            say("");
            return false;
        }
        line = got;
        std::free(got);
        if (remember)
            this->remember(line);
        return true;
    }
#else
    (void)completion;
    (void)remember;
#endif
    put_text(out_, prompt);
    std::fflush(out_);
    if (!read_input_line(line) || interrupted()) {
        ended_ = true;
        say("");
        return false;
    }
    // A terminal echoed the line as it was typed; piped input is shown here.
    if (!live_)
        say(line);
    return true;
}

// Up recalls it, once, however often it was typed in a row.
void Terminal::remember(const std::string &line)
{
#if defined(SIMHOST_READLINE)
    if (!editing_ || trimmed(line).empty())
        return;
    HIST_ENTRY *last = history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
    if (!last || line != last->line)
        add_history(line.c_str());
#else
    (void)line;
#endif
}

bool Terminal::next(ScriptLine &line)
{
    std::string text;
    const std::string prompt = sim_dialog_is_open() ? "dialog> " : "simhost> ";
    if (!kept_.empty()) {
        text = kept_.front();
        kept_.pop_front();
        say(prompt + text);
        remember(text);
    } else if (!read(prompt, COMPLETE_COMMANDS, true, text)) {
        return false;
    }
    line.file = "<terminal>";
    line.number = ++number_;
    line.text = text;
    return true;
}

int Terminal::choose(const std::vector<std::string> &labels)
{
    std::string offer;
    for (size_t i = 0; i < labels.size(); ++i)
        offer += (i ? (i + 1 == labels.size() ? " or " : ", ") : "") + std::to_string(i + 1) + " " + labels[i];
    for (;;) {
        std::string typed;
        if (!read("answer " + offer + "? ", COMPLETE_NOTHING, false, typed))
            return -1;
        typed = trimmed(typed);
        int found = -1, candidates = 0;
        for (size_t i = 0; i < labels.size(); ++i) {
            if (typed == std::to_string(i + 1) || same_ignoring_case(typed, labels[i]))
                return int(i);
            if (!typed.empty() && same_ignoring_case(typed, labels[i].substr(0, typed.size()))) {
                found = int(i);
                ++candidates;
            }
        }
        if (candidates == 1)
            return found;
        if (typed.empty())
            say("  choose one of the buttons");
        else
            say("  \"" + typed + "\" " + (candidates > 1 ? "fits more than one button" : "is none of the buttons"));
    }
}

bool Terminal::choose_path(const std::string &proposed, const std::string &filter, std::string &path)
{
#if defined(SIMHOST_READLINE)
    completion_filter = filter;
#else
    (void)filter;
#endif
    std::string typed;
    std::string prompt = proposed.empty() ? "file (Tab completes; an empty line or cancel closes the box): "
                                          : "file (Tab completes; an empty line takes " + proposed +
                                                ", cancel closes the box): ";
    if (!read(prompt, COMPLETE_PATHS, false, typed))
        return false;
    path = trimmed(typed);
    return !(path.empty() && proposed.empty()) && path != "cancel";
}

int Terminal::columns() const
{
    int columns = 0, rows = 0;
    return live_ && terminal_size(columns, rows) ? columns : 0;
}

int Terminal::rows() const
{
    int columns = 0, rows = 0;
    return live_ && terminal_size(columns, rows) ? rows : 0;
}

// A line typed instead of the bare Enter is a command meant for after the
// box: Enter closes the box, and the line runs next, as if typed then.
void Terminal::acknowledge(const std::string &prompt)
{
    if (!live_)
        return;
    std::string typed;
    if (!read(prompt, COMPLETE_COMMANDS, false, typed) || trimmed(typed).empty())
        return;
    kept_.push_back(typed);
    say("  kept: \"" + trimmed(typed) + "\" runs once the box is closed");
}
