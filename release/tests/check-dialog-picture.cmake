# release/dialog-picture.txt, the picture of the dialog the item sheet
# shows, is what simhost draws of the dialog now. With -DWRITE=ON it is made
# again instead.
execute_process(COMMAND ${SIMHOST} ${CMAKE_CURRENT_LIST_DIR}/dialog-picture.sim
                OUTPUT_VARIABLE transcript ERROR_VARIABLE transcript RESULT_VARIABLE rc)
# From the line of the first corner to the end of the line of the last.
string(FIND "${transcript}" "┌" top)
string(FIND "${transcript}" "└" bottom)
if(NOT rc EQUAL 0 OR top LESS 0 OR bottom LESS top)
  message(FATAL_ERROR "simhost drew no dialog (status ${rc}):\n${transcript}")
endif()
string(SUBSTRING "${transcript}" 0 ${top} before)
string(FIND "${before}" "\n" line_start REVERSE)
math(EXPR line_start "${line_start} + 1")
string(SUBSTRING "${transcript}" ${bottom} -1 after)
string(FIND "${after}" "\n" line_end)
math(EXPR length "${bottom} + ${line_end} + 1 - ${line_start}")
string(SUBSTRING "${transcript}" ${line_start} ${length} picture)
# The transcript's indent of what the host showed.
string(REGEX REPLACE "(^|\n)       " "\\1" picture "${picture}")
set(file ${CMAKE_CURRENT_LIST_DIR}/../dialog-picture.txt)
if(WRITE)
  file(WRITE ${file} "${picture}")
  return()
endif()
file(READ ${file} kept)
if(NOT kept STREQUAL picture)
  message(FATAL_ERROR "release/dialog-picture.txt is not the dialog simhost draws; expected:\n${picture}"
                      "found:\n${kept}(make it again: cmake -DSIMHOST=... -DWRITE=ON -P ${CMAKE_CURRENT_LIST_FILE})")
endif()
