#include "file_box.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

#include "../platform.h"

namespace serve {

namespace {

bool real_path(const std::string &path, std::string &out)
{
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer))
        return false;
    out = buffer;
    return true;
}

bool below(const std::string &path, const std::string &folder)
{
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

} // namespace

bool FileFolder::open(const std::string &root, std::string &problem)
{
    struct stat info;
    if (!real_path(root, root_) || stat(root_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        problem = root + " is not a folder";
        return false;
    }
    return true;
}

bool FileFolder::inside(const std::string &absolute) const
{
    if (!below(absolute, root_))
        return false;
    // The part of the path that exists decides where it really leads.
    std::string existing = absolute;
    std::string real;
    while (!real_path(existing, real)) {
        size_t slash = existing.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return false;
        existing.erase(slash);
    }
    return below(real, root_);
}

bool FileFolder::resolve(const std::string &typed, std::string &absolute, std::string &problem) const
{
    if (typed.empty()) {
        problem = "no file named";
        return false;
    }
    if (typed.find('\0') != std::string::npos) {
        problem = "a file name cannot hold a NUL character";
        return false;
    }
    absolute = path_absolute(typed, root_);
    if (!inside(absolute)) {
        problem = typed + " is outside " + root_ + ": this file box uses that folder and its subfolders only";
        return false;
    }
    return true;
}

bool FileFolder::list(const std::string &relative, std::vector<Entry> &entries, std::string &problem) const
{
    std::string folder;
    if (!resolve(relative.empty() ? "." : relative, folder, problem))
        return false;
    DIR *dir = opendir(folder.c_str());
    if (!dir) {
        problem = "cannot open the folder " + (relative.empty() ? root_ : relative) + ": " + std::strerror(errno);
        return false;
    }
    entries.clear();
    while (struct dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string full = folder + "/" + name;
        struct stat info;
        if (stat(full.c_str(), &info) != 0)
            continue;
        // A link leading out of the folder is not offered.
        if (!inside(full))
            continue;
        Entry entry;
        entry.name = name;
        entry.folder = S_ISDIR(info.st_mode);
        entries.push_back(entry);
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
    return true;
}

std::string FileFolder::relative(const std::string &absolute) const
{
    if (absolute == root_)
        return std::string();
    if (below(absolute, root_))
        return absolute.substr(root_ == "/" ? 1 : root_.size() + 1);
    return absolute;
}

} // namespace serve
