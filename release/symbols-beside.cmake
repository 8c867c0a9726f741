# After CPack: the plug-in's symbols beside the archive, never inside it, in
# a folder named after the archive, so that the archives of both widths can
# share a folder while each DLL's debug link still names velmora.dll.debug.
# (The archive itself is still in CPack's staging folder at this point.)
# The source archive has no symbols of its own.
if(CPACK_VELMORA_SYMBOLS AND NOT CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
  set(symbols "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-symbols")
  file(REMOVE_RECURSE "${symbols}")
  file(COPY "${CPACK_VELMORA_SYMBOLS}" DESTINATION "${symbols}")
  message(STATUS "Symbols beside the archive: ${symbols}")
endif()
