// What the fuzz targets share: a sandbox folder for the files a run writes,
// the host's hooks with its failed checks collected, and running the plug-in
// the way the host does with the host's accounting checked afterwards.
#ifndef VELMORA_FUZZ_SUPPORT_H
#define VELMORA_FUZZ_SUPPORT_H

#include <string>
#include <vector>

#include "sim_control.h"

// The plug-in's entry points, linked in from its objects.
extern "C" void ufusr(char *param, int *retcode, int param_len);
extern "C" int ufusr_ask_unload(void);
extern "C" void ufusr_cleanup(void);

namespace fuzz {

// A folder of this process under the working folder, made on first use,
// removed at exit. Absolute, without a trailing separator.
const std::string &sandbox();
std::string in_sandbox(const std::string &name);
// Removes everything in the sandbox, so no run sees another run's files.
void clear_sandbox();

void write_file(const std::string &path, const std::string &bytes);
bool read_file(const std::string &path, std::string &bytes);

// A finding: says what and where, with the host's last notes, and aborts so
// that libFuzzer keeps the input.
[[noreturn]] void finding(const std::string &what);

// The hooks every target starts from: the host's notes kept for a finding's
// report, its failed checks collected; the rest are null until a target
// sets them. install() makes the host use them.
struct sim_hooks &hooks();
void install_hooks();
const std::vector<std::string> &failed_checks();

// One run as the host makes it: ufusr, then ufusr_ask_unload; a finding
// unless the run leaves no host memory outstanding, no host context open,
// no failed host check, no file open and the dialog closed.
void run_plugin_checked();

// A dialog file word for any bytes but NUL: quoted, with \xHH for every
// byte that is not printable ASCII, so the host reads back exactly those
// bytes as code page 1251.
std::string dialog_word(const std::string &bytes);

} // namespace fuzz

#endif
