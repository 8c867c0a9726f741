# cpp-httplib's whole single header, which the Windows simhost's browser
# sessions are built on (Debian's package splits it for a Linux library).
# tools/setup takes it from Debian's source package of this version and puts
# it here; its checksum is pinned.
set(SIMHOST_HTTPLIB_VERSION 0.11.4)
set(SIMHOST_HTTPLIB_ORIG_SHA256 8b1a5df569003b6a4f24c68489bbda5c64aec94697bdc9ebba5d79408b2ae7eb)
set(SIMHOST_HTTPLIB_HEADER_SHA256 c324a892f254f3ff2cef7d927757c3afd2150e59792e008689f071b7a078d954)
set(SIMHOST_HTTPLIB_DIR /usr/local/share/velmora/cpp-httplib-${SIMHOST_HTTPLIB_VERSION})

# Sets found_var when the header is there with its pinned checksum; a header
# of another checksum stops the build.
function(simhost_httplib_header found_var)
  set(${found_var} OFF PARENT_SCOPE)
  if(NOT EXISTS ${SIMHOST_HTTPLIB_DIR}/httplib.h)
    return()
  endif()
  file(SHA256 ${SIMHOST_HTTPLIB_DIR}/httplib.h sum)
  if(NOT sum STREQUAL SIMHOST_HTTPLIB_HEADER_SHA256)
    message(FATAL_ERROR "${SIMHOST_HTTPLIB_DIR}/httplib.h has the checksum ${sum}, not the pinned "
                        "${SIMHOST_HTTPLIB_HEADER_SHA256}: remove it and run tools/setup")
  endif()
  set(${found_var} ON PARENT_SCOPE)
endfunction()
