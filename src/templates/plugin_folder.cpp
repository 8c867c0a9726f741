// The folder the plug-in was loaded from, as the platform reports it: the
// plant's phrase list may stand there. Windows gives the DLL's path in the
// ANSI code page, in which fopen takes it back.
#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif
#include <string.h>
#include "template_files.h"

int plugin_folder(char *folder, size_t size)
{
    if (size == 0)
        return -1;
#if defined(_WIN32)
    HMODULE module = NULL;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)(void *)&plugin_folder, &module))
        return -1;
    DWORD length = GetModuleFileNameA(module, folder, (DWORD)size);
    if (length == 0 || length >= size) // a cut path names another folder
        return -1;
#else
    Dl_info info;
    if (dladdr((void *)&plugin_folder, &info) == 0 || info.dli_fname == NULL || strlen(info.dli_fname) >= size)
        return -1;
    strcpy(folder, info.dli_fname);
#endif
    folder[file_name_of(folder) - folder] = '\0';
    return 0;
}
