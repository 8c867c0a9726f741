// Reading a file the host's own inputs come in (scripts aside): parts and
// dialog files are read whole, then parsed from memory.
#ifndef SIMHOST_TEXT_WHOLE_FILE_H
#define SIMHOST_TEXT_WHOLE_FILE_H

#include <cstdio>
#include <string>

namespace simtext {

// Appends the rest of an open stream to bytes; false when a read failed
// (errno says why). The caller opens and closes the stream.
bool read_rest(std::FILE *file, std::string &bytes);

}

#endif
