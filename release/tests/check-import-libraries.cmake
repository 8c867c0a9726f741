# velmora.dll built against import libraries of two DLLs named unlike the
# stand-in host's, made with dlltool from .def files of the operations the
# plug-in imports today: the result imports from exactly those two DLLs
# (and the C runtime and the kernel), each operation from the one it belongs
# to, and nothing from the stand-in host.
cmake_policy(SET CMP0057 NEW)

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
foreach(side core ui)
  list(JOIN ${side} "\n" names)
  file(WRITE ${WORKDIR}/host/${side}.def "LIBRARY ${${side}_dll}\nEXPORTS\n${names}\n")
  execute_process(COMMAND ${DLLTOOL} -d ${WORKDIR}/host/${side}.def -l ${${side}_lib} -D ${${side}_dll}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dlltool failed on ${side}.def")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORKDIR}/build -G ${GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
          -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
          -DVELMORA_HOST_CORE_LIBRARY=${core_lib} -DVELMORA_HOST_UI_LIBRARY=${ui_lib}
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring against the import libraries failed:\n${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORKDIR}/build --parallel 2 --target velmora item_sheet
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building against the import libraries failed:\n${log}")
endif()

# Nothing of the stand-in host was built, and no dialog file of its sits
# beside the plug-in.
file(GLOB_RECURSE stand_in_files ${WORKDIR}/build/*libhostcore* ${WORKDIR}/build/*libhostui*
     ${WORKDIR}/build/*simhost.exe ${WORKDIR}/build/*rogue.dll ${WORKDIR}/build/bin/*.dlg)
if(stand_in_files)
  message(FATAL_ERROR "a build against a host's import libraries made parts of the stand-in host: ${stand_in_files}")
endif()

imports_of(${WORKDIR}/build/bin/velmora.dll built)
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
