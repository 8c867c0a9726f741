// The browser's file box on Linux: a path is inside the root when its real
// path is, symbolic links followed.
#include "file_box.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/platform.h"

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

// Follows the path a name at a time, as the system does when the file is
// opened: each name that exists must lead inside the root, through whatever
// links, and a link that leads to nothing is refused (a file made through it
// lands wherever it points, and that may change once checked). Names past the
// last one that exists are made where that one leads.
bool FileFolder::inside(const std::string &absolute, std::string &why) const
{
    why.clear();
    if (!below(absolute, root_))
        return false;
    std::string at = root_; // a real path
    for (size_t from = root_ == "/" ? 1 : root_.size() + 1; from < absolute.size();) {
        size_t end = absolute.find('/', from);
        if (end == std::string::npos)
            end = absolute.size();
        std::string name = absolute.substr(from, end - from);
        from = end + 1;
        if (name.empty())
            continue;
        std::string next = (at == "/" ? std::string() : at) + "/" + name;
        struct stat info;
        if (lstat(next.c_str(), &info) != 0) {
            // Nothing there, nor can be: whatever opens it fails, inside.
            if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
                return true;
            why = "cannot follow " + next + ": " + std::strerror(errno);
            return false;
        }
        std::string real;
        if (!real_path(next, real)) {
            if (errno != ENOENT || !S_ISLNK(info.st_mode))
                why = "cannot follow " + next + ": " + std::strerror(errno);
            else if (from >= absolute.size())
                why = "is a symbolic link that leads to nothing";
            else
                why = "goes through the symbolic link " + next + ", which leads to nothing";
            return false;
        }
        if (!below(real, root_))
            return false;
        at = real;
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
        std::string why;
        if (!inside(full, why))
            continue;
        Entry entry;
        entry.name = name;
        entry.folder = S_ISDIR(info.st_mode);
        entries.push_back(entry);
    }
    closedir(dir);
    in_listing_order(entries);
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
