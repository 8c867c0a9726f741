#include "plugin_library.h"

#include "platform.h"
#include "text/wide.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

#if defined(_WIN32)

static std::string last_error()
{
    DWORD code = GetLastError();
    wchar_t text[512] = L"";
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code, 0, text,
                                  512, NULL);
    std::wstring wide(text, length < 512 ? length : 0);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' '))
        wide.pop_back();
    std::string utf8 = simtext::utf8_of(wide);
    return "error " + std::to_string(code) + (utf8.empty() ? "" : ": " + utf8);
}

static void *open_library(const std::string &path, std::string &reason)
{
    std::wstring wide;
    if (!simtext::wide_of(path, wide)) {
        reason = "the path is not valid UTF-8";
        return nullptr;
    }
    HMODULE module = LoadLibraryW(wide.c_str());
    if (!module)
        reason = last_error();
    return reinterpret_cast<void *>(module);
}

static void *find_symbol(void *handle, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
}

static void close_library(void *handle)
{
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
}

#else

static void *open_library(const std::string &path, std::string &reason)
{
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *error = dlerror();
        reason = error ? error : "dlopen failed";
    }
    return handle;
}

static void *find_symbol(void *handle, const char *name)
{
    return dlsym(handle, name);
}

static void close_library(void *handle)
{
    dlclose(handle);
}

#endif

template <typename F> static F entry_point(void *handle, const char *name)
{
    // The loader hands out untyped addresses; the entry points' types are
    // fixed by the user-function interface.
    return reinterpret_cast<F>(find_symbol(handle, name));
}

bool plugin_load(const std::string &path, PluginLibrary &out, std::string &reason)
{
    out = PluginLibrary();
    void *handle = open_library(path, reason);
    if (!handle)
        return false;
    out.ufusr = entry_point<plugin_entry>(handle, "ufusr");
    if (!out.ufusr) {
        close_library(handle);
        out = PluginLibrary();
        reason = "it exports no ufusr";
        return false;
    }
    out.handle = handle;
    out.ask_unload = entry_point<plugin_ask_unload>(handle, "ufusr_ask_unload");
    out.cleanup = entry_point<plugin_cleanup>(handle, "ufusr_cleanup");
    return true;
}

void plugin_unload(PluginLibrary &library)
{
    if (library.handle)
        close_library(library.handle);
    library = PluginLibrary();
}
