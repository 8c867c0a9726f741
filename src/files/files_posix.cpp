// The plug-in's files on POSIX systems.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <system_error>
#include "files.h"
#include "libhostui.h"

const char file_line_end[] = "\n";

const char *file_name_of(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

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

// A rename onto the link would put a file in the link's place and leave its
// target as it was.
int save_target(const char *path, char *target)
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

int plugin_folder(char *folder, size_t size)
{
    Dl_info info;
    if (size == 0 || dladdr((void *)&plugin_folder, &info) == 0 || info.dli_fname == NULL ||
        strlen(info.dli_fname) >= size)
        return -1;
    strcpy(folder, info.dli_fname);
    folder[file_name_of(folder) - folder] = '\0';
    return 0;
}

int plugin_folder_holds(const char *)
{
    return 0; // every folder's name reaches the file functions here
}

// Opened without waiting on a FIFO's writer, then looked at through the
// descriptor itself: a path that changed since it was examined is judged too.
FILE *open_for_reading(const char *path, unsigned long long *size)
{
    *size = 0;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return NULL;
    struct stat status;
    FILE *file = NULL;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && fcntl(fd, F_SETFL, 0) == 0) {
        *size = (unsigned long long)status.st_size;
        file = fdopen(fd, "rb");
    }
    if (file == NULL)
        close(fd);
    return file;
}

// Opened for writing without waiting on what is there now: a FIFO put in its
// place while the question waited would block for ever.
int examine_old_file(const char *target, struct old_file *old)
{
    old->exists = 0;
    old->links = 1;
    int fd = open(target, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : -1;
    struct stat status;
    int regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    old->exists = 1;
    if (!regular)
        return -1;
    old->links = (unsigned long)status.st_nlink;
    old->mode = (unsigned long)(status.st_mode & 0777);
    old->owner = (unsigned long)status.st_uid;
    old->group = (unsigned long)status.st_gid;
    return 0;
}

// The old file's owner and group where the user may give them; a group the
// file could not keep gets none of the old group's rights.
static void take_old_rights(int fd, const struct old_file *old)
{
    mode_t mode = (mode_t)old->mode;
    if (fchown(fd, (uid_t)old->owner, (gid_t)old->group) != 0 && fchown(fd, (uid_t)-1, (gid_t)old->group) != 0) {
        // the user may give neither: the file is the user's, in the user's group
    }
    struct stat made;
    if (fstat(fd, &made) == 0 && made.st_gid != (gid_t)old->group)
        mode &= ~(mode_t)070;
    if (fchmod(fd, mode) != 0) {
        // it keeps the owner's rights it was made with, narrower still
    }
}

// Exclusively and never through a link, so two saves of one file never
// share one, and a link put at its name leads nowhere. It has the final
// permissions from the start; a new file those a new file gets.
FILE *create_temporary(const char *target, const struct old_file *old, char *temporary)
{
    for (int attempt = 0; attempt < TEMPORARY_NAMES; ++attempt) {
        if (!temporary_name(target, attempt, temporary))
            return NULL;
        mode_t mode = old->exists ? (mode_t)old->mode : 0666;
        int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                      old->exists ? 0600 & mode : mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return NULL;
        }
        if (old->exists)
            take_old_rights(fd, old);
        FILE *file = fdopen(fd, "wb");
        if (file == NULL) {
            close(fd);
            remove(temporary);
        }
        return file;
    }
    return NULL;
}

FILE *open_for_append(const char *target)
{
    int fd = open(target, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return NULL;
    struct stat status;
    FILE *file = NULL;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        file = fdopen(fd, "ab");
    if (file == NULL)
        close(fd);
    return file;
}

int read_only(const char *path)
{
    (void)path;
    return 0;
}

// On the disk before the file takes the old one's place, so a crash leaves
// the old list or the new one, never an empty file.
int close_written(FILE *file)
{
    int written = fflush(file) == 0 && fsync(fileno(file)) == 0;
    if (fclose(file) != 0)
        written = 0;
    return written;
}

// The rename itself reaches the disk with the folder that holds it; a file
// system that cannot sync a folder has nothing more to do.
static void sync_folder_of(const char *path)
{
    char folder[HOST_PATH_SIZE];
    int length = (int)(file_name_of(path) - path);
    snprintf(folder, sizeof folder, "%.*s", length > 0 ? length : 1, length > 0 ? path : ".");
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        if (fsync(fd) != 0) {
            // the rename is done; only its durability is the file system's
        }
        close(fd);
    }
}

// rename replaces the old file in one step.
enum replace_result replace_file(const char *temporary, const char *path, int exists, char *aside)
{
    (void)exists;
    aside[0] = '\0';
    if (rename(temporary, path) != 0)
        return NOT_REPLACED;
    sync_folder_of(path);
    return REPLACED;
}
