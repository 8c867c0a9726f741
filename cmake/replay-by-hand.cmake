# Replays every session script of FOLDER the way a person does by hand:
# `simhost PATH/TO/SCRIPT.sim` from another folder, no options at all, so
# each script's own `#! args` lines must give what it needs. Each runs on its
# own copy of the folder (with the files its header makes, which a person makes
# once) and must end with the status its `#! status` line gives and the
# same closing line ("N passed, M failed") as a run given its `#! args` on
# the command line, the way the session tests run it. And it must leave its
# folder as it found it (what it writes goes to the scratch folder `#! scratch`
# asks for), so a script run by hand in the source tree leaves it clean.
include(${CMAKE_CURRENT_LIST_DIR}/session-header.cmake)
file(GLOB scripts ${FOLDER}/*.sim)
get_filename_component(folder_name ${FOLDER} NAME)
# The folder as the sources hold it, with the files its header makes.
macro(fresh_copy)
  file(REMOVE_RECURSE ${WORKDIR}/${folder_name})
  file(COPY ${FOLDER}/ DESTINATION ${WORKDIR}/${folder_name})
  make_session_files(${WORKDIR}/${folder_name} "${made}" "${fifos}")
endmacro()

# What a folder holds: every name, and the bytes of its regular files (a
# FIFO, which a read would wait on, by its name alone).
function(folder_state folder fifos out_var)
  file(GLOB_RECURSE names RELATIVE ${folder} LIST_DIRECTORIES true ${folder}/*)
  list(SORT names)
  set(state "")
  foreach(name IN LISTS names)
    if(IS_SYMLINK ${folder}/${name} OR IS_DIRECTORY ${folder}/${name} OR name IN_LIST fifos)
      list(APPEND state "${name}")
    else()
      file(SHA1 ${folder}/${name} sum)
      list(APPEND state "${name} (${sum})")
    endif()
  endforeach()
  set(${out_var} "${state}" PARENT_SCOPE)
endfunction()

set(problems "")
set(count 0)
foreach(script IN LISTS scripts)
  get_filename_component(script_name ${script} NAME)
  session_header_read(${script})
  session_build_is("${only}" in_build)
  if(only AND NOT in_build)
    continue()
  endif()
  file(REMOVE_RECURSE ${WORKDIR})
  file(MAKE_DIRECTORY ${WORKDIR}/elsewhere)
  fresh_copy()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${EMULATOR} ${SIMHOST} ${args} ${script_name}
    WORKING_DIRECTORY ${WORKDIR}/${folder_name}
    OUTPUT_VARIABLE given_out ERROR_VARIABLE given_err TIMEOUT 120)
  string(REGEX MATCH "[0-9]+ passed, [0-9]+ failed" given_closing "${given_out}${given_err}")
  # Again on a fresh copy: the first run may have written files.
  fresh_copy()
  folder_state(${WORKDIR}/${folder_name} "${fifos}" before)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${EMULATOR} ${SIMHOST} ../${folder_name}/${script_name}
    WORKING_DIRECTORY ${WORKDIR}/elsewhere
    RESULT_VARIABLE found_status OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 120)
  folder_state(${WORKDIR}/${folder_name} "${fifos}" after)
  math(EXPR count "${count} + 1")
  string(REPLACE "\r\n" "\n" transcript "${out}${err}")
  string(REGEX MATCH "[0-9]+ passed, [0-9]+ failed" closing "${transcript}")
  set(mine "")
  if(NOT "${found_status}" STREQUAL "${status}")
    string(APPEND mine "  exit status: expected ${status}, found ${found_status}\n")
  endif()
  set(changed ${after})
  list(REMOVE_ITEM changed ${before})
  set(gone ${before})
  list(REMOVE_ITEM gone ${after})
  if(changed OR gone)
    string(REPLACE ";" ", " changed "${changed}")
    string(REPLACE ";" ", " gone "${gone}")
    string(APPEND mine "  its folder changed (a script that writes files asks for `#! scratch`): "
                       "new or changed: ${changed}; gone or changed: ${gone}\n")
  endif()
  if(NOT "${closing}" STREQUAL "${given_closing}")
    string(APPEND mine "  closing line: expected '${given_closing}' (as with its #! args given), found '${closing}'\n")
  endif()
  if(mine)
    string(REGEX MATCH "[^\n]*\n?[^\n]*$" last "${transcript}")
    string(APPEND problems "simhost ../${folder_name}/${script_name}:\n${mine}  its last lines: ${last}\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
message("${count} scripts of ${folder_name} replayed by hand")
