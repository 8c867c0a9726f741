// The plug-in's files on Windows. Paths come from the host in the system's
// ANSI code page, in which C stdio and the A functions take them; MinGW's
// std::filesystem would read a narrow path's bytes as Latin-1, so a Cyrillic
// name would be another file to it.
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include "files.h"
#include "libhostui.h"

const char file_line_end[] = "\r\n";

// Windows opens a device for these names in any folder and with any
// extension: "aux.txt" is the serial port, and a save to it stores nothing.
static const char *const device_names[] = {
    "CON", "PRN", "AUX", "NUL",
    "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
    "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
    NULL,
};

const char *file_name_of(const char *path)
{
    const char *name = path;
    for (const char *at = path; *at; ++at)
        if (*at == '/' || *at == '\\' || *at == ':')
            name = at + 1;
    return name;
}

// The name is the last part of the path, after any colons that end it:
// "nul:" and C:\work\com1: are devices as "nul" and "com1" are.
static int names_device(const char *path)
{
    size_t end = strlen(path);
    while (end > 0 && path[end - 1] == ':')
        --end;
    size_t start = end;
    while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\' && path[start - 1] != ':')
        --start;
    const char *name = path + start;
    size_t length = 0;
    while (start + length < end && name[length] != '.')
        ++length;
    while (length > 0 && name[length - 1] == ' ')
        --length;
    for (const char *const *device = device_names; *device != NULL; ++device) {
        size_t i = 0;
        while (i < length && (*device)[i] != '\0' && toupper((unsigned char)name[i]) == (*device)[i])
            ++i;
        if (i == length && (*device)[i] == '\0')
            return 1;
    }
    return 0;
}

// A file on a disk, told by its handle: Wine opens a Unix FIFO as a pipe and
// /dev/zero as a character device, which stdio reads as it would a file.
static int on_disk(FILE *file, unsigned long long *size)
{
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
    LARGE_INTEGER length;
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length))
        return 0;
    *size = (unsigned long long)length.QuadPart;
    return 1;
}

// A folder cannot be opened; a device is named, or told by its handle.
enum path_kind path_kind_of(const char *path)
{
    if (names_device(path) || strncmp(path, "\\\\.\\", 4) == 0 || strncmp(path, "\\\\?\\", 4) == 0)
        return PATH_OTHER;
    errno = 0;
    FILE *probe = fopen(path, "rb");
    if (probe == NULL)
        return errno == ENOENT ? PATH_MISSING : PATH_OTHER;
    unsigned long long size = 0;
    int disk = on_disk(probe, &size);
    fclose(probe);
    return disk ? PATH_FILE : PATH_OTHER;
}

int save_target(const char *path, char *target)
{
    size_t length = strlen(path);
    if (length >= HOST_PATH_SIZE)
        return 0;
    memcpy(target, path, length + 1);
    return 1;
}

// The DLL's path as Windows keeps it, in UTF-16; 0 when it does not fit.
static DWORD plugin_path_wide(wchar_t *path, DWORD size)
{
    HMODULE module = NULL;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)(void *)&plugin_folder, &module))
        return 0;
    DWORD length = GetModuleFileNameW(module, path, size);
    return length >= size ? 0 : length; // a cut path names another folder
}

// The folder in the ANSI code page, in which fopen takes it back. A name the
// code page cannot carry would come out with '?' for the characters it
// lacks, a path that names nothing: that is told apart.
int plugin_folder(char *folder, size_t size)
{
    wchar_t wide[PLUGIN_FOLDER_WIDE];
    if (size == 0 || plugin_path_wide(wide, PLUGIN_FOLDER_WIDE) == 0)
        return -1;
    BOOL lossy = FALSE;
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, folder, (int)size, NULL, &lossy) == 0)
        return -1;
    folder[file_name_of(folder) - folder] = '\0';
    return lossy ? PLUGIN_FOLDER_NOT_ANSI : 0;
}

int plugin_folder_holds(const char *name)
{
    wchar_t path[PLUGIN_FOLDER_WIDE];
    DWORD length = plugin_path_wide(path, PLUGIN_FOLDER_WIDE);
    while (length > 0 && path[length - 1] != L'\\' && path[length - 1] != L'/')
        --length;
    if (length == 0 || MultiByteToWideChar(CP_ACP, 0, name, -1, path + length, (int)(PLUGIN_FOLDER_WIDE - length)) == 0)
        return 0;
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

FILE *open_for_reading(const char *path, unsigned long long *size)
{
    *size = 0;
    if (names_device(path))
        return NULL;
    FILE *file = fopen(path, "rb");
    if (file != NULL && !on_disk(file, size)) {
        fclose(file);
        file = NULL;
    }
    return file;
}

int read_only(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

int examine_old_file(const char *target, struct old_file *old)
{
    old->exists = 0;
    old->links = 1;
    if (read_only(target)) {
        old->exists = 1;
        return -1;
    }
    int fd = _open(target, _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        return errno == ENOENT ? 0 : -1;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle((HANDLE)_get_osfhandle(fd), &information))
        old->links = information.nNumberOfLinks;
    _close(fd);
    old->exists = 1;
    return 0;
}

// A new file takes its folder's access rules.
FILE *create_temporary(const char *target, const struct old_file *old, char *temporary)
{
    (void)old;
    for (int attempt = 0; attempt < TEMPORARY_NAMES; ++attempt) {
        if (!temporary_name(target, attempt, temporary))
            return NULL;
        int fd = _open(temporary, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return NULL;
        }
        FILE *file = _fdopen(fd, "wb");
        if (file == NULL) {
            _close(fd);
            remove(temporary);
        }
        return file;
    }
    return NULL;
}

FILE *open_for_append(const char *target)
{
    return read_only(target) ? NULL : fopen(target, "ab");
}

int close_written(FILE *file)
{
    int written = fflush(file) == 0 && _commit(_fileno(file)) == 0;
    if (fclose(file) != 0)
        written = 0;
    return written;
}

// A free name beside the file for the old one to step aside to.
static int aside_name(const char *path, char *aside)
{
    for (int attempt = 0; attempt < TEMPORARY_NAMES; ++attempt)
        if (temporary_name(path, attempt, aside) && path_kind_of(aside) == PATH_MISSING)
            return 1;
    return 0;
}

// Windows' rename does not replace a file.
enum replace_result replace_file(const char *temporary, const char *path, int exists, char *aside)
{
    aside[0] = '\0';
    if (!exists)
        return rename(temporary, path) == 0 ? REPLACED : NOT_REPLACED;
    if (!aside_name(path, aside) || rename(path, aside) != 0) {
        aside[0] = '\0';
        return NOT_REPLACED;
    }
    if (rename(temporary, path) != 0) {
        if (rename(aside, path) != 0)
            return NOT_REPLACED_ASIDE;
        aside[0] = '\0';
        return NOT_REPLACED;
    }
    return remove(aside) == 0 ? REPLACED : REPLACED_ASIDE_KEPT;
}
