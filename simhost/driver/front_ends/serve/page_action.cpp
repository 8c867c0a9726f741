#include "page_action.h"

#include <climits>
#include <cstring>

#include "session/transcript.h"

using nlohmann::json;

namespace serve {

namespace {

// A whole number that fits an int.
bool whole_number(const json &j, int &out)
{
    if (!j.is_number_integer())
        return false;
    if (j.is_number_unsigned()) {
        unsigned long long v = j.get<unsigned long long>();
        if (v > (unsigned long long)INT_MAX)
            return false;
        out = int(v);
        return true;
    }
    long long v = j.get<long long>();
    if (v < INT_MIN || v > INT_MAX)
        return false;
    out = int(v);
    return true;
}

} // namespace

// One action of the page as the session line a script would hold.
bool line_of(const json &action, std::string &line, std::string &problem)
{
    if (!action.is_object() || !action.contains("do") || !action["do"].is_string()) {
        problem = "an action is an object with \"do\"";
        return false;
    }
    const std::string what = action["do"].get<std::string>();
    auto text = [&](const char *key, std::string &out) {
        if (!action.contains(key) || !action[key].is_string()) {
            problem = what + " needs \"" + key + "\", a text";
            return false;
        }
        out = action[key].get<std::string>();
        return true;
    };
    auto number = [&](const char *key, int &out) {
        if (!action.contains(key) || !whole_number(action[key], out)) {
            problem = what + " needs \"" + key + "\", a whole number";
            return false;
        }
        return true;
    };
    static const char *const bare[] = {"run", "undo", "enter", "apply", "ok", "cancel", nullptr};
    for (const char *const *b = bare; *b; ++b)
        if (what == *b) {
            line = what;
            return true;
        }
    if (what == "select") {
        if (!action.contains("names") || !action["names"].is_array()) {
            problem = "select needs \"names\", a list of texts";
            return false;
        }
        line = "select";
        for (const json &name : action["names"]) {
            if (!name.is_string()) {
                problem = "select: each name is a text";
                return false;
            }
            line += " " + script_word(name.get<std::string>());
        }
        return true;
    }
    int n = 0;
    std::string s;
    if (what == "pick" || what == "double-click") {
        if (!number("item", n))
            return false;
        line = what + " " + std::to_string(n);
        return true;
    }
    if (what == "file") {
        if (!number("entry", n))
            return false;
        line = "file " + std::to_string(n);
        return true;
    }
    if (what == "type") {
        if (!text("text", s))
            return false;
        line = "type " + script_word(s);
        return true;
    }
    if (what == "press") {
        if (!text("id", s))
            return false;
        line = "press " + script_word(s);
        return true;
    }
    if (what == "command") {
        if (!text("line", s))
            return false;
        if (s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
            problem = "a host command is one line";
            return false;
        }
        line = s;
        return true;
    }
    problem = "no action \"" + what + "\"";
    return false;
}

// A path's bytes in a form JSON and a query carry unchanged: letters,
// digits, "-._~/" as they are, every other byte as %XX. A name that is not
// UTF-8 keeps its bytes this way.
std::string byte_id(const std::string &bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string id;
    for (unsigned char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c && std::strchr("-._~/", c))) {
            id += char(c);
        } else {
            id += '%';
            id += hex[c >> 4];
            id += hex[c & 15];
        }
    }
    return id;
}

bool from_byte_id(const std::string &id, std::string &bytes)
{
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    bytes.clear();
    for (size_t i = 0; i < id.size(); ++i) {
        if (id[i] != '%') {
            bytes += id[i];
            continue;
        }
        if (i + 2 >= id.size() || digit(id[i + 1]) < 0 || digit(id[i + 2]) < 0)
            return false;
        bytes += char(digit(id[i + 1]) * 16 + digit(id[i + 2]));
        i += 2;
    }
    return true;
}

} // namespace serve
