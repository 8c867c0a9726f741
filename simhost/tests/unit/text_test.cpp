#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "text/cp1251.h"
#include "text/name_filter.h"
#include "text/words.h"

namespace {

// glibc's own table, as a second opinion on every byte.
std::string iconv_utf8(unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    // iconv moves both pointers as it works, so out_p ends just past the last byte written and
    // marks the end of the result.
    char *in_p = in, *out_p = out;
    size_t in_left = 1, out_left = sizeof out;
    size_t done = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    iconv_close(cd);
    // A byte that iconv refuses gives an empty string, which cannot match a real character.
    return done == static_cast<size_t>(-1) ? std::string() : std::string(out, out_p);
}

TEST(Cp1251, EveryAssignedByteMatchesGlibcAndRoundTrips)
{
    // Byte 0 and byte 0x98, the one position 1251 leaves unassigned, are covered by the next test.
    for (int b = 1; b < 0x100; ++b) {
        if (b == 0x98)
            continue;
        std::string byte(1, static_cast<char>(b));
        std::string utf8 = simtext::cp1251_to_utf8(byte);
        EXPECT_EQ(utf8, iconv_utf8(static_cast<unsigned char>(b))) << "byte 0x" << std::hex << b;
        std::string back;
        simtext::Refusal why;
        ASSERT_TRUE(simtext::utf8_to_cp1251(utf8, back, &why)) << "byte 0x" << std::hex << b << ": " << why.what;
        EXPECT_EQ(back, byte) << "byte 0x" << std::hex << b;
    }
}

TEST(Cp1251, Byte98IsRefusedBothWays)
{
    std::string out;
    simtext::Refusal why;
    // The checked form refuses the byte and gives its offset from 0: "a" and "b" take 0 and 1, so
    // 0x98 is at 2. The unchecked form below puts U+FFFD in its place.
    EXPECT_FALSE(simtext::cp1251_to_utf8_checked("ab\x98", out, &why));
    EXPECT_EQ(why.offset, 2u);
    EXPECT_EQ(simtext::cp1251_to_utf8("a\x98"), "a\xEF\xBF\xBD") << "shown as U+FFFD";
    // The two lookups mark "no character" differently: to_unicode gives 0, while from_unicode
    // gives -1, because 0 is its proper answer for U+0000.
    EXPECT_EQ(simtext::cp1251_from_unicode(0), 0);
    EXPECT_EQ(simtext::cp1251_to_unicode(0x98), 0u);
    EXPECT_EQ(simtext::cp1251_from_unicode(0xFFFD), -1) << "U+FFFD must not turn back into 0x98";
}

TEST(Cp1251, Utf8RefusalsSayWhatAndWhere)
{
    struct row {
        const char *name, *utf8;
        size_t offset;
        const char *what;
    };
    // Offsets count from 0 and point at the first byte of the bad sequence, while messages count
    // from 1, so offset 1 reads "byte 2". The overlong row is a two-byte "/", the surrogate row
    // encodes U+D800, and F4 90 80 80 would be U+110000.
    const row rows[] = {
        {"latin a umlaut", "ab\xC3\xA4", 2, "'\xC3\xA4' (U+00E4) is not in code page 1251"},
        {"cjk", "\xE4\xB8\xAD", 0, "(U+4E2D) is not in code page 1251"},
        {"emoji", "x\xF0\x9F\x98\x80", 1, "(U+1F600)"},
        {"stray continuation", "a\x80", 1, "invalid UTF-8 at byte 2"},
        {"truncated", "\xD0", 0, "invalid UTF-8"},
        {"overlong slash", "\xC0\xAF", 0, "invalid UTF-8"},
        {"surrogate", "\xED\xA0\x80", 0, "invalid UTF-8"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, "invalid UTF-8"},
        {"raw 1251 byte", "\xCF", 0, "invalid UTF-8"},
    };
    for (const row &r : rows) {
        // The preset text would show a partial write: in the first row "ab" converts before the
        // refusal.
        std::string out = "untouched";
        simtext::Refusal why;
        EXPECT_FALSE(simtext::utf8_to_cp1251(r.utf8, out, &why)) << r.name;
        EXPECT_EQ(out, "untouched") << r.name;
        EXPECT_EQ(why.offset, r.offset) << r.name;
        EXPECT_NE(why.what.find(r.what), std::string::npos) << r.name << ": " << why.what;
    }
    // A question mark stands for a whole character, not a byte: the two bytes of U+00E4 give one,
    // and the stray 0x80 gives another.
    EXPECT_EQ(simtext::utf8_to_cp1251_lossy("\xD0\x9F\xC3\xA4\x80z"), "\xCF??z");
}

struct split_row {
    const char *name;
    const char *line;
    std::vector<const char *> utf8; // expected words; empty with error_column set
    // Columns count from 1, which leaves 0 free to mean that the line must split.
    int error_column;
    const char *error;
};

TEST(Words, SplitsAsScriptsAndDialogFilesNeed)
{
    // The column points at the opening quote of an unterminated word: in `type "abc` that is 6. It
    // counts characters, so the quote after two Cyrillic letters and a blank is at 4, though it is
    // the sixth byte.
    const split_row rows[] = {
        {"blanks", " a \tb  ", {"a", "b"}, 0, ""},
        {"empty line", "", {}, 0, ""},
        {"only comment", "   # all of it", {}, 0, ""},
        {"comment after words", "pick 1 # first", {"pick", "1"}, 0, ""},
        {"hash inside a word", "a#b", {"a#b"}, 0, ""},
        {"quoted hash", "\"#\" x", {"#", "x"}, 0, ""},
        {"quoted blanks", "type \"a  b\"", {"type", "a  b"}, 0, ""},
        {"empty quoted", "\"\" x", {"", "x"}, 0, ""},
        {"escapes", "\"q\\\" s\\\\ n\\n t\\t\"", {"q\" s\\ n\n t\t"}, 0, ""},
        {"backslash outside quotes", "C:\\parts\\a.prt", {"C:\\parts\\a.prt"}, 0, ""},
        {"trailing CR", "a b\r", {"a", "b"}, 0, ""},
        {"cyrillic", "item \"ЧЕРНОВАЯ Z\"", {"item", "ЧЕРНОВАЯ Z"}, 0, ""},
        {"unterminated", "type \"abc", {}, 6, "unterminated quote"},
        {"bad escape", "\"a\\qb\"", {}, 3, "bad escape \\q"},
        {"short hex", "\"\\x4\"", {}, 2, "two hex digits"},
        {"hex NUL", "\"\\x00\"", {}, 2, "\\x00"},
        {"backslash at end", "\"ab\\", {}, 4, "backslash at the end"},
        {"quote glued before", "a\"b\"", {}, 2, "put a blank before"},
        {"quote glued after", "\"a\"b", {}, 4, "put a blank after"},
        {"column counts characters", "ЖЖ \"x", {}, 4, "unterminated quote"},
        {"invalid UTF-8", "ab \xFF", {}, 4, "invalid UTF-8"},
    };
    for (const split_row &r : rows) {
        std::vector<simtext::Word> words;
        simtext::SplitError error;
        bool ok = simtext::split_words(r.line, words, error);
        if (r.error_column) {
            EXPECT_FALSE(ok) << r.name;
            EXPECT_EQ(error.column, r.error_column) << r.name << ": " << error.what;
            EXPECT_NE(error.what.find(r.error), std::string::npos) << r.name << ": " << error.what;
            continue;
        }
        ASSERT_TRUE(ok) << r.name << ": " << error.what << " at column " << error.column;
        std::vector<std::string> found;
        for (const auto &w : words)
            found.push_back(w.utf8);
        EXPECT_EQ(found, std::vector<std::string>(r.utf8.begin(), r.utf8.end())) << r.name;
    }
}

TEST(Words, HexBytesArePlacedAfterConversion)
{
    std::vector<simtext::Word> words;
    simtext::SplitError error;
    ASSERT_TRUE(simtext::split_words("\"Ж\\xcfz\\x98\" plain", words, error)) << error.what;
    ASSERT_EQ(words.size(), 2u);
    // The hex bytes go into the 1251 form as they stand, and the UTF-8 form is what they show as:
    // 0xCF becomes a letter, 0x98 becomes U+FFFD.
    EXPECT_EQ(words[0].cp1251, "\xC6\xCFz\x98");
    EXPECT_EQ(words[0].utf8, "ЖПz\xEF\xBF\xBD");
    EXPECT_TRUE(words[0].quoted);
    EXPECT_EQ(words[0].column, 1);
    EXPECT_FALSE(words[1].quoted);
    // Each hex escape fills four columns: the quoted word ends at column 12, a blank follows, and
    // "plain" starts at 14.
    EXPECT_EQ(words[1].column, 14);
}

TEST(Words, TextOutside1251IsTheWordsErrorNotTheLines)
{
    std::vector<simtext::Word> words;
    simtext::SplitError error;
    ASSERT_TRUE(simtext::split_words("select \"Ж ä\" Straße", words, error)) << error.what;
    ASSERT_EQ(words.size(), 3u);
    EXPECT_TRUE(words[0].text_error.empty());
    EXPECT_EQ(words[1].utf8, "Ж ä") << "the UTF-8 form stays usable for names and paths";
    // The 1251 form is left empty rather than cut off at the bad character.
    EXPECT_EQ(words[1].cp1251, "");
    EXPECT_EQ(words[1].text_error, "'ä' (U+00E4) is not in code page 1251 (column 11)");
    EXPECT_EQ(words[2].text_error, "'ß' (U+00DF) is not in code page 1251 (column 18)");
}

} // namespace

// Which names a file box's filter lists.
TEST(NameFilter, MatchesWholeNamesWithStarAndQuestionMark)
{
    struct row {
        const char *filter, *name;
        bool listed;
    };
    const row rows[] = {
        {"*.txt", "1.txt", true},          {"*.txt", "list.TXT", true},     {"*.txt", "templates.txt.sim", false},
        {"*.txt", "part.json", false},     {"*.txt", ".txt", true},         {"*.txt", "txt", false},
        {"*.txt", "шаблоны.txt", true},    {"?.txt", "1.txt", true},        {"?.txt", "ж.txt", true},
        {"?.txt", "12.txt", false},        {"a*b*c", "aXbYbZc", true},      {"a*b*c", "aXbYc", true},
        {"a*b*c", "acb", false},           {"", "anything.sim", true},      {"*", "x", true},
        {"LIST.txt", "list.txt", true},    {"list.txt", "list.txt~", false},
    };
    for (const row &r : rows)
        EXPECT_EQ(simtext::filter_matches(r.filter, r.name), r.listed) << r.filter << " on " << r.name;
    EXPECT_EQ(simtext::filter_problem("*.txt"), "");
    EXPECT_NE(simtext::filter_problem("*.txt;*.dat").find("';'"), std::string::npos);
}
