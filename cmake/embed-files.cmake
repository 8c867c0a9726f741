# Writes OUTPUT, a C++ source holding each of FILES (a ;-list of
# path=type=source triples) as a byte array in serve::page_files, closed by a
# row whose path is null. Run as cmake -P at build time, so the page needs no
# build step of its own and is always the one beside the sources.
set(out "// Generated from simhost/driver/serve/page by cmake/embed-files.cmake.\n#include <cstddef>\n\nnamespace serve {\nstruct PageFile {\n    const char *path;\n    const char *type;\n    const unsigned char *data;\n    size_t size;\n};\n\n")
set(rows "")
set(n 0)
foreach(entry ${FILES})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 path)
  list(GET parts 1 type)
  list(GET parts 2 source)
  file(READ "${source}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND out "static const unsigned char file${n}[] = {${bytes}0};\n")
  string(APPEND rows "    {\"${path}\", \"${type}\", file${n}, ${size}},\n")
  math(EXPR n "${n} + 1")
endforeach()
string(APPEND out "\nextern const PageFile page_files[] = {\n${rows}    {nullptr, nullptr, nullptr, 0},\n};\n\n} // namespace serve\n")
file(WRITE "${OUTPUT}.new" "${out}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
