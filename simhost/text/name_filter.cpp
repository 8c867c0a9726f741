#include "name_filter.h"

#include <cstring>

namespace simtext {

namespace {

char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// A UTF-8 character (or a byte that starts none) is one '?'.
size_t character_length(const std::string &s, size_t at)
{
    size_t n = 1;
    while (at + n < s.size() && (static_cast<unsigned char>(s[at + n]) & 0xC0) == 0x80 &&
           static_cast<unsigned char>(s[at]) >= 0xC0)
        ++n;
    return n;
}

// Matches pattern from p against name from n; '*' retried from the last
// star only, so the cost stays linear in the name for each star.
bool match(const std::string &pattern, const std::string &name)
{
    size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += character_length(name, n);
        } else if (p < pattern.size() && folded(pattern[p]) == folded(name[n])) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            resume += character_length(name, resume);
            n = resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

std::string filter_problem(const std::string &filter)
{
    for (unsigned char c : filter) {
        if (c < 0x20 || c == 0x7F)
            return "the filter holds a control character; a filter is one name pattern such as *.txt";
        if (c && std::strchr("/\\;, []", c))
            return std::string("the filter holds '") + char(c) +
                   "', which simhost cannot read; a filter is one name pattern of '*', '?' and the name's own "
                   "characters, such as *.txt";
    }
    return std::string();
}

bool filter_matches(const std::string &filter, const std::string &name)
{
    return filter.empty() || match(filter, name);
}

} // namespace simtext
