// The word splitter of session scripts and dialog files.
//
// Words are separated by blanks (space, tab); a CR ending the line is a blank
// too, so files with CR LF read the same. A word in double quotes may hold
// blanks and the escapes \" \\ \n \t and \xHH (exactly two hex digits: one raw
// byte of the 1251 form; \x00 is refused since it would end the text).
// Outside quotes a backslash is an ordinary character (C:\parts\a.prt).
// A '#' that starts a word outside quotes begins a comment to the end of the
// line; inside a word ("a#b") it is ordinary.
// A quoted word stands alone: a"b" and "a"b are errors, so a missing blank
// never glues two words together unnoticed. "" is an empty word.
// The line must be valid UTF-8. Columns count characters, from 1.
#ifndef SIMHOST_TEXT_WORDS_H
#define SIMHOST_TEXT_WORDS_H

#include <string>
#include <string_view>
#include <vector>

namespace simtext {

struct Word {
    // For keywords, names and paths. A \xHH byte shows as its 1251 character
    // (U+FFFD for 0x98).
    std::string utf8;
    // For texts the plug-in sees: the rest converted to 1251, each \xHH
    // byte placed as it is. Valid only when text_error is empty.
    std::string cp1251;
    // Why the word has no 1251 form, e.g. "'ä' (U+00E4) is not in code page
    // 1251 (column 7)"; empty when it has one.
    std::string text_error;
    int column = 0; // where the word starts
    bool quoted = false;
};

struct SplitError {
    int column = 0;
    std::string what; // UTF-8, e.g. "unterminated quote"
};

// Splits one line (its LF already removed). False with the first error:
// invalid UTF-8, an unterminated quote, a bad escape, a quote glued to a word.
bool split_words(std::string_view line, std::vector<Word> &words, SplitError &error);

} // namespace simtext

#endif
