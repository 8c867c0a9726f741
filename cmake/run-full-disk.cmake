# Runs a session on a full disk: SCRIPT's folder is copied to WORKDIR, a tmpfs
# of 16 KiB is mounted at WORKDIR/disk and filled to one free page, holding
# list.txt; the session runs; then disk/ must hold only list.txt and the
# filler (no temporary file left behind), and the script's header holds as
# for any session. Mounting needs root: elsewhere the test is skipped and
# says why.
include(${CMAKE_CURRENT_LIST_DIR}/session-header.cmake)
session_header_read(${SCRIPT})
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  message("skipped in this build: mounting the small tmpfs for a full disk needs root")
  return()
endif()
file(REMOVE_RECURSE ${WORKDIR})
get_filename_component(folder ${SCRIPT} DIRECTORY)
get_filename_component(script_name ${SCRIPT} NAME)
file(COPY ${folder}/ DESTINATION ${WORKDIR})
set(disk ${WORKDIR}/disk)
file(MAKE_DIRECTORY ${disk})
execute_process(COMMAND mount -t tmpfs -o size=16k,mode=0777 velmora-full-disk ${disk}
  RESULT_VARIABLE mounted ERROR_VARIABLE mount_error)
if(NOT mounted EQUAL 0)
  message("skipped in this build: cannot mount a tmpfs here: ${mount_error}")
  return()
endif()
file(WRITE ${disk}/list.txt "OLD 1\nOLD 2\n")
string(REPEAT "0" 8192 filler)
file(WRITE ${disk}/filler "${filler}")

execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${EMULATOR} ${SIMHOST} ${args} ${WORKDIR}/${script_name}
  WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE found_status OUTPUT_VARIABLE out ERROR_VARIABLE err
  TIMEOUT 120)
file(GLOB left RELATIVE ${disk} ${disk}/*)
file(READ ${disk}/list.txt old_list)
execute_process(COMMAND umount ${disk})
string(REPLACE "\r\n" "\n" transcript "${out}${err}")
message("${transcript}")

set(problems "")
session_check("${found_status}" "${transcript}" ${WORKDIR} ${WORKDIR} problems)
list(SORT left)
if(NOT "${left}" STREQUAL "filler;list.txt")
  string(APPEND problems "disk/: expected only filler;list.txt, found ${left}\n")
endif()
if(NOT old_list STREQUAL "OLD 1\nOLD 2\n")
  string(APPEND problems "disk/list.txt: expected its old bytes, found '${old_list}'\n")
endif()
if(problems)
  message(FATAL_ERROR "${SCRIPT}:\n${problems}")
endif()
