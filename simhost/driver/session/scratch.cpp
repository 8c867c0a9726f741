#include "scratch.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

std::string made; // the temporary copy, UTF-8; empty when none

fs::path path_of(const std::string &utf8)
{
    return fs::u8path(utf8);
}

std::string utf8_of(const fs::path &path)
{
    return path.u8string();
}

// The folder's files, folders and links as they are; a FIFO as a new FIFO
// (which filesystem::copy refuses).
void copy_folder(const fs::path &from, const fs::path &to, std::error_code &error)
{
    for (fs::recursive_directory_iterator walk(from, error), end; !error && walk != end; walk.increment(error)) {
        fs::path target = to / walk->path().lexically_relative(from); // links not followed
        fs::file_status kind = walk->symlink_status(error);
        if (error)
            return;
        if (fs::is_symlink(kind))
            fs::copy_symlink(walk->path(), target, error);
        else if (fs::is_directory(kind))
            fs::create_directory(target, error);
        else if (fs::is_fifo(kind) && !make_fifo(utf8_of(target)))
            error = std::make_error_code(std::errc::not_supported);
        else if (fs::is_regular_file(kind))
            fs::copy_file(walk->path(), target, error);
    }
}

} // namespace

bool scratch_folder(const std::string &script_folder, std::string &scratch, std::string &problem)
{
    const char *given = std::getenv("SIMHOST_SCRATCH");
    if (given && *given) {
        std::string utf8;
        if (!native_to_utf8(given, utf8)) {
            problem = "SIMHOST_SCRATCH is not in the code page of file names";
            return false;
        }
        scratch = path_absolute(utf8, current_folder());
        return true;
    }
    std::error_code error;
    fs::path temporary = fs::temp_directory_path(error);
    if (error) {
        problem = "no temporary folder: " + error.message();
        return false;
    }
    std::random_device seed;
    std::mt19937 pick(seed());
    fs::path folder;
    for (int tries = 0;; ++tries) {
        folder = temporary / ("simhost-scratch-" + std::to_string(pick() % 1000000000u));
        if (fs::create_directory(folder, error))
            break;
        if (error || tries == 100) {
            problem = "cannot make a folder in " + utf8_of(temporary) + (error ? ": " + error.message() : "");
            return false;
        }
    }
    made = utf8_of(folder);
    std::atexit(scratch_remove);
    on_exit_now(scratch_remove);
    copy_folder(path_of(script_folder), folder, error);
    if (error) {
        problem = "cannot copy " + script_folder + " to " + made + ": " + error.message();
        scratch_remove();
        return false;
    }
    scratch = made;
    return true;
}

void scratch_remove()
{
    if (made.empty())
        return;
    std::error_code ignored;
    fs::remove_all(path_of(made), ignored);
    made.clear();
}
