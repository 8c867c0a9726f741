// Writing a part file. The writer's keys keep their order (ordered_json).
#include <cmath>

#include <nlohmann/json.hpp>

#include "libhostcore.h"
#include "part_file.h"
#include "part_kinds.h"
#include "text/cp1251.h"

using json = nlohmann::ordered_json;
using namespace partfile;

namespace {

std::string quoted(const std::string &cp1251)
{
    std::string out = json(from_cp1251(cp1251)).dump(-1, ' ', false, json::error_handler_t::replace);
    // Shown, not a raw control character; valid UTF-8 holds C2 98 only as U+0098.
    for (size_t at = 0; (at = out.find(undefined_as_utf8, at)) != std::string::npos; at += 6)
        out.replace(at, 2, "\\u0098");
    return out;
}

std::string quoted_utf8(const std::string &utf8)
{
    return json(utf8).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string format_number(double value)
{
    // JSON has no form for these; the host never makes them from a part file.
    if (!std::isfinite(value))
        return "0.0";
    return json(value).dump();
}

void format_attribute(const PartAttribute &a, std::string &out)
{
    out += "{ \"title\": " + quoted(a.title) + ", ";
    const char *key = kind_key(a.type);
    switch (a.type) {
    case HOST_ATTR_INTEGER: out += "\"integer\": " + std::to_string(a.integer); break;
    case HOST_ATTR_REAL: out += "\"real\": " + format_number(a.real); break;
    case HOST_ATTR_NULL: out += "\"null\": true"; break;
    default: out += "\"" + std::string(key ? key : "string") + "\": " + quoted(a.text); break;
    }
    out += " }";
}

void format_object(const PartObject &object, int depth, std::string &out)
{
    std::string pad(size_t(depth) * 2, ' ');
    if (object.attributes.empty() && object.members.empty()) {
        out += pad + "{ \"name\": " + quoted_utf8(object.name) + (object.is_group ? ", \"members\": []" : "") + " }";
        return;
    }
    std::string inner = pad + "  ";
    out += pad + "{\n" + inner + "\"name\": " + quoted_utf8(object.name);
    if (!object.attributes.empty()) {
        out += ",\n" + inner + "\"attributes\": [\n";
        for (size_t i = 0; i < object.attributes.size(); ++i) {
            out += inner + "  ";
            format_attribute(object.attributes[i], out);
            out += i + 1 < object.attributes.size() ? ",\n" : "\n";
        }
        out += inner + "]";
    }
    if (object.is_group) {
        if (object.members.empty()) {
            out += ",\n" + inner + "\"members\": []";
        } else {
            out += ",\n" + inner + "\"members\": [\n";
            for (size_t i = 0; i < object.members.size(); ++i) {
                format_object(object.members[i], depth + 2, out);
                out += i + 1 < object.members.size() ? ",\n" : "\n";
            }
            out += inner + "]";
        }
    }
    out += "\n" + pad + "}";
}

} // namespace

std::string part_format(const Part &part)
{
    std::string out = "{";
    if (part.has_setup) {
        out += "\n  \"program_root\": ";
        std::string root;
        format_object(part.root, 1, root);
        out += root.substr(2); // the key already holds the indentation
        out += "\n";
    }
    out += "}\n";
    return out;
}
