// Linux's side of platform.h: names are UTF-8 bytes, paths start at '/'.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <pthread.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform_os.h"

const char path_separators[] = "/";

bool path_has_drive(const std::string &)
{
    return false;
}

std::string path_drive(std::string &, const std::string &, size_t &at)
{
    at = 0;
    return std::string();
}

std::vector<std::string> command_line(int argc, char **argv)
{
    return arguments_as_given(argc, argv);
}

std::string program_folder()
{
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return folder_of(std::string(buffer.data(), length > 0 ? size_t(length) : 0));
}

std::string library_file_name(const std::string &base)
{
    return base + ".so";
}

std::string current_folder()
{
    std::vector<char> buffer(4096);
    if (!getcwd(buffer.data(), buffer.size()))
        return ".";
    return buffer.data();
}

bool native_to_utf8(const std::string &native, std::string &utf8)
{
    utf8 = native;
    return true;
}

bool utf8_to_native(const std::string &utf8, std::string &native)
{
    native = utf8;
    return true;
}

std::string native_encoding_name()
{
    return "UTF-8";
}

void put_text(std::FILE *out, const std::string &utf8)
{
    std::fwrite(utf8.data(), 1, utf8.size(), out);
}

bool stdin_is_terminal()
{
    return isatty(0) != 0;
}

bool read_input_line(std::string &utf8)
{
    return read_stream_line(stdin, utf8);
}

void console_shows_utf8() {}

bool make_fifo(const std::string &path_utf8)
{
    return mkfifo(path_utf8.c_str(), 0600) == 0;
}

std::FILE *stream_from_descriptor(int fd)
{
    return fdopen(fd, "w");
}

static void on_interrupt(int)
{
    interrupt_seen = 1;
}

void catch_interrupt()
{
    // No SA_RESTART: a read waiting for the person returns, and sees it.
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool terminal_size(int &columns, int &rows)
{
    struct winsize size = {};
    if (ioctl(0, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return columns > 0 && rows > 0;
}

bool random_bytes(unsigned char *bytes, size_t count)
{
    size_t got = 0;
    while (got < count) {
        ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

// Both signals are blocked in every thread and taken by one of its own.
void on_stop_request(void (*handler)())
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, handler] {
        int got = 0;
        if (sigwait(&signals, &got) == 0)
            handler();
    }).detach();
}

extern char **environ;

// xdg-open (or SIMHOST_BROWSER) with the address as its one argument; the
// program is not waited for beyond its start.
bool open_in_browser(const std::string &url, std::string &why)
{
    const char *named = std::getenv("SIMHOST_BROWSER");
    const char *program = named && *named ? named : "xdg-open";
    char *argv[] = {const_cast<char *>(program), const_cast<char *>(url.c_str()), nullptr};
    pid_t pid = 0;
    int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (error != 0) {
        why = std::string(program) + ": " + std::strerror(error);
        return false;
    }
    // Reaped in the background, so it leaves no zombie behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}
