// The one translation unit that includes nlohmann/json.
#include "part_file.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <iterator>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "libhostcore.h"
#include "sim_control.h"
#include "text/cp1251.h"

using json = nlohmann::ordered_json;

namespace {

// The host keeps attribute texts of at most 132 bytes. Deeper nesting than
// this is no CAM setup, and would cost the reader memory by the square of
// the depth and the stack of every walk over the tree.
enum { TEXT_MAX = 132, NESTING_MAX = 200 };

bool to_cp1251(const std::string &utf8, std::string &out, std::string &problem)
{
    simtext::Refusal why;
    if (simtext::utf8_to_cp1251(utf8, out, &why))
        return true;
    problem = why.what;
    return false;
}

std::string from_cp1251(const std::string &cp1251)
{
    return simtext::cp1251_to_utf8(cp1251);
}

// Reads the text through nlohmann's iterator adapter while remembering how
// far the parser has read, so that every value can be given its line.
struct TrackingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    const char *at = nullptr;
    const char **furthest = nullptr;

    reference operator*() const { return *at; }
    TrackingIterator &operator++()
    {
        ++at;
        if (at > *furthest)
            *furthest = at;
        return *this;
    }
    TrackingIterator operator++(int)
    {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator &other) const { return at == other.at; }
    bool operator!=(const TrackingIterator &other) const { return at != other.at; }
};

class LineTable {
public:
    explicit LineTable(const std::string &text)
    {
        starts_.push_back(0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n')
                starts_.push_back(i + 1);
    }
    int line_of(size_t offset) const
    {
        return int(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
    }

private:
    std::vector<size_t> starts_;
};

std::string pointer_step(const std::string &key)
{
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Builds the document like nlohmann's own DOM parser, and notes the line of
// every value and key under its JSON pointer.
class LocatingParser : public nlohmann::json_sax<json> {
public:
    LocatingParser(const std::string &text, const char **furthest, const LineTable &lines)
        : text_(text), furthest_(furthest), table_(lines)
    {
    }

    json root;
    std::map<std::string, int> lines; // pointer -> line of the value
    PartFileError error;
    bool failed = false;

    bool null() override { return add(json(nullptr)); }
    bool boolean(bool v) override { return add(json(v)); }
    bool number_integer(number_integer_t v) override { return add(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return add(json(v)); }
    bool number_float(number_float_t v, const string_t &) override { return add(json(v)); }
    bool string(string_t &v) override { return add(json(v)); }
    bool binary(binary_t &) override { return fail("binary values have no place in a part file"); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }

    bool key(string_t &k) override
    {
        json &object = *stack_.back();
        if (object.contains(k)) {
            std::string where = pointers_.back() + "/" + pointer_step(k);
            return fail("the key \"" + k + "\" appears twice in one object (first at line " +
                        std::to_string(lines[where]) + ")");
        }
        key_ = k;
        return true;
    }

    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &ex) override
    {
        // nlohmann words it "[json.exception.parse_error.101] parse error at
        // line L, column C: what"; the line is ours, from the byte position.
        std::string what = ex.what();
        size_t colon = what.find(": ");
        if (colon != std::string::npos)
            what = what.substr(colon + 2);
        size_t at = position > 0 ? position - 1 : 0;
        if (at >= text_.size()) {
            // The end of the input: the last line that holds anything.
            at = text_.size();
            while (at > 0 && std::isspace(static_cast<unsigned char>(text_[at - 1])))
                --at;
            at = at > 0 ? at - 1 : 0;
        }
        error.line = table_.line_of(at);
        error.what = "not valid JSON: " + what;
        failed = true;
        return false;
    }

private:
    int here() const
    {
        // The parser may have read one character past a number; the value
        // ends at the last character before any blanks.
        size_t end = size_t(*furthest_ - text_.data());
        while (end > 0 && std::isspace(static_cast<unsigned char>(text_[end - 1])))
            --end;
        return table_.line_of(end > 0 ? end - 1 : 0);
    }

    bool fail(const std::string &what)
    {
        error.line = here();
        error.what = what;
        failed = true;
        return false;
    }

    // Places a value at the current position; returns where it now lives.
    json *place(json value, std::string &pointer)
    {
        if (stack_.empty()) {
            root = std::move(value);
            pointer = "";
            return &root;
        }
        json &parent = *stack_.back();
        if (parent.is_array()) {
            pointer = pointers_.back() + "/" + std::to_string(parent.size());
            parent.push_back(std::move(value));
            return &parent.back();
        }
        pointer = pointers_.back() + "/" + pointer_step(key_);
        parent[key_] = std::move(value);
        return &parent[key_];
    }

    bool add(json value)
    {
        std::string pointer;
        place(std::move(value), pointer);
        lines[pointer] = here();
        return true;
    }

    bool open(json container)
    {
        if (stack_.size() >= NESTING_MAX)
            return fail("lists and objects nested more than " + std::to_string(NESTING_MAX) + " deep");
        std::string pointer;
        json *at = place(std::move(container), pointer);
        lines[pointer] = here();
        stack_.push_back(at);
        pointers_.push_back(pointer);
        return true;
    }

    bool close()
    {
        stack_.pop_back();
        pointers_.pop_back();
        return true;
    }

    const std::string &text_;
    const char **furthest_;
    const LineTable &table_;
    std::vector<json *> stack_;
    std::vector<std::string> pointers_;
    std::string key_;
};

struct AttributeKind {
    const char *key;
    int type;
};

static const AttributeKind attribute_kinds[] = {
    {"integer", HOST_ATTR_INTEGER},
    {"real", HOST_ATTR_REAL},
    {"time", HOST_ATTR_TIME},
    {"null", HOST_ATTR_NULL},
    {"string", HOST_ATTR_STRING},
    {"reference", HOST_ATTR_REFERENCE},
    {nullptr, 0},
};

const char *kind_key(int type)
{
    for (const AttributeKind *k = attribute_kinds; k->key; ++k)
        if (k->type == type)
            return k->key;
    return nullptr;
}

int kind_type(const std::string &key)
{
    for (const AttributeKind *k = attribute_kinds; k->key; ++k)
        if (key == k->key)
            return k->type;
    return 0;
}

const char *json_kind(const json &value)
{
    switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "a list";
    case json::value_t::string: return "a text";
    case json::value_t::boolean: return "true or false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    default: return "binary data";
    }
}

class PartReader {
public:
    PartReader(const std::map<std::string, int> &lines) : lines_(lines) {}

    PartFileError error;

    bool read(const json &document, Part &out)
    {
        if (!document.is_object())
            return fail("", "a part file is a JSON object, found " + std::string(json_kind(document)));
        for (auto it = document.begin(); it != document.end(); ++it)
            if (it.key() != "program_root")
                return fail("/" + pointer_step(it.key()),
                            "unknown key \"" + it.key() + "\" (a part file holds only \"program_root\")");
        out = Part();
        auto root = document.find("program_root");
        if (root == document.end())
            return true; // a part without CAM setup
        out.has_setup = true;
        if (!read_object(*root, "/program_root", out.root))
            return false;
        if (!out.root.is_group)
            return fail("/program_root", "the program root \"" + out.root.name +
                                             "\" is a group: it needs \"members\" (an empty list will do)");
        return true;
    }

private:
    int line_of(const std::string &pointer) const
    {
        // A pointer to something missing: the line of its container.
        std::string p = pointer;
        for (;;) {
            auto it = lines_.find(p);
            if (it != lines_.end())
                return it->second;
            if (p.empty())
                return 1;
            p = p.substr(0, p.rfind('/'));
        }
    }

    bool fail(const std::string &pointer, const std::string &what)
    {
        error.line = line_of(pointer);
        error.what = what;
        return false;
    }

    bool text_in_1251(const json &value, const std::string &pointer, const std::string &what,
                      std::string &out)
    {
        std::string problem;
        if (!to_cp1251(value.get<std::string>(), out, problem))
            return fail(pointer, what + ": " + problem);
        // The host's texts end at a NUL: the rest would be lost unseen.
        if (out.find('\0') != std::string::npos)
            return fail(pointer, what + ": holds a NUL character (\\u0000)");
        return true;
    }

    bool read_object(const json &value, const std::string &pointer, PartObject &out)
    {
        if (!value.is_object())
            return fail(pointer, "a program or operation is an object with a \"name\", found " +
                                     std::string(json_kind(value)));
        auto name = value.find("name");
        if (name == value.end())
            return fail(pointer, "an object without \"name\"");
        if (!name->is_string() || name->get<std::string>().empty())
            return fail(pointer + "/name", "\"name\" must be a text that is not empty");
        out.name = name->get<std::string>();
        if (out.name.find('\0') != std::string::npos)
            return fail(pointer + "/name", "the name \"" + out.name.substr(0, out.name.find('\0')) +
                                               "...\" holds a NUL character (\\u0000)");
        auto seen = names_.find(out.name);
        if (seen != names_.end())
            return fail(pointer + "/name", "the name \"" + out.name + "\" is already used at line " +
                                               std::to_string(seen->second));
        names_[out.name] = line_of(pointer + "/name");

        for (auto it = value.begin(); it != value.end(); ++it)
            if (it.key() != "name" && it.key() != "members" && it.key() != "attributes")
                return fail(pointer + "/" + pointer_step(it.key()),
                            "\"" + out.name + "\": unknown key \"" + it.key() +
                                "\" (an object has \"name\", \"attributes\" and, for a program, \"members\")");

        auto attributes = value.find("attributes");
        if (attributes != value.end()) {
            if (!attributes->is_array())
                return fail(pointer + "/attributes", "\"" + out.name + "\": \"attributes\" must be a list");
            for (size_t i = 0; i < attributes->size(); ++i) {
                PartAttribute attribute;
                if (!read_attribute((*attributes)[i], pointer + "/attributes/" + std::to_string(i), out,
                                    attribute))
                    return false;
                out.attributes.push_back(attribute);
            }
        }

        auto members = value.find("members");
        if (members != value.end()) {
            if (!members->is_array())
                return fail(pointer + "/members", "\"" + out.name + "\": \"members\" must be a list");
            out.is_group = true;
            for (size_t i = 0; i < members->size(); ++i) {
                PartObject member;
                if (!read_object((*members)[i], pointer + "/members/" + std::to_string(i), member))
                    return false;
                out.members.push_back(std::move(member));
            }
        }
        return true;
    }

    bool read_attribute(const json &value, const std::string &pointer, const PartObject &owner,
                        PartAttribute &out)
    {
        std::string who = "\"" + owner.name + "\"";
        if (!value.is_object())
            return fail(pointer, who + ": an attribute is an object with a \"title\" and a value, found " +
                                     std::string(json_kind(value)));
        auto title = value.find("title");
        if (title == value.end())
            return fail(pointer, who + ": an attribute without \"title\"");
        if (!title->is_string() || title->get<std::string>().empty())
            return fail(pointer + "/title", who + ": \"title\" must be a text that is not empty");
        if (!text_in_1251(*title, pointer + "/title", who + ": the title", out.title))
            return false;
        std::string shown = title->get<std::string>();
        if (out.title.size() > HOST_ATTR_TITLE_SIZE - 1)
            return fail(pointer + "/title", who + ": the title \"" + shown + "\" has " +
                                                std::to_string(out.title.size()) + " characters, at most " +
                                                std::to_string(HOST_ATTR_TITLE_SIZE - 1) + " fit");
        for (const PartAttribute &earlier : owner.attributes)
            if (earlier.title == out.title)
                return fail(pointer + "/title", who + " has two attributes titled \"" + shown + "\"");
        who += ", attribute \"" + shown + "\"";

        std::string kind;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() == "title")
                continue;
            if (!kind_type(it.key()))
                return fail(pointer + "/" + pointer_step(it.key()),
                            who + ": unknown key \"" + it.key() +
                                "\" (the value is one of integer, real, time, null, string, reference)");
            if (!kind.empty())
                return fail(pointer + "/" + pointer_step(it.key()),
                            who + ": has both \"" + kind + "\" and \"" + it.key() + "\"; an attribute has one value");
            kind = it.key();
        }
        if (kind.empty())
            return fail(pointer, who + ": no value (one of integer, real, time, null, string, reference)");

        const json &v = value[kind];
        std::string at = pointer + "/" + kind;
        out.type = kind_type(kind);
        switch (out.type) {
        case HOST_ATTR_INTEGER:
            if (v.is_number_integer() && v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX &&
                !(v.is_number_unsigned() && v.get<unsigned long long>() > INT_MAX)) {
                out.integer = v.get<int>();
                return true;
            }
            return fail(at, who + ": an integer value is a whole number from " + std::to_string(INT_MIN) +
                                " to " + std::to_string(INT_MAX) + ", found " + v.dump());
        case HOST_ATTR_REAL:
            if (v.is_number()) {
                out.real = v.get<double>();
                return true;
            }
            return fail(at, who + ": a real value is a number, found " + std::string(json_kind(v)));
        case HOST_ATTR_NULL:
            if (v.is_boolean() && v.get<bool>())
                return true;
            return fail(at, who + ": a null attribute is written \"null\": true");
        default: // time, string, reference: texts
            if (!v.is_string())
                return fail(at, who + ": a " + kind + " value is a text, found " + std::string(json_kind(v)));
            if (!text_in_1251(v, at, who, out.text))
                return false;
            if (out.text.size() > TEXT_MAX)
                return fail(at, who + ": the value has " + std::to_string(out.text.size()) + " characters, at most " +
                                    std::to_string(int(TEXT_MAX)) + " fit");
            if (out.type == HOST_ATTR_TIME && !sim_date_time_text_valid(out.text.c_str()))
                return fail(at, who + ": a time value is a date and time of day, \"YYYY-MM-DD HH:MM\" or "
                                      "\"YYYY-MM-DD HH:MM:SS\", found " + v.dump());
            return true;
        }
    }

    const std::map<std::string, int> &lines_;
    std::map<std::string, int> names_; // name -> line
};

std::string quoted(const std::string &cp1251)
{
    return json(from_cp1251(cp1251)).dump(-1, ' ', false, json::error_handler_t::replace);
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

bool part_parse(const std::string &text, Part &out, PartFileError &error)
{
    LineTable table(text);
    const char *furthest = text.data();
    LocatingParser parser(text, &furthest, table);
    TrackingIterator first{text.data(), &furthest};
    TrackingIterator last{text.data() + text.size(), &furthest};
    bool parsed = json::sax_parse(first, last, &parser);
    if (!parsed || parser.failed) {
        error = parser.error;
        if (error.what.empty()) {
            error.line = 1;
            error.what = "not valid JSON";
        }
        return false;
    }
    PartReader reader(parser.lines);
    if (!reader.read(parser.root, out)) {
        error = reader.error;
        return false;
    }
    return true;
}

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
