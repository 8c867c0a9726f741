cmake_policy(SET CMP0057 NEW) # IN_LIST
# Every header word the session runners know has its row in the one table
# of header lines (docs/simhost.md), and the table has no row for a word
# they do not know.
#   cmake -DWORDS=cmake/session-header-words.cmake -DTABLE=docs/simhost.md -P check-header-table.cmake
include(${WORDS})
file(STRINGS "${TABLE}" rows REGEX "^\\| `#! [^ `]+")
set(documented "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\\| `#! ([^ `]+).*" "\\1" word "${row}")
  list(APPEND documented "${word}")
endforeach()
set(faults "")
foreach(word IN LISTS SESSION_HEADER_WORDS)
  if(NOT word IN_LIST documented)
    list(APPEND faults "'#! ${word}' has no row in ${TABLE}")
  endif()
endforeach()
foreach(word IN LISTS documented)
  if(NOT word IN_LIST SESSION_HEADER_WORDS)
    list(APPEND faults "${TABLE} has a row for '#! ${word}', which no session runner knows")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "the table of header lines and the header words differ:\n  ${shown}")
endif()
