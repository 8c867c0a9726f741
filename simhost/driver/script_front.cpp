#include "script_front.h"

#include "text/words.h"

static bool is_head_line(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t\r");
    return first == std::string::npos || text[first] == '#';
}

bool ScriptFrontEnd::read_head(std::vector<Args> &args, std::string &problem)
{
    static const char marker[] = "#! args";
    const size_t marker_size = sizeof marker - 1;
    ScriptLine line;
    while (lines_.next(line)) {
        read_ahead_.push_back(line);
        if (!is_head_line(line.text))
            break;
        if (line.text.compare(0, marker_size, marker) != 0 ||
            (line.text.size() > marker_size && line.text[marker_size] != ' ' && line.text[marker_size] != '\t'))
            continue;
        std::vector<simtext::Word> words;
        simtext::SplitError error;
        if (!simtext::split_words(line.text.substr(marker_size), words, error)) {
            problem = line.file + ":" + std::to_string(line.number) + ": #! args: column " +
                      std::to_string(error.column + int(marker_size)) + ": " + error.what;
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
