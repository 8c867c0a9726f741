// Windows' side of platform.h: names and the console in UTF-16 (converted in
// text/wide.h), file names handed to the plug-in in the ANSI code page,
// drives and shares.
#include "platform.h"

#include <vector>

#include <windows.h>
#include <bcrypt.h>
#include <io.h>
#include <shellapi.h>

#include "platform_os.h"
#include "text/wide.h"

using simtext::utf8_of;
using simtext::wide_of;

const char path_separators[] = "\\/";

bool path_has_drive(const std::string &path)
{
    return path.size() >= 2 && path[1] == ':';
}

std::string path_drive(std::string &whole, const std::string &folder, size_t &at)
{
    at = 0;
    // "\work\x" is on the folder's drive (Wine hands Unix paths over so).
    if (!whole.empty() && is_separator(whole[0]) && !(whole.size() > 1 && is_separator(whole[1])) &&
        path_has_drive(folder))
        whole = folder.substr(0, 2) + whole;
    if (path_has_drive(whole)) {
        at = 2;
        return whole.substr(0, 2);
    }
    if (whole.size() > 1 && is_separator(whole[0]) && is_separator(whole[1])) {
        at = 2;
        return "\\\\"; // a share: \\server\share
    }
    return std::string();
}

std::vector<std::string> command_line(int argc, char **argv)
{
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return arguments_as_given(argc, argv);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(utf8_of(wide[i], size_t(lstrlenW(wide[i]))));
    LocalFree(wide);
    return out;
}

std::string program_folder()
{
    wchar_t buffer[MAX_PATH * 2];
    DWORD length = GetModuleFileNameW(NULL, buffer, MAX_PATH * 2);
    return folder_of(utf8_of(buffer, length < MAX_PATH * 2 ? length : 0));
}

std::string library_file_name(const std::string &base)
{
    return base + ".dll";
}

std::string current_folder()
{
    wchar_t buffer[MAX_PATH * 2];
    DWORD length = GetCurrentDirectoryW(MAX_PATH * 2, buffer);
    return utf8_of(buffer, length < MAX_PATH * 2 ? length : 0);
}

bool native_to_utf8(const std::string &native, std::string &utf8)
{
    utf8.clear();
    std::wstring wide;
    if (!wide_of(native, wide, CP_ACP))
        return false;
    utf8 = utf8_of(wide);
    return true;
}

bool utf8_to_native(const std::string &utf8, std::string &native)
{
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
}

std::string native_encoding_name()
{
    UINT page = GetACP();
    return page == CP_UTF8 ? std::string("UTF-8") : "code page " + std::to_string(page);
}

void put_text(std::FILE *out, const std::string &utf8)
{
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
    std::fwrite(utf8.data(), 1, utf8.size(), out);
}

bool stdin_is_terminal()
{
    return _isatty(_fileno(stdin)) != 0;
}

bool read_input_line(std::string &utf8)
{
    utf8.clear();
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode))
        return read_stream_line(stdin, utf8);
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
    utf8 = utf8_of(wide);
    return true;
}

void console_shows_utf8()
{
    SetConsoleOutputCP(CP_UTF8);
}

bool make_fifo(const std::string &)
{
    return false;
}

std::FILE *stream_from_descriptor(int fd)
{
    return _fdopen(fd, "w");
}

static BOOL WINAPI on_console_event(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    interrupt_seen = 1;
    return TRUE;
}

void catch_interrupt()
{
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool terminal_size(int &columns, int &rows)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return false;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return columns > 0 && rows > 0;
}

bool random_bytes(unsigned char *bytes, size_t count)
{
    return BCryptGenRandom(NULL, bytes, ULONG(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

static void (*stop_handler)() = nullptr;

// Windows calls a console handler on a thread of its own already.
static BOOL WINAPI on_stop_event(DWORD event)
{
    void (*handler)() = stop_handler;
    stop_handler = nullptr;
    if (handler)
        handler();
    // Closing the console ends the process when this returns: give the
    // session a moment to write its closing line.
    if (event == CTRL_CLOSE_EVENT)
        Sleep(2000);
    return TRUE;
}

void on_stop_request(void (*handler)())
{
    stop_handler = handler;
    SetConsoleCtrlHandler(on_stop_event, TRUE);
}

// The address to the PC's default browser (or to SIMHOST_BROWSER's program)
// through the shell, which returns once it is handed on.
bool open_in_browser(const std::string &url, std::string &why)
{
    const wchar_t *named = _wgetenv(L"SIMHOST_BROWSER");
    std::wstring address;
    if (!wide_of(url, address)) {
        why = "the address is not UTF-8";
        return false;
    }
    // A program gets it as one argument, quoted: a batch file splits at '='.
    std::wstring argument = L"\"" + address + L"\"";
    HINSTANCE done = named && *named ? ShellExecuteW(NULL, L"open", named, argument.c_str(), NULL, SW_SHOWNORMAL)
                                     : ShellExecuteW(NULL, L"open", address.c_str(), NULL, NULL, SW_SHOWNORMAL);
    // The shell's own convention: a value above 32 is success.
    if (reinterpret_cast<INT_PTR>(done) > 32)
        return true;
    why = "the shell refused it, code " + std::to_string(reinterpret_cast<INT_PTR>(done));
    return false;
}
