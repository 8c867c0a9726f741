/*
 * Splits a line into words and builds two forms of each, UTF-8 and code page 1251. split_words
 * walks the line once to check it as UTF-8 and note the column of every byte, then again to find
 * the words. It feeds pieces to a WordBuilder, which gathers text in a run and converts it when a
 * raw byte or the end of the word comes. A badly formed line fails the split, but a character that
 * 1251 lacks is just noted in its word, so it matters only to a caller who needs the 1251 form.
 */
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

} // namespace

// On failure, words holds the words completed before the error.
bool split_words(std::string_view line, std::vector<Word> &words, SplitError &error)
{
    words.clear();
    // Character columns, checked as UTF-8 once so the loop below can step
    // by whole characters.
    std::vector<int> column_of(line.size() + 1, 0);
    {
        size_t pos = 0;
        int column = 1;
        while (pos < line.size()) {
            size_t at = pos;
            char32_t c;
            if (!utf8_next(line, pos, c)) {
                error = {column, "invalid UTF-8"};
                return false;
            }
            // The bytes of a character share its column: "äb" gives 1, 1, 2. A change of number
            // therefore marks the next character.
            for (size_t i = at; i < pos; ++i)
                column_of[i] = column;
            ++column;
        }
        column_of[line.size()] = column;
    }
    // Bytes in the character that starts at pos, found from the columns without decoding again; 2
    // for the "ä" of "äb".
    auto char_length = [&](size_t pos) {
        size_t next = pos + 1;
        while (next < line.size() && column_of[next] == column_of[pos])
            ++next;
        return next - pos;
    };

    size_t pos = 0;
    while (pos < line.size()) {
        if (is_blank(line, pos)) {
            ++pos;
            continue;
        }
        WordBuilder builder;
        builder.word.column = column_of[pos];
        if (line[pos] == '#')
            break;
        if (line[pos] != '"') {
            size_t start = pos;
            // Single byte steps are enough, since blanks and quotes are ASCII and do not occur
            // inside a multi-byte UTF-8 character.
            while (pos < line.size() && !is_blank(line, pos)) {
                if (line[pos] == '"') {
                    error = {column_of[pos], "a quote inside a word: put a blank before the quoted word"};
                    return false;
                }
                ++pos;
            }
            builder.add_text(line.substr(start, pos - start), column_of[start]);
            words.push_back(builder.finish());
            continue;
        }

        builder.word.quoted = true;
        // Kept so that a missing closing quote is reported where the quote was opened.
        size_t open = pos++;
        bool closed = false;
        while (pos < line.size()) {
            char c = line[pos];
            if (c == '"') {
                closed = true;
                ++pos;
                break;
            }
            if (c != '\\') {
                size_t length = char_length(pos);
                builder.add_text(line.substr(pos, length), column_of[pos]);
                pos += length;
                continue;
            }
            size_t escape = pos;
            // The '\0' matches no case, so a backslash at the end of the line goes to default,
            // where the length tells it from a real NUL.
            char next = pos + 1 < line.size() ? line[pos + 1] : '\0';
            switch (next) {
            case '"': builder.add_text("\"", column_of[escape]); pos += 2; break;
            case '\\': builder.add_text("\\", column_of[escape]); pos += 2; break;
            case 'n': builder.add_text("\n", column_of[escape]); pos += 2; break;
            case 't': builder.add_text("\t", column_of[escape]); pos += 2; break;
            case 'x': {
                // A missing digit and a bad one both give -1, so the line may end early without a
                // read past it.
                int high = pos + 2 < line.size() ? hex_digit(line[pos + 2]) : -1;
                int low = pos + 3 < line.size() ? hex_digit(line[pos + 3]) : -1;
                if (high < 0 || low < 0) {
                    error = {column_of[escape], "bad escape: \\x takes two hex digits"};
                    return false;
                }
                if (high == 0 && low == 0) {
                    error = {column_of[escape], "bad escape: \\x00 would end the text"};
                    return false;
                }
                // For \xE0 this is 14 * 16 + 0 = 224. The byte goes around the conversion, so even
                // 0x98 can be written this way.
                builder.add_byte(static_cast<unsigned char>(high * 16 + low));
                pos += 4;
                break;
            }
            default:
                if (pos + 1 >= line.size())
                    error = {column_of[escape], "bad escape: a backslash at the end of the line"};
                else
                    error = {column_of[escape], "bad escape \\" +
                                                    std::string(line.substr(pos + 1, char_length(pos + 1))) +
                                                    ": use \\\" \\\\ \\n \\t or \\xHH"};
                return false;
            }
        }
        if (!closed) {
            error = {column_of[open], "unterminated quote"};
            return false;
        }
        if (pos < line.size() && !is_blank(line, pos)) {
            error = {column_of[pos], "a quoted word must end at a blank: put a blank after the closing quote"};
            return false;
        }
        // "" gets here with nothing gathered and is added as an empty word.
        words.push_back(builder.finish());
    }
    return true;
}

} // namespace simtext
