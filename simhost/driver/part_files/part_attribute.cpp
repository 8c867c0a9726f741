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

bool PartReader::attribute_done(Frame &f, Frame &owner)
{
    if (!f.titled)
        return object_error(owner, f.offset, ": an attribute without \"title\"");
    if (!f.title.value.is_string() || f.title.value.get_ref<const std::string &>().empty())
        return object_error(owner, f.title.offset, ": \"title\" must be a text that is not empty");
    const std::string &shown = f.title.value.get_ref<const std::string &>();
    PartAttribute out;
    std::string problem;
    if (!host_text(shown, out.title, problem))
        return object_error(owner, f.title.offset, ": the title: " + problem);
    if (out.title.size() > HOST_ATTR_TITLE_SIZE - 1)
        return object_error(owner, f.title.offset, ": the title \"" + shown + "\" has " +
                                                     std::to_string(out.title.size()) + " characters, at most " +
                                                     std::to_string(HOST_ATTR_TITLE_SIZE - 1) + " fit");
    std::vector<PartAttribute> &attributes = owner.object.attributes;
    if (owner.repeated_titles.find(attributes, title_of, out.title) < attributes.size())
        return object_error(owner, f.title.offset, " has two attributes titled \"" + shown + "\"");
    // Built only for a message, not for every attribute.
    auto who = [&shown] { return ", attribute \"" + shown + "\""; };
    if (f.problem_key) {
        if (f.problem_unknown)
            return object_error(owner, f.problem_offset,
                              who() + ": unknown key \"" + f.problem +
                                  "\" (the value is one of integer, real, time, null, string, reference)");
        return object_error(owner, f.problem_offset,
                          who() + ": has both \"" + f.problem_first + "\" and \"" + f.problem +
                              "\"; an attribute has one value");
    }
    if (f.value_key.empty())
        return object_error(owner, f.offset, who() + ": no value (one of integer, real, time, null, string, reference)");

    const value_json &v = f.value.value;
    size_t at = f.value.offset;
    out.type = kind_type(f.value_key);
    bool container = f.value.container();
    switch (out.type) {
    case HOST_ATTR_INTEGER:
        if (!container && v.is_number_integer() && v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX &&
            !(v.is_number_unsigned() && v.get<unsigned long long>() > INT_MAX)) {
            out.integer = v.get<int>();
            break;
        }
        return object_error(owner, at, who() + ": an integer value is a whole number from " + std::to_string(INT_MIN) +
                                         " to " + std::to_string(INT_MAX) + ", found " +
                                         (container ? kind_words(f.value.kind) : v.dump()));
    case HOST_ATTR_REAL:
        if (!container && v.is_number()) {
            out.real = v.get<double>();
            break;
        }
        return object_error(owner, at, who() + ": a real value is a number, found " + kind_words(f.value.kind));
    case HOST_ATTR_NULL:
        if (!container && v.is_boolean() && v.get<bool>())
            break;
        return object_error(owner, at, who() + ": a null attribute is written \"null\": true");
    default: // time, string, reference: texts
        if (container || !v.is_string())
            return object_error(owner, at, who() + ": a " + f.value_key + " value is a text, found " +
                                             kind_words(f.value.kind));
        if (!host_text(v.get_ref<const std::string &>(), out.text, problem))
            return object_error(owner, at, who() + ": " + problem);
        if (out.text.size() > HOST_ATTR_TEXT_MAX)
            return object_error(owner, at, who() + ": the value has " + std::to_string(out.text.size()) +
                                             " characters, at most " + std::to_string(int(HOST_ATTR_TEXT_MAX)) + " fit");
        if (out.type == HOST_ATTR_TIME && !sim_date_time_text_valid(out.text.c_str()))
            return object_error(owner, at, who() + ": a time value is a date and time of day, \"YYYY-MM-DD HH:MM\" or "
                                             "\"YYYY-MM-DD HH:MM:SS\", found " + v.dump());
        break;
    }
    if (!owner.pending) {
        attributes.push_back(std::move(out));
        owner.repeated_titles.added(attributes, title_of);
    }
    return true;
}

} // namespace partfile
