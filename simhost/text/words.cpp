#include "text/words.h"

#include "text/cp1251.h"

namespace simtext {

namespace {

// A CR counts as a blank just in the last place of the line. pos must be inside the line.
bool is_blank(std::string_view line, size_t pos)
{
    char c = line[pos];
    return c == ' ' || c == '\t' || (c == '\r' && pos + 1 == line.size());
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Builds both forms of a word: runs of UTF-8 text and raw bytes.
struct WordBuilder {
    Word word;
    std::string run; // UTF-8 not yet converted
    int run_column = 0;

    void add_text(std::string_view utf8, int column)
    {
        if (run.empty())
            run_column = column;
        run += utf8;
    }
    // Converts the gathered run. add_byte and finish call it, so the pieces join in the order they
    // came.
    void flush()
    {
        if (run.empty())
            return;
        // Added before the conversion, so the UTF-8 form is complete even when 1251 refuses the
        // run.
        word.utf8 += run;
        std::string bytes;
        Refusal why;
        if (utf8_to_cp1251(run, bytes, &why)) {
            word.cp1251 += bytes;
        } else if (word.text_error.empty()) {
            // Count the characters before the refused one for its column.
            int column = run_column;
            size_t pos = 0;
            char32_t c;
            while (pos < why.offset && utf8_next(run, pos, c))
                ++column;
            word.text_error = why.what + " (column " + std::to_string(column) + ")";
        }
        run.clear();
    }
    void add_byte(unsigned char byte)
    {
        // Text before the byte goes out first: "a\xE0b" gives a, then the byte E0, then b from a
        // new run.
        flush();
        word.cp1251 += static_cast<char>(byte);
        word.utf8 += cp1251_to_utf8(std::string(1, static_cast<char>(byte)));
    }
    // Drops a half-built 1251 text if some run was refused. The word is moved out, so the builder
    // is spent after this call.
    Word finish()
    {
        flush();
        if (!word.text_error.empty())
            word.cp1251.clear();
        return std::move(word);
    }
};

// A line being split: its text, the character column of each byte (one past
// the end too), and where the split stands.
struct Splitter {
    std::string_view line;
    std::vector<int> column_of;
    size_t pos = 0;
    SplitError &error;

    bool fail(size_t at, std::string what)
    {
        error = {column_of[at], std::move(what)};
        return false;
    }
    // Bytes of the character at a position.
    size_t char_length(size_t at) const
    {
        size_t next = at + 1;
        while (next < line.size() && column_of[next] == column_of[at])
            ++next;
        return next - at;
    }
};

// Character columns, checked as UTF-8 once so the steps below can step by
// whole characters.
bool count_columns(std::string_view line, std::vector<int> &column_of, SplitError &error)
{
    column_of.assign(line.size() + 1, 0);
    size_t pos = 0;
    int column = 1;
    while (pos < line.size()) {
        size_t at = pos;
        char32_t c;
        if (!utf8_next(line, pos, c)) {
            error = {column, "invalid UTF-8"};
            return false;
        }
        for (size_t i = at; i < pos; ++i)
            column_of[i] = column;
        ++column;
    }
    column_of[line.size()] = column;
    return true;
}

// A word outside quotes, up to the next blank.
bool plain_word(Splitter &s, WordBuilder &builder)
{
    size_t start = s.pos;
    while (s.pos < s.line.size() && !is_blank(s.line, s.pos)) {
        if (s.line[s.pos] == '"')
            return s.fail(s.pos, "a quote inside a word: put a blank before the quoted word");
        ++s.pos;
    }
    builder.add_text(s.line.substr(start, s.pos - start), s.column_of[start]);
    return true;
}

struct EscapeLetter {
    char letter;
    char stands_for;
};

static const EscapeLetter escape_letters[] = {{'"', '"'}, {'\\', '\\'}, {'n', '\n'}, {'t', '\t'}, {0, 0}};

// The escape at the backslash where the split stands, added to the word.
bool escape(Splitter &s, WordBuilder &builder)
{
    size_t at = s.pos;
    const std::string_view line = s.line;
    char next = at + 1 < line.size() ? line[at + 1] : '\0';
    for (const EscapeLetter *e = escape_letters; e->letter; ++e) {
        if (next == e->letter) {
            builder.add_text(std::string_view(&e->stands_for, 1), s.column_of[at]);
            s.pos += 2;
            return true;
        }
    }
    if (next == 'x') {
        int high = at + 2 < line.size() ? hex_digit(line[at + 2]) : -1;
        int low = at + 3 < line.size() ? hex_digit(line[at + 3]) : -1;
        if (high < 0 || low < 0)
            return s.fail(at, "bad escape: \\x takes two hex digits");
        if (high == 0 && low == 0)
            return s.fail(at, "bad escape: \\x00 would end the text");
        builder.add_byte(static_cast<unsigned char>(high * 16 + low));
        s.pos += 4;
        return true;
    }
    if (at + 1 >= line.size())
        return s.fail(at, "bad escape: a backslash at the end of the line");
    return s.fail(at, "bad escape \\" + std::string(line.substr(at + 1, s.char_length(at + 1))) +
                          ": use \\\" \\\\ \\n \\t or \\xHH");
}

// A word in quotes, the split standing at its opening quote.
bool quoted_word(Splitter &s, WordBuilder &builder)
{
    builder.word.quoted = true;
    size_t open = s.pos++;
    for (;;) {
        if (s.pos >= s.line.size())
            return s.fail(open, "unterminated quote");
        char c = s.line[s.pos];
        if (c == '"')
            break;
        if (c == '\\') {
            if (!escape(s, builder))
                return false;
            continue;
        }
        size_t length = s.char_length(s.pos);
        builder.add_text(s.line.substr(s.pos, length), s.column_of[s.pos]);
        s.pos += length;
    }
    ++s.pos;
    if (s.pos < s.line.size() && !is_blank(s.line, s.pos))
        return s.fail(s.pos, "a quoted word must end at a blank: put a blank after the closing quote");
    return true;
}

} // namespace

bool split_words(std::string_view line, std::vector<Word> &words, SplitError &error)
{
    words.clear();
    Splitter s{line, {}, 0, error};
    if (!count_columns(line, s.column_of, error))
        return false;
    while (s.pos < line.size()) {
        if (is_blank(line, s.pos)) {
            ++s.pos;
            continue;
        }
        if (line[s.pos] == '#')
            break;
        WordBuilder builder;
        builder.word.column = s.column_of[s.pos];
        if (!(line[s.pos] == '"' ? quoted_word(s, builder) : plain_word(s, builder)))
            return false;
        words.push_back(builder.finish());
    }
    return true;
}

} // namespace simtext
