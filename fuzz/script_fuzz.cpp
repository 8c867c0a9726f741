// Session script bytes through the driver's own executor, with the plug-in
// in-process: a script is read, split, checked and run line by line exactly
// as simhost runs it, on a sandbox holding the project's session fixtures.
// Whatever the bytes, the session ends with a status (0, 1, or 2 for a bad
// script) and no sanitizer finding.
//
// Three seams, made at link time (fuzz/CMakeLists.txt) so the driver stays
// as it is:
//   exit_now        where simhost ends the process on bad input, throws the
//                   status back to the target instead;
//   dlopen, dlsym   the plug-in "library" is the velmora objects linked in;
//   fopen           nothing outside the sandbox and the fuzz build's folders
//                   is opened for writing, and no device for reading but
//                   /dev/null (a script may name any path, the target may run
//                   as root, and a device read never ends).
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "session/line_source.h"
#include "front_ends/script_front.h"
#include "session/session.h"

namespace fs = std::filesystem;

namespace {

struct session_stopped {
    int status;
};

char plugin_handle; // what dlopen hands back for the in-process plug-in
bool sandbox_written = true;
std::FILE *nowhere = nullptr; // /dev/null: transcript and error lines

// No file: the name dlopen knows the linked-in plug-in by.
const char plugin_path[] = "/velmora-in-process/velmora.so";

bool below(const fs::path &path, const std::string &folder)
{
    std::string p = path.string(), f = fs::path(folder).lexically_normal().string();
    while (!f.empty() && f.back() == '/')
        f.pop_back();
    return p.compare(0, f.size(), f) == 0 && (p.size() == f.size() || p[f.size()] == '/');
}

bool may_open(const char *name, const char *mode)
{
    std::error_code error;
    fs::path path = fs::absolute(name, error).lexically_normal();
    if (error)
        return false;
    bool writes = std::strpbrk(mode, "wa+") != nullptr;
    if (path == "/dev/null" || (writes && path == "/dev/full"))
        return true;
    // Devices and the like never end: loading one fills the list until
    // memory runs out (reported; no file a user means does that).
    if (!writes)
        return !below(path, "/dev") && !below(path, "/proc") && !below(path, "/sys");
    if (below(path, fuzz::sandbox())) {
        sandbox_written = true;
        return true;
    }
    return below(path, VELMORA_FUZZ_WRITABLE) || below(path, fs::temp_directory_path(error).string());
}

// The session's fixtures, fresh for a run after one that wrote files.
// Copies the fixtures into a clean sandbox; false when libFuzzer's timer
// signal interrupted a copy, which may have left a file half written.
bool copy_fixtures()
{
    fuzz::clear_sandbox();
    std::string folders = VELMORA_FUZZ_FIXTURES;
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find('|', start);
        if (end == std::string::npos)
            end = folders.size();
        std::error_code error;
        fs::copy(folders.substr(start, end - start), fuzz::sandbox(),
                 fs::copy_options::recursive | fs::copy_options::skip_existing, error);
        if (error == std::errc::interrupted)
            return false;
        if (error)
            fuzz::finding("cannot copy the fixtures of " + folders.substr(start, end - start) + ": " + error.message());
        start = end + 1;
    }
    return true;
}

void prepare_sandbox()
{
    if (!sandbox_written)
        return;
    while (!copy_fixtures()) {
    }
    sandbox_written = false;
}

// Back to the scene every session starts from, whatever the last one left.
void reset_host()
{
    char refused[64];
    if (sim_dialog_is_open())
        sim_dialog_action(SIM_CANCEL, 0, nullptr, refused, sizeof refused);
    sim_run_end(nullptr);
    sim_fail_clear();
    sim_select(nullptr, 0);
    sim_set_application(HOST_APPLICATION_CAM);
    sim_dialog_file_set(fuzz::in_sandbox("velmora.dlg").c_str());
}

// simhost writes its bad-input lines to stderr; libFuzzer's and the
// sanitizers' reports keep their own stream.
struct quiet_stderr {
    std::FILE *saved = stderr;
    quiet_stderr() { stderr = nowhere; }
    ~quiet_stderr() { stderr = saved; }
};

} // namespace

extern "C" {

[[noreturn]] void __wrap__Z8exit_nowi(int status)
{
    throw session_stopped{status};
}

void *__real_dlopen(const char *file, int mode);
void *__real_dlsym(void *handle, const char *name);
int __real_dlclose(void *handle);
std::FILE *__real_fopen(const char *name, const char *mode);

void *__wrap_dlopen(const char *file, int mode)
{
    if (file && std::strcmp(file, plugin_path) == 0)
        return &plugin_handle;
    return __real_dlopen(file, mode);
}

void *__wrap_dlsym(void *handle, const char *name)
{
    if (handle != &plugin_handle)
        return __real_dlsym(handle, name);
    if (std::strcmp(name, "ufusr") == 0)
        return reinterpret_cast<void *>(ufusr);
    if (std::strcmp(name, "ufusr_ask_unload") == 0)
        return reinterpret_cast<void *>(ufusr_ask_unload);
    if (std::strcmp(name, "ufusr_cleanup") == 0)
        return reinterpret_cast<void *>(ufusr_cleanup);
    return nullptr;
}

int __wrap_dlclose(void *handle)
{
    return handle == &plugin_handle ? 0 : __real_dlclose(handle);
}

std::FILE *__wrap_fopen(const char *name, const char *mode)
{
    if (!name || !mode || !may_open(name, mode)) {
        errno = EACCES;
        return nullptr;
    }
    return __real_fopen(name, mode);
}

int LLVMFuzzerInitialize(int *, char ***)
{
    if (!std::freopen("/dev/null", "w", stdout) || !(nowhere = std::fopen("/dev/null", "w")))
        fuzz::finding("cannot open /dev/null");
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    prepare_sandbox();
    reset_host();
    std::string script(reinterpret_cast<const char *>(data), size);
    std::FILE *stream = fmemopen(&script[0], script.size(), "rb");
    if (!stream)
        fuzz::finding("fmemopen failed");

    int status = -1;
    {
        quiet_stderr quiet;
        StreamLineSource source(stream, true, "fuzz.sim", fuzz::sandbox());
        SessionOptions options;
        options.plugin = plugin_path;
        try {
            Session session(options, nowhere);
            session.prepare();
            ScriptFrontEnd front_end(source);
            status = session.run(front_end);
        } catch (const session_stopped &stopped) {
            status = stopped.status;
        }
    }
    if (status < 0 || status > 2)
        fuzz::finding("the session ended with status " + std::to_string(status));
    reset_host();
    return 0;
}

} // extern "C"
