// The browser's file box on Windows: names in UTF-16 through the wide calls,
// so any name works whatever the code page; a path is inside the root when
// the file it leads to is, through junctions and symbolic links alike.
#include "file_box.h"

#include <algorithm>

#include <windows.h>

#include "platform/platform.h"
#include "text/wide.h"

namespace serve {

namespace {

using simtext::utf8_of;
using simtext::wide_of;

bool same_letter(char a, char b)
{
    if (a == '/')
        a = '\\';
    if (b == '/')
        b = '\\';
    return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b);
}

// Windows' names ignore the case of Latin letters; the rest is compared as is.
bool below(const std::string &path, const std::string &folder)
{
    if (path.size() < folder.size() || !std::equal(folder.begin(), folder.end(), path.begin(), same_letter))
        return false;
    return path.size() == folder.size() || folder.back() == '\\' || path[folder.size()] == '\\' ||
           path[folder.size()] == '/';
}

// The path of the file a name leads to, as the system opens it; false when
// nothing is there (why is then empty) or it cannot be followed.
bool final_path(const std::string &path, std::string &out, std::string &why)
{
    why.clear();
    std::wstring wide;
    if (!wide_of(path, wide)) {
        why = "is not UTF-8";
        return false;
    }
    HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME)
            why = "cannot be followed (error " + std::to_string(error) + ")";
        return false;
    }
    wchar_t buffer[32768];
    DWORD length = GetFinalPathNameByHandleW(file, buffer, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length == 0 || length >= 32768) {
        why = "cannot be followed";
        return false;
    }
    std::wstring found(buffer, length);
    if (found.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        found = L"\\\\" + found.substr(8);
    else if (found.compare(0, 4, L"\\\\?\\") == 0)
        found = found.substr(4);
    out = utf8_of(found);
    return true;
}

} // namespace

bool FileFolder::open(const std::string &root, std::string &problem)
{
    std::string why;
    std::wstring wide;
    DWORD attributes = wide_of(root, wide) ? GetFileAttributesW(wide.c_str()) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !final_path(root, root_, why)) {
        problem = root + " is not a folder";
        return false;
    }
    while (root_.size() > 3 && root_.back() == '\\')
        root_.pop_back();
    return true;
}

// Each name of the path that exists must lead inside the root; names past
// the last one that exists are made where that one leads.
bool FileFolder::inside(const std::string &absolute, std::string &why) const
{
    why.clear();
    if (!below(absolute, root_))
        return false;
    std::string at = root_;
    for (size_t from = root_.size() + (root_.back() == '\\' ? 0 : 1); from < absolute.size();) {
        size_t end = absolute.find_first_of("\\/", from);
        if (end == std::string::npos)
            end = absolute.size();
        std::string name = absolute.substr(from, end - from);
        from = end + 1;
        if (name.empty())
            continue;
        std::string next = path_join(at, name), real;
        if (!final_path(next, real, why))
            return why.empty(); // nothing there: whatever opens it fails, inside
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
    std::wstring pattern;
    wide_of(path_join(folder, "*"), pattern);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        problem = "cannot open the folder " + (relative.empty() ? root_ : relative) + " (error " +
                  std::to_string(GetLastError()) + ")";
        return false;
    }
    entries.clear();
    do {
        std::string name = utf8_of(found.cFileName, wcslen(found.cFileName));
        std::string why;
        // A junction or link leading out of the folder is not offered.
        if (name == "." || name == ".." || !inside(path_join(folder, name), why))
            continue;
        Entry entry;
        entry.name = name;
        entry.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back(entry);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    in_listing_order(entries);
    return true;
}

std::string FileFolder::relative(const std::string &absolute) const
{
    if (absolute.size() == root_.size() && below(absolute, root_))
        return std::string();
    if (below(absolute, root_))
        return absolute.substr(root_.size() + (root_.back() == '\\' ? 0 : 1));
    return absolute;
}

} // namespace serve
