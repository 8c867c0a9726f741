// The part file's reader: a SAX handler that checks the part while the
// parser reads it.
#ifndef SIMHOST_PART_READER_H
#define SIMHOST_PART_READER_H

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "part_file.h"
#include "part_kinds.h"

namespace partfile {

using value_json = nlohmann::json; // the reader's scalars: no order to keep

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
    // The parser's one iterator only goes forward, so where it is is the furthest.
    CountingIterator &operator++()
    {
        *furthest = ++at;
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

// The four blanks JSON allows between values (std::isspace would ask the
// locale for each byte, and take a form feed for one).
inline bool json_blank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// What a value is.
enum ValueKind { VALUE_NULL, VALUE_OBJECT, VALUE_LIST, VALUE_TEXT, VALUE_BOOLEAN, VALUE_NUMBER, VALUE_BINARY };
ValueKind kind_of(const value_json &value);
// The kind in a user's words ("an object").
std::string kind_words(ValueKind kind);

// How many objects a part's text names, near enough to size an index of
// names: every "name" key is one, a text that holds the word in quotes only
// adds to the count, and the count stops at a million.
size_t names_in(const std::string &text);

// How many "title" texts stand from offset from to the end of the list it is
// in (strings skipped, brackets counted): near enough to size a long list of
// attributes once, where growing it by halves gave the system back and took
// again every block it outgrew.
size_t titles_ahead(const std::string &text, size_t from);

// Finds an earlier item of a growing list with the same text: by a scan
// while the list is short (most objects have a few keys and attributes),
// by a table of the texts' hashes once it is long, so that a list of N
// costs N steps, not N squared. The table is open addressing in one array
// (a node for each item, as a std::unordered_multimap has, made the load
// of one object with 80,000 attributes a tenth slower).
class Repeats {
public:
    void clear() { used_ = 0; }

    // The earlier item of items whose text_of is text, or items.size().
    template <class Items, class TextOf>
    size_t find(const Items &items, const TextOf &text_of, const std::string &text)
    {
        if (items.size() <= SCAN_MAX) {
            for (size_t i = 0; i < items.size(); ++i)
                if (text_of(items[i]) == text)
                    return i;
            return items.size();
        }
        if (used_ != items.size()) {
            make_room(items.size());
            for (size_t i = 0; i < items.size(); ++i)
                place(check_of(text_of(items[i])), i);
        }
        last_check_ = check_of(text);
        for (size_t s = last_check_ & mask_; slots_[s].item != 0; s = (s + 1) & mask_)
            if (slots_[s].check == last_check_ && text_of(items[slots_[s].item - 1]) == text)
                return slots_[s].item - 1;
        return items.size();
    }

    // Tells the table of the item just added, the text find was last asked for.
    template <class Items>
    void added(const Items &items)
    {
        if (used_ == 0)
            return; // still scanned
        if (4 * (used_ + 1) > 3 * (mask_ + 1))
            grow();
        place(last_check_, items.size() - 1);
    }

private:
    enum { SCAN_MAX = 16 };
    // A part file is at most 256 MiB: its lists hold far fewer than 2^32 items.
    struct Slot {
        uint32_t check; // the hash folded to 32 bits: where the item goes, and a quick test
        uint32_t item;  // its position + 1; 0 is an empty slot
    };

    static uint32_t check_of(const std::string &text)
    {
        uint64_t h = std::hash<std::string>()(text);
        return uint32_t(h >> 32) ^ uint32_t(h);
    }

    // An empty table with room for at least items at three quarters full.
    void make_room(size_t items)
    {
        size_t size = 64;
        while (4 * items > 3 * size)
            size *= 2;
        empty(size);
    }

    void empty(size_t size)
    {
        slots_.assign(size, Slot{0, 0});
        mask_ = size - 1;
        used_ = 0;
    }

    void place(uint32_t check, size_t item)
    {
        size_t s = check & mask_;
        while (slots_[s].item != 0)
            s = (s + 1) & mask_;
        slots_[s] = Slot{check, uint32_t(item + 1)};
        ++used_;
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        empty(2 * old.size());
        for (const Slot &slot : old)
            if (slot.item != 0)
                place(slot.check, slot.item - 1);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t used_ = 0; // items in the table; 0 while the list is scanned
    uint32_t last_check_ = 0;
};

// A value as the reader keeps it until it knows where it belongs (a
// container stands for itself only by its kind).
struct Scalar {
    value_json value; // null when a container
    ValueKind kind = VALUE_NULL;
    size_t offset = 0;
    bool container() const { return kind == VALUE_OBJECT || kind == VALUE_LIST; }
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
        names_.reserve(names_in(text));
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
    enum { SIZED_FROM = 64 }; // attributes an object has before the ones ahead are counted

    struct KeySeen {
        std::string key;
        size_t offset; // of its value
    };

    struct Frame {
        Kind kind = TOP;
        size_t offset = 0; // where it starts
        int skipped = 0;   // SKIP: containers still open inside
        std::vector<KeySeen> keys;
        Repeats repeated_keys;
        std::string key;   // the key whose value comes next
        // OBJECT
        PartObject object;
        Repeats repeated_titles; // of object.attributes
        bool named = false, root = false;
        bool sized = false; // object.attributes reserved for the titles ahead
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
        while (end > 0 && json_blank(text_[end - 1]))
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

    // An error that starts with the object's name. Once the name is read it
    // stops the parse (false); before, it waits for the name and the parse
    // reads on to find it (true).
    bool object_error(Frame &object, size_t offset, const std::string &what)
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
        f.repeated_keys.clear();
        f.key.clear();
        if (kind == OBJECT) {
            f.object = PartObject();
            f.repeated_titles.clear();
            f.named = f.root = f.pending = f.sized = false;
        } else if (kind == ATTRIBUTE) {
            f.titled = f.problem_key = f.problem_unknown = false;
            f.value_key.clear();
        }
        return f;
    }

    // The object a frame's attribute or list belongs to.
    Frame &owner(size_t index) { return frames_[index]; }

    bool value_in(Scalar &v); // may take v's value
    bool object_value_in(Frame &f, const Scalar &v);
    bool attribute_value_in(Frame &f, Scalar &v); // may take v's value
    bool object_done(Frame &f);
    bool attribute_done(Frame &f, Frame &owner);
    // attribute_done's steps: true when the attribute is sound so far, else
    // the fault (its message follows the owner's name).
    struct Fault {
        size_t offset = 0;
        std::string what;
    };
    bool title_checked(const Frame &f, Frame &owner, PartAttribute &out, Fault &fault);
    bool one_value_checked(const Frame &f, Fault &fault) const;
    bool value_checked(const Frame &f, PartAttribute &out, Fault &fault) const;
    bool text_checked(const Frame &f, PartAttribute &out, Fault &fault) const;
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

    Scalar container(ValueKind kind) const
    {
        Scalar v;
        v.kind = kind;
        v.offset = here();
        return v;
    }

    bool scalar(value_json v)
    {
        Scalar s;
        s.kind = kind_of(v);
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
    // name -> offset of the name. Its nodes come from a block of their own,
    // all given back at once, and its buckets are counted out before the
    // parse: as small pieces of the heap among the part's own, and rebuilt
    // each time the part doubled, they made a large part's load a fifth
    // slower.
    std::pmr::monotonic_buffer_resource names_memory_;
    std::pmr::unordered_map<std::pmr::string, size_t> names_{&names_memory_};
};

} // namespace partfile

#endif
