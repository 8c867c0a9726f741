// What platform_posix.cpp and platform_windows.cpp each give the code both
// share (platform.cpp).
#ifndef SIMHOST_PLATFORM_OS_H
#define SIMHOST_PLATFORM_OS_H

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

// Every path separator, the one paths are written with first.
extern const char path_separators[];
bool is_separator(char c);
// Does the path start with a drive ("C:")? Never on POSIX.
bool path_has_drive(const std::string &path);
// The drive ("C:") or share ("\\") an absolute path starts with, its length
// in at; WHOLE is first put on FOLDER's drive when it starts at a root.
// Empty on POSIX.
std::string path_drive(std::string &whole, const std::string &folder, size_t &at);

// The stdio forms both platforms fall back on.
bool read_stream_line(std::FILE *in, std::string &line);
std::vector<std::string> arguments_as_given(int argc, char **argv);

// Set by the interrupt handler catch_interrupt installs.
extern volatile std::sig_atomic_t interrupt_seen;

#endif
