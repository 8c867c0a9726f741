#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>
#  include <io.h>
#  include <shellapi.h>
#else
#  include <sys/ioctl.h>
#  include <unistd.h>
#endif

#include "text/cp1251.h"

#if defined(_WIN32)
static const char separators[] = "\\/";
static const char separator = '\\';
#else
static const char separators[] = "/";
static const char separator = '/';
#endif

static bool is_separator(char c)
{
    for (const char *s = separators; *s; ++s)
        if (*s == c)
            return true;
    return false;
}

#if defined(_WIN32)
static std::string utf8_of(const wchar_t *wide, int length)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, NULL, 0, NULL, NULL);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, length, &out[0], size, NULL, NULL);
    return out;
}

// Bytes in the code page (UTF-8 unless given) as wide characters; false
// where they are no text in it.
static bool wide_of(const std::string &bytes, std::wstring &wide, UINT page = CP_UTF8)
{
    wide.clear();
    if (bytes.empty())
        return true;
    int size = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), NULL, 0);
    if (size <= 0)
        return false;
    wide.assign(size_t(size), L'\0');
    MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), &wide[0], size);
    return true;
}
#endif

std::vector<std::string> command_line(int argc, char **argv)
{
    std::vector<std::string> out;
#if defined(_WIN32)
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        for (int i = 0; i < count; ++i)
            out.push_back(utf8_of(wide[i], lstrlenW(wide[i])));
        LocalFree(wide);
        return out;
    }
#endif
    for (int i = 0; i < argc; ++i)
        out.push_back(argv[i]);
    return out;
}

std::string program_folder()
{
#if defined(_WIN32)
    wchar_t buffer[MAX_PATH * 2];
    DWORD length = GetModuleFileNameW(NULL, buffer, MAX_PATH * 2);
    std::string path = utf8_of(buffer, int(length < MAX_PATH * 2 ? length : 0));
#else
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    std::string path(buffer.data(), length > 0 ? size_t(length) : 0);
#endif
    return folder_of(path);
}

std::string library_file_name(const std::string &base)
{
#if defined(_WIN32)
    return base + ".dll";
#else
    return base + ".so";
#endif
}

bool path_is_absolute(const std::string &path)
{
#if defined(_WIN32)
    if (path.size() >= 2 && path[1] == ':')
        return true;
#endif
    return !path.empty() && is_separator(path[0]);
}

// A colon counts too, so a name with a drive but no separator is taken as having a folder.
bool path_has_folder(const std::string &path)
{
    for (char c : path)
        if (is_separator(c) || c == ':')
            return true;
    return false;
}

// Searches backwards and stops at the last separator, so a dot in a folder's name does not count:
// "a.b/part" has no extension. A name that starts with its only dot does.
bool path_has_extension(const std::string &path)
{
    for (size_t i = path.size(); i-- > 0;) {
        if (path[i] == '.')
            return true;
        if (is_separator(path[i]))
            return false;
    }
    return false;
}

std::string path_absolute(const std::string &path, const std::string &folder)
{
    std::string whole = path_is_absolute(path) ? path : path_join(folder, path);
    std::string head; // drive or root
    size_t at = 0;
#if defined(_WIN32)
    // "\work\x" is on the folder's drive (Wine hands Unix paths over so).
    if (!whole.empty() && is_separator(whole[0]) && !(whole.size() > 1 && is_separator(whole[1])) &&
        folder.size() >= 2 && folder[1] == ':')
        whole = folder.substr(0, 2) + whole;
    if (whole.size() >= 2 && whole[1] == ':') {
        head = whole.substr(0, 2);
        at = 2;
    }
#endif
#if defined(_WIN32)
    if (head.empty() && whole.size() > 1 && is_separator(whole[0]) && is_separator(whole[1])) {
        head = "\\\\"; // a share: \\server\share
        at = 2;
    }
#endif
    if (head.empty() || head.size() == 2) {
        if (at < whole.size() && is_separator(whole[at])) {
            head += separator;
            ++at;
        }
    }
    std::vector<std::string> steps;
    while (at <= whole.size()) {
        size_t end = at;
        while (end < whole.size() && !is_separator(whole[end]))
            ++end;
        std::string step = whole.substr(at, end - at);
        if (step == "..") {
            if (!steps.empty() && steps.back() != "..")
                steps.pop_back();
            else if (head.empty())
                steps.push_back(step);
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        at = end + 1;
    }
    std::string out = head;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i)
            out += separator;
        out += steps[i];
    }
    return out.empty() ? std::string(".") : out;
}

std::string path_for_display(const std::string &absolute)
{
    return escape_controls(path_from(current_folder(), absolute));
}

std::string escape_controls(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        // Tabs and bytes from 0x80 up pass unchanged, so UTF-8 survives; an escape byte becomes
        // \x1B. The unsigned copy matters, as a negative char would pass for a control character.
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string path_from(const std::string &folder, const std::string &absolute)
{
    // The separator after the prefix must be there, or folder "/a/b" would match "/a/bc/x". The
    // size test makes sure that a name is left over.
    if (absolute.size() > folder.size() + 1 && absolute.compare(0, folder.size(), folder) == 0 &&
        is_separator(absolute[folder.size()]))
        return absolute.substr(folder.size() + 1);
    return absolute;
}

std::string current_folder()
{
#if defined(_WIN32)
    wchar_t buffer[MAX_PATH * 2];
    DWORD length = GetCurrentDirectoryW(MAX_PATH * 2, buffer);
    return utf8_of(buffer, int(length < MAX_PATH * 2 ? length : 0));
#else
    std::vector<char> buffer(4096);
    if (!getcwd(buffer.data(), buffer.size()))
        return ".";
    return buffer.data();
#endif
}

std::string folder_of(const std::string &path)
{
    size_t end = path.size();
    while (end > 0 && !is_separator(path[end - 1]))
        --end;
    if (end == 0)
        return ".";
    // The only separator is the root itself and has to stay: "/part" gives "/", while "a/part"
    // gives "a" and "part" gives ".".
    if (end == 1)
        return path.substr(0, 1);
    return path.substr(0, end - 1);
}

std::string path_join(const std::string &folder, const std::string &name)
{
    if (folder.empty() || folder == ".")
        return name;
    if (is_separator(folder.back()))
        return folder + name;
    return folder + separator + name;
}

bool native_to_utf8(const std::string &native, std::string &utf8)
{
#if defined(_WIN32)
    utf8.clear();
    std::wstring wide;
    if (!wide_of(native, wide, CP_ACP))
        return false;
    utf8 = utf8_of(wide.data(), int(wide.size()));
    return true;
#else
    utf8 = native;
    return true;
#endif
}

bool utf8_to_native(const std::string &utf8, std::string &native)
{
#if defined(_WIN32)
    native.clear();
    std::wstring wide;
    if (!wide_of(utf8, wide))
        return false;
    if (wide.empty())
        return true;
    // WC_NO_BEST_FIT_CHARS and the default-character check refuse what the
    // code page lacks; UTF-8 as the ANSI code page takes neither.
    UINT page = GetACP();
    bool utf8_page = page == CP_UTF8;
    BOOL defaulted = FALSE;
    DWORD flags = utf8_page ? 0 : WC_NO_BEST_FIT_CHARS;
    int size = WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), NULL, 0, NULL,
                                   utf8_page ? NULL : &defaulted);
    if (size <= 0 || defaulted)
        return false;
    native.assign(size_t(size), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), &native[0], size, NULL,
                        utf8_page ? NULL : &defaulted);
    // A last guard: the bytes read back as the same name.
    std::string back;
    return !defaulted && native_to_utf8(native, back) && back == utf8;
#else
    native = utf8;
    return true;
#endif
}

std::string native_encoding_name()
{
#if defined(_WIN32)
    UINT page = GetACP();
    return page == CP_UTF8 ? std::string("UTF-8") : "code page " + std::to_string(page);
#else
    return "UTF-8";
#endif
}

std::FILE *open_file(const std::string &path_utf8, const char *mode)
{
#if defined(_WIN32)
    std::wstring wide, wide_mode;
    if (!wide_of(path_utf8, wide) || wide.empty()) {
        errno = EILSEQ;
        return nullptr;
    }
    for (const char *m = mode; *m; ++m)
        wide_mode += wchar_t(*m);
    return _wfopen(wide.c_str(), wide_mode.c_str());
#else
    return std::fopen(path_utf8.c_str(), mode);
#endif
}

void put_text(std::FILE *out, const std::string &utf8)
{
#if defined(_WIN32)
    HANDLE console = (HANDLE)_get_osfhandle(_fileno(out));
    DWORD mode = 0;
    std::wstring wide;
    if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode) && wide_of(utf8, wide)) {
        std::fflush(out);
        for (size_t at = 0; at < wide.size();) {
            DWORD written = 0;
            DWORD chunk = DWORD(wide.size() - at > 8192 ? 8192 : wide.size() - at);
            if (!WriteConsoleW(console, wide.data() + at, chunk, &written, NULL) || written == 0)
                break;
            at += written;
        }
        return;
    }
#endif
    std::fwrite(utf8.data(), 1, utf8.size(), out);
}

bool stdin_is_terminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(0) != 0;
#endif
}

bool read_input_line(std::string &utf8)
{
    utf8.clear();
#if defined(_WIN32)
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode)) {
        std::wstring wide;
        bool any = false;
        for (;;) {
            wchar_t c = 0;
            DWORD got = 0;
            if (!ReadConsoleW(input, &c, 1, &got, NULL) || got == 0 || c == 26) // 26: Ctrl-Z
                break;
            any = true;
            if (c == L'\n')
                break;
            if (c != L'\r')
                wide += c;
        }
        if (!any)
            return false;
        utf8 = utf8_of(wide.data(), int(wide.size()));
        return true;
    }
#endif
    int c = EOF;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        utf8 += static_cast<char>(c);
    }
    if (!utf8.empty() && utf8.back() == '\r')
        utf8.pop_back();
    return any;
}

void console_shows_utf8()
{
#if defined(_WIN32)
    SetConsoleOutputCP(CP_UTF8);
#endif
}

std::FILE *stream_from_descriptor(int fd)
{
#if defined(_WIN32)
    return _fdopen(fd, "w");
#else
    return fdopen(fd, "w");
#endif
}

void exit_now(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

static volatile std::sig_atomic_t interrupt_seen = 0;

#if defined(_WIN32)
static BOOL WINAPI on_console_event(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    interrupt_seen = 1;
    return TRUE;
}
#else
static void on_interrupt(int)
{
    interrupt_seen = 1;
}
#endif

void catch_interrupt()
{
#if defined(_WIN32)
    SetConsoleCtrlHandler(on_console_event, TRUE);
#else
    // No SA_RESTART: a read waiting for the person returns, and sees it.
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
#endif
}

bool interrupted()
{
    return interrupt_seen != 0;
}

bool terminal_size(int &columns, int &rows)
{
#if defined(_WIN32)
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return false;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
#else
    struct winsize size = {};
    if (ioctl(0, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return false;
    columns = size.ws_col;
    rows = size.ws_row;
#endif
    return columns > 0 && rows > 0;
}
