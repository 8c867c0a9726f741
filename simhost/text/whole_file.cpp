/*
 * Opens a file by its UTF-8 name, refuses what is not a regular file, and reads the content into a
 * string up to a limit. The kind is looked at before the stream is made and once more on the open
 * stream, which is then read in blocks. Failures come back as a false or null result with words
 * for the user. A stream from open_regular_file belongs to the caller, while read_whole_file
 * closes its own.
 */
#include "whole_file.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/types.h>

#include "text/wide.h"

#if defined(_WIN32)
#  include <io.h>
#else
#  include <fcntl.h>
#  include <unistd.h>
#endif

namespace simtext {

// Adds to what bytes already holds and sets no limit. fread gives 0 both at the end and on an
// error, so ferror decides between them.
bool read_rest(std::FILE *file, std::string &bytes)
{
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    return std::ferror(file) == 0;
}

namespace {

// Null for a regular file, otherwise a literal the caller must not free.
const char *kind_problem(unsigned mode)
{
#if defined(_WIN32)
    if ((mode & _S_IFMT) == _S_IFDIR)
        return "is a folder, not a file";
    if ((mode & _S_IFMT) != _S_IFREG)
        return "is not a regular file (a device or a pipe)";
#else
    if (S_ISDIR(mode))
        return "is a folder, not a file";
    if (S_ISFIFO(mode))
        return "is a pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a regular file";
    if (!S_ISREG(mode))
        return "is not a regular file";
#endif
    return nullptr;
}

} // namespace

// Asks the open stream, not the name, so the answer is about the very file that will be read.
// problem is left alone on success.
bool is_regular_file(std::FILE *file, std::string &problem)
{
#if defined(_WIN32)
    struct _stat64 about;
    if (_fstat64(_fileno(file), &about) != 0) {
        problem = std::strerror(errno);
        return false;
    }
#else
    struct stat about;
    if (fstat(fileno(file), &about) != 0) {
        problem = std::strerror(errno);
        return false;
    }
#endif
    const char *kind = kind_problem(unsigned(about.st_mode));
    if (kind)
        problem = kind;
    return !kind;
}

std::FILE *open_regular_file(const std::string &path_utf8, std::string &problem)
{
#if defined(_WIN32)
    std::wstring wide;
    if (!wide_of(path_utf8, wide) || wide.empty()) {
        problem = "the name is not valid UTF-8";
        return nullptr;
    }
    // Looked at before opening: opening a pipe would wait for its writer.
    struct _stat64 about;
    if (_wstat64(wide.c_str(), &about) != 0) {
        problem = std::strerror(errno);
        return nullptr;
    }
    if (const char *kind = kind_problem(unsigned(about.st_mode))) {
        problem = kind;
        // No system call failed here, so errno is set by hand for callers that look at it.
        errno = EINVAL;
        return nullptr;
    }
    std::FILE *file = _wfopen(wide.c_str(), L"rb");
    if (!file) {
        problem = std::strerror(errno);
        return nullptr;
    }
#else
    // Without O_NONBLOCK the open of a FIFO waits for a writer.
    int fd = open(path_utf8.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return nullptr;
    }
    struct stat about;
    // kind holds either the fstat error or the wrong kind, so one branch cleans up after both.
    const char *kind = fstat(fd, &about) != 0 ? std::strerror(errno) : kind_problem(unsigned(about.st_mode));
    if (kind) {
        // Copied before close, which may change what strerror returned.
        problem = kind;
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    // The flag was needed for the open alone; reads go back to blocking.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE *file = fdopen(fd, "rb");
    if (!file) {
        problem = std::strerror(errno);
        // Until fdopen succeeds the descriptor has to be closed by hand; after that fclose closes
        // it.
        close(fd);
        return nullptr;
    }
#endif
    // A file may change between the look and the open.
    if (!is_regular_file(file, problem)) {
        std::fclose(file);
        errno = EINVAL;
        return nullptr;
    }
    return file;
}

// bytes is emptied at the start and again on failure, so the caller gets the whole content or
// nothing.
bool read_whole_file(const std::string &path_utf8, size_t cap, std::string &bytes, std::string &problem)
{
    bytes.clear();
    std::FILE *file = open_regular_file(path_utf8, problem);
    if (!file)
        return false;
    char buffer[65536];
    size_t got;
    bool too_big = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Subtracting avoids an overflow, and bytes.size() stays at or below cap. With a cap of
        // 100000 and 65536 bytes held, a block of 34464 still fits and 34465 is too much.
        if (got > cap - bytes.size()) {
            too_big = true;
            break;
        }
        bytes.append(buffer, got);
    }
    bool failed = std::ferror(file) != 0;
    // Saved because fclose may change errno.
    int error = errno;
    std::fclose(file);
    if (too_big) {
        problem = "is larger than " + size_in_words(cap) + ", the most the host reads of such a file";
        bytes.clear();
        return false;
    }
    if (failed) {
        problem = std::strerror(error);
        bytes.clear();
        return false;
    }
    return true;
}

// Takes the largest unit that divides the size evenly, so nothing is rounded: 1572864 gives "1536
// KiB" and 1536 gives "1536 bytes".
std::string size_in_words(size_t bytes)
{
    if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}
