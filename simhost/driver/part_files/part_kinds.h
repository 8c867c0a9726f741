// What the part file's reader and writer share: the host's limits and the
// keys that name an attribute's type.
#ifndef SIMHOST_PART_KINDS_H
#define SIMHOST_PART_KINDS_H

#include <string>

#include "text/cp1251.h"

namespace partfile {


// Programs nest at most 200 deep, the program root the first: deeper is no
// CAM setup, and every walk over the tree (placing, writing) goes down it.
enum { NESTING_MAX = 200 };

// 0x98, the one byte code page 1251 leaves undefined, is kept as U+0098
// (as Windows maps it), written "\u0098", so a part saved with any byte
// the plug-in wrote reads back the same.
const char undefined_1251 = '\x98';
const char undefined_as_utf8[] = "\xC2\x98";

// A text of the file in the host's code page and back, 0x98 included.
std::string from_cp1251(const std::string &cp1251);
bool to_cp1251(const std::string &utf8, std::string &out, simtext::Refusal &why);

// The key of a host attribute type (nullptr for none), and the type of a key (0 for none).
const char *kind_key(int type);
int kind_type(const std::string &key);

} // namespace partfile

#endif
