/*
 * Converts text between UTF-8 and code page 1251, in strict and lossy forms. Everything passes
 * through single Unicode code points: UTF-8 input is decoded one character at a time and looked up
 * in one table, while the opposite direction indexes that table and encodes the result. The strict
 * converters write their output only on success and otherwise fill an optional refusal with a
 * zero-based offset and a message that counts bytes from one. The lossy ones substitute a
 * replacement and carry on.
 */
#include "text/cp1251.h"

#include <cstdio>

namespace simtext {

// Characters of the bytes 0x80..0xFF, indexed by byte - 0x80; 0 is unassigned.
static const char16_t cp1251_high[] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};
// Both lookups rely on this size: a shorter table would let them read past its end.
static_assert(sizeof cp1251_high / sizeof cp1251_high[0] == 0x80, "one entry per byte 0x80..0xFF");

// Decodes one character at pos and moves pos past it. On failure pos and code_point stay
// untouched, so callers can report the offset or skip ahead themselves. End of text also returns
// false, which is why the callers test pos against the size first.
bool utf8_next(std::string_view text, size_t &pos, char32_t &code_point)
{
    if (pos >= text.size())
        return false;
    unsigned char lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        code_point = lead;
        ++pos;
        return true;
    }
    size_t length;
    // smallest is the lowest value that needs this length; it exposes overlong forms such as C0
    // 80, which decodes to 0 but needs at least 0x80.
    char32_t value, smallest;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return false;
    }
    if (text.size() - pos < length)
        return false;
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return false;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    code_point = value;
    pos += length;
    return true;
}

// Performs no range check, so c must already be a valid code point and not a surrogate.
void utf8_append(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Returns the byte, or -1 if there is none. U+20AC sits at index 8 and gives 0x88. The table's 0
// entry can't match, because U+0000 has already returned as ASCII.
int cp1251_from_unicode(char32_t c)
{
    if (c < 0x80)
        return static_cast<int>(c);
    if (c > 0xFFFF)
        return -1;
    for (int i = 0; i < 0x80; ++i)
        if (cp1251_high[i] == c)
            return 0x80 + i;
    return -1;
}

// Yields 0 for both byte 0 and the unassigned 0x98; callers must tell them apart by the byte.
char32_t cp1251_to_unicode(unsigned char byte)
{
    return byte < 0x80 ? byte : cp1251_high[byte - 0x80];
}

static std::string describe(char32_t c)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    std::string shown;
    if (c >= 0x20 && c != 0x7F)
        utf8_append(shown, c);
    return shown.empty() ? code : "'" + shown + "' (" + code + ")";
}

bool utf8_to_cp1251(std::string_view utf8, std::string &out, Refusal *why)
{
    std::string result;
    // Each character takes at least one UTF-8 byte and yields exactly one output byte, so this is
    // always enough.
    result.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t at = pos;
        char32_t c;
        if (!utf8_next(utf8, pos, c)) {
            if (why)
                *why = {at, "invalid UTF-8 at byte " + std::to_string(at + 1)};
            return false;
        }
        int byte = cp1251_from_unicode(c);
        if (byte < 0) {
            if (why)
                *why = {at, describe(c) + " is not in code page 1251"};
            return false;
        }
        result += static_cast<char>(byte);
    }
    // Assigned only after the whole input has converted, so a refusal leaves out as it was.
    out = std::move(result);
    return true;
}

std::string utf8_to_cp1251_lossy(std::string_view utf8)
{
    std::string result;
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c;
        int byte = -1;
        if (utf8_next(utf8, pos, c))
            byte = cp1251_from_unicode(c);
        else
            ++pos;
        result += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return result;
}

std::string cp1251_to_utf8(std::string_view cp1251)
{
    std::string result;
    // An estimate, not a limit: 0x88 becomes three bytes, and the string then grows if needed.
    result.reserve(cp1251.size() * 2);
    for (char ch : cp1251) {
        char32_t c = cp1251_to_unicode(static_cast<unsigned char>(ch));
        // A zero from a nonzero byte means unassigned and becomes U+FFFD; a real NUL byte is kept.
        utf8_append(result, c == 0 && ch != 0 ? 0xFFFD : c);
    }
    return result;
}

bool cp1251_to_utf8_checked(std::string_view cp1251, std::string &out, Refusal *why)
{
    for (size_t i = 0; i < cp1251.size(); ++i) {
        // 0x98 is the table's only unassigned byte, so once this scan passes, the conversion below
        // inserts no U+FFFD.
        if (static_cast<unsigned char>(cp1251[i]) == 0x98) {
            if (why)
                *why = {i, "byte 0x98 at " + std::to_string(i + 1) + " has no character in code page 1251"};
            return false;
        }
    }
    out = cp1251_to_utf8(cp1251);
    return true;
}

} // namespace simtext
