// A script whose header says `#! scratch` runs in a copy of its folder, so
// the files its file boxes and --save-part write never land beside it: run
// by hand in the source tree, it leaves the tree as it found it. The copy is
// a new temporary folder, removed when simhost ends; SIMHOST_SCRATCH names
// a folder that is one already (a test runner's copy), used as it is and kept.
#ifndef SIMHOST_SCRATCH_H
#define SIMHOST_SCRATCH_H

#include <string>

// The folder the script runs in, UTF-8 and absolute; false with why.
bool scratch_folder(const std::string &script_folder, std::string &scratch, std::string &problem);
// Removes the temporary copy, if one was made (at every end of simhost).
void scratch_remove();

#endif
