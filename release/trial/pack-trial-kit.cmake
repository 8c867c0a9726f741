# Lays out the trial kit KIT in OUT and zips it, with its checksum beside it:
# the read-me and the command at the top, the licence notices, and everything
# of the stand-in host in simhost-only/, whose name and note say that none of
# it goes into a real host.
set(root ${OUT}/${KIT})
file(REMOVE_RECURSE ${root} ${OUT}/${KIT}.zip ${OUT}/${KIT}.zip.sha256)
file(MAKE_DIRECTORY ${root}/simhost-only ${root}/licences)
foreach(file ${HOST_BIN}/simhost.exe ${HOST_BIN}/libhostcore.dll ${HOST_BIN}/libhostui.dll ${PLUGIN} ${PROBE}
        ${DIALOG} ${PART})
  file(COPY ${file} DESTINATION ${root}/simhost-only)
endforeach()
file(WRITE ${root}/simhost-only/NOT-FOR-THE-HOST.txt
"Everything in this folder belongs to simhost, velmora's stand-in host, and runs only in it.
Never copy any of these files into the real host's folders: its libhostcore.dll and libhostui.dll
are not the host's libraries, and this velmora.dll loads in simhost only.
The plug-in for the real host is built from velmora's source archive (docs/real-host.md, step 1).
")
file(COPY ${README} ${START} DESTINATION ${root})
string(REPLACE "@" ";" notices "${NOTICES}")
set(listed "")
foreach(notice IN LISTS notices)
  string(REPLACE "|" ";" notice "${notice}")
  list(GET notice 0 name)
  list(GET notice 1 what)
  list(GET notice 2 file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "the licence notice of ${what} is missing: ${file}")
  endif()
  file(READ ${file} text)
  file(WRITE ${root}/licences/${name}.txt "${what}\n\n${text}")
endforeach()
# Windows' own tools read text with CR LF.
file(GLOB licences RELATIVE ${root} ${root}/licences/*.txt)
foreach(text README.md open-browser-session.cmd simhost-only/NOT-FOR-THE-HOST.txt ${licences})
  file(READ ${root}/${text} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${root}/${text} "${content}")
endforeach()
file(GLOB_RECURSE files RELATIVE ${root} ${root}/*)
list(SORT files)
set(sums "")
foreach(file IN LISTS files)
  file(SHA256 ${root}/${file} sum)
  string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE ${root}/SHA256SUMS "${sums}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/${KIT}.zip --format=zip ${KIT}
                WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zipping ${KIT} failed")
endif()
file(SHA256 ${OUT}/${KIT}.zip sum)
file(WRITE ${OUT}/${KIT}.zip.sha256 "${sum}  ${KIT}.zip\n")
