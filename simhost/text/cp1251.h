// Code page 1251 <-> UTF-8. The plug-in sees 1251 bytes; scripts, part files,
// dialog files and the transcript are UTF-8.
//
// 0x98 has no character in 1251: it is refused in both directions, and where
// a conversion cannot refuse (cp1251_to_utf8) it shows as U+FFFD.
#ifndef SIMHOST_TEXT_CP1251_H
#define SIMHOST_TEXT_CP1251_H

#include <string>
#include <string_view>

namespace simtext {

// Why a conversion was refused: the byte offset into its input and a UTF-8
// reason such as "'ä' (U+00E4) is not in code page 1251".
struct Refusal {
    size_t offset = 0;
    std::string what;
};

// Reads one code point at pos and advances pos past it; false (pos
// unchanged) on invalid UTF-8: a stray or missing continuation byte, an
// overlong form, a surrogate or a value past U+10FFFF.
bool utf8_next(std::string_view text, size_t &pos, char32_t &code_point);
void utf8_append(std::string &out, char32_t code_point);

// The 1251 byte of a character, or -1 when the code page lacks it.
int cp1251_from_unicode(char32_t code_point);
// The character of a 1251 byte, or 0 for 0x98.
char32_t cp1251_to_unicode(unsigned char byte);

// False with the first problem: invalid UTF-8 or a character 1251 lacks.
bool utf8_to_cp1251(std::string_view utf8, std::string &out, Refusal *why = nullptr);
// Never fails: invalid UTF-8 and characters 1251 lacks become '?'. For texts
// of the host's own (error texts naming a file), where a '?' beats losing them.
std::string utf8_to_cp1251_lossy(std::string_view utf8);

// Never fails: 0x98 becomes U+FFFD.
std::string cp1251_to_utf8(std::string_view cp1251);
// False at the first 0x98.
bool cp1251_to_utf8_checked(std::string_view cp1251, std::string &out, Refusal *why = nullptr);

} // namespace simtext

#endif
