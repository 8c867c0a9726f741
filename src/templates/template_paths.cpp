// Template files: the file the user chose, and what its path names.
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#if !defined(_WIN32)
#  include <filesystem>
#  include <system_error>
#endif
#include "template_files.h"
#include "../widgets/widgets.h"

#if defined(_WIN32)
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
#else
const char *file_name_of(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}
#endif

#if defined(_WIN32)
// On Windows the kind is told with C stdio alone: the host hands paths over in
// the system's ANSI code page, which fopen reads them in, while MinGW's
// std::filesystem takes a narrow path's bytes as Latin-1, so a Cyrillic name
// would be another file to it. A folder cannot be opened; a device is named.
enum path_kind path_kind_of(const char *path)
{
    if (names_device(path) || strncmp(path, "\\\\.\\", 4) == 0 || strncmp(path, "\\\\?\\", 4) == 0)
        return PATH_OTHER;
    errno = 0;
    FILE *probe = fopen(path, "rb");
    if (probe != NULL) {
        fclose(probe);
        return PATH_FILE;
    }
    return errno == ENOENT ? PATH_MISSING : PATH_OTHER;
}
#else
enum path_kind path_kind_of(const char *path)
{
    std::error_code error;
    std::filesystem::file_type type = std::filesystem::status(path, error).type();
    if (type == std::filesystem::file_type::regular)
        return PATH_FILE;
    if (type == std::filesystem::file_type::not_found)
        return PATH_MISSING;
    return PATH_OTHER; // a folder, a device, a FIFO, or a path that cannot be examined
}
#endif

int choose_file(const char *prompt, const char *title, const char *default_name, char *path)
{
    int response = 0;
    path[0] = '\0';
    UF_UI_create_filebox(prompt, title, "*.txt", default_name, path, &response);
    path[HOST_PATH_SIZE - 1] = '\0';
    return response == HOST_FILEBOX_CHOSEN;
}

#if !defined(_WIN32)
// The file a path names once its symbolic links are followed, even to a
// target not made yet: a rename onto the link would put a file in the
// link's place and leave its target as it was. 0 when that path is too long.
int link_target(const char *path, char *target)
{
    std::error_code error;
    std::filesystem::path at(path);
    // The kernel's own limit; a longer chain is a loop, which the kind refused already.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(at, error); ++hops) {
        std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error)
            break;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    const std::string &name = at.native();
    if (name.size() >= HOST_PATH_SIZE)
        return 0;
    memcpy(target, name.c_str(), name.size() + 1);
    return 1;
}
#endif
