# After CPack: the plug-in's symbols beside each archive, never inside it.
if(CPACK_VELMORA_SYMBOLS)
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(folder "${package}" DIRECTORY)
    file(COPY "${CPACK_VELMORA_SYMBOLS}" DESTINATION "${folder}")
    message(STATUS "Symbols beside the archive: ${folder}")
  endforeach()
endif()
