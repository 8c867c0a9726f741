# After CPack: the plug-in's symbols beside the archive, never inside it.
# (The archive itself is still in CPack's staging folder at this point.)
if(CPACK_VELMORA_SYMBOLS)
  file(COPY "${CPACK_VELMORA_SYMBOLS}" DESTINATION "${CPACK_PACKAGE_DIRECTORY}")
  message(STATUS "Symbols beside the archive: ${CPACK_PACKAGE_DIRECTORY}")
endif()
