# Runs one session script; see Sessions.cmake for the header lines.
include(${CMAKE_CURRENT_LIST_DIR}/session-header.cmake)
session_header_read(${SCRIPT})

session_build_is("${only}" in_build)
if(only AND NOT in_build)
  message("skipped in this build: ${only_reason}")
  return()
endif()

get_filename_component(folder ${SCRIPT} DIRECTORY)
get_filename_component(script_name ${SCRIPT} NAME)
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(COPY ${folder}/ DESTINATION ${WORKDIR})
make_session_files(${WORKDIR} "${made}" "${fifos}")
# The copy is the scratch folder a `#! scratch` script asks for.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} SIMHOST_SCRATCH=${WORKDIR} ${EMULATOR} ${SIMHOST} ${args}
                        ${WORKDIR}/${script_name}
  WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE found_status OUTPUT_VARIABLE transcript ERROR_VARIABLE transcript
  TIMEOUT 120)
# One pipe for both streams: errors stand where they happened.
string(REPLACE "\r\n" "\n" transcript "${transcript}")
message("${transcript}")

set(problems "")
session_check("${found_status}" "${transcript}" ${WORKDIR} ${WORKDIR} problems)
if(problems)
  message(FATAL_ERROR "${SCRIPT}:\n${problems}")
endif()
