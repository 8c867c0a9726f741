# Replays every session script of FOLDER the way a person does by hand:
# `simhost PATH/TO/SCRIPT.sim` from another folder, no options at all, so
# each script's own `#! args` lines must give what it needs. Each runs on its
# own copy of the folder (with the files its header makes, which a person makes
# once) and must end with the status its `#! status` line gives and the
# same closing line ("N passed, M failed") as a run given its `#! args` on
# the command line, the way the session tests run it.
include(${CMAKE_CURRENT_LIST_DIR}/session-header.cmake)
file(GLOB scripts ${FOLDER}/*.sim)
get_filename_component(folder_name ${FOLDER} NAME)
# The folder as the sources hold it, with the files its header makes.
macro(fresh_copy)
  file(REMOVE_RECURSE ${WORKDIR}/${folder_name})
  file(COPY ${FOLDER}/ DESTINATION ${WORKDIR}/${folder_name})
  make_session_files(${WORKDIR}/${folder_name} "${made}" "${fifos}")
endmacro()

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
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${EMULATOR} ${SIMHOST} ../${folder_name}/${script_name}
    WORKING_DIRECTORY ${WORKDIR}/elsewhere
    RESULT_VARIABLE found_status OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 120)
  math(EXPR count "${count} + 1")
  string(REPLACE "\r\n" "\n" transcript "${out}${err}")
  string(REGEX MATCH "[0-9]+ passed, [0-9]+ failed" closing "${transcript}")
  set(mine "")
  if(NOT "${found_status}" STREQUAL "${status}")
    string(APPEND mine "  exit status: expected ${status}, found ${found_status}\n")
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
