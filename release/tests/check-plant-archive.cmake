# A plant's build, as a plant makes it: the source archive unpacked in an
# empty folder, then its one documented command run there against import
# libraries of two DLLs named unlike the stand-in host's, made with dlltool
# from .def files of the operations the plug-in imports today. The result is
# the plant's archive, whose DLL imports from exactly those two DLLs (and the
# C runtime and the kernel), each operation from the one it belongs to, and
# nothing from the stand-in host, and says so in its version resource.
cmake_policy(SET CMP0057 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/release-archive.cmake)

# The operations of each host library, read from the stand-in build's DLL.
function(imports_of dll out_var)
  execute_process(COMMAND ${OBJDUMP} -p ${dll} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump -p ${dll} failed")
  endif()
  string(REPLACE ";" "," dump "${dump}")
  string(REPLACE "\n" ";" lines "${dump}")
  set(library "")
  set(result "")
  foreach(line IN LISTS lines)
    if(line MATCHES "DLL Name: (.+)$")
      string(TOLOWER "${CMAKE_MATCH_1}" library)
      list(APPEND result "${library}")
    elseif(library AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+  ([A-Za-z_][A-Za-z0-9_@]*)$")
      list(APPEND result "${library}:${CMAKE_MATCH_1}")
    elseif(line STREQUAL "")
      set(library "")
    endif()
  endforeach()
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()

imports_of(${LIBRARY} stand_in)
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
file(MAKE_DIRECTORY ${WORKDIR}/host)
# Library file names of two styles, neither the stand-in's.
set(core_dll plantkernel.dll)
set(ui_dll plantdialogs.dll)
set(core_lib ${WORKDIR}/host/kernel-imports.lib)
set(ui_lib ${WORKDIR}/host/libplantdialogs.dll.a)
# dlltool leaves an empty file in the temporary folder for every assembler it
# runs, and its own pieces in the folder it runs in: both kept in this one.
file(MAKE_DIRECTORY ${WORKDIR}/host/tmp)
foreach(side core ui)
  list(JOIN ${side} "\n" names)
  file(WRITE ${WORKDIR}/host/${side}.def "LIBRARY ${${side}_dll}\nEXPORTS\n${names}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORKDIR}/host/tmp
                          ${DLLTOOL} -d ${WORKDIR}/host/${side}.def -l ${${side}_lib} -D ${${side}_dll}
                  WORKING_DIRECTORY ${WORKDIR}/host/tmp RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dlltool failed on ${side}.def")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORKDIR}/host/tmp)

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
        src/CMakeLists.txt cmake/mingw-i686.cmake LICENSE)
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

imports_of(${root}/velmora.dll built)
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
