// The one translation unit that includes nlohmann/json.
#include "part_file.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "libhostcore.h"
#include "sim_control.h"
#include "text/cp1251.h"

using json = nlohmann::ordered_json;
using value_json = nlohmann::json; // the reader's scalars: no order to keep

namespace {

// Programs nest at most 200 deep, the program root the first: deeper is no
// CAM setup, and every walk over the tree (placing, writing) goes down it.
enum { NESTING_MAX = 200 };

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

// 0x98, the one byte code page 1251 leaves undefined, is kept as U+0098
// (as Windows maps it), written "\u0098", so a part saved with any byte
// the plug-in wrote reads back the same.
const char undefined_1251 = '\x98';
const char undefined_as_utf8[] = "\xC2\x98";

std::string from_cp1251(const std::string &cp1251)
{
    std::string out;
    size_t at = 0;
    for (size_t next; (next = cp1251.find(undefined_1251, at)) != std::string::npos; at = next + 1)
        out += simtext::cp1251_to_utf8(std::string_view(cp1251).substr(at, next - at)) + undefined_as_utf8;
    return out + simtext::cp1251_to_utf8(std::string_view(cp1251).substr(at));
}

bool to_cp1251(const std::string &utf8, std::string &out, simtext::Refusal &why)
{
    out.clear();
    size_t at = 0;
    for (;;) {
        size_t next = utf8.find(undefined_as_utf8, at);
        std::string piece;
        if (!simtext::utf8_to_cp1251(std::string_view(utf8).substr(at, next - at), piece, &why)) {
            why.offset += at;
            return false;
        }
        out += piece;
        if (next == std::string::npos)
            return true;
        out += undefined_1251;
        at = next + 2;
    }
}

// Counts how far the parser has read, so that every value can be given its
// line and column when something is wrong with it.
struct CountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    const char *at = nullptr;
    const char **furthest = nullptr;

    reference operator*() const { return *at; }
    CountingIterator &operator++()
    {
        ++at;
        if (at > *furthest)
            *furthest = at;
        return *this;
    }
    CountingIterator operator++(int)
    {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator &other) const { return at == other.at; }
    bool operator!=(const CountingIterator &other) const { return at != other.at; }
};

// What a value is, in a user's words.
const char *json_kind(const value_json &value)
{
    switch (value.type()) {
    case value_json::value_t::null: return "null";
    case value_json::value_t::object: return "an object";
    case value_json::value_t::array: return "a list";
    case value_json::value_t::string: return "a text";
    case value_json::value_t::boolean: return "true or false";
    case value_json::value_t::number_integer:
    case value_json::value_t::number_unsigned:
    case value_json::value_t::number_float: return "a number";
    default: return "binary data";
    }
}

// A byte string as a message shows it: bytes that are no UTF-8 as \xHH.
std::string readable(const std::string &bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        size_t next = i;
        char32_t c;
        if (simtext::utf8_next(bytes, next, c)) {
            out.append(bytes, i, next - i);
            i = next;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(bytes[i]));
            out += hex;
            ++i;
        }
    }
    return out;
}

// A scalar value as the reader keeps it until it knows where it belongs
// (a container stands for itself only by its kind).
struct Scalar {
    value_json value;      // null when a container
    const char *kind; // json_kind, or "a list" / "an object"
    size_t offset = 0;
    bool container = false;
};

// Reads the part while the parser goes: no document is built, every check
// is made as soon as what it needs has been read, and a value is placed by
// its byte offset, turned into a line only for the message.
class PartReader : public nlohmann::json_sax<value_json> {
public:
    PartReader(const std::string &text, const char **furthest, Part &out)
        : text_(text), furthest_(furthest), part_(out)
    {
        frames_.reserve(64);
        names_.reserve(1024);
    }

    PartFileError error;
    bool failed = false;

    bool null() override { return scalar(value_json(nullptr)); }
    bool boolean(bool v) override { return scalar(value_json(v)); }
    bool number_integer(number_integer_t v) override { return scalar(value_json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(value_json(v)); }
    bool number_float(number_float_t v, const string_t &) override { return scalar(value_json(v)); }
    bool string(string_t &v) override;
    bool binary(binary_t &) override { return fail_at(here(), "binary values have no place in a part file"); }

    bool start_object(std::size_t) override;
    bool end_object() override;
    bool start_array(std::size_t) override;
    bool end_array() override;
    bool key(string_t &k) override;

    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &ex) override;

    // Called after a successful parse.
    bool finish();

private:
    enum Kind { TOP, OBJECT, MEMBERS, ATTRIBUTES, ATTRIBUTE, SKIP };

    struct KeySeen {
        std::string key;
        size_t offset; // of its value
    };

    struct Frame {
        Kind kind = TOP;
        size_t offset = 0; // where it starts
        int skipped = 0;   // SKIP: containers still open inside
        std::vector<KeySeen> keys;
        std::string key;   // the key whose value comes next
        // OBJECT
        PartObject object;
        bool named = false, root = false;
        size_t name_offset = 0;
        // An error that names the object, waiting for its name.
        bool pending = false;
        size_t pending_offset = 0;
        std::string pending_what; // follows "NAME"
        // ATTRIBUTE
        bool titled = false;
        Scalar title, value;
        std::string value_key;
        bool problem_key = false, problem_unknown = false;
        std::string problem, problem_first;
        size_t problem_offset = 0;
    };

    size_t here() const
    {
        // The parser may have read one character past a number; the value
        // ends at the last character before any blanks.
        size_t end = size_t(*furthest_ - text_.data());
        while (end > 0 && std::isspace(static_cast<unsigned char>(text_[end - 1])))
            --end;
        return end > 0 ? end - 1 : 0;
    }

    int line_of(size_t offset) const
    {
        return 1 + int(std::count(text_.begin(), text_.begin() + long(std::min(offset, text_.size())), '\n'));
    }

    int column_of(size_t offset) const
    {
        size_t start = text_.rfind('\n', offset > 0 ? offset - 1 : 0);
        start = (start == std::string::npos || offset == 0) ? 0 : start + 1;
        int column = 1;
        for (size_t i = start; i < offset && i < text_.size(); ++i)
            if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80)
                ++column;
        return column;
    }

    bool fail_at(size_t offset, const std::string &what)
    {
        if (!failed) {
            error.line = line_of(offset);
            error.what = what;
            failed = true;
        }
        return false;
    }

    // An error that starts with the object's name: now, or once it is read.
    bool fail_named(Frame &object, size_t offset, const std::string &what)
    {
        if (object.named)
            return fail_at(offset, "\"" + object.object.name + "\"" + what);
        if (!object.pending) {
            object.pending = true;
            object.pending_offset = offset;
            object.pending_what = what;
        }
        return true;
    }

    Frame &top() { return frames_[depth_ - 1]; }

    Frame &push(Kind kind, size_t offset)
    {
        if (depth_ == frames_.size())
            frames_.emplace_back();
        Frame &f = frames_[depth_++];
        f.kind = kind;
        f.offset = offset;
        f.skipped = 0;
        f.keys.clear();
        f.key.clear();
        if (kind == OBJECT) {
            f.object = PartObject();
            f.named = f.root = f.pending = false;
        } else if (kind == ATTRIBUTE) {
            f.titled = f.problem_key = f.problem_unknown = false;
            f.value_key.clear();
        }
        return f;
    }

    // The object a frame's attribute or list belongs to.
    Frame &owner(size_t index) { return frames_[index]; }

    bool value_in(const Scalar &v);
    bool object_done(Frame &f);
    bool attribute_done(Frame &f, Frame &owner);
    bool text_in_1251(const std::string &utf8, size_t offset, const std::string &what, std::string &out,
                      Frame &owner);
    bool check_key(Frame &f, const std::string &k);

    // Inside a skipped value containers are only counted, so that its end is found.
    bool open_skipped()
    {
        if (depth_ == 0 || top().kind != SKIP)
            return false;
        ++top().skipped;
        return true;
    }

    bool close_skipped()
    {
        Frame &f = top();
        if (f.kind != SKIP || f.skipped == 0)
            return false;
        --f.skipped;
        return true;
    }

    Scalar container(const char *kind) const
    {
        Scalar v;
        v.kind = kind;
        v.container = true;
        v.offset = here();
        return v;
    }

    bool scalar(value_json v)
    {
        Scalar s;
        s.kind = json_kind(v);
        s.value = std::move(v);
        s.offset = here();
        return value_in(s);
    }

    const std::string &text_;
    const char **furthest_;
    Part &part_;
    std::vector<Frame> frames_;
    size_t depth_ = 0;
    int levels_ = 0; // objects open
    bool seen_root_value_ = false;
    std::unordered_map<std::string, size_t> names_; // name -> offset of the name
};

bool PartReader::string(string_t &v)
{
    Scalar s;
    s.kind = "a text";
    s.offset = here();
    // The common case, a name or a text, needs no copy into a value.
    if (depth_ > 0 && top().kind == OBJECT && top().key == "name" && !v.empty()) {
        Frame &f = top();
        f.keys.back().offset = s.offset;
        if (v.find('\0') != std::string::npos)
            return fail_at(s.offset, "the name \"" + v.substr(0, v.find('\0')) + "...\" holds a NUL character (\\u0000)");
        auto placed = names_.emplace(v, s.offset);
        if (!placed.second)
            return fail_at(s.offset, "the name \"" + v + "\" is already used at line " +
                                         std::to_string(line_of(placed.first->second)));
        f.object.name = std::move(v);
        f.named = true;
        f.name_offset = s.offset;
        if (f.pending)
            return fail_at(f.pending_offset, "\"" + f.object.name + "\"" + f.pending_what);
        return true;
    }
    s.value = value_json(std::move(v));
    return value_in(s);
}

bool PartReader::check_key(Frame &f, const std::string &k)
{
    for (const KeySeen &seen : f.keys)
        if (seen.key == k)
            return fail_at(here(), "the key \"" + k + "\" appears twice in one object (first at line " +
                                       std::to_string(line_of(seen.offset)) + ")");
    return true;
}

bool PartReader::key(string_t &k)
{
    Frame &f = top();
    if (f.kind == SKIP)
        return true;
    if (!check_key(f, k))
        return false;
    f.keys.push_back({k, 0});
    f.key = std::move(k);
    return true;
}

// A value (a scalar, or a container about to open) arrives where the top
// frame says.
bool PartReader::value_in(const Scalar &v)
{
    if (depth_ == 0) {
        seen_root_value_ = true;
        if (v.container && std::string(v.kind) == "an object")
            return true; // the top frame is pushed by start_object
        return fail_at(v.offset, "a part file is a JSON object, found " + std::string(v.kind));
    }
    Frame &f = top();
    if (!f.keys.empty() && f.kind != MEMBERS && f.kind != ATTRIBUTES && f.kind != SKIP)
        f.keys.back().offset = v.offset;
    switch (f.kind) {
    case TOP:
        if (f.key != "program_root")
            return fail_at(v.offset, "unknown key \"" + f.key + "\" (a part file holds only \"program_root\")");
        if (!v.container || std::string(v.kind) != "an object")
            return fail_at(v.offset, "a program or operation is an object with a \"name\", found " +
                                         std::string(v.kind));
        return true;
    case OBJECT:
        if (f.key == "name")
            return fail_at(v.offset, "\"name\" must be a text that is not empty");
        if (f.key == "attributes") {
            if (!v.container || std::string(v.kind) != "a list")
                return fail_named(f, v.offset, ": \"attributes\" must be a list");
            return true;
        }
        if (f.key == "members") {
            if (!v.container || std::string(v.kind) != "a list")
                return fail_named(f, v.offset, ": \"members\" must be a list");
            f.object.is_group = true;
            return true;
        }
        return fail_named(f, v.offset, ": unknown key \"" + f.key +
                                           "\" (an object has \"name\", \"attributes\" and, for a program, \"members\")");
    case MEMBERS:
        if (!v.container || std::string(v.kind) != "an object")
            return fail_at(v.offset, "a program or operation is an object with a \"name\", found " +
                                         std::string(v.kind));
        return true;
    case ATTRIBUTES:
        if (!v.container || std::string(v.kind) != "an object")
            return fail_named(owner(depth_ - 2), v.offset,
                              ": an attribute is an object with a \"title\" and a value, found " + std::string(v.kind));
        return true;
    case ATTRIBUTE:
        if (f.key == "title") {
            f.titled = true;
            f.title = v;
            return true;
        }
        // The checks need the title, which may come later: kept until the end.
        if (!f.problem_key) {
            if (!kind_type(f.key)) {
                f.problem_key = f.problem_unknown = true;
                f.problem = f.key;
                f.problem_offset = v.offset;
            } else if (!f.value_key.empty()) {
                f.problem_key = true;
                f.problem = f.key;
                f.problem_first = f.value_key;
                f.problem_offset = v.offset;
            }
        }
        if (f.value_key.empty() && kind_type(f.key)) {
            f.value_key = f.key;
            f.value = v;
        }
        return true;
    case SKIP:
        return true;
    }
    return true;
}

bool PartReader::start_object(std::size_t)
{
    if (open_skipped())
        return true;
    Scalar v = container("an object");
    if (!value_in(v))
        return false;
    if (depth_ == 0) {
        push(TOP, v.offset);
        return true;
    }
    Kind parent = top().kind;
    if (parent == ATTRIBUTES) {
        push(ATTRIBUTE, v.offset);
        return true;
    }
    if (parent != MEMBERS && parent != TOP) {
        // A value with no place here; what is wrong with it is noted.
        push(SKIP, v.offset);
        return true;
    }
    // TOP's program_root or a member: a program or an operation.
    if (levels_ >= NESTING_MAX)
        return fail_at(v.offset, "programs nested more than " + std::to_string(NESTING_MAX) +
                                     " deep (the program root is the first level)");
    ++levels_;
    Frame &f = push(OBJECT, v.offset);
    f.root = parent == TOP;
    return true;
}

bool PartReader::start_array(std::size_t)
{
    if (open_skipped())
        return true;
    Scalar v = container("a list");
    if (!value_in(v))
        return false;
    Frame &f = top();
    if (f.kind == OBJECT && f.key == "attributes") {
        push(ATTRIBUTES, v.offset);
        return true;
    }
    if (f.kind == OBJECT && f.key == "members") {
        push(MEMBERS, v.offset);
        return true;
    }
    push(SKIP, v.offset);
    return true;
}

bool PartReader::end_array()
{
    if (!close_skipped())
        --depth_;
    return true;
}

bool PartReader::end_object()
{
    if (close_skipped())
        return true;
    Frame &f = top();
    if (f.kind == SKIP) {
        --depth_;
        return true;
    }
    if (f.kind == ATTRIBUTE) {
        if (!attribute_done(f, owner(depth_ - 3)))
            return false;
        --depth_;
        return true;
    }
    if (f.kind == OBJECT) {
        if (!object_done(f))
            return false;
        --levels_;
        --depth_;
        return true;
    }
    --depth_; // TOP
    return true;
}

bool PartReader::object_done(Frame &f)
{
    if (!f.named)
        return fail_at(f.offset, "an object without \"name\"");
    if (f.root && !f.object.is_group)
        return fail_at(f.offset, "the program root \"" + f.object.name +
                                     "\" is a group: it needs \"members\" (an empty list will do)");
    if (f.root) {
        part_.has_setup = true;
        part_.root = std::move(f.object);
    } else {
        // The members list is the frame below, its object the one below that.
        frames_[depth_ - 3].object.members.push_back(std::move(f.object));
    }
    return true;
}

bool PartReader::text_in_1251(const std::string &utf8, size_t offset, const std::string &what,
                              std::string &out, Frame &owner)
{
    simtext::Refusal why;
    if (!to_cp1251(utf8, out, why))
        return fail_named(owner, offset, what + ": " + why.what) && false;
    // The host's texts end at a NUL: the rest would be lost unseen.
    if (out.find('\0') != std::string::npos)
        return fail_named(owner, offset, what + ": holds a NUL character (\\u0000)") && false;
    return true;
}

bool PartReader::attribute_done(Frame &f, Frame &owner)
{
    if (!f.titled)
        return fail_named(owner, f.offset, ": an attribute without \"title\"");
    if (!f.title.value.is_string() || f.title.value.get_ref<const std::string &>().empty())
        return fail_named(owner, f.title.offset, ": \"title\" must be a text that is not empty");
    const std::string &shown = f.title.value.get_ref<const std::string &>();
    PartAttribute out;
    if (!text_in_1251(shown, f.title.offset, ": the title", out.title, owner))
        return !failed;
    if (out.title.size() > HOST_ATTR_TITLE_SIZE - 1)
        return fail_named(owner, f.title.offset, ": the title \"" + shown + "\" has " +
                                                     std::to_string(out.title.size()) + " characters, at most " +
                                                     std::to_string(HOST_ATTR_TITLE_SIZE - 1) + " fit");
    for (const PartAttribute &earlier : owner.object.attributes)
        if (earlier.title == out.title)
            return fail_named(owner, f.title.offset, " has two attributes titled \"" + shown + "\"");
    std::string who = ", attribute \"" + shown + "\"";
    if (f.problem_key) {
        if (f.problem_unknown)
            return fail_named(owner, f.problem_offset,
                              who + ": unknown key \"" + f.problem +
                                  "\" (the value is one of integer, real, time, null, string, reference)");
        return fail_named(owner, f.problem_offset,
                          who + ": has both \"" + f.problem_first + "\" and \"" + f.problem +
                              "\"; an attribute has one value");
    }
    if (f.value_key.empty())
        return fail_named(owner, f.offset, who + ": no value (one of integer, real, time, null, string, reference)");

    const value_json &v = f.value.value;
    size_t at = f.value.offset;
    out.type = kind_type(f.value_key);
    bool container = f.value.container;
    switch (out.type) {
    case HOST_ATTR_INTEGER:
        if (!container && v.is_number_integer() && v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX &&
            !(v.is_number_unsigned() && v.get<unsigned long long>() > INT_MAX)) {
            out.integer = v.get<int>();
            break;
        }
        return fail_named(owner, at, who + ": an integer value is a whole number from " + std::to_string(INT_MIN) +
                                         " to " + std::to_string(INT_MAX) + ", found " +
                                         (container ? std::string(f.value.kind) : v.dump()));
    case HOST_ATTR_REAL:
        if (!container && v.is_number()) {
            out.real = v.get<double>();
            break;
        }
        return fail_named(owner, at, who + ": a real value is a number, found " + std::string(f.value.kind));
    case HOST_ATTR_NULL:
        if (!container && v.is_boolean() && v.get<bool>())
            break;
        return fail_named(owner, at, who + ": a null attribute is written \"null\": true");
    default: // time, string, reference: texts
        if (container || !v.is_string())
            return fail_named(owner, at, who + ": a " + f.value_key + " value is a text, found " +
                                             std::string(f.value.kind));
        if (!text_in_1251(v.get_ref<const std::string &>(), at, who, out.text, owner))
            return !failed;
        if (out.text.size() > HOST_ATTR_TEXT_MAX)
            return fail_named(owner, at, who + ": the value has " + std::to_string(out.text.size()) +
                                             " characters, at most " + std::to_string(int(HOST_ATTR_TEXT_MAX)) + " fit");
        if (out.type == HOST_ATTR_TIME && !sim_date_time_text_valid(out.text.c_str()))
            return fail_named(owner, at, who + ": a time value is a date and time of day, \"YYYY-MM-DD HH:MM\" or "
                                             "\"YYYY-MM-DD HH:MM:SS\", found " + v.dump());
        break;
    }
    if (!owner.pending)
        owner.object.attributes.push_back(std::move(out));
    return true;
}

bool PartReader::parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &ex)
{
    // nlohmann words it "[json.exception.parse_error.101] parse error at line
    // L, column C: what" or "[json.exception.out_of_range.406] what": the
    // library's prefixes are no help to a user, and the place is ours.
    std::string what = ex.what();
    if (what.compare(0, 16, "[json.exception.") == 0 && what.find("] ") != std::string::npos)
        what = what.substr(what.find("] ") + 2);
    if (what.compare(0, 11, "parse error") == 0 && what.find(": ") != std::string::npos)
        what = what.substr(what.find(": ") + 2);
    size_t at = position > 0 ? position - 1 : 0;
    if (at >= text_.size()) {
        // The end of the input: the last line that holds anything.
        at = text_.size();
        while (at > 0 && std::isspace(static_cast<unsigned char>(text_[at - 1])))
            --at;
        at = at > 0 ? at - 1 : 0;
    }
    // The parser may have read on over blanks: the column of what it read last.
    while (at > 0 && std::isspace(static_cast<unsigned char>(text_[at])))
        --at;
    return fail_at(at, "not valid JSON at column " + std::to_string(column_of(at)) + ": " + readable(what));
}

bool PartReader::finish()
{
    if (failed)
        return false;
    if (!seen_root_value_)
        return fail_at(0, "not valid JSON: the file is empty");
    return true;
}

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

bool part_parse(const std::string &text, Part &out, PartFileError &error)
{
    out = Part();
    // nlohmann takes a NUL for the end of the input: the rest of the file
    // would be dropped unseen.
    size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        error.line = 1 + int(std::count(text.begin(), text.begin() + long(nul), '\n'));
        error.what = "a NUL byte: a part file is text (write a NUL in a text as \\u0000)";
        return false;
    }
    const char *furthest = text.data();
    PartReader reader(text, &furthest, out);
    CountingIterator first{text.data(), &furthest};
    CountingIterator last{text.data() + text.size(), &furthest};
    bool parsed = value_json::sax_parse(first, last, &reader) && reader.finish();
    if (!parsed) {
        error = reader.error;
        if (error.what.empty()) {
            error.line = 1;
            error.what = "not valid JSON";
        }
        out = Part();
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
