# The project's release archive: made by CPack from the build against the
# stand-in host, named for it, and saying in its read-me and the DLL's
# version resource that it loads in simhost only.
cmake_policy(SET CMP0057 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/release-archive.cmake)
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND cpack --config ${CONFIG} -B ${WORKDIR} OUTPUT_VARIABLE log ERROR_VARIABLE log
                RESULT_VARIABLE rc)
set(name velmora-${VERSION}-${WIDTH}-simhost)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORKDIR}/${name}.zip)
  message(FATAL_ERROR "cpack made no ${name}.zip:\n${log}")
endif()
check_release_archive(${WORKDIR} ${name} ${WORKDIR}/unpacked)

set(root ${WORKDIR}/unpacked/${name})
check_archive_says(${root} ${name}
  "# velmora ${VERSION} (${WIDTH}): read me first;It loads in simhost only;velmora-${VERSION}-source.zip;velmora-${VERSION}-${WIDTH}.zip"
  "For the stand-in host simhost only: linked against libhostcore.dll and libhostui.dll")
# Nor does it send its DLL to a host of its width.
file(READ ${root}/README.md readme)
string(REGEX REPLACE "[ \n]+" " " readme "${readme}")
if(readme MATCHES "this archive is for a [0-9]+-bit host")
  message(FATAL_ERROR "${name}.zip: README.md should not say this archive is for a host: '${CMAKE_MATCH_0}'")
endif()
# The DLL as shipped, stripped, still loads and runs a session.
string(REPLACE "|" ";" run_env "${RUN_ENV}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${run_env} ${EMULATOR} ${SIMHOST} --plugin ${root}/velmora.dll ${SESSION}
                OUTPUT_VARIABLE transcript ERROR_VARIABLE transcript RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${name}.zip: its velmora.dll should run ${SESSION} in simhost (status 0), found status ${rc}:\n${transcript}")
endif()
message("${name}.zip: checked")
