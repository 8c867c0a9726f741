// The part file reader and writer: what a part file may hold, what it must
// not, and that a part survives writing, reading and the host's state.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "part_files/part_file.h"
#include "part_files/part_host.h"
#include "part_files/part_reader.h"
#include "sim_control.h"

static std::string read_file(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PartFile, SampleFileIsTheBuiltInPartInTheWritersOwnForm)
{
    EXPECT_EQ(read_file(SAMPLE_PART_FILE), std::string(sample_part_json));
    Part part;
    PartFileError error;
    ASSERT_TRUE(part_parse(sample_part_json, part, error)) << error.line << ": " << error.what;
    EXPECT_EQ(part_format(part), std::string(sample_part_json));
}

TEST(PartFile, PartSurvivesTheHostStateWithEveryKindAndCyrillic)
{
    Part part;
    PartFileError error;
    ASSERT_TRUE(part_parse(sample_part_json, part, error)) << error.what;
    std::string problem;
    ASSERT_TRUE(part_install(part, problem)) << problem;

    // Texts reach the host in 1251: "ЧЕРНОВАЯ" starts with 0xD7.
    host_tag rough = sim_object_find("ROUGH_POCKET");
    ASSERT_NE(rough, 0u);
    struct sim_attribute a = {};
    ASSERT_GE(sim_attribute_find(rough, "DESC1", &a), 0);
    EXPECT_EQ(static_cast<unsigned char>(a.text[0]), 0xD7);

    // Every kind is present in the sample, and all of it comes back.
    std::set<int> kinds;
    for (int i = 0; i < sim_attribute_count(rough); ++i) {
        ASSERT_EQ(sim_attribute_get(rough, i, &a), 0);
        kinds.insert(a.type);
    }
    host_tag walls = sim_object_find("FINISH_POCKET_WALLS");
    ASSERT_GE(sim_attribute_find(walls, "NOTE", &a), 0);
    kinds.insert(a.type);
    EXPECT_EQ(kinds, (std::set<int>{HOST_ATTR_INTEGER, HOST_ATTR_REAL, HOST_ATTR_TIME, HOST_ATTR_NULL,
                                    HOST_ATTR_STRING, HOST_ATTR_REFERENCE}));
    EXPECT_EQ(part_format(part_from_host()), std::string(sample_part_json));
}

TEST(PartFile, NumbersAndTextsRoundTripExactly)
{
    const char *text = "{\n"
                       "  \"program_root\": {\n"
                       "    \"name\": \"ROOT\",\n"
                       "    \"attributes\": [\n"
                       "      { \"title\": \"A\", \"real\": 0.1 },\n"
                       "      { \"title\": \"B\", \"real\": 1e-300 },\n"
                       "      { \"title\": \"C\", \"real\": 123456789.12345679 },\n"
                       "      { \"title\": \"D\", \"integer\": -2147483648 },\n"
                       "      { \"title\": \"E\", \"string\": \"\\\"quoted\\\" \\\\ tab\\t №5 «ёлка»\" },\n"
                       "      { \"title\": \"F\", \"string\": \"\" }\n"
                       "    ],\n"
                       "    \"members\": []\n"
                       "  }\n"
                       "}\n";
    Part part;
    PartFileError error;
    ASSERT_TRUE(part_parse(text, part, error)) << error.line << ": " << error.what;
    std::string written = part_format(part);
    Part again;
    ASSERT_TRUE(part_parse(written, again, error)) << error.what << "\n" << written;
    EXPECT_EQ(part_format(again), written);
    ASSERT_EQ(again.root.attributes.size(), 6u);
    EXPECT_EQ(again.root.attributes[0].real, 0.1);
    EXPECT_EQ(again.root.attributes[1].real, 1e-300);
    EXPECT_EQ(again.root.attributes[2].real, 123456789.12345679);
    EXPECT_EQ(again.root.attributes[3].integer, -2147483647 - 1);
    EXPECT_EQ(again.root.attributes[4].text, part.root.attributes[4].text);
}

// Every byte the plug-in can write (all but NUL, 0x98 among them) in a title
// and a text is saved so that it reads back the same.
TEST(PartFile, EveryByteOfATitleAndATextReadsBackTheSame)
{
    Part part;
    part.has_setup = true;
    part.root.name = "ROOT";
    part.root.is_group = true;
    for (int first = 1; first < 256; first += 40) {
        PartAttribute a;
        a.type = HOST_ATTR_STRING;
        for (int b = first; b < first + 40 && b < 256; ++b)
            a.text += char(b);
        a.title = "T" + a.text;
        part.root.attributes.push_back(a);
    }
    std::string written = part_format(part);
    EXPECT_NE(written.find("\\u0098"), std::string::npos) << written;
    Part again;
    PartFileError error;
    ASSERT_TRUE(part_parse(written, again, error)) << error.line << ": " << error.what << "\n" << written;
    ASSERT_EQ(again.root.attributes.size(), part.root.attributes.size());
    for (size_t i = 0; i < part.root.attributes.size(); ++i) {
        EXPECT_EQ(again.root.attributes[i].title, part.root.attributes[i].title) << "row " << i;
        EXPECT_EQ(again.root.attributes[i].text, part.root.attributes[i].text) << "row " << i;
    }
}

TEST(PartFile, NoProgramRootIsAPartWithoutSetup)
{
    Part part;
    PartFileError error;
    ASSERT_TRUE(part_parse("{ }", part, error)) << error.what;
    EXPECT_FALSE(part.has_setup);
    EXPECT_EQ(part_format(part), "{}\n");
}

using namespace std::string_view_literals;

struct BadPart {
    const char *name;
    std::string_view json; // may hold a NUL
    int line;
    const char *says; // part of the message
};

static const BadPart bad_parts[] = {
    {"syntax", "{\n  \"program_root\": {\n    \"name\": \"R\",\n    \"members\": [\n  }\n}\n", 5, "not valid JSON"},
    {"truncated", "{\n  \"program_root\": {\n", 2, "not valid JSON"},
    {"invalid UTF-8", "{\n  \"program_root\": {\n    \"name\": \"\xC3(\"\n", 3, "not valid JSON"},
    {"not an object", "[\n]\n", 1, "a part file is a JSON object"},
    {"unknown top key", "{\n  \"progam_root\": {}\n}\n", 2, "unknown key \"progam_root\""},
    {"duplicate key", "{\n \"program_root\": {\n  \"name\": \"R\",\n  \"name\": \"S\" }\n}\n", 4,
     "appears twice in one object (first at line 3)"},
    {"root without name", "{\n  \"program_root\": {\n    \"members\": []\n  }\n}\n", 2, "without \"name\""},
    {"root not a group", "{\n  \"program_root\": { \"name\": \"R\" }\n}\n", 2, "needs \"members\""},
    {"empty name", "{ \"program_root\": {\n \"name\": \"\", \"members\": [] } }\n", 2, "not empty"},
    {"name used twice",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [\n { \"name\": \"A\" },\n { \"name\": \"A\" } ] } }\n", 3,
     "\"A\" is already used at line 2"},
    {"members not a list", "{ \"program_root\": { \"name\": \"R\",\n \"members\": {} } }\n", 2, "must be a list"},
    {"member not an object", "{ \"program_root\": { \"name\": \"R\", \"members\": [\n 7 ] } }\n", 2, "found a number"},
    {"unknown object key",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [\n { \"name\": \"A\",\n \"member\": [] } ] } }\n", 3,
     "unknown key \"member\""},
    {"attribute without value",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [],\n \"attributes\": [\n { \"title\": \"T\" } ] } }\n", 3,
     "no value"},
    {"attribute with two values",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\",\n \"integer\": 1,\n \"real\": 2 } ] } }\n",
     4, "one value"},
    {"unknown kind",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n { \"title\": \"T\",\n \"reel\": 1 } ] } }\n",
     3, "unknown key \"reel\""},
    {"integer with a fraction",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"integer\":\n 3.5\n } ] } }\n",
     3, "whole number"},
    {"integer too large",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"integer\": 3000000000 } ] } }\n",
     2, "whole number"},
    // The format's integers are the host's, 32 bits: a larger one is no
    // attribute's value, whatever the JSON library makes of it.
    {"integer of 2^31", "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"integer\": 2147483648 } ] } }\n", 2, "whole number"},
    {"integer below -2^31", "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"integer\": -2147483649 } ] } }\n", 2, "whole number"},
    {"integer of 2^63", "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"integer\": 9223372036854775808 } ] } }\n", 2, "found 9223372036854775808"},
    {"integer of 2^64-1", "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"integer\": 18446744073709551615 } ] } }\n", 2, "found 18446744073709551615"},
    {"integer of 2^64", "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"integer\": 18446744073709551616 } ] } }\n", 2, "whole number"},
    {"real given as a text",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"real\": \"12.5\" } ] } }\n",
     2, "a real value is a number"},
    {"null false",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"null\": false } ] } }\n",
     2, "\"null\": true"},
    {"string given as a number",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"string\": 5 } ] } }\n",
     2, "a string value is a text"},
    {"title of 51 characters",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJK\", \"null\": true } ] } }\n",
     2, "at most 50"},
    {"title used twice",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"null\": true },\n { \"title\": \"T\", \"integer\": 1 } ] } }\n",
     3, "two attributes titled \"T\""},
    {"text outside 1251",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"DESC1\",\n \"string\": \"ФРЕЗА Ø16\" } ] } }\n",
     3, "U+00D8"},
    {"title outside 1251",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"ДЛИНА→\", \"real\": 1 } ] } }\n",
     2, "the title"},
    // The host keeps 132 bytes of 1251: 133 Cyrillic letters are 266 bytes of UTF-8 but 133 there.
    {"text of 133 characters",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\",\n \"string\": \"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ\" } ] } }\n",
     3, "133 characters, at most 132"},
    // A NUL would end the host's text there: names would clash, texts be cut unseen.
    {"NUL in a name",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [\n { \"name\": \"A\\u0000B\" } ] } }\n", 2,
     "NUL character"},
    {"NUL in a title",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"DESC1\\u0000X\", \"null\": true } ] } }\n",
     2, "the title: holds a NUL character"},
    // A raw NUL: the JSON library would take it for the end of the text.
    {"raw NUL ends nothing", "{}\n\0{ \"program_root\": { \"name\": \"R\", \"members\": [] } }\n"sv, 2, "a NUL byte"},
    {"raw NUL in a name", "{ \"program_root\": {\n \"name\": \"R\0\", \"members\": [] } }\n"sv, 2, "a NUL byte"},
    // The library's own prefixes never reach a user; the column is ours.
    {"number too large", "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"real\": 1e999 } ] } }\n", 2, "not valid JSON at column 30: number overflow parsing '1e999'"},
    {"syntax error has its column", "{\n  \"program_root\": tru\n}\n", 2, "not valid JSON at column 21: syntax error"},
    // A form feed is no blank in JSON: the column is its own, not the last value's.
    {"form feed has its column", "{\n  \"program_root\":\f{}\n}\n", 2, "not valid JSON at column 18: syntax error"},
    // Keys in any order: a message that names the object waits for its name.
    {"unknown key before the name",
     "{ \"program_root\": { \"members\": [],\n \"colour\": 1,\n \"name\": \"R\" } }\n", 2,
     "\"R\": unknown key \"colour\""},
    {"attribute before its owner's name",
     "{ \"program_root\": { \"members\": [], \"attributes\": [\n { \"title\": \"T\", \"real\": \"x\" } ],\n \"name\": \"R\" } }\n",
     2, "\"R\", attribute \"T\": a real value is a number"},
    {"text outside 1251 before its owner's name",
     "{ \"program_root\": { \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"string\": \"Ø\" }, { \"title\": \"U\", \"integer\": 1 } ],\n \"name\": \"R\" } }\n",
     2, "\"R\", attribute \"T\": 'Ø' (U+00D8) is not in code page 1251"},
    {"value before the title",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"integer\": 1,\n \"reel\": 2,\n \"title\": \"T\" } ] } }\n",
     3, "\"R\", attribute \"T\": unknown key \"reel\""},
    {"NUL in a text",
     "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
     " { \"title\": \"T\", \"reference\":\n \"A\\u0000B\" } ] } }\n",
     3, "NUL character"},
    {nullptr, {}, 0, nullptr},
};

TEST(PartFile, BadPartFilesNameTheLineAndWhatIsWrong)
{
    for (const BadPart *c = bad_parts; c->name; ++c) {
        SCOPED_TRACE(c->name);
        Part part;
        PartFileError error;
        ASSERT_FALSE(part_parse(std::string(c->json), part, error));
        EXPECT_EQ(error.line, c->line) << error.what;
        EXPECT_NE(error.what.find(c->says), std::string::npos)
            << "expected a message with: " << c->says << "\nfound: " << error.what;
    }
}

// Past a few keys or attributes the repeats are found by an index: they
// must still be found wherever they stand.
TEST(PartFile, RepeatsAreFoundInLongLists)
{
    std::string titles, keys;
    for (int i = 0; i < 40; ++i) {
        titles += " { \"title\": \"T" + std::to_string(i) + "\", \"integer\": 1 },\n";
        keys += " \"k" + std::to_string(i) + "\": 1,\n";
    }
    std::string many_titles = titles;
    for (int i = 40; i < 200; ++i)
        many_titles += " { \"title\": \"T" + std::to_string(i) + "\", \"integer\": 1 },\n";
    struct Row {
        const char *name;
        std::string json;
        int line;
        std::string says;
    } rows[] = {
        {"the 41st attribute titled as the 31st",
         "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n" + titles +
             " { \"title\": \"T30\", \"integer\": 2 } ] } }\n",
         42, "two attributes titled \"T30\""},
        {"the 18th attribute titled as the 1st",
         "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n" +
             titles.substr(0, titles.find(" { \"title\": \"T17\"")) + " { \"title\": \"T0\", \"integer\": 2 } ] } }\n",
         19, "two attributes titled \"T0\""},
        {"the 201st attribute titled as the 6th, past the index's growth",
         "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n" + many_titles +
             " { \"title\": \"T5\", \"integer\": 2 } ] } }\n",
         202, "two attributes titled \"T5\""},
        {"the 42nd key as the 36th", "{ \"program_root\": { \"members\": [],\n" + keys + " \"k34\": 2,\n \"name\": \"R\" } }\n",
         42, "the key \"k34\" appears twice in one object (first at line 36)"},
    };
    for (const Row &r : rows) {
        Part part;
        PartFileError error;
        ASSERT_FALSE(part_parse(r.json, part, error)) << r.name;
        EXPECT_EQ(error.line, r.line) << r.name << ": " << error.what;
        EXPECT_NE(error.what.find(r.says), std::string::npos) << r.name << "\nexpected: " << r.says << "\nfound: " << error.what;
    }
    Part part;
    PartFileError error;
    ASSERT_TRUE(part_parse("{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n" + titles +
                               " { \"title\": \"LAST\", \"integer\": 2 } ] } }\n",
                           part, error))
        << error.what;
    EXPECT_EQ(part.root.attributes.size(), 41u);
}

// A long list of attributes is sized once by the titles ahead of it: the
// count stops at the list's end, skips texts whatever they hold, and reads
// nothing past the text however it ends.
TEST(PartFile, TitlesAheadAreCountedToTheListsEnd)
{
    struct Row {
        const char *name;
        std::string text;
        size_t from, titles;
    } rows[] = {
        {"two attributes", R"( {"title": "A", "integer": 1}, {"title": "B", "integer": 2} ])", 0, 2},
        {"brackets and quotes in texts", R"({"title": "]}\"[", "string": "x\\"}, {"title": "B\\\"", "real": 1}])", 0, 2},
        {"the list's end", R"({"title": "A", "real": 1}], "members": [{"title": "B", "real": 1}]})", 0, 1},
        {"deeper keys and texts", R"({"title": "A", "string": {"title": 1, "x": ["title"]}}, "pad............."])", 0, 1},
        {"a text open at the end", R"({"title": "A", "real": 1}, {"string": "abc\")", 0, 1},
        {"a backslash at the end", R"({"title": "A", "real": 1}, {"string": "\)", 0, 1},
        {"from the end", R"({"title": "A", "real": 1}])", 27, 0},
        {"from past the end", R"({"title": "A", "real": 1}])", 1000, 0},
        {"no more than fit", R"({"title":"A","title":"B","title":"C"}])", 0, 1},
    };
    for (const Row &r : rows)
        EXPECT_EQ(partfile::titles_ahead(r.text, r.from), r.titles) << r.name << ": " << r.text;
}

TEST(PartFile, TextsUpToTheHostsLimitReachTheHostWhole)
{
    std::string text = "{ \"program_root\": { \"name\": \"R\", \"members\": [], \"attributes\": [\n"
                       " { \"title\": \"T\", \"string\": \"";
    for (int i = 0; i < 132; ++i)
        text += "Ж";
    text += "\" } ] } }\n";
    Part part;
    PartFileError error;
    ASSERT_TRUE(part_parse(text, part, error)) << error.line << ": " << error.what;
    std::string problem;
    ASSERT_TRUE(part_install(part, problem)) << problem;
    EXPECT_EQ(part_format(part_from_host()), part_format(part));
}

// Programs nest 200 deep, the program root the first, and no deeper: the
// limit counts programs, not the JSON lists and objects that hold them.
static std::string nested_programs(int depth)
{
    std::string text = "{ \"program_root\":";
    for (int i = 0; i < depth; ++i)
        text += "\n{ \"name\": \"P" + std::to_string(i) + "\", \"attributes\": [ { \"title\": \"T\", \"null\": true } ],"
                " \"members\": [";
    for (int i = 0; i < depth; ++i)
        text += "] }";
    return text + " }\n";
}

TEST(PartFile, ProgramsNestTwoHundredDeepAndNoDeeper)
{
    Part part;
    PartFileError error;
    ASSERT_TRUE(part_parse(nested_programs(200), part, error)) << error.line << ": " << error.what;
    int depth = 1;
    for (const PartObject *at = &part.root; !at->members.empty(); at = &at->members[0])
        ++depth;
    EXPECT_EQ(depth, 200);

    // Refused where it passes the limit, not followed: 100,000 deep once
    // overflowed the stack.
    for (int deeper : {201, 100000}) {
        SCOPED_TRACE(deeper);
        ASSERT_FALSE(part_parse(nested_programs(deeper), part, error));
        EXPECT_NE(error.what.find("programs nested more than 200 deep"), std::string::npos) << error.what;
        EXPECT_EQ(error.line, 202) << error.what; // the 201st program
    }
}
