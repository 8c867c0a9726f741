// Reading a part file.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "part_reader.h"
#include "text/cp1251.h"

namespace partfile {

ValueKind kind_of(const value_json &value)
{
    switch (value.type()) {
    case value_json::value_t::null: return VALUE_NULL;
    case value_json::value_t::object: return VALUE_OBJECT;
    case value_json::value_t::array: return VALUE_LIST;
    case value_json::value_t::string: return VALUE_TEXT;
    case value_json::value_t::boolean: return VALUE_BOOLEAN;
    case value_json::value_t::number_integer:
    case value_json::value_t::number_unsigned:
    case value_json::value_t::number_float: return VALUE_NUMBER;
    default: return VALUE_BINARY;
    }
}

std::string kind_words(ValueKind kind)
{
    switch (kind) {
    case VALUE_NULL: return "null";
    case VALUE_OBJECT: return "an object";
    case VALUE_LIST: return "a list";
    case VALUE_TEXT: return "a text";
    case VALUE_BOOLEAN: return "true or false";
    case VALUE_NUMBER: return "a number";
    case VALUE_BINARY: break;
    }
    return "binary data";
}

size_t names_in(const std::string &text)
{
    // A file of nothing but the word would ask for buckets beyond its own
    // size; past a million objects the index grows as it goes.
    static const size_t most = size_t(1) << 20;
    // Found by its 'm', far rarer in a part file than the quotes a search
    // for the whole key stops at: memchr goes at the speed of memory.
    size_t count = 0;
    const char *start = text.data(), *end = start + text.size();
    for (const char *m = start; count < most && (m = static_cast<const char *>(std::memchr(m, 'm', size_t(end - m))));
         ++m)
        if (m - start >= 3 && end - m >= 3 && std::memcmp(m - 3, "\"na", 3) == 0 && std::memcmp(m + 1, "e\"", 2) == 0)
            ++count;
    return count;
}

size_t titles_ahead(const std::string &text, size_t from)
{
    // The shortest attribute, {"title":"T","real":1}, and its comma.
    static const size_t shortest = 23;
    size_t count = 0;
    int depth = 0;
    const char *p = text.data() + std::min(from, text.size()), *end = text.data() + text.size();
    const size_t most = size_t(end - p) / shortest;
    while (p < end && depth >= 0) {
        char c = *p++;
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '"') {
            const char *start = p;
            for (;;) {
                const char *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
                if (!quote)
                    return std::min(count, most);
                p = quote + 1;
                const char *slash = quote;
                while (slash > start && slash[-1] == '\\')
                    --slash;
                if ((quote - slash) % 2 == 0)
                    break; // not escaped
            }
            if (depth == 1 && p - 1 - start == 5 && std::memcmp(start, "title", 5) == 0)
                ++count;
        }
    }
    return std::min(count, most);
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

bool PartReader::string(string_t &v)
{
    Scalar s;
    s.kind = VALUE_TEXT;
    s.offset = here();
    // The common case, a name or a text, needs no copy into a value.
    if (depth_ > 0 && top().kind == OBJECT && top().key == "name" && !v.empty()) {
        Frame &f = top();
        f.keys.back().offset = s.offset;
        if (v.find('\0') != std::string::npos)
            return fail_at(s.offset, "the name \"" + v.substr(0, v.find('\0')) + "...\" holds a NUL character (\\u0000)");
        auto placed = names_.emplace(std::piecewise_construct, std::forward_as_tuple(v.data(), v.size()),
                                     std::forward_as_tuple(s.offset));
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
    auto key_of = [](const KeySeen &seen) -> const std::string & { return seen.key; };
    size_t seen = f.repeated_keys.find(f.keys, key_of, k);
    if (seen < f.keys.size())
        return fail_at(here(), "the key \"" + k + "\" appears twice in one object (first at line " +
                                   std::to_string(line_of(f.keys[seen].offset)) + ")");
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
    f.repeated_keys.added(f.keys);
    f.key = std::move(k);
    return true;
}

// A value (a scalar, or a container about to open) arrives where the top
// frame says.
bool PartReader::value_in(Scalar &v)
{
    if (depth_ == 0) {
        seen_root_value_ = true;
        if (v.kind == VALUE_OBJECT)
            return true; // the top frame is pushed by start_object
        return fail_at(v.offset, "a part file is a JSON object, found " + kind_words(v.kind));
    }
    Frame &f = top();
    if (!f.keys.empty() && f.kind != MEMBERS && f.kind != ATTRIBUTES && f.kind != SKIP)
        f.keys.back().offset = v.offset;
    switch (f.kind) {
    case TOP:
        if (f.key != "program_root")
            return fail_at(v.offset, "unknown key \"" + f.key + "\" (a part file holds only \"program_root\")");
        if (v.kind != VALUE_OBJECT)
            return fail_at(v.offset, "a program or operation is an object with a \"name\", found " +
                                         kind_words(v.kind));
        return true;
    case OBJECT:
        return object_value_in(f, v);
    case MEMBERS:
        if (v.kind != VALUE_OBJECT)
            return fail_at(v.offset, "a program or operation is an object with a \"name\", found " +
                                         kind_words(v.kind));
        return true;
    case ATTRIBUTES:
        if (v.kind != VALUE_OBJECT)
            return object_error(owner(depth_ - 2), v.offset,
                              ": an attribute is an object with a \"title\" and a value, found " + kind_words(v.kind));
        return true;
    case ATTRIBUTE:
        return attribute_value_in(f, v);
    case SKIP:
        return true;
    }
    return true;
}

bool PartReader::object_value_in(Frame &f, const Scalar &v)
{
    if (f.key == "name")
        return fail_at(v.offset, "\"name\" must be a text that is not empty");
    if (f.key == "attributes") {
        if (v.kind != VALUE_LIST)
            return object_error(f, v.offset, ": \"attributes\" must be a list");
        return true;
    }
    if (f.key == "members") {
        if (v.kind != VALUE_LIST)
            return object_error(f, v.offset, ": \"members\" must be a list");
        f.object.is_group = true;
        return true;
    }
    return object_error(f, v.offset, ": unknown key \"" + f.key +
                                       "\" (an object has \"name\", \"attributes\" and, for a program, \"members\")");
}

bool PartReader::attribute_value_in(Frame &f, Scalar &v)
{
    if (f.key == "title") {
        f.titled = true;
        f.title = std::move(v);
        return true;
    }
    // The checks need the title, which may come later: kept until the end.
    int type = kind_type(f.key);
    if (!f.problem_key) {
        if (!type) {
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
    if (f.value_key.empty() && type) {
        f.value_key = f.key;
        f.value = std::move(v);
    }
    return true;
}

bool PartReader::start_object(std::size_t)
{
    if (open_skipped())
        return true;
    Scalar v = container(VALUE_OBJECT);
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
    Scalar v = container(VALUE_LIST);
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
        while (at > 0 && json_blank(text_[at - 1]))
            --at;
        at = at > 0 ? at - 1 : 0;
    }
    // The parser may have read on over blanks: the column of what it read last.
    while (at > 0 && json_blank(text_[at]))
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

} // namespace partfile

using namespace partfile;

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
