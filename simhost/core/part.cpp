// The application and the displayed part: its CAM setup, program tree and
// attributes, and the host operations that read and write them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef _WIN32
#  include <windows.h>
#else
#  include <sys/stat.h>
#endif

#include "host_calls.h"
#include "text/cp1251.h"
#include "undo.h"

namespace {

// Tags look nothing like small counts or indexes, so a plug-in that mixes
// them up is refused rather than lucky.
const host_tag PART_TAG = 0x00010001;
// Given out by UF_SETUP_ask_setup and the one value UF_SETUP_ask_program_root takes. Like the
// part's tag it lies below FIRST_OBJECT_TAG, so find_object returns null for it.
const host_tag SETUP_TAG = 0x00010002;
// Objects are numbered upwards from here in the order they are added; the first one gets
// 0x00020001, which notes print in decimal as 131073.
const host_tag FIRST_OBJECT_TAG = 0x00020001;

// The longest title in bytes, leaving one byte of HOST_ATTR_TITLE_SIZE for the terminator. Both
// ways of adding an attribute keep to it, so the copy in UF_ATTR_cycle fits a title buffer of that
// size.
enum { TITLE_MAX = HOST_ATTR_TITLE_SIZE - 1 };

// One typed value. Only the field that belongs to the type carries data: the others are stored as
// 0 or empty whenever a value is added or assigned.
struct attribute {
    std::string title; // 1251
    int type = 0;
    int integer = 0;
    double real = 0;
    std::string text;  // 1251; string, reference; a time as "YYYY-MM-DD HH:MM[:SS]"
};

struct object {
    host_tag tag = 0;
    std::string name; // UTF-8
    bool group = false;
    std::vector<host_tag> members;
    std::vector<std::unique_ptr<attribute>> attributes;
    // Title -> position, kept once an object has more attributes than a
    // scan is quick for, so that N attributes are added in N steps.
    std::unordered_map<std::string, size_t> by_title;
};

enum { SCAN_MAX = 16 };

// The whole scene. A root of 0 means that no top object has been added yet, which can be so even
// when has_setup is true. The application is separate from the part: sim_part_reset leaves it
// alone.
struct part_state {
    int application = HOST_APPLICATION_CAM;
    bool displayed = true;
    bool has_setup = false;
    host_tag root = 0;
    std::vector<std::unique_ptr<object>> objects; // objects[i] has tag FIRST_OBJECT_TAG + i
    std::map<std::string, host_tag> by_name;      // so a part of N objects loads in N log N
};

// One state per process, built on the first call.
part_state &part()
{
    static part_state state;
    return state;
}

// The tag is an index in disguise: with three objects 0x00020003 gives index 2, while 0x00020004
// gives 3 and is refused. The lower bound is tested first so that the subtraction cannot go below
// zero. Returns null for tag 0 and for the part and setup tags as well.
object *find_object(host_tag tag)
{
    part_state &p = part();
    if (tag < FIRST_OBJECT_TAG || tag - FIRST_OBJECT_TAG >= p.objects.size())
        return nullptr;
    return p.objects[tag - FIRST_OBJECT_TAG].get();
}

// For notes: "NAME (tag 131073)" for a known object, plain "tag 5" for anything else, so it can be
// used on a tag that was just refused.
std::string tag_text(host_tag tag)
{
    if (const object *o = find_object(tag))
        return o->name + " (tag " + std::to_string(tag) + ")";
    return "tag " + std::to_string(tag);
}

// Titles and texts are kept in 1251 but notes are UTF-8, so they pass through here on the way.
// Object names are UTF-8 already and must not.
std::string quoted(const std::string &cp1251)
{
    return "'" + simtext::cp1251_to_utf8(cp1251) + "'";
}

attribute *find_attribute(object &o, const char *title, size_t *position = nullptr)
{
    size_t i = 0;
    if (o.attributes.size() <= SCAN_MAX) {
        while (i < o.attributes.size() && o.attributes[i]->title != title)
            ++i;
    } else {
        if (o.by_title.size() != o.attributes.size()) {
            o.by_title.clear();
            for (size_t k = 0; k < o.attributes.size(); ++k)
                o.by_title.emplace(o.attributes[k]->title, k);
        }
        auto found = o.by_title.find(title);
        i = found == o.by_title.end() ? o.attributes.size() : found->second;
    }
    if (i == o.attributes.size())
        return nullptr;
    if (position)
        *position = i;
    return o.attributes[i].get();
}

// A new attribute, at the end; the caller has made sure no other has its title.
attribute *add_attribute(object &o, const char *title)
{
    o.attributes.push_back(std::make_unique<attribute>());
    attribute *a = o.attributes.back().get();
    a->title = title;
    if (!o.by_title.empty())
        o.by_title.emplace(a->title, o.attributes.size() - 1);
    return a;
}

void remove_attribute(object &o, size_t position)
{
    o.attributes.erase(o.attributes.begin() + static_cast<std::ptrdiff_t>(position));
    o.by_title.clear(); // the positions after it moved: built again when next needed
}

// The types whose value lives in attribute::text. A time is one of them in storage, although it
// crosses the host interface as two ints; code that reads a text pointer from a host_attr_value
// has to rule it out first.
bool has_text(int type)
{
    return type == HOST_ATTR_STRING || type == HOST_ATTR_REFERENCE || type == HOST_ATTR_TIME;
}

// The types an attribute can have. HOST_ATTR_ANY is a filter, not a type, so UF_ATTR_cycle lets it
// through with a test of its own.
bool assignable(int type)
{
    return type == HOST_ATTR_INTEGER || type == HOST_ATTR_REAL || type == HOST_ATTR_NULL || has_text(type);
}

// A date-time goes to the plug-in as two ints: the date as YYYYMMDD and the
// time of day as HHMMSS (2007-05-14 10:30 is 20070514 and 103000). The part
// keeps it as the text its file gives.
bool leap(int year)
{
    // 2000 is a leap year and 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool valid_date_time(int year, int month, int day, int hour, int minute, int second)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be checked before it indexes the table below.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    // The table gives February 28 days and the leap day is added here, so 2008-02-29 passes and
    // 2007-02-29 does not.
    if (day > days[month - 1] + (month == 2 && leap(year) ? 1 : 0))
        return false;
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Reads exactly n decimal digits from position at; a sign, a space or the end of the text fails.
// On failure out may hold the digits read so far.
bool digits(const std::string &text, size_t at, size_t n, int &out)
{
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// Accepts just the two fixed layouts, 16 characters without seconds or 19 with them, so the
// separators can be tested at fixed positions. out is written only when the whole text is valid.
bool parse_date_time(const std::string &text, host_date_time &out)
{
    // Seconds start at 0 because the 16-character form never reads them.
    int year, month, day, hour, minute, second = 0;
    if (text.size() != 16 && text.size() != 19)
        return false;
    if (!digits(text, 0, 4, year) || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-' ||
        !digits(text, 8, 2, day) || text[10] != ' ' || !digits(text, 11, 2, hour) || text[13] != ':' ||
        !digits(text, 14, 2, minute))
        return false;
    if (text.size() == 19 && (text[16] != ':' || !digits(text, 17, 2, second)))
        return false;
    if (!valid_date_time(year, month, day, hour, minute, second))
        return false;
    out.date = year * 10000 + month * 100 + day;
    out.time = hour * 10000 + minute * 100 + second;
    return true;
}

// The reverse of parse_date_time: a time of 93005 splits into 9, 30 and 5 and is written as
// 09:30:05. Invalid values return false and leave out as it was.
bool format_date_time(const host_date_time &in, std::string &out)
{
    int year = in.date / 10000, month = in.date / 100 % 100, day = in.date % 100;
    int hour = in.time / 10000, minute = in.time / 100 % 100, second = in.time % 100;
    if (in.date < 0 || in.time < 0 || !valid_date_time(year, month, day, hour, minute, second))
        return false;
    char text[32];
    // Zero seconds give the short form, so a time loaded as "2007-05-14 10:30:00" and assigned
    // back with the same numbers is kept as "2007-05-14 10:30".
    if (second)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
    out = text;
    return true;
}

// Lends pointers into the attribute instead of copying. They hold until that attribute is assigned
// again or removed, or the part is reset.
void fill(sim_attribute *out, const attribute &a)
{
    out->title = a.title.c_str();
    out->type = a.type;
    out->integer = a.integer;
    out->real = a.real;
    out->text = has_text(a.type) ? a.text.c_str() : nullptr;
}

// A string or reference value is the caller's copy in host memory, to give
// back with UF_free once read.
char *hand_out_text(const object &o, const attribute &a)
{
    // One byte more than the text, for the terminator. Being a copy, it does not change when the
    // attribute is assigned later.
    char *copy = static_cast<char *>(sim_memory_hand_out(a.text.size() + 1, SIM_MEMORY_ATTR_TEXT));
    std::memcpy(copy, a.text.c_str(), a.text.size() + 1);
    std::string what = "the text of attribute " + quoted(a.title) + " of " + o.name + ", handed out by UF_ATTR_cycle";
    sim_memory_describe(copy, what.c_str(), 0);
    return copy;
}

// A folder counts as there or not by the reading of folder-exists.
bool path_exists(const char *path)
{
    bool folders = sim_reading(SIM_FOLDER_EXISTS) == SIM_FOLDER_EXISTS_EXISTS;
#ifdef _WIN32
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (folders || !(attributes & FILE_ATTRIBUTE_DIRECTORY));
#else
    struct stat info;
    return stat(path, &info) == 0 && (folders || !S_ISDIR(info.st_mode));
#endif
}

// Every member below the group, each once: a member, then its own members,
// depth first. The part is a tree, so nothing comes twice.
std::vector<host_tag> members_below(const object &group)
{
    std::vector<host_tag> out;
    std::vector<std::pair<const object *, size_t>> path{{&group, 0}};
    while (!path.empty()) {
        auto &top = path.back();
        if (top.second == top.first->members.size()) {
            path.pop_back();
            continue;
        }
        host_tag member = top.first->members[top.second++];
        out.push_back(member);
        const object *o = find_object(member);
        if (o && o->group)
            path.push_back({o, 0});
    }
    return out;
}

} // namespace

extern "C" {

// ---- Scene setting for the driver ----

SIMCORE_API void sim_set_application(int code)
{
    part().application = code;
}

SIMCORE_API int sim_application(void)
{
    return part().application;
}

// Starts an empty scene. has_setup without any object describes a part whose CAM setup has no
// program root, which UF_SETUP_ask_program_root refuses with its own code.
SIMCORE_API void sim_part_reset(int displayed, int has_setup)
{
    part_state &p = part();
    p.displayed = displayed != 0;
    p.has_setup = has_setup != 0;
    p.root = 0;
    p.objects.clear();
    p.by_name.clear();
    // Tags start again from FIRST_OBJECT_TAG after the clear, so an undo record from the old part
    // would name a different object in the new one.
    undo_forget();
}

SIMCORE_API int sim_part_displayed(void)
{
    return part().displayed ? 1 : 0;
}

SIMCORE_API int sim_part_has_setup(void)
{
    return part().has_setup ? 1 : 0;
}

// Adding the program root gives the part its CAM setup.
SIMCORE_API host_tag sim_object_add(host_tag parent, const char *name, int is_group)
{
    part_state &p = part();
    if (!name || !*name || sim_object_find(name))
        return 0;
    object *owner = nullptr;
    if (parent == 0) {
        if (p.root)
            return 0;
    } else {
        owner = find_object(parent);
        if (!owner || !owner->group)
            return 0;
    }
    auto o = std::make_unique<object>();
    // Taken before the push, when the size is still the index the new object will get. Objects are
    // never removed one by one, so tag and index stay in step.
    o->tag = FIRST_OBJECT_TAG + static_cast<host_tag>(p.objects.size());
    o->name = name;
    o->group = is_group != 0;
    host_tag tag = o->tag;
    p.by_name[o->name] = tag;
    p.objects.push_back(std::move(o));
    // owner is still valid after the push, although the vector may have moved, because objects
    // holds pointers to the objects.
    if (owner) {
        owner->members.push_back(tag);
    } else {
        p.root = tag;
        p.has_setup = true;
    }
    return tag;
}

SIMCORE_API host_tag sim_object_find(const char *name)
{
    if (!name)
        return 0;
    auto found = part().by_name.find(name);
    return found == part().by_name.end() ? 0 : found->second;
}

// 0 without a setup; after sim_part_reset also 0 until the root is added.
SIMCORE_API host_tag sim_part_root(void)
{
    return part().has_setup ? part().root : 0;
}

SIMCORE_API const char *sim_object_name(host_tag tag)
{
    const object *o = find_object(tag);
    return o ? o->name.c_str() : nullptr;
}

SIMCORE_API int sim_object_is_group(host_tag tag)
{
    const object *o = find_object(tag);
    return o && o->group ? 1 : 0;
}

SIMCORE_API int sim_object_member_count(host_tag group)
{
    const object *o = find_object(group);
    return o ? static_cast<int>(o->members.size()) : 0;
}

SIMCORE_API host_tag sim_object_member(host_tag group, int index)
{
    const object *o = find_object(group);
    // The sign is checked before the cast, which would turn -1 into a huge index.
    if (!o || index < 0 || static_cast<size_t>(index) >= o->members.size())
        return 0;
    return o->members[index];
}

// Also -1 for a title the object already has, a text kind without its text,
// a string over the host's 132 bytes, a time that is no date and time of day
// as "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS", and an unknown type: a part
// the host could not hold.
SIMCORE_API int sim_attribute_add(host_tag tag, const struct sim_attribute *in)
{
    object *o = find_object(tag);
    if (!o || !in || !in->title || !*in->title || std::strlen(in->title) > TITLE_MAX)
        return -1;
    if (!assignable(in->type) || find_attribute(*o, in->title))
        return -1;
    if (has_text(in->type) && (!in->text || std::strlen(in->text) > HOST_ATTR_TEXT_MAX))
        return -1;
    host_date_time unused;
    if (in->type == HOST_ATTR_TIME && !parse_date_time(in->text, unused))
        return -1;
    attribute *a = add_attribute(*o, in->title);
    a->type = in->type;
    a->integer = in->type == HOST_ATTR_INTEGER ? in->integer : 0;
    a->real = in->type == HOST_ATTR_REAL ? in->real : 0;
    if (has_text(in->type))
        a->text = in->text;
    return 0;
}

// Applies the same test as sim_attribute_add, so a driver can check a time before it adds one.
SIMCORE_API int sim_date_time_text_valid(const char *text)
{
    host_date_time unused;
    return text && parse_date_time(text, unused) ? 1 : 0;
}

SIMCORE_API int sim_attribute_count(host_tag tag)
{
    const object *o = find_object(tag);
    return o ? static_cast<int>(o->attributes.size()) : 0;
}

SIMCORE_API int sim_attribute_get(host_tag tag, int index, struct sim_attribute *out)
{
    const object *o = find_object(tag);
    if (!o || !out || index < 0 || static_cast<size_t>(index) >= o->attributes.size())
        return -1;
    // The title and text in out are borrowed from the part; see fill.
    fill(out, *o->attributes[index]);
    return 0;
}

// Returns the position, which sim_attribute_get accepts as its index, or -1. out may be null when
// only the position is wanted.
SIMCORE_API int sim_attribute_find(host_tag tag, const char *title, struct sim_attribute *out)
{
    object *o = find_object(tag);
    size_t position = 0;
    if (!o || !title || !find_attribute(*o, title, &position))
        return -1;
    if (out)
        fill(out, *o->attributes[position]);
    return static_cast<int>(position);
}

// ---- Host operations ----

HOSTCORE_API int UF_ask_application_module(int *module)
{
    // The same name serves the injected failure and the notes. host_enter runs before the
    // arguments are looked at, so earlier output is passed on first and a queued failure is
    // returned even for a bad call.
    static const char op[] = "UF_ask_application_module";
    if (int code = host_enter(op))
        return code;
    if (!module)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "module is null");
    *module = part().application;
    return 0;
}

HOSTCORE_API host_tag UF_PART_ask_display_part(void)
{
    // There is no code to return, so an injected failure looks to the plug-in just like having no
    // displayed part; the code appears only in the note.
    if (host_enter("UF_PART_ask_display_part", "tag 0"))
        return 0;
    return part().displayed ? PART_TAG : 0;
}

HOSTCORE_API int UF_get_fail_message(int code, char *message)
{
    static const char op[] = "UF_get_fail_message";
    if (int failure = host_enter(op))
        return failure;
    if (!message)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "message buffer is null");
    // The harshest reading of a buffer of 133 bytes: a longer text fills it
    // to its last byte, with no terminator; the other cuts it to 132.
    const char *text = sim_fail_text(code);
    size_t length = std::strlen(text);
    if (length >= HOST_FAIL_MESSAGE_SIZE && sim_reading(SIM_FAIL_MESSAGE) == SIM_FAIL_MESSAGE_TERMINATED) {
        std::memcpy(message, text, HOST_FAIL_MESSAGE_SIZE - 1);
        message[HOST_FAIL_MESSAGE_SIZE - 1] = '\0';
        return 0;
    }
    if (length >= HOST_FAIL_MESSAGE_SIZE) {
        std::memcpy(message, text, HOST_FAIL_MESSAGE_SIZE);
        host_note(std::string(op) + ": the text of code " + std::to_string(code) + " fills all " +
                  std::to_string(HOST_FAIL_MESSAGE_SIZE) + " bytes, with no terminator");
        return 0;
    }
    std::memcpy(message, text, length + 1);
    return 0;
}

static int withheld_existence = 0;

SIMCORE_API int sim_withhold_existence(void)
{
    return ++withheld_existence;
}

SIMCORE_API int sim_withhold_existence_pending(void)
{
    return withheld_existence;
}

SIMCORE_API void sim_withhold_existence_clear(void)
{
    withheld_existence = 0;
}

HOSTCORE_API int UF_CFI_ask_file_exist(const char *path, int *status)
{
    static const char op[] = "UF_CFI_ask_file_exist";
    if (int code = host_enter(op))
        return code;
    if (!path || !status)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "path or status is null");
    if (withheld_existence > 0) {
        --withheld_existence;
        host_note(std::string(op) + ": answered missing, whatever stands there (withhold existence)");
        *status = 1;
        return 0;
    }
    *status = path_exists(path) ? 0 : 1;
    return 0;
}

// A part without a setup, or no displayed part, is no error here: the tag is 0 and the call
// returns 0. Passing that 0 on to UF_SETUP_ask_program_root is what gets refused.
HOSTCORE_API int UF_SETUP_ask_setup(host_tag *setup)
{
    static const char op[] = "UF_SETUP_ask_setup";
    if (int code = host_enter(op))
        return code;
    if (!setup)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "setup is null");
    *setup = part().displayed && part().has_setup ? SETUP_TAG : 0;
    return 0;
}

HOSTCORE_API int UF_SETUP_ask_program_root(host_tag setup, host_tag *root)
{
    static const char op[] = "UF_SETUP_ask_program_root";
    if (int code = host_enter(op))
        return code;
    if (!root)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "root is null");
    const part_state &p = part();
    if (setup != SETUP_TAG || !p.displayed || !p.has_setup)
        return host_refuse(op, HOST_ERR_INVALID_TAG, tag_text(setup) + " is not the part's CAM setup");
    if (!p.root)
        return host_refuse(op, HOST_ERR_NO_PROGRAM_ROOT, "the CAM setup has no program root");
    *root = p.root;
    return 0;
}

HOSTCORE_API int UF_NCGROUP_cycle_members(host_tag group, host_member_visitor visitor, void *data)
{
    static const char op[] = "UF_NCGROUP_cycle_members";
    if (int code = host_enter(op))
        return code;
    if (!visitor)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "visitor is null");
    const object *o = find_object(group);
    if (!o)
        return host_refuse(op, HOST_ERR_INVALID_TAG, "no object has " + tag_text(group));
    if (!o->group && sim_reading(SIM_OPERATION_MEMBERS) == SIM_OPERATION_MEMBERS_NONE)
        return 0;
    if (!o->group)
        return host_refuse(op, HOST_ERR_NOT_A_GROUP, tag_text(group) + " is an operation, not a group");
    std::vector<host_tag> members = o->members;
    if (sim_reading(SIM_GROUP_MEMBERS) == SIM_GROUP_MEMBERS_ALL)
        members = members_below(*o);
    for (host_tag member : members) {
        host_logical more = visitor(member, data);
        sim_capture_drain(0);
        if (!more)
            break;
    }
    return 0;
}

// Finds one attribute per call. *index is the position to start from and comes back as one past
// the match, or as 0 when nothing is left; both cases return 0, so the caller has to look at
// *index. With types integer, string, integer and filter 5, the first call starts at 0, matches
// position 1 and sets 2; the second finds nothing and sets 0, leaving title and value unchanged.
HOSTCORE_API int UF_ATTR_cycle(host_tag tag, int *index, int type_filter, char *title,
                               struct host_attr_value *value)
{
    static const char op[] = "UF_ATTR_cycle";
    if (int code = host_enter(op))
        return code;
    if (!index || !title || !value)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "index, title or value is null");
    object *o = find_object(tag);
    if (!o)
        return host_refuse(op, HOST_ERR_INVALID_TAG, "no object has " + tag_text(tag));
    if (type_filter != HOST_ATTR_ANY && !assignable(type_filter))
        return host_refuse(op, HOST_ERR_BAD_ATTR_TYPE,
                           "type filter " + std::to_string(type_filter) + " is no attribute type (6 is any)");
    if (*index < 0)
        return host_refuse(op, HOST_ERR_INDEX_RANGE, "index " + std::to_string(*index) + " is negative");
    // With filter 5 the caller's own buffer of 133 bytes takes the text.
    char *buffer = value->value.text;
    if (type_filter == HOST_ATTR_STRING && !buffer)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT,
                           "with type filter 5 the value's text must point at the caller's buffer of " +
                               std::to_string(HOST_ATTR_TEXT_MAX + 1) + " bytes");
    for (size_t i = static_cast<size_t>(*index); i < o->attributes.size(); ++i) {
        const attribute &a = *o->attributes[i];
        if (type_filter != HOST_ATTR_ANY && a.type != type_filter)
            continue;
        // The title is copied with its terminator, so the caller's buffer needs
        // HOST_ATTR_TITLE_SIZE bytes.
        std::memcpy(title, a.title.c_str(), a.title.size() + 1);
        // This also wipes the caller's text pointer, which is why it was saved in buffer before
        // the loop. A null-type attribute leaves with nothing but its type set.
        std::memset(value, 0, sizeof *value);
        value->type = a.type;
        // The order matters: a time also counts as having text, so it must be taken before the
        // text branches. Its stored text parses because both ways in have checked it. A string
        // goes to the caller's buffer only under filter 5; with any other filter that lets it
        // through, it is handed out as a copy to free.
        if (a.type == HOST_ATTR_INTEGER)
            value->value.integer = a.integer;
        else if (a.type == HOST_ATTR_REAL)
            value->value.real = a.real;
        else if (a.type == HOST_ATTR_TIME)
            parse_date_time(a.text, value->value.date_time);
        else if (type_filter == HOST_ATTR_STRING)
            value->value.text = static_cast<char *>(std::memcpy(buffer, a.text.c_str(), a.text.size() + 1));
        else if (has_text(a.type))
            value->value.text = hand_out_text(*o, a);
        *index = static_cast<int>(i) + 1;
        return 0;
    }
    *index = 0;
    return 0;
}

HOSTCORE_API int UF_ATTR_assign(host_tag tag, const char *title, struct host_attr_value value)
{
    static const char op[] = "UF_ATTR_assign";
    if (int code = host_enter(op))
        return code;
    object *o = find_object(tag);
    if (!o)
        return host_refuse(op, HOST_ERR_INVALID_TAG, "no object has " + tag_text(tag));
    if (!title || !*title)
        return host_refuse(op, HOST_ERR_BAD_TITLE, "the title is empty");
    size_t title_length = std::strlen(title);
    if (title_length > TITLE_MAX)
        return host_refuse(op, HOST_ERR_BAD_TITLE,
                           "title " + quoted(title) + " is " + std::to_string(title_length) +
                               " bytes, over the host's " + std::to_string(int(TITLE_MAX)));
    if (!assignable(value.type))
        return host_refuse(op, HOST_ERR_BAD_ATTR_TYPE,
                           "attribute " + quoted(title) + ": unknown type " + std::to_string(value.type));
    std::string time_text;
    if (value.type == HOST_ATTR_TIME && !format_date_time(value.value.date_time, time_text))
        return host_refuse(op, HOST_ERR_BAD_ARGUMENT,
                           "attribute " + quoted(title) + ": date " + std::to_string(value.value.date_time.date) +
                               ", time " + std::to_string(value.value.date_time.time) +
                               " is no date (YYYYMMDD) and time of day (HHMMSS)");
    if (value.type != HOST_ATTR_TIME && has_text(value.type)) {
        if (!value.value.text)
            return host_refuse(op, HOST_ERR_NULL_ARGUMENT,
                               "attribute " + quoted(title) + " of type " + std::to_string(value.type) +
                                   " has a null text");
        size_t length = std::strlen(value.value.text);
        if (length > HOST_ATTR_TEXT_MAX && sim_reading(SIM_ATTRIBUTE_TEXT_LIMIT) == SIM_ATTRIBUTE_TEXT_CUT) {
            host_note(std::string(op) + ": the value of " + quoted(title) + " cut to " +
                      std::to_string(int(HOST_ATTR_TEXT_MAX)) + " bytes (reading attribute-text-limit=cut)");
            length = HOST_ATTR_TEXT_MAX;
        } else if (length > HOST_ATTR_TEXT_MAX)
            return host_refuse(op, HOST_ERR_TEXT_TOO_LONG,
                               "the value of " + quoted(title) + " is " + std::to_string(length) +
                                   " bytes, over the host's attribute limit of " + std::to_string(int(HOST_ATTR_TEXT_MAX)));
    }
    attribute *a = find_attribute(*o, title);
    bool existed = a != nullptr;
    if (!a)
        a = add_attribute(*o, title);
    undo_journal(tag, title, existed, a->type, a->integer, a->real, a->text);
    a->type = value.type;
    a->integer = value.type == HOST_ATTR_INTEGER ? value.value.integer : 0;
    a->real = value.type == HOST_ATTR_REAL ? value.value.real : 0;
    if (value.type == HOST_ATTR_TIME)
        a->text = time_text;
    else
        a->text = has_text(value.type) ? std::string(value.value.text, std::min(std::strlen(value.value.text),
                                                                                size_t(HOST_ATTR_TEXT_MAX)))
                                       : "";
    return 0;
}

} // extern "C"

void part_put_back(host_tag tag, const std::string &title, const undo_value &before)
{
    object *o = find_object(tag);
    size_t position = 0;
    if (!o || !find_attribute(*o, title.c_str(), &position))
        return;
    if (!before.existed) {
        remove_attribute(*o, position);
        return;
    }
    attribute &a = *o->attributes[position];
    a.type = before.type;
    a.integer = before.integer;
    a.real = before.real;
    a.text = before.text;
}
