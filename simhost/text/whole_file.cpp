#include "whole_file.h"

namespace simtext {

bool read_rest(std::FILE *file, std::string &bytes)
{
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    return std::ferror(file) == 0;
}

}
