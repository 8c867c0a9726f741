// The browser's file box: it browses one folder and its subfolders only.
// Paths are UTF-8 and absolute (file_box.cpp, with file_box_posix.cpp or
// file_box_windows.cpp).
#ifndef SIMHOST_SERVE_FILE_BOX_H
#define SIMHOST_SERVE_FILE_BOX_H

#include <string>
#include <vector>

namespace serve {

class FileFolder {
public:
    // root: the folder the box may use; false with why when it is none.
    bool open(const std::string &root, std::string &problem);
    const std::string &root() const { return root_; }

    // A path typed in the box or named by a line (relative ones from the
    // root) as an absolute path inside the root; false with a message when
    // it lies outside, by its name or through a symbolic link, or goes
    // through a link that leads to nothing.
    bool resolve(const std::string &typed, std::string &absolute, std::string &problem) const;

    struct Entry {
        std::string name;
        bool folder = false;
    };
    // The entries of a folder inside the root, given from the root
    // ("" is the root): folders first, then files, each by name.
    bool list(const std::string &relative, std::vector<Entry> &entries, std::string &problem) const;

    // An absolute path inside the root, from the root ("" for the root).
    std::string relative(const std::string &absolute) const;

private:
    bool inside(const std::string &absolute, std::string &why) const;
    std::string root_; // real path, no trailing separator
};

// Folders first, then files, each by name.
void in_listing_order(std::vector<FileFolder::Entry> &entries);

} // namespace serve

#endif
