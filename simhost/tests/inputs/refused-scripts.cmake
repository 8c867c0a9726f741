# Scripts simhost refuses: each row writes its lines as refused.sim beside a
# copy of the sessions' fixtures, runs it as the session tests do (its
# `#! args` given on the command line too), and checks that it ends with
# status 2 and that its transcript (standard output and error together)
# holds each SAYS expression, in order (each within a line), and none of the NOT ones.
#   cmake -DSIMHOST=... -DEMULATOR=... -DFILECHECK=... -DFIXTURES=<sessions/fixtures> -DWORKDIR=... -P refused-scripts.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/session-header.cmake)
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(COPY ${FIXTURES} DESTINATION ${WORKDIR})

set(problems "")
set(count 0)
# refused(WHAT SCRIPT line... SAYS regex... [NOT regex...])
function(refused what)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "" "SCRIPT;SAYS;NOT")
  string(JOIN "\n" text ${row_SCRIPT})
  file(WRITE ${WORKDIR}/refused.sim "${text}\n")
  session_header_read(${WORKDIR}/refused.sim)
  execute_process(COMMAND ${EMULATOR} ${SIMHOST} ${args} refused.sim WORKING_DIRECTORY ${WORKDIR}
    RESULT_VARIABLE found_status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
  string(REPLACE "\r\n" "\n" out "${out}")
  # The row's expectations as header lines would give them, checked as a
  # session's are.
  set(status 2)
  foreach(re IN LISTS row_SAYS)
    string(APPEND checks "CHECK: {{${re}}}\n")
  endforeach()
  list(APPEND unwanted ${row_NOT})
  set(mine "")
  session_check("${found_status}" "${out}" ${WORKDIR} ${WORKDIR}/refused mine)
  if(mine)
    set(problems "${problems}${what}:\n${mine}  transcript:\n${out}\n" PARENT_SCOPE)
  endif()
  math(EXPR count "${count} + 1")
  set(count ${count} PARENT_SCOPE)
endfunction()

# Wrong lines: the session stops at the line, says why and where, and closes.
set(closing "[0-9]+ passed, [0-9]+ failed")
refused("the user's actions need the dialog open"
  SCRIPT "pick 1"
  SAYS [[refused\.sim:1: "pick" is a user's action in the dialog, and no dialog is open]] ${closing}
  NOT "ufusr returned")
refused("an answer that fits no button names the answer's line"
  SCRIPT "run" "answer Maybe" "file 4"
  SAYS [[refused\.sim:2: answer "Maybe" fits no button]] ${closing}
  NOT "ufusr returned")
refused("only the host's own operations can be made to fail"
  SCRIPT "fail UF_do_magic"
  SAYS [[refused\.sim:1: fail: the host has no operation "UF_do_magic"]] ${closing}
  NOT "ufusr returned")
refused("a question without a queued answer names the action that asked"
  SCRIPT "run" "file 4"
  SAYS [[refused\.sim:2: the message dialog .* asks \[Rewrite\] \[Append\] \[Cancel\] and no answer is queued]]
       ${closing}
  NOT "ufusr returned")
refused("a file box without a queued filebox names the action that asked"
  SCRIPT "run" "file 0"
  SAYS [[refused\.sim:2: a file box asks for a file and no answer is queued]] ${closing}
  NOT "ufusr returned")
refused("a text the plug-in would see must be writable in code page 1251"
  SCRIPT "run" [[expect status "ФРЕЗА Ø16"]]
  SAYS [[refused\.sim:2: 'Ø' \(U\+00D8\) is not in code page 1251]] ${closing}
  NOT "ufusr returned")
refused("a quote left open is an error of the line, with its column"
  SCRIPT "run" [[expect status "ADD PARAM]]
  SAYS [[refused\.sim:2: column 15: unterminated quote]] ${closing}
  NOT "ufusr returned")
refused("scene commands wait until the dialog is closed"
  SCRIPT "run" "part none"
  SAYS [[refused\.sim:2: "part" cannot be done while the dialog is open]] ${closing}
  NOT "ufusr returned")
refused("a typing mistake stops the session at its line; nothing after it runs"
  SCRIPT "select ROUGH_POCKET" "selekt FINISH_CONTOUR" "run"
  SAYS [[refused\.sim:2: unknown command "selekt"]] ${closing}
  NOT "ufusr returned")
refused("every name must be an object of the displayed part"
  SCRIPT "select ROUGH_POCKET NO_SUCH_OPERATION"
  SAYS [[refused\.sim:1: select: the part has no object named "NO_SUCH_OPERATION"]] ${closing}
  NOT "ufusr returned")
refused("an answer never used is an error at the end, naming its line"
  SCRIPT "answer Rewrite" "run" "cancel"
  SAYS [[refused\.sim:1: answer "Rewrite" was never asked for]] ${closing})
refused("arguments are checked before anything runs"
  SCRIPT "run" "pick first"
  SAYS [[refused\.sim:2: a list item number is a whole number, found "first"]] ${closing}
  NOT "ufusr returned")

# Wrong files: a dialog or part file is refused at its own line.
refused("a raw NUL inside a quoted label would cut the label the plug-in is given"
  SCRIPT "dialog fixtures/nul-byte.dlg" "run"
  SAYS [[nul-byte\.dlg:2: a control character \(byte 0x00\) at column 27: a dialog file holds only printable text]]
       ${closing}
  NOT "ufusr returned")
refused("a CR inside a text is refused too; one ending the line is a CR LF line end"
  SCRIPT "dialog fixtures/cr.dlg" "run"
  SAYS [[cr\.dlg:4: a control character \(byte 0x0D\) at column 15]]
  NOT "ufusr returned")
refused("a malformed dialog file stops the session at its line"
  SCRIPT "dialog fixtures/broken.dlg" "run"
  SAYS [[broken\.dlg:3: item id ACTION_ABOUT is already defined on line 2]] ${closing}
  NOT "ufusr returned")
refused("a part file text outside code page 1251 names its line"
  SCRIPT "part fixtures/not-1251.json"
  SAYS [[not-1251\.json:5: .*U\+00D8]] ${closing}
  NOT "ufusr returned")
refused("a part file that is not JSON names its own line"
  SCRIPT "part fixtures/broken-syntax.json"
  SAYS [[broken-syntax\.json:4: not valid JSON]] ${closing}
  NOT "ufusr returned")
refused("a part file's time text that is no date and time of day names its line"
  SCRIPT "part fixtures/bad-time.json"
  SAYS [[bad-time\.json:5: .*a time value is a date and time of day, "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS", found "14\.05\.2007 10:30"]]
  NOT "ufusr returned")
# A NUL must not end the part file: a reader stopping there would load "{}"
# and then a whole part as a part without CAM setup.
refused("a NUL byte in the part file"
  SCRIPT "#! args --part fixtures/nul-byte.json" "run"
  SAYS [[nul-byte\.json:2: a NUL byte: a part file is text]]
  NOT "displayed part")

# Wrong options: refused before the script's first line runs, so there is no closing line.
refused("an option simhost does not have"
  SCRIPT "#! args --no-such-option" "run"
  SAYS "no-such-option"
  NOT "passed,")
refused("a reading of a fact the host does not know, told at its line"
  SCRIPT "# the host's readings" "#! reading no-such-fact=refused" "run"
  SAYS [[refused\.sim:2: #! reading: no fact is named 'no-such-fact' \(the facts are list-unselected, group-members]]
  NOT "passed,")
refused("a reading the fact does not have, with those it has"
  SCRIPT "#! reading group-members=some" "run"
  SAYS [[refused\.sim:1: #! reading: group-members has no reading 'some' \(its readings are direct, all\)]]
  NOT "passed,")
refused("a reading as an option, without its fact"
  SCRIPT "#! args --reading empty" "run"
  SAYS [[--reading: a reading is FACT=READING, found 'empty']]
  NOT "passed,")
refused("an interactive session reads the person at the terminal, so -i with a script is refused"
  SCRIPT "#! args -i" "run"
  SAYS "-i takes the commands from the terminal: give -i or a script, not both"
  NOT "passed,")
refused("only a session a person drives is recorded; a script is one already"
  SCRIPT "#! args --record recorded.sim" "run"
  SAYS [[--record records an interactive or browser session \(-i, --serve\), not a script]]
  NOT "passed,")
refused("the browser's options without --serve are a mistake, not ignored"
  SCRIPT "#! args --port 8080" "run"
  SAYS [[--port and --files are for browser sessions \(--serve\)]]
  NOT "passed,")
refused("--open without --serve is a mistake, not ignored"
  SCRIPT "#! args --open" "run"
  SAYS [[--open opens a browser session's address: give it with --serve]]
  NOT "passed,")
refused("a bad --part stops simhost before the script's first line runs"
  SCRIPT "#! args --part fixtures/missing-name.json" "run"
  SAYS [[missing-name\.json:2: an object without "name"]]
  NOT "passed,")

# Plug-ins that cannot be run: the session stops at the run that needed one
# (a bare --plugin name is a library beside simhost).
refused("a plug-in that cannot be loaded"
  SCRIPT "#! args --plugin no-such-plugin" "select ROUGH_POCKET" "run"
  SAYS [[refused\.sim:3: cannot load the plug-in .*no-such-plugin\.(so|dll)]] "0 passed, 0 failed")
refused("a library without ufusr is no plug-in"
  SCRIPT "#! args --plugin libhostcore" "run"
  SAYS [[refused\.sim:2: cannot load the plug-in .*libhostcore\.(so|dll): it exports no ufusr]])

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
message("${count} refused scripts")
