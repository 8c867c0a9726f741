# Runs one session script with the plug-in in a folder of its own: PLUGIN_FOLDER
# (under WORKDIR's parent) gets copies of BIN's simhost, host libraries,
# plug-in and dialog file, and BESIDE as velmora-templates.txt ("folder": a
# folder of that name; "sparse": a sparse file of 20 GiB; empty: nothing). The plug-in then finds the plant's
# phrase list where a plant puts it, and nothing is written into the sources
# or the build's bin folder.
set(plugin_dir "${WORKDIR}.plugin/${PLUGIN_FOLDER}")
file(REMOVE_RECURSE "${WORKDIR}.plugin")
file(MAKE_DIRECTORY "${plugin_dir}")
file(GLOB parts ${BIN}/simhost ${BIN}/simhost.exe ${BIN}/velmora.so ${BIN}/velmora.dll ${BIN}/velmora.dlg
     ${BIN}/libhostcore.* ${BIN}/libhostui.*)
file(COPY ${parts} DESTINATION "${plugin_dir}")
if(BESIDE STREQUAL "folder")
  file(MAKE_DIRECTORY "${plugin_dir}/velmora-templates.txt")
elseif(BESIDE STREQUAL "sparse")
  execute_process(COMMAND truncate -s 20G "${plugin_dir}/velmora-templates.txt" RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "truncate could not make a sparse file in ${plugin_dir}")
  endif()
elseif(BESIDE)
  get_filename_component(folder ${SCRIPT} DIRECTORY)
  file(COPY_FILE "${folder}/${BESIDE}" "${plugin_dir}/velmora-templates.txt")
endif()
get_filename_component(simhost_name ${SIMHOST} NAME)
set(SIMHOST "${plugin_dir}/${simhost_name}")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/run-session.cmake)
