/*
 * Converts between bytes and UTF-16 on Windows by asking the system for the size and then filling
 * a string of that size, and opens files by a UTF-8 name, which elsewhere goes to fopen as it is.
 */
#include "text/wide.h"

#include <cerrno>

#if defined(_WIN32)
#  include <windows.h>
#endif

namespace simtext {

#if defined(_WIN32)

bool wide_of(const std::string &bytes, std::wstring &wide, unsigned page)
{
    wide.clear();
    // MultiByteToWideChar fails on a length of 0, so empty input is answered here.
    if (bytes.empty())
        return true;
    int size = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), NULL, 0);
    if (size <= 0)
        return false;
    wide.assign(size_t(size), L'\0');
    MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), &wide[0], size);
    return true;
}

// Gives an empty string both for no input and for a failed conversion.
std::string utf8_of(const wchar_t *wide, size_t length)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, int(length), NULL, 0, NULL, NULL);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, int(length), &out[0], size, NULL, NULL);
    return out;
}

std::FILE *open_file(const std::string &path_utf8, const char *mode)
{
    std::wstring wide, wide_mode;
    // wide_of accepts an empty name, so it is refused here.
    if (!wide_of(path_utf8, wide) || wide.empty()) {
        errno = EILSEQ;
        return nullptr;
    }
    for (const char *m = mode; *m; ++m)
        wide_mode += wchar_t(*m);
    return _wfopen(wide.c_str(), wide_mode.c_str());
}

#else

std::FILE *open_file(const std::string &path_utf8, const char *mode)
{
    return std::fopen(path_utf8.c_str(), mode);
}

#endif

} // namespace simtext
