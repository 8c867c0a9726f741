# The plant's archive, from the source folder alone, against the plant's own
# host libraries:
#
#   cmake -DCORE=CORE_IMPORT_LIBRARY -DUI=DIALOG_IMPORT_LIBRARY [-DWIDTH=32|64] -P release/plant-archive.cmake
#
# run in the unpacked source archive. It configures a build folder of its
# own (build/plant-win32, build/plant-win64), builds the plug-in and its item
# sheet, and packs velmora-VERSION-win32.zip (or -win64.zip) with its
# checksum and the plug-in's symbols into that folder's release/. The
# release/ folder holds an archive only after a run that passed throughout:
# a run starts by removing it, and packs into a folder beside it first. A run
# with other import libraries than the last starts from an empty build
# folder, so nothing built against the earlier ones is left in it. From Linux
# it cross-builds with MinGW-w64 (tools/setup installs it, and Wine, which
# runs the item sheet's generator); on Windows it builds with MSVC when `cl`
# is on the PATH (a Developer Command Prompt), else with MinGW-w64's g++.
cmake_minimum_required(VERSION 3.25)

get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/import-library.cmake)
if(NOT DEFINED WIDTH)
  set(WIDTH 32)
endif()
if(NOT WIDTH MATCHES "^(32|64)$")
  stop("WIDTH is 32 or 64 (the host's width), not '${WIDTH}'")
endif()
set(name win${WIDTH})
set(build ${source}/build/plant-${name})
# The archive, its checksum and its symbols from an earlier run go first.
file(GLOB earlier ${build}/release/velmora-*-${name}.zip ${build}/release/velmora-*-${name}.zip.sha256
     ${build}/release/velmora-*-${name}-symbols)
file(REMOVE_RECURSE ${earlier} ${build}/packing)
foreach(side CORE UI)
  if(NOT DEFINED ${side} OR "${${side}}" STREQUAL "")
    message(FATAL_ERROR "usage: cmake -DCORE=CORE_IMPORT_LIBRARY -DUI=DIALOG_IMPORT_LIBRARY [-DWIDTH=32|64] "
                        "-P ${CMAKE_CURRENT_LIST_FILE}\n(${side} is not set)")
  endif()
  # Relative to the folder the command runs in.
  get_filename_component(${side} "${${side}}" ABSOLUTE)
  if(NOT EXISTS "${${side}}" OR IS_DIRECTORY "${${side}}")
    stop("${side} must be the path of an import library file; it is '${${side}}'")
  endif()
  require_import_library(${side} "${${side}}" ${WIDTH})
endforeach()

# The libraries this build folder was made with: their paths and contents.
file(SHA256 ${CORE} core_sum)
file(SHA256 ${UI} ui_sum)
set(libraries "CORE ${CORE} ${core_sum}\nUI ${UI} ${ui_sum}\n")
set(stamp ${build}/plant-libraries.txt)
if(EXISTS ${stamp})
  file(READ ${stamp} before)
  if(NOT before STREQUAL libraries)
    message(STATUS "Other import libraries than the last build's: ${build} made again from nothing")
    file(REMOVE_RECURSE ${build})
  endif()
elseif(EXISTS ${build})
  file(REMOVE_RECURSE ${build})
endif()
file(MAKE_DIRECTORY ${build})
file(WRITE ${stamp} "${libraries}")
set(configure -S ${source} -B ${build} -DBUILD_TESTING=OFF -DVELMORA_HOST_CORE_LIBRARY=${CORE}
              -DVELMORA_HOST_UI_LIBRARY=${UI})
set(config "")
find_program(ninja ninja)
if(CMAKE_HOST_WIN32)
  find_program(msvc cl)
endif()
if(msvc)
  if(WIDTH EQUAL 32)
    list(APPEND configure -A Win32)
  else()
    list(APPEND configure -A x64)
  endif()
  list(APPEND configure -DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded)
  set(config -C Release)
  set(build_config --config Release)
else()
  if(ninja)
    list(APPEND configure -G Ninja)
  elseif(CMAKE_HOST_WIN32)
    list(APPEND configure -G "MinGW Makefiles")
  endif()
  list(APPEND configure -DCMAKE_BUILD_TYPE=Release)
  if(NOT CMAKE_HOST_WIN32)
    set(toolchains 32 mingw-i686.cmake 64 mingw-x86_64.cmake)
    list(FIND toolchains ${WIDTH} at)
    math(EXPR at "${at} + 1")
    list(GET toolchains ${at} toolchain)
    if(NOT EXISTS ${source}/cmake/${toolchain})
      message(FATAL_ERROR "this source has no ${WIDTH}-bit Windows build (cmake/${toolchain})")
    endif()
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${source}/cmake/${toolchain})
  endif()
  set(build_config "")
endif()
if(DEFINED VELMORA_WINEPREFIX)
  list(APPEND configure -DVELMORA_WINEPREFIX=${VELMORA_WINEPREFIX})
endif()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    stop("${what} failed (status ${rc}), so the plant's archive is not made: ${ARGN}")
  endif()
endfunction()
run("configuring" ${CMAKE_COMMAND} ${configure})
run("building" ${CMAKE_COMMAND} --build ${build} ${build_config})
run("packing" ${CMAKE_CPACK_COMMAND} --config ${build}/CPackConfig.cmake -B ${build}/packing ${config})
file(GLOB archive RELATIVE ${build}/packing ${build}/packing/velmora-*-${name}.zip)
if(NOT archive)
  stop("cpack made no velmora-VERSION-${name}.zip in ${build}/packing")
endif()
# Into the folder the guide names, the archive last; CPack's work folder
# stays behind.
string(REGEX REPLACE "[.]zip$" "" stem ${archive})
foreach(file ${stem}-symbols ${archive}.sha256 ${archive})
  file(RENAME ${build}/packing/${file} ${build}/release/${file})
endforeach()
file(REMOVE_RECURSE ${build}/packing)
message(STATUS "The plant's archive: ${build}/release/${archive}")
