// Reading a file the host's own inputs come in (scripts aside): parts and
// dialog files are read whole, then parsed from memory. Only a regular file
// is read: a folder, a device or a pipe named as a part would give nothing,
// never end, or hang the host.
#ifndef SIMHOST_TEXT_WHOLE_FILE_H
#define SIMHOST_TEXT_WHOLE_FILE_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace simtext {

// The most the host reads of one file. A part of 100,000 operations is
// about 20 MB; a dialog file a few hundred bytes.
enum : size_t {
    PART_FILE_MAX = size_t(256) << 20,
    DIALOG_FILE_MAX = size_t(64) << 20,
};

// Appends the rest of an open stream to bytes; false when a read failed
// (errno says why). The caller opens and closes the stream.
bool read_rest(std::FILE *file, std::string &bytes);

// Opens a regular file for reading; null with what is wrong, in a user's
// words ("No such file or directory", "is a folder, not a file"). On Windows
// the UTF-8 name is opened as it is, whatever the code page.
std::FILE *open_regular_file(const std::string &path_utf8, std::string &problem);

// Is the open stream a regular file? Else what it is, in a user's words.
bool is_regular_file(std::FILE *file, std::string &problem);

// Reads a whole regular file of at most cap bytes; false with what is wrong.
bool read_whole_file(const std::string &path_utf8, size_t cap, std::string &bytes, std::string &problem);

// "256 MiB", "1 MiB", "64 KiB", "100 bytes": a size as a limit is stated.
std::string size_in_words(size_t bytes);

}

#endif
