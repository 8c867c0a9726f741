// Undo marks: the journal of the part's changes since each mark, and the
// user's Undo, which takes every change after the last visible mark back.
// A change costs one journal entry, whatever the size of the part.
#include <cstring>
#include <string>
#include <vector>

#include "host_calls.h"
#include "text/cp1251.h"
#include "undo.h"

namespace {

// The title and the old text lie in the journal's one buffer of texts, so
// a change costs no allocation of its own.
struct change {
    host_tag object;
    bool existed;
    int type;
    int integer;
    double real;
    size_t title_at, text_at, text_end; // the title runs up to text_at
};

struct mark {
    int id;
    int visibility;
    std::string name;   // 1251; empty for none
    size_t journal_at;  // the first change made after it
};

struct undo_state {
    std::vector<mark> marks;
    std::vector<change> journal;
    std::string texts; // 1251: each change's title, then its old text
    int set = 0;       // marks set in this session; never goes down
};

undo_state &undo()
{
    static undo_state state;
    return state;
}

// The host's Undo list is a line of text; the name is held to what an
// attribute's text may be, the harshest bound the host is known to have.
enum { MARK_NAME_MAX = HOST_ATTR_TEXT_MAX };

void fill(sim_attribute &out, const std::string &title, const undo_value &value)
{
    out.title = title.c_str();
    out.type = value.type;
    out.integer = value.integer;
    out.real = value.real;
    out.text = value.text.c_str();
}

// One past the last mark the user can go back to; 0 when there is none.
size_t after_last_visible(const std::vector<mark> &marks)
{
    size_t at = marks.size();
    while (at > 0 && marks[at - 1].visibility != HOST_UNDO_VISIBLE)
        --at;
    return at;
}

size_t texts_at(const undo_state &u, size_t journal_at)
{
    return journal_at < u.journal.size() ? u.journal[journal_at].title_at : u.texts.size();
}

} // namespace

void undo_journal(host_tag object, const char *title, bool existed, int type, int integer, double real,
                  const std::string &text)
{
    undo_state &u = undo();
    if (u.marks.empty())
        return;
    change c = {object, existed, type, integer, real, u.texts.size(), 0, 0};
    u.texts += title;
    c.text_at = u.texts.size();
    u.texts += text;
    c.text_end = u.texts.size();
    u.journal.push_back(c);
}

void undo_forget()
{
    undo().marks.clear();
    undo().journal.clear();
    undo().texts.clear();
}

extern "C" {

HOSTCORE_API int UF_UNDO_set_mark(int visibility, const char *name, int *mark_id)
{
    static const char op[] = "UF_UNDO_set_mark";
    if (int code = host_enter(op))
        return code;
    if (!mark_id)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "mark_id is null");
    if (visibility != HOST_UNDO_VISIBLE && visibility != HOST_UNDO_INVISIBLE)
        return host_refuse(op, HOST_ERR_BAD_ARGUMENT,
                           "visibility " + std::to_string(visibility) + " is neither 0 (visible) nor 1 (invisible)");
    size_t length = name ? std::strlen(name) : 0;
    if (length > MARK_NAME_MAX)
        return host_refuse(op, HOST_ERR_TEXT_TOO_LONG,
                           "the name is " + std::to_string(length) + " bytes, over the host's " +
                               std::to_string(int(MARK_NAME_MAX)));
    undo_state &u = undo();
    if (u.set >= HOST_UNDO_MARKS_MAX && sim_reading(SIM_UNDO_MARKS) == SIM_UNDO_MARKS_100)
        return host_refuse(op, HOST_ERR_TOO_MANY_MARKS,
                           "the program has set " + std::to_string(u.set) + " undo marks, the most it may");
    mark m;
    m.id = ++u.set;
    m.visibility = visibility;
    m.name = name ? name : "";
    m.journal_at = u.journal.size();
    u.marks.push_back(m);
    *mark_id = m.id;
    host_note("undo mark " + std::to_string(m.id) + (visibility == HOST_UNDO_VISIBLE ? "" : " (the program's own)") +
              ": " + (name ? "'" + simtext::cp1251_to_utf8(m.name) + "'" : std::string("no name")));
    return 0;
}

SIMCORE_API const char *sim_undo_next(void)
{
    const std::vector<mark> &marks = undo().marks;
    size_t at = after_last_visible(marks);
    return at > 0 ? marks[at - 1].name.c_str() : nullptr;
}

SIMCORE_API int sim_undo(sim_undo_visitor visitor, void *data)
{
    undo_state &u = undo();
    size_t at = after_last_visible(u.marks);
    if (at == 0)
        return 0;
    --at;
    size_t first = u.marks[at].journal_at;
    for (size_t i = u.journal.size(); i-- > first;) {
        const change &c = u.journal[i];
        std::string title = u.texts.substr(c.title_at, c.text_at - c.title_at);
        undo_value before;
        before.existed = c.existed;
        before.type = c.type;
        before.integer = c.integer;
        before.real = c.real;
        before.text = u.texts.substr(c.text_at, c.text_end - c.text_at);
        sim_undone shown = {};
        shown.object = c.object;
        shown.title = title.c_str();
        shown.existed = c.existed ? 1 : 0;
        if (c.existed)
            fill(shown.before, title, before);
        sim_attribute_find(c.object, title.c_str(), &shown.now);
        if (visitor)
            visitor(&shown, data);
        part_put_back(c.object, title, before);
    }
    u.texts.resize(texts_at(u, first));
    u.journal.resize(first);
    u.marks.resize(at);
    return 1;
}

SIMCORE_API int sim_undo_marks_set(void)
{
    return undo().set;
}

SIMCORE_API void sim_undo_reset(void)
{
    undo_forget();
    undo().set = 0;
}

} // extern "C"
