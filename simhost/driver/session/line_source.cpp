#include "line_source.h"

#include <cerrno>
#include <cstring>

#include "text/whole_file.h"

StreamLineSource::StreamLineSource(std::FILE *stream, bool owned, std::string label, std::string folder)
    : stream_(stream), owned_(owned), label_(std::move(label)), folder_(std::move(folder))
{
}

StreamLineSource::~StreamLineSource()
{
    if (owned_ && stream_)
        std::fclose(stream_);
}

bool StreamLineSource::next(ScriptLine &line)
{
    if (!problem_.empty())
        return false;
    std::string text;
    int c = EOF;
    bool any = false;
    while ((c = std::fgetc(stream_)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (text.size() >= SCRIPT_LINE_MAX) {
            problem_ = label_ + ":" + std::to_string(number_ + 1) + ": the line is longer than " +
                       simtext::size_in_words(SCRIPT_LINE_MAX) + ", the longest a script line may be";
            return false;
        }
        text += static_cast<char>(c);
    }
    // A read error (a folder as standard input) is no end of the script.
    if (c == EOF && std::ferror(stream_)) {
        problem_ = "simhost: cannot read the script " + label_ + ": " + std::strerror(errno);
        return false;
    }
    if (!any)
        return false;
    ++number_;
    // A UTF-8 byte order mark some editors put in front.
    if (number_ == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    line.file = label_;
    line.number = number_;
    line.text = text;
    return true;
}
