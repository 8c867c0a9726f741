# After CPack: the plug-in's symbols beside the archive, never inside it.
# (The archive itself is still in CPack's staging folder at this point.)
# The source archive has no symbols of its own.
if(CPACK_VELMORA_SYMBOLS AND NOT CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
  file(COPY "${CPACK_VELMORA_SYMBOLS}" DESTINATION "${CPACK_PACKAGE_DIRECTORY}")
  message(STATUS "Symbols beside the archive: ${CPACK_PACKAGE_DIRECTORY}")
endif()
