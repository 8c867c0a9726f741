#include "script_front.h"

#include "session/session_text.h"
#include "sim_control.h"
#include "text/words.h"

static bool is_head_line(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t\r");
    return first == std::string::npos || text[first] == '#';
}

// The words of the header lines (cmake/session-header-words.cmake): the
// session runners heed the others, simhost the args.
#ifndef SIMHOST_HEADER_WORDS
#  error "SIMHOST_HEADER_WORDS: the build gives the header words"
#endif

namespace {

bool header_word_known(const std::string &word)
{
    std::string words = " " SIMHOST_HEADER_WORDS " ";
    return !word.empty() && words.find(" " + word + " ") != std::string::npos;
}

std::string header_words_listed()
{
    std::string words = SIMHOST_HEADER_WORDS, listed;
    for (size_t at = 0; at < words.size();) {
        size_t end = words.find(' ', at);
        if (end == std::string::npos)
            end = words.size();
        listed += (listed.empty() ? "" : ", ") + words.substr(at, end - at);
        at = end + 1;
    }
    return listed;
}

// What is wrong with a header line (a line of the script's top starting with
// "#!"), as the session runners word it; empty when it is sound. WORD is
// set to the line's word when there is one.
std::string header_problem(const std::string &text, std::string &word)
{
    if (text.size() < 4 || text[2] != ' ' || text[3] == ' ' || text[3] == '\t')
        return "a header line is '#! WORD ...', found '" + text + "'";
    size_t end = text.find_first_of(" \t", 3);
    word = text.substr(3, end == std::string::npos ? std::string::npos : end - 3);
    if (!header_word_known(word))
        return "'#! " + word + "' is no header line (the words are " + header_words_listed() + ")";
    return std::string();
}

} // namespace

bool ScriptFrontEnd::read_head(std::vector<Args> &args, std::string &problem)
{
    ScriptLine line;
    while (lines_.next(line)) {
        read_ahead_.push_back(line);
        if (!is_head_line(line.text))
            break;
        if (line.text.compare(0, 2, "#!") != 0)
            continue;
        std::string word;
        std::string wrong = header_problem(line.text, word);
        if (!wrong.empty()) {
            problem = where(line) + ": " + wrong;
            return false;
        }
        const size_t rest = 3 + word.size();
        if (word == "scratch") {
            if (line.text.find_first_not_of(" \t\r", rest) != std::string::npos) {
                problem = where(line) + ": expected '#! scratch', found '" + line.text + "'";
                return false;
            }
            scratch_ = true;
            continue;
        }
        if (word == "reading") {
            // One FACT=READING, checked here so a wrong one is told at its line.
            size_t from = line.text.find_first_not_of(" \t", rest);
            size_t to = line.text.find_last_not_of(" \t\r");
            std::string reading = from == std::string::npos ? std::string() : line.text.substr(from, to + 1 - from);
            char error[300];
            if (reading.find_first_of(" \t") != std::string::npos ||
                sim_reading_set(reading.c_str(), error, sizeof error) != 0) {
                problem = where(line) + ": #! reading: " +
                          (reading.find_first_of(" \t") != std::string::npos ? "one FACT=READING a line" : error);
                return false;
            }
            Args a;
            a.line = line;
            a.words = {"--reading", reading};
            args.push_back(a);
            continue;
        }
        if (word != "args")
            continue;
        std::vector<simtext::Word> words;
        simtext::SplitError error;
        if (!simtext::split_words(line.text.substr(rest), words, error)) {
            problem = where(line) + ": #! args: column " + std::to_string(error.column + int(rest)) + ": " +
                      error.what;
            return false;
        }
        Args a;
        a.line = line;
        for (const simtext::Word &w : words)
            a.words.push_back(w.utf8);
        args.push_back(a);
    }
    return true;
}

bool ScriptFrontEnd::next(ScriptLine &line)
{
    if (read_ahead_.empty())
        return lines_.next(line);
    line = read_ahead_.front();
    read_ahead_.pop_front();
    return true;
}
