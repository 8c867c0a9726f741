// Small text helpers the driver's files share: the host's 1251
// texts as the transcript shows them, counts, and where a line is.
#ifndef SIMHOST_SESSION_TEXT_H
#define SIMHOST_SESSION_TEXT_H

#include <string>
#include <vector>

#include "line_source.h"
#include "text/cp1251.h"
#include "transcript.h"

// A host text (code page 1251; null for none) as UTF-8, the one form of it
// the driver shows.
inline std::string u(const char *cp1251)
{
    return simtext::cp1251_to_utf8(cp1251 ? cp1251 : "");
}

inline std::string u(const std::string &cp1251)
{
    return simtext::cp1251_to_utf8(cp1251);
}

// A 1251 text for a check's expected / found line.
inline std::string q(const std::string &cp1251)
{
    return quote(u(cp1251));
}

inline std::string q_list(const std::vector<std::string> &texts)
{
    if (texts.empty())
        return "(nothing)";
    std::string out;
    for (const std::string &t : texts)
        out += (out.empty() ? "" : " ") + q(t);
    return out;
}

inline std::string plural(int n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

inline std::string where(const ScriptLine &line)
{
    return line.file + ":" + std::to_string(line.number);
}

// An attribute's value as checks and the transcript show it (checks.cpp).
struct sim_attribute;
std::string describe_attribute(const struct sim_attribute &a);

inline std::string trimmed(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

#endif
