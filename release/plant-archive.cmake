# The plant's archive, from the source folder alone, against the plant's own
# host libraries:
#
#   cmake -DCORE=CORE_IMPORT_LIBRARY -DUI=DIALOG_IMPORT_LIBRARY [-DWIDTH=32|64] -P release/plant-archive.cmake
#
# run in the unpacked source archive. It configures a build folder of its
# own (build/plant-win32, build/plant-win64), builds the plug-in and its item
# sheet, and packs velmora-VERSION-win32.zip (or -win64.zip) with its
# checksum and the plug-in's symbols into that folder's release/. From Linux
# it cross-builds with MinGW-w64 (tools/setup installs it, and Wine, which
# runs the item sheet's generator); on Windows it builds with MSVC when `cl`
# is on the PATH (a Developer Command Prompt), else with MinGW-w64's g++.
cmake_minimum_required(VERSION 3.25)

get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT DEFINED WIDTH)
  set(WIDTH 32)
endif()
if(NOT WIDTH MATCHES "^(32|64)$")
  message(FATAL_ERROR "WIDTH is 32 or 64 (the host's width), not '${WIDTH}'")
endif()
set(name win${WIDTH})
foreach(side CORE UI)
  if(NOT DEFINED ${side} OR "${${side}}" STREQUAL "")
    message(FATAL_ERROR "usage: cmake -DCORE=CORE_IMPORT_LIBRARY -DUI=DIALOG_IMPORT_LIBRARY [-DWIDTH=32|64] "
                        "-P ${CMAKE_CURRENT_LIST_FILE}\n(${side} is not set)")
  endif()
  # Relative to the folder the command runs in.
  get_filename_component(${side} "${${side}}" ABSOLUTE)
  if(NOT EXISTS "${${side}}" OR IS_DIRECTORY "${${side}}")
    message(FATAL_ERROR "${side} must be the path of an import library file; it is '${${side}}'")
  endif()
endforeach()

set(build ${source}/build/plant-${name})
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
    message(FATAL_ERROR "${what} failed (status ${rc}): ${ARGN}")
  endif()
endfunction()
run("configuring" ${CMAKE_COMMAND} ${configure})
run("building" ${CMAKE_COMMAND} --build ${build} ${build_config})
run("packing" ${CMAKE_CPACK_COMMAND} --config ${build}/CPackConfig.cmake -B ${build}/release ${config})
file(GLOB archive ${build}/release/velmora-*-${name}.zip)
if(NOT archive)
  message(FATAL_ERROR "cpack made no velmora-VERSION-${name}.zip in ${build}/release")
endif()
message(STATUS "The plant's archive: ${archive}")
