# The test machinery itself: the summary counts skipped tests apart,
# transcript checks hold only in order, and a header line the runner cannot
# heed stops it, as it stops simhost.
cmake_policy(SET CMP0007 NEW) # empty fields count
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

# name | what the runner says | what simhost says run alone (empty: it runs the script)
foreach(case "misspelled|misspelled\\.sim:2: '#! transcirpt' is no header line \\(the words are args, |misspelled\\.sim:2: '#! transcirpt' is no header line \\(the words are args, "
             "below|below\\.sim:3: a header line below the script's first command|")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 runner_says)
  list(GET case 2 simhost_says)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSIMHOST=${SIMHOST} -DFILECHECK=${FILECHECK}
                          -DSCRIPT=${FIXTURES}/${name}.sim -DWORKDIR=${WORKDIR}/${name}
                          -P ${RUN_SESSION}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "\n *" " " out "${out}")
  if(status EQUAL 0 OR NOT out MATCHES "${runner_says}")
    string(APPEND problems "${name}.sim: expected the runner to stop with '${runner_says}', found exit ${status}:\n${out}\n")
  endif()
  execute_process(COMMAND ${SIMHOST} ${FIXTURES}/${name}.sim WORKING_DIRECTORY ${WORKDIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(simhost_says AND (NOT status EQUAL 2 OR NOT err MATCHES "${simhost_says}"))
    string(APPEND problems "${name}.sim: expected simhost to refuse it with '${simhost_says}', found exit ${status}:\n${err}\n")
  elseif(NOT simhost_says AND NOT status EQUAL 0)
    string(APPEND problems "${name}.sim: expected simhost to run it (a comment below the top), found exit ${status}:\n${err}\n")
  endif()
endforeach()

# Every word the runners know, simhost knows: a header of all of them runs.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/session-header-words.cmake)
set(every "")
foreach(word IN LISTS SESSION_HEADER_WORDS)
  if(word STREQUAL "args")
    string(APPEND every "#! args -q\n")
  elseif(word STREQUAL "scratch")
    string(APPEND every "#! scratch\n")
  elseif(word STREQUAL "reading")
    string(APPEND every "#! reading list-unselected=empty\n")
  else()
    string(APPEND every "#! ${word} what the runner reads\n")
  endif()
endforeach()
file(WRITE ${WORKDIR}/every-word.sim "${every}expect dialog closed\n")
execute_process(COMMAND ${SIMHOST} ${WORKDIR}/every-word.sim WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  string(APPEND problems "every-word.sim: expected simhost to take every header word, found exit ${status}:\n${err}\n")
endif()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
