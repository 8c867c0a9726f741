// A file box's filter: which names it lists. Its grammar, as simhost reads
// it (docs/host-facts.md): empty lists every file; else one pattern matched
// against the whole name, where '*' stands for any run of characters
// (none too), '?' for one character, and every other character for itself,
// ASCII letters in either case (as a Windows file box matches). A pattern
// holding a path separator, a list separator (';' ','), a bracket, a blank
// or a control character is not one simhost can read, and is refused.
// Folders are listed whatever the filter.
#ifndef SIMHOST_TEXT_NAME_FILTER_H
#define SIMHOST_TEXT_NAME_FILTER_H

#include <string>

namespace simtext {

// Empty when simhost can read the filter, else why not.
std::string filter_problem(const std::string &filter);

// Whether a name (UTF-8 or the system's bytes) is one the filter lists.
bool filter_matches(const std::string &filter, const std::string &name);

} // namespace simtext

#endif
