# Installed last: SHA256SUMS over the files the release installed
# (VELMORA_RELEASE_FILES), in the form `sha256sum -c SHA256SUMS` checks.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
list(SORT VELMORA_RELEASE_FILES)
set(sums "")
foreach(name IN LISTS VELMORA_RELEASE_FILES)
  file(SHA256 "${root}/${name}" sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE "${root}/SHA256SUMS" "${sums}")
message(STATUS "Checksums: ${root}/SHA256SUMS")
