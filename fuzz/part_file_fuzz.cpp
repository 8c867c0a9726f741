// Part file bytes through the driver's reader. A refused file names a line
// that is in the file and says what is wrong. An accepted one is a part the
// host holds as it was read (installed and read back, nothing changed or
// refused), and the writer's form of it reads back to the same part.
#include <string>

#include "fuzz_support.h"
#include "part_files/part_file.h"
#include "part_files/part_host.h"

namespace {

int line_count(const std::string &text)
{
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::install_hooks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    Part part;
    PartFileError error;
    if (!part_parse(text, part, error)) {
        if (error.line < 1 || error.line > line_count(text) || error.what.empty())
            fuzz::finding("a refused part file gets line " + std::to_string(error.line) + " of " +
                          std::to_string(line_count(text)) + ": '" + error.what + "'");
        return 0;
    }
    const std::string written = part_format(part);
    std::string problem;
    if (!part_install(part, problem))
        fuzz::finding("the host refuses a part the reader accepted: " + problem + "\n" + written);
    const std::string held = part_format(part_from_host());
    if (held != written)
        fuzz::finding("the host holds another part than the reader read:\nread:\n" + written + "held:\n" + held);

    Part again;
    if (!part_parse(written, again, error))
        fuzz::finding("the writer's form of an accepted part is refused: line " + std::to_string(error.line) + ": " +
                      error.what + "\n" + written);
    if (part_format(again) != written)
        fuzz::finding("the writer's form of a part reads back otherwise:\n" + written + "---\n" + part_format(again));
    return 0;
}
