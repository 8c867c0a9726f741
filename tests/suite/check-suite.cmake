# The test machinery itself: the summary counts skipped tests apart, and
# transcript checks hold only in order.
set(problems "")

execute_process(COMMAND ${SUMMARY} ${FIXTURES}/ctest.log
  RESULT_VARIABLE status OUTPUT_VARIABLE counts OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT counts STREQUAL "2 passed, 1 failed, 1 skipped" OR status EQUAL 0)
  string(APPEND problems "ctest-summary: expected '2 passed, 1 failed, 1 skipped' and a failure, "
                         "found '${counts}' (exit ${status})\n")
endif()

foreach(case "swapped|1" "in-order|0")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 should_fail)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSIMHOST=${SIMHOST} -DFILECHECK=${FILECHECK}
                          -DSCRIPT=${FIXTURES}/${name}.sim -DWORKDIR=${WORKDIR}/${name}
                          -P ${RUN_SESSION}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(should_fail AND (status EQUAL 0 OR NOT out MATCHES "transcript: the lines named"))
    string(APPEND problems "${name}.sim: expected the ordered check to refuse it, found exit ${status}:\n${out}\n")
  elseif(NOT should_fail AND NOT status EQUAL 0)
    string(APPEND problems "${name}.sim: expected it to pass, found exit ${status}:\n${out}\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
