#include "transcript.h"

#include "platform/platform.h"
#include "text/cp1251.h"

static const char event_indent[] = "       ";
static_assert(sizeof event_indent - 1 == Transcript::say_indent, "the indent say() reports");
static const char text_indent[] = "         | ";

void Transcript::write(const std::string &indent, const std::string &utf8)
{
    size_t at = 0;
    for (;;) {
        size_t end = utf8.find('\n', at);
        std::string line = utf8.substr(at, end == std::string::npos ? std::string::npos : end - at);
        put_text(out_, indent + shown(line) + "\n");
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    std::fflush(out_);
}

void Transcript::heading(const std::string &utf8)
{
    if (!quiet_)
        write("", utf8);
}

void Transcript::echo(int number, const std::string &text)
{
    if (quiet_)
        return;
    char number_text[16];
    std::snprintf(number_text, sizeof number_text, "%4d | ", number);
    put_text(out_, number_text + shown(text, LINE_SHOWN_MAX) + "\n");
    std::fflush(out_);
}

void Transcript::say(const std::string &utf8)
{
    if (!quiet_)
        write(event_indent, utf8);
}

void Transcript::show_text(const std::vector<std::string> &lines)
{
    if (quiet_)
        return;
    for (const std::string &line : lines)
        write(text_indent, line);
}

void Transcript::failure(const std::string &utf8)
{
    write(quiet_ ? "" : event_indent, utf8);
}

void Transcript::closing(int passed, int failed)
{
    std::fprintf(out_, "%d passed, %d failed\n", passed, failed);
    std::fflush(out_);
}

std::string shown(const std::string &utf8, size_t max)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t count = 0, at = 0;
    while (at < utf8.size()) {
        if (max && count == max) {
            size_t left = 0;
            for (size_t i = at; i < utf8.size(); ++i)
                left += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
            return out + "... (" + std::to_string(left) + " more characters)";
        }
        size_t next = at;
        char32_t c = 0;
        unsigned char byte = static_cast<unsigned char>(utf8[at]);
        if (simtext::utf8_next(utf8, next, c) && (c >= 0x20 || c == '\t') && c != 0x7f) {
            out.append(utf8, at, next - at);
            at = next;
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
            ++at;
        }
        ++count;
    }
    return out;
}

std::string quote(const std::string &utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : utf8) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string script_word(const std::string &utf8)
{
    bool bare = !utf8.empty() && utf8[0] != '#';
    for (char c : utf8) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f || c == '"')
            bare = false;
    }
    return bare ? utf8 : quote(utf8);
}
