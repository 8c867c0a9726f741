# The layout assertions stop a build whose records are wrong: a copy of the
# headers with one fault planted must fail to compile, naming the assertion
# the fault breaks; the copy without a fault must compile.
#   cmake -DCOMPILER=... "-DFLAGS=..." -DHEADERS=src/host -DWORKDIR=... -DPOINTER_SIZE=4|8
#         -P check-layout-faults.cmake
# Faults, one a row: name | header | text replaced | replacement | assertion message | widths.
# A prelude row plants its replacement in front of the headers instead; % stands
# for a semicolon, which would split CMake's lists, and \n for a line end.
cmake_policy(VERSION 3.25) # empty fields stay list elements
set(faults
  "none|||||4 8"
  "item id in an int|libhostui.h|    const char *item_id%\n    int subitem_index%|    int item_id%\n    int subitem_index%|item-value: item id|8"
  "labels in ints|libhostui.h|    const char *label[3]%|    int label[3]%|button labels at the next 8-byte boundary|8"
  "records packed to 4 bytes|prelude||#pragma pack(push, 4)|item-value: item id|8"
  "records packed to 1 byte|prelude||#pragma pack(push, 1)|button set: 28 bytes|4")

file(GLOB headers ${HEADERS}/*.h)
string(ASCII 59 semicolon)
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(problems "")
set(index 0)
foreach(row IN LISTS faults)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 target)
  list(GET row 2 from)
  list(GET row 3 to)
  list(GET row 4 message)
  list(GET row 5 widths)
  string(REPLACE " " ";" widths "${widths}")
  if(NOT POINTER_SIZE IN_LIST widths)
    continue()
  endif()
  math(EXPR index "${index} + 1")
  set(dir ${WORKDIR}/fault-${index})
  file(REMOVE_RECURSE ${dir})
  file(COPY ${headers} DESTINATION ${dir})
  string(REPLACE "%" "${semicolon}" from "${from}")
  string(REPLACE "%" "${semicolon}" to "${to}")
  set(prelude "")
  set(postlude "")
  if(target STREQUAL "prelude")
    set(prelude "${to}\n")
    set(postlude "#pragma pack(pop)\n")
  elseif(target)
    file(READ ${dir}/${target} text)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
      string(APPEND problems "[${name}] ${target} no longer holds the text the fault replaces: update the table\n")
      continue()
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
    file(WRITE ${dir}/${target} "${text}")
  endif()
  file(WRITE ${dir}/check.cpp "${prelude}#include \"libhostui.h\"\n${postlude}")
  execute_process(COMMAND ${COMPILER} ${flags} -fsyntax-only -x c++ -std=c++17 ${dir}/check.cpp
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(name STREQUAL "none")
    if(NOT rc EQUAL 0)
      string(APPEND problems "[${name}] expected the headers to compile, found status ${rc}:\n${out}\n")
    endif()
  elseif(rc EQUAL 0)
    string(APPEND problems "[${name}] expected the compile to fail on '${message}', found it compiling\n")
  elseif(NOT out MATCHES "static[ _]assert[^\n]*${message}")
    string(APPEND problems "[${name}] expected the assertion '${message}' to fail, found:\n${out}\n")
  else()
    message("[${name}] stopped by: ${message}")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
