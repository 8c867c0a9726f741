// An attribute's value, checked once its object in the part file has closed.
#include <climits>

#include "libhostcore.h"
#include "part_reader.h"
#include "sim_control.h"
#include "text/cp1251.h"

namespace partfile {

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
    // Most texts hold no 0x98: converted whole, with no piece to append.
    if (utf8.find(undefined_as_utf8) == std::string::npos)
        return simtext::utf8_to_cp1251(utf8, out, &why);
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

namespace {

// A text as the host keeps it; false with what is wrong with it.
bool host_text(const std::string &utf8, std::string &out, std::string &problem)
{
    simtext::Refusal why;
    if (!to_cp1251(utf8, out, why)) {
        problem = why.what;
        return false;
    }
    // The host's texts end at a NUL: the rest would be lost unseen.
    if (out.find('\0') != std::string::npos) {
        problem = "holds a NUL character (\\u0000)";
        return false;
    }
    return true;
}

const std::string &title_of(const PartAttribute &attribute)
{
    return attribute.title;
}

} // namespace

namespace {

// ", attribute "TITLE"": built only for a message, not for every attribute.
std::string who(const Scalar &title)
{
    return ", attribute \"" + title.value.get_ref<const std::string &>() + "\"";
}

} // namespace

bool PartReader::attribute_done(Frame &f, Frame &owner)
{
    PartAttribute out;
    Fault fault;
    if (!title_checked(f, owner, out, fault) || !one_value_checked(f, fault) || !value_checked(f, out, fault))
        return object_error(owner, fault.offset, fault.what);
    if (!owner.pending) {
        std::vector<PartAttribute> &attributes = owner.object.attributes;
        if (!owner.sized && attributes.size() == attributes.capacity() && attributes.size() >= SIZED_FROM) {
            owner.sized = true;
            attributes.reserve(attributes.size() + 1 + titles_ahead(text_, size_t(*furthest_ - text_.data())));
        }
        attributes.push_back(std::move(out));
        owner.repeated_titles.added(attributes);
    }
    return true;
}

bool PartReader::title_checked(const Frame &f, Frame &owner, PartAttribute &out, Fault &fault)
{
    fault.offset = f.title.offset;
    if (!f.titled) {
        fault = {f.offset, ": an attribute without \"title\""};
        return false;
    }
    if (!f.title.value.is_string() || f.title.value.get_ref<const std::string &>().empty()) {
        fault.what = ": \"title\" must be a text that is not empty";
        return false;
    }
    const std::string &shown = f.title.value.get_ref<const std::string &>();
    std::string problem;
    if (!host_text(shown, out.title, problem))
        fault.what = ": the title: " + problem;
    else if (out.title.size() > HOST_ATTR_TITLE_SIZE - 1)
        fault.what = ": the title \"" + shown + "\" has " + std::to_string(out.title.size()) + " characters, at most " +
                     std::to_string(HOST_ATTR_TITLE_SIZE - 1) + " fit";
    else if (owner.repeated_titles.find(owner.object.attributes, title_of, out.title) < owner.object.attributes.size())
        fault.what = " has two attributes titled \"" + shown + "\"";
    return fault.what.empty();
}

bool PartReader::one_value_checked(const Frame &f, Fault &fault) const
{
    if (f.problem_key && f.problem_unknown)
        fault = {f.problem_offset, who(f.title) + ": unknown key \"" + f.problem +
                                       "\" (the value is one of integer, real, time, null, string, reference)"};
    else if (f.problem_key)
        fault = {f.problem_offset, who(f.title) + ": has both \"" + f.problem_first + "\" and \"" + f.problem +
                                       "\"; an attribute has one value"};
    else if (f.value_key.empty())
        fault = {f.offset, who(f.title) + ": no value (one of integer, real, time, null, string, reference)"};
    return fault.what.empty();
}

bool PartReader::value_checked(const Frame &f, PartAttribute &out, Fault &fault) const
{
    const value_json &v = f.value.value;
    fault.offset = f.value.offset;
    out.type = kind_type(f.value_key);
    bool container = f.value.container();
    switch (out.type) {
    case HOST_ATTR_INTEGER:
        // An unsigned one past INT_MAX would read as a negative long long.
        if (!container && v.is_number_integer() && v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX &&
            !(v.is_number_unsigned() && v.get<unsigned long long>() > INT_MAX)) {
            out.integer = v.get<int>();
            return true;
        }
        fault.what = who(f.title) + ": an integer value is a whole number from " + std::to_string(INT_MIN) + " to " +
                     std::to_string(INT_MAX) + ", found " + (container ? kind_words(f.value.kind) : v.dump());
        return false;
    case HOST_ATTR_REAL:
        if (!container && v.is_number()) {
            out.real = v.get<double>();
            return true;
        }
        fault.what = who(f.title) + ": a real value is a number, found " + kind_words(f.value.kind);
        return false;
    case HOST_ATTR_NULL:
        if (!container && v.is_boolean() && v.get<bool>())
            return true;
        fault.what = who(f.title) + ": a null attribute is written \"null\": true";
        return false;
    default: // time, string, reference: texts
        return text_checked(f, out, fault);
    }
}

bool PartReader::text_checked(const Frame &f, PartAttribute &out, Fault &fault) const
{
    const value_json &v = f.value.value;
    std::string problem;
    if (f.value.container() || !v.is_string())
        fault.what = who(f.title) + ": a " + f.value_key + " value is a text, found " + kind_words(f.value.kind);
    else if (!host_text(v.get_ref<const std::string &>(), out.text, problem))
        fault.what = who(f.title) + ": " + problem;
    else if (out.text.size() > HOST_ATTR_TEXT_MAX)
        fault.what = who(f.title) + ": the value has " + std::to_string(out.text.size()) + " characters, at most " +
                     std::to_string(int(HOST_ATTR_TEXT_MAX)) + " fit";
    else if (out.type == HOST_ATTR_TIME && !sim_date_time_text_valid(out.text.c_str()))
        fault.what = who(f.title) + ": a time value is a date and time of day, \"YYYY-MM-DD HH:MM\" or "
                                    "\"YYYY-MM-DD HH:MM:SS\", found " + v.dump();
    return fault.what.empty();
}

} // namespace partfile
