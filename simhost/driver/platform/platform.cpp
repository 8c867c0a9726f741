// The path code both platforms share; what differs is in platform_posix.cpp
// and platform_windows.cpp.
#include "platform.h"

#include <cstdlib>
#include <vector>

#include "platform_os.h"

volatile std::sig_atomic_t interrupt_seen = 0;

bool is_separator(char c)
{
    for (const char *s = path_separators; *s; ++s)
        if (*s == c)
            return true;
    return false;
}

bool path_is_absolute(const std::string &path)
{
    return path_has_drive(path) || (!path.empty() && is_separator(path[0]));
}

bool path_has_folder(const std::string &path)
{
    for (char c : path)
        if (is_separator(c) || c == ':')
            return true;
    return false;
}

bool path_has_extension(const std::string &path)
{
    for (size_t i = path.size(); i-- > 0;) {
        if (path[i] == '.')
            return true;
        if (is_separator(path[i]))
            return false;
    }
    return false;
}

std::string path_absolute(const std::string &path, const std::string &folder)
{
    const char separator = path_separators[0];
    std::string whole = path_is_absolute(path) ? path : path_join(folder, path);
    size_t at = 0;
    std::string head = path_drive(whole, folder, at); // drive or share, then the root
    if (head.empty() || head.size() == 2) {
        if (at < whole.size() && is_separator(whole[at])) {
            head += separator;
            ++at;
        }
    }
    std::vector<std::string> steps;
    while (at <= whole.size()) {
        size_t end = at;
        while (end < whole.size() && !is_separator(whole[end]))
            ++end;
        std::string step = whole.substr(at, end - at);
        if (step == "..") {
            if (!steps.empty() && steps.back() != "..")
                steps.pop_back();
            else if (head.empty())
                steps.push_back(step);
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        at = end + 1;
    }
    std::string out = head;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i)
            out += separator;
        out += steps[i];
    }
    return out.empty() ? std::string(".") : out;
}

std::string path_for_display(const std::string &absolute)
{
    return escape_controls(path_from(current_folder(), absolute));
}

std::string escape_controls(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string path_from(const std::string &folder, const std::string &absolute)
{
    if (absolute.size() > folder.size() + 1 && absolute.compare(0, folder.size(), folder) == 0 &&
        is_separator(absolute[folder.size()]))
        return absolute.substr(folder.size() + 1);
    return absolute;
}

std::string folder_of(const std::string &path)
{
    size_t end = path.size();
    while (end > 0 && !is_separator(path[end - 1]))
        --end;
    if (end == 0)
        return ".";
    if (end == 1)
        return path.substr(0, 1);
    return path.substr(0, end - 1);
}

std::string path_join(const std::string &folder, const std::string &name)
{
    if (folder.empty() || folder == ".")
        return name;
    if (is_separator(folder.back()))
        return folder + name;
    return folder + path_separators[0] + name;
}

std::vector<std::string> arguments_as_given(int argc, char **argv)
{
    std::vector<std::string> out;
    for (int i = 0; i < argc; ++i)
        out.push_back(argv[i]);
    return out;
}

bool read_stream_line(std::FILE *in, std::string &line)
{
    line.clear();
    int c = EOF;
    bool any = false;
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

bool interrupted()
{
    return interrupt_seen != 0;
}

static void (*exit_hook)() = nullptr;

void on_exit_now(void (*hook)())
{
    exit_hook = hook;
}

void exit_now(int status)
{
    std::fflush(nullptr);
    if (exit_hook)
        exit_hook();
    std::_Exit(status);
}
