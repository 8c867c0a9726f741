// The plug-in's standard output: fd 1 points at a temporary file from the
// start of capture, and each drain hands the new complete lines to the driver.
#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#ifdef _WIN32
#  include <io.h>
#  include <process.h>
#  include <windows.h>
#else
#  include <unistd.h>
#endif

#include "host_calls.h"

namespace {

#ifdef _WIN32
int fd_dup(int fd) { return _dup(fd); }
int fd_dup2(int from, int to) { return _dup2(from, to); }
int fd_close(int fd) { return _close(fd); }
int fd_read(int fd, char *buffer, unsigned size) { return _read(fd, buffer, size); }
int process_id() { return _getpid(); }
// The C runtime remembers a read that met the end of the file and reads
// nothing more until the descriptor is seeked; the file grows meanwhile.
void fd_forget_end(int fd) { _lseek(fd, 0, SEEK_CUR); }
#else
int fd_dup(int fd) { return dup(fd); }
int fd_dup2(int from, int to) { return dup2(from, to); }
int fd_close(int fd) { return close(fd); }
int fd_read(int fd, char *buffer, unsigned size) { return static_cast<int>(read(fd, buffer, size)); }
int process_id() { return static_cast<int>(getpid()); }
void fd_forget_end(int) {}
#endif

struct capture_state {
    bool started = false;
    bool draining = false; // an output_line hook that prints must not recurse
    int original = -1;     // the driver's transcript
    int source = -1;       // reads what fd 1 wrote
    std::string pending;   // an unfinished last line
};

capture_state &capture()
{
    static capture_state state;
    return state;
}

// On Windows the file goes when its last handle closes, however the process
// ends; elsewhere it is unlinked as soon as both descriptors are open.
int open_file(const std::filesystem::path &path, bool writing)
{
#ifdef _WIN32
    HANDLE handle = CreateFileW(path.c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                writing ? CREATE_ALWAYS : OPEN_EXISTING,
                                writing ? FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE : 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | (writing ? _O_WRONLY : _O_RDONLY));
    if (fd < 0)
        CloseHandle(handle);
    return fd;
#else
    return open(path.c_str(), writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY, 0600);
#endif
}

void emit(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const struct sim_hooks *hooks = sim_hooks();
    if (hooks->output_line)
        hooks->output_line(line.c_str());
}

} // namespace

extern "C" {

// -1 when the temporary file cannot be made; standard output is then left as
// it was.
SIMCORE_API int sim_capture_start(void)
{
    capture_state &c = capture();
    if (c.started)
        return c.original;
    std::fflush(stdout);
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return -1;
    std::filesystem::path file = folder / ("simhost-output-" + std::to_string(process_id()) + ".txt");
    int sink = open_file(file, true);
    if (sink < 0)
        return -1;
    int source = open_file(file, false);
    int original = source < 0 ? -1 : fd_dup(1);
    bool redirected = original >= 0 && fd_dup2(sink, 1) >= 0;
    fd_close(sink);
#ifndef _WIN32
    std::filesystem::remove(file, error);
#endif
    if (!redirected) {
        if (source >= 0)
            fd_close(source);
        if (original >= 0)
            fd_close(original);
        return -1;
    }
    c.source = source;
    c.original = original;
    c.started = true;
    return c.original;
}

SIMCORE_API void sim_capture_drain(int final)
{
    capture_state &c = capture();
    if (!c.started || c.draining)
        return;
    c.draining = true;
    std::fflush(stdout);
    char buffer[4096];
    fd_forget_end(c.source);
    for (;;) {
        int got = fd_read(c.source, buffer, sizeof buffer);
        if (got <= 0)
            break;
        c.pending.append(buffer, static_cast<size_t>(got));
    }
    size_t start = 0;
    for (size_t end; (end = c.pending.find('\n', start)) != std::string::npos; start = end + 1)
        emit(c.pending.substr(start, end - start));
    c.pending.erase(0, start);
    if (final && !c.pending.empty()) {
        emit(c.pending);
        c.pending.clear();
    }
    c.draining = false;
}

} // extern "C"
