// What the browser's file box does alike on every platform; how a path is
// judged inside the root and how a folder is read are file_box_posix.cpp's
// and file_box_windows.cpp's.
#include "file_box.h"

#include <algorithm>

#include "platform/platform.h"

namespace serve {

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
    std::string why;
    if (!inside(absolute, why)) {
        // The name as typed, but never a line end of its own in a message.
        std::string name = escape_controls(typed), root = escape_controls(root_);
        problem = why.empty() ? name + " is outside " + root + ": this session uses that folder and its subfolders only"
                              : name + " " + escape_controls(why) + ": this session uses only files inside " + root;
        return false;
    }
    return true;
}

void in_listing_order(std::vector<FileFolder::Entry> &entries)
{
    std::sort(entries.begin(), entries.end(), [](const FileFolder::Entry &a, const FileFolder::Entry &b) {
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
}

} // namespace serve
