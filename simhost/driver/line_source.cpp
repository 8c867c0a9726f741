#include "line_source.h"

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
    std::string text;
    int c = EOF;
    bool any = false;
    while ((c = std::fgetc(stream_)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        text += static_cast<char>(c);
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
