# The module-definition files of the host's two libraries, from what the
# project's DLLs import from the stand-in host's libhostcore.dll and
# libhostui.dll: each lists exactly the operations taken from that library.
# A plant whose host ships no import library for its toolchain makes one
# from them (docs/real-host.md, step 1).
#
#   cmake -DOBJDUMP=objdump -DDLLS="velmora.dll|velmora-hostcheck.dll" -DOUT=folder -P release/def-files.cmake
#
# writes OUT/host-core.def and OUT/host-ui.def; with -DCHECK=ON it compares
# them with what is there instead (the test release.def-files, on
# release/imports/).

# Every import of DLL as "library:name", the library's name in lower case;
# a library on its own marks where its names begin.
function(imports_of objdump dll out_var)
  execute_process(COMMAND ${objdump} -p ${dll} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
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

# The text of the .def file for SIDE (core, ui) from the DLLs' imports.
function(def_file_text objdump dlls side out_var)
  set(stand_in_core libhostcore.dll)
  set(stand_in_ui libhostui.dll)
  set(kind_core "core operations (CORE)")
  set(kind_ui "dialog operations (UI)")
  set(names "")
  set(takers "")
  foreach(dll IN LISTS dlls)
    get_filename_component(taker ${dll} NAME)
    list(APPEND takers ${taker})
    imports_of(${objdump} ${dll} imports)
    set(found OFF)
    foreach(entry IN LISTS imports)
      if(entry MATCHES "^${stand_in_${side}}:(.+)$")
        list(APPEND names ${CMAKE_MATCH_1})
        set(found ON)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "${dll} imports nothing from ${stand_in_${side}}: is it a build against the stand-in host?")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  list(JOIN names "\n" names)
  list(JOIN takers " and " takers)
  set(${out_var} "; Imported by ${takers} from the host's library of ${kind_${side}}.
; No LIBRARY line: the librarian is given the host DLL's own file name (docs/real-host.md, step 1).
EXPORTS
${names}
" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  string(REPLACE "|" ";" DLLS "${DLLS}")
  foreach(side core ui)
    def_file_text(${OBJDUMP} "${DLLS}" ${side} text)
    set(def ${OUT}/host-${side}.def)
    if(NOT CHECK)
      file(WRITE ${def} "${text}")
      continue()
    endif()
    file(READ ${def} found)
    if(NOT found STREQUAL text)
      message(FATAL_ERROR "${def} is not what the DLLs import; expected:\n${text}found:\n${found}"
                          "(make it again: cmake -DOBJDUMP=... -DDLLS=... -DOUT=... -P ${CMAKE_CURRENT_LIST_FILE})")
    endif()
  endforeach()
endif()
