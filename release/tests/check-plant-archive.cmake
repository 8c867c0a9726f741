# A plant's build, as a plant makes it: the source archive unpacked in an
# empty folder, then its one documented command run there against import
# libraries of two DLLs named unlike the stand-in host's, made with dlltool
# from .def files of the operations the plug-in imports today. The result is
# the plant's archive, whose DLL imports from exactly those two DLLs (and the
# C runtime and the kernel), each operation from the one it belongs to, and
# nothing from the stand-in host, and says so in its version resource.
cmake_policy(SET CMP0057 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/release-archive.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/../def-files.cmake)

imports_of(${OBJDUMP} ${LIBRARY} stand_in)
set(core "")
set(ui "")
foreach(entry IN LISTS stand_in)
  if(entry MATCHES "^libhostcore\\.dll:(.+)$")
    list(APPEND core ${CMAKE_MATCH_1})
  elseif(entry MATCHES "^libhostui\\.dll:(.+)$")
    list(APPEND ui ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT core OR NOT ui)
  message(FATAL_ERROR "${LIBRARY}: expected imports from libhostcore.dll and libhostui.dll, found ${stand_in}")
endif()

file(REMOVE_RECURSE ${WORKDIR})

# The source archive, with its checksum, and nothing of a build, of the
# browser tests' packages or of version control in it.
set(source_name velmora-${VERSION}-source)
execute_process(COMMAND cpack --config ${SOURCE_CONFIG} -B ${WORKDIR}/source OUTPUT_VARIABLE log ERROR_VARIABLE log
                RESULT_VARIABLE rc)
set(source_zip ${WORKDIR}/source/${source_name}.zip)
if(NOT rc EQUAL 0 OR NOT EXISTS ${source_zip})
  message(FATAL_ERROR "cpack made no ${source_name}.zip:\n${log}")
endif()
check_checksum_beside(${source_zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${source_zip} OUTPUT_VARIABLE listing)
string(REPLACE "\n" ";" listing "${listing}")
foreach(entry IN LISTS listing)
  if(NOT entry STREQUAL "" AND (NOT entry MATCHES "^${source_name}/" OR entry MATCHES "/(build|node_modules|\\.git)(/|$)"))
    message(FATAL_ERROR "${source_name}.zip holds ${entry}, which does not belong in it")
  endif()
endforeach()
foreach(needed CMakeLists.txt CMakePresets.json release/plant-archive.cmake tools/setup dialog/velmora.dlg
        src/CMakeLists.txt cmake/mingw-i686.cmake LICENSE release/imports/host-core.def release/imports/host-ui.def)
  if(NOT "${source_name}/${needed}" IN_LIST listing)
    message(FATAL_ERROR "${source_name}.zip lacks ${needed}")
  endif()
endforeach()

set(plant ${WORKDIR}/plant)
file(MAKE_DIRECTORY ${plant})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${source_zip} WORKING_DIRECTORY ${plant} RESULT_VARIABLE rc)
set(unpacked ${plant}/${source_name})
if(NOT rc EQUAL 0 OR NOT IS_DIRECTORY ${unpacked})
  message(FATAL_ERROR "unpacking ${source_name}.zip made no folder ${source_name}")
endif()
# The import libraries, made as the guide says from the source archive's .def
# files under the host DLLs' own names: the core one by MinGW's dlltool, the
# dialog one in Microsoft's form (what the Microsoft librarian makes from a
# .def) by llvm-dlltool, which llvm-lib must then read. Their file names are
# of two styles, neither the stand-in's.
file(MAKE_DIRECTORY ${WORKDIR}/host)
set(core_dll plantkernel.dll)
set(ui_dll plantdialogs.dll)
set(core_lib ${WORKDIR}/host/kernel-imports.lib)
set(ui_lib ${WORKDIR}/host/libplantdialogs.dll.a)
if(WIDTH STREQUAL "win64")
  set(machine i386:x86-64)
  set(other_machine i386)
  set(other_bits 32)
else()
  set(machine i386)
  set(other_machine i386:x86-64)
  set(other_bits 64)
endif()
# dlltool leaves an empty file in the temporary folder for every assembler it
# runs, and its own pieces in the folder it runs in: both kept in this one.
function(make_import_library tool def dll library)
  file(MAKE_DIRECTORY ${WORKDIR}/host/tmp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORKDIR}/host/tmp ${tool} -d ${def} -D ${dll} -l ${library}
                  WORKING_DIRECTORY ${WORKDIR}/host/tmp RESULT_VARIABLE rc)
  file(REMOVE_RECURSE ${WORKDIR}/host/tmp)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${tool} failed on ${def}")
  endif()
endfunction()
make_import_library(${DLLTOOL} ${unpacked}/release/imports/host-core.def ${core_dll} ${core_lib})
if(LLVM_DLLTOOL)
  make_import_library("${LLVM_DLLTOOL};-m;${machine}" ${unpacked}/release/imports/host-ui.def ${ui_dll} ${ui_lib})
  execute_process(COMMAND ${LLVM_LIB} /list ${ui_lib} OUTPUT_VARIABLE members RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT members MATCHES "${ui_dll}")
    message(FATAL_ERROR "llvm-lib cannot read ${ui_lib} (status ${rc}):\n${members}")
  endif()
else()
  make_import_library(${DLLTOOL} ${unpacked}/release/imports/host-ui.def ${ui_dll} ${ui_lib})
endif()

# The documented command, from the unpacked folder, with the import
# libraries named relative to it; the item sheet's generator runs in this
# test's Wine prefix.
file(RELATIVE_PATH core_arg ${unpacked} ${core_lib})
string(REPLACE "win" "" bits ${WIDTH})
execute_process(COMMAND ${CMAKE_COMMAND} -DCORE=${core_arg} -DUI=${ui_lib} -DWIDTH=${bits} -DVELMORA_WINEPREFIX=${WINEPREFIX}
                        -P release/plant-archive.cmake
                WORKING_DIRECTORY ${unpacked} OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the plant's command failed:\n${log}")
endif()
# A plant reads every line it prints: no warning of CMake's own.
if(log MATCHES "CMake Warning|Syntax error|Invalid escape")
  message(FATAL_ERROR "the plant's command warned:\n${log}")
endif()
set(build ${unpacked}/build/plant-${WIDTH})
set(name velmora-${VERSION}-${WIDTH})
check_release_archive(${build}/release ${name} ${WORKDIR}/unpacked)
set(root ${WORKDIR}/unpacked/${name})

# Nothing of the stand-in host was built.
file(GLOB_RECURSE stand_in_files ${build}/*libhostcore* ${build}/*libhostui* ${build}/*simhost.exe
     ${build}/*rogue.dll ${build}/bin/*.dlg)
if(stand_in_files)
  message(FATAL_ERROR "a build against a host's import libraries made parts of the stand-in host: ${stand_in_files}")
endif()

check_archive_says(${root} ${name}
  "This is the plant's archive;imports the host's DLLs ${core_dll} and ${ui_dll}"
  "For the plant's host: linked against ${core_dll} and ${ui_dll}")

imports_of(${OBJDUMP} ${root}/velmora.dll built)
set(dlls "")
foreach(entry IN LISTS built)
  if(NOT entry MATCHES ":")
    list(APPEND dlls ${entry})
  endif()
endforeach()
list(SORT dlls)
set(wanted_dlls kernel32.dll msvcrt.dll ${ui_dll} ${core_dll})
list(SORT wanted_dlls)
if(NOT dlls STREQUAL wanted_dlls)
  message(FATAL_ERROR "imports: expected exactly ${wanted_dlls}, found ${dlls}")
endif()
foreach(side core ui)
  foreach(name IN LISTS ${side})
    if(NOT "${${side}_dll}:${name}" IN_LIST built)
      message(FATAL_ERROR "expected ${name} imported from ${${side}_dll}; the imports: ${built}")
    endif()
  endforeach()
endforeach()
message("imports: ${dlls}")

# The .def files go to the plant too, as in the source.
foreach(side core ui)
  file(SHA256 ${root}/imports/host-${side}.def shipped)
  file(SHA256 ${unpacked}/release/imports/host-${side}.def source)
  if(NOT shipped STREQUAL source)
    message(FATAL_ERROR "${name}.zip: imports/host-${side}.def differs from the source's release/imports/host-${side}.def")
  endif()
endforeach()

# The same command again, given a core library of the other width: it stops
# before the link with one line naming the file, its width and the build
# asked, and leaves no archive where the guide looks.
set(wrong_lib ${WORKDIR}/host/core-${other_bits}.lib)
make_import_library("${LLVM_DLLTOOL};-m;${other_machine}" ${unpacked}/release/imports/host-core.def ${core_dll} ${wrong_lib})
execute_process(COMMAND ${CMAKE_COMMAND} -DCORE=${wrong_lib} -DUI=${ui_lib} -DWIDTH=${bits} -DVELMORA_WINEPREFIX=${WINEPREFIX}
                        -P release/plant-archive.cmake
                WORKING_DIRECTORY ${unpacked} OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
string(REPLACE "(" "\\(" wanted_line "CORE ${wrong_lib} is a ${other_bits}-bit import library, but this is the ${bits}-bit build (WIDTH=${bits})")
string(REPLACE ")" "\\)" wanted_line "${wanted_line}")
if(rc EQUAL 0 OR NOT log MATCHES "\n +${wanted_line}: [^\n]+\n" OR log MATCHES "undefined reference")
  message(FATAL_ERROR "a ${other_bits}-bit core library given to the ${bits}-bit build: expected the one line\n"
                      "  ${wanted_line}: ...\nfound (status ${rc}):\n${log}")
endif()
file(GLOB left ${build}/release/*.zip* ${build}/release/*-symbols ${build}/packing)
if(left)
  message(FATAL_ERROR "the failed run left ${left} where the guide looks for the archive")
endif()
