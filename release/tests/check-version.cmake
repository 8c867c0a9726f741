cmake_policy(SET CMP0057 NEW) # IN_LIST
# One version everywhere: simhost --version, and the plug-in's version
# resource on Windows.
execute_process(COMMAND ${EMULATOR} ${SIMHOST} --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
string(REPLACE "\r" "" out "${out}")
if(NOT rc EQUAL 0 OR NOT out STREQUAL "simhost ${VERSION}\n")
  message(FATAL_ERROR "simhost --version: expected 'simhost ${VERSION}' and status 0, found '${out}' and ${rc}")
endif()
if(WINDOWS)
  # The resource's texts are UTF-16: key and value each end in a NUL.
  execute_process(COMMAND strings -el ${LIBRARY} OUTPUT_VARIABLE texts RESULT_VARIABLE rc)
  string(REPLACE "\n" ";" texts "${texts}")
  set(wanted FileVersion ${VERSION} ProductVersion ${VERSION} ProductName velmora FileDescription OriginalFilename
      velmora.dll)
  foreach(text IN LISTS wanted)
    if(NOT text IN_LIST texts)
      message(FATAL_ERROR "${LIBRARY}: version resource lacks '${text}'; its texts: ${texts}")
    endif()
  endforeach()
endif()
message("version ${VERSION}")
