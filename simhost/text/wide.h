// Windows' side of text and files, in one place: UTF-8 and UTF-16, and a
// file opened by its UTF-8 name whatever the code page (elsewhere names are
// UTF-8 bytes already).
#ifndef SIMHOST_TEXT_WIDE_H
#define SIMHOST_TEXT_WIDE_H

#include <cstdio>
#include <string>

namespace simtext {

// fopen of a UTF-8 path; null with errno set when it cannot be opened (EILSEQ:
// the name is not UTF-8).
std::FILE *open_file(const std::string &path_utf8, const char *mode);

#if defined(_WIN32)
enum : unsigned { CODE_PAGE_UTF8 = 65001 };
// Bytes in a code page (UTF-8 unless given) as UTF-16; false where they are
// no text in it.
bool wide_of(const std::string &bytes, std::wstring &wide, unsigned page = CODE_PAGE_UTF8);
std::string utf8_of(const wchar_t *wide, size_t length);
inline std::string utf8_of(const std::wstring &wide)
{
    return utf8_of(wide.data(), wide.size());
}
#endif

} // namespace simtext

#endif
