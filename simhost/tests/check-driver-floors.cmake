cmake_policy(SET CMP0057 NEW) # IN_LIST
# The driver's folders stand on floors: front_ends/ (with serve/) on top,
# session/ below it, part_files/ and platform/ under the session and apart
# from each other; main.cpp and options.cpp above them all. A source names
# another folder's header from the driver's root ("session/session.h") and
# only a folder beneath its own; "text/" is simhost's text library.
set(beneath_front_ends session part_files platform)
set(beneath_session part_files platform)
set(beneath_part_files "")
set(beneath_platform "")
set(faults "")
foreach(floor front_ends session part_files platform)
  file(GLOB_RECURSE sources "${DRIVER}/${floor}/*.cpp" "${DRIVER}/${floor}/*.h")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#[ ]*include[ ]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#[ ]*include[ ]*\"([^\"]*)\".*" "\\1" included "${line}")
      if(NOT included MATCHES "^([^/]+)/")
        continue()
      endif()
      set(to "${CMAKE_MATCH_1}")
      file(RELATIVE_PATH name "${DRIVER}" "${source}")
      if(to STREQUAL "..")
        list(APPEND faults "${name} includes ${included}: name it from the driver's root")
      elseif(NOT to STREQUAL "text" AND NOT to STREQUAL floor AND NOT to IN_LIST beneath_${floor})
        list(APPEND faults "${name} includes ${included}: ${to}/ is not beneath ${floor}/")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "includes that run up a floor of the driver or across its lower folders:\n  ${shown}")
endif()
