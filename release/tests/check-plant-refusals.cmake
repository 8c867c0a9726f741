# The plant's command refuses what it cannot build from, before anything is
# configured, in one message that says what is wrong: each row runs it in a
# folder of its own with its arguments (comma-separated) and expects its message.
# With LLVM_DLLTOOL, import libraries of both widths in Microsoft's form (the
# one the Microsoft librarian makes) go to the wrong build.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR}/release ${WORKDIR}/libs/folder.lib)
file(COPY ${SOURCE}/release/plant-archive.cmake ${SOURCE}/release/import-library.cmake DESTINATION ${WORKDIR}/release)
file(WRITE ${WORKDIR}/libs/notes.lib "not a library\n")
string(ASCII 77 90 144 mz)
file(WRITE ${WORKDIR}/libs/host.dll "${mz}")

set(rows
  "WIDTH 320|-DWIDTH=320|WIDTH is 32 or 64 \\(the host's width\\), not '320'"
  "WIDTH 6|-DWIDTH=6|WIDTH is 32 or 64"
  "WIDTH 064|-DWIDTH=064|WIDTH is 32 or 64"
  "no CORE|-DUI=libs/notes.lib|\\(CORE is not set\\)"
  "CORE a folder|-DCORE=libs/folder.lib,-DUI=libs/notes.lib|CORE must be the path of an import library file"
  "CORE a text|-DCORE=libs/notes.lib,-DUI=libs/notes.lib|CORE [^\n]*/libs/notes.lib is not an import library"
  "CORE a DLL|-DCORE=libs/host.dll,-DUI=libs/notes.lib|CORE [^\n]*/libs/host.dll is a DLL or program, not an import library")
if(LLVM_DLLTOOL)
  foreach(machine 32:i386 64:i386:x86-64)
    string(REGEX REPLACE "^([0-9]+):(.+)$" "\\1;\\2" machine "${machine}")
    list(GET machine 0 bits)
    list(GET machine 1 machine)
    set(LIB${bits} ${WORKDIR}/libs/core${bits}.lib)
    execute_process(COMMAND ${LLVM_DLLTOOL} -m ${machine} -d ${SOURCE}/release/imports/host-core.def -D core.dll
                            -l ${LIB${bits}} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "llvm-dlltool -m ${machine} failed on release/imports/host-core.def")
    endif()
  endforeach()
  list(APPEND rows
    "UI 32-bit in a 64-bit build|-DCORE=${LIB64},-DUI=${LIB32},-DWIDTH=64|UI ${LIB32} is a 32-bit import library, but this is the 64-bit build \\(WIDTH=64\\)"
    "CORE 64-bit in a 32-bit build|-DCORE=${LIB64},-DUI=${LIB32}|CORE ${LIB64} is a 64-bit import library, but this is the 32-bit build \\(WIDTH=32\\)")
endif()

foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 label)
  list(GET fields 1 args)
  list(GET fields 2 expected)
  string(REPLACE "," ";" args "${args}")
  execute_process(COMMAND ${CMAKE_COMMAND} ${args} -P release/plant-archive.cmake WORKING_DIRECTORY ${WORKDIR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0 OR NOT out MATCHES "${expected}")
    message(FATAL_ERROR "[${label}] expected a refusal matching '${expected}', found (status ${rc}):\n${out}")
  endif()
  if(EXISTS ${WORKDIR}/build/plant-win32/CMakeCache.txt OR EXISTS ${WORKDIR}/build/plant-win64/CMakeCache.txt)
    message(FATAL_ERROR "[${label}] the refused command configured a build")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORKDIR})
