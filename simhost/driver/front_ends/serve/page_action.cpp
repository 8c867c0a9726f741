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

namespace {

bool select_line(const json &action, std::string &line, std::string &problem)
{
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

bool command_line(const std::string &s, std::string &line, std::string &problem)
{
    if (s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        problem = "a host command is one line";
        return false;
    }
    line = s;
    return true;
}

// How each action becomes its line: bare, with a whole number, or with a text.
enum Shape { BARE, NUMBER, TEXT, COMMAND };
struct ActionForm {
    const char *what;
    Shape shape;
    const char *key; // the member that holds the argument
};
static const ActionForm forms[] = {
    {"run", BARE, nullptr},      {"undo", BARE, nullptr},        {"enter", BARE, nullptr},
    {"apply", BARE, nullptr},    {"ok", BARE, nullptr},          {"cancel", BARE, nullptr},
    {"pick", NUMBER, "item"},    {"double-click", NUMBER, "item"}, {"file", NUMBER, "entry"},
    {"type", TEXT, "text"},      {"press", TEXT, "id"},          {"command", COMMAND, "line"},
    {nullptr, BARE, nullptr},
};

bool form_line(const ActionForm &form, const json &action, std::string &line, std::string &problem)
{
    const std::string what = form.what;
    if (form.shape == BARE) {
        line = what;
        return true;
    }
    const bool has = action.contains(form.key);
    if (form.shape == NUMBER) {
        int n = 0;
        if (!has || !whole_number(action[form.key], n)) {
            problem = what + " needs \"" + form.key + "\", a whole number";
            return false;
        }
        line = what + " " + std::to_string(n);
        return true;
    }
    if (!has || !action[form.key].is_string()) {
        problem = what + " needs \"" + form.key + "\", a text";
        return false;
    }
    const std::string s = action[form.key].get<std::string>();
    if (form.shape == COMMAND)
        return command_line(s, line, problem);
    line = what + " " + script_word(s);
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
    if (what == "select")
        return select_line(action, line, problem);
    for (const ActionForm *form = forms; form->what; ++form)
        if (what == form->what)
            return form_line(*form, action, line, problem);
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
