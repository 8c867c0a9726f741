# A script's `#! args` lines: simhost reads them itself, takes their paths
# from the script's folder, lets the command line win, and refuses a wrong
# one at its line. Each case runs from a folder other than the script's.
#   cmake -DSIMHOST=... -DEMULATOR=... -DPARTS=<folder of part files> -DWORKDIR=... -P script-args.cmake
cmake_policy(SET CMP0007 NEW) # empty fields count
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR}/scripts/parts ${WORKDIR}/elsewhere)
file(COPY ${PARTS}/desc1-kinds.json ${PARTS}/no-setup.json DESTINATION ${WORKDIR}/scripts/parts)
file(COPY ${PARTS}/every-kind.json DESTINATION ${WORKDIR}/elsewhere)

# name | script text | command-line words (, between) | status | what the output holds
set(cases
  "from the script|#! args --part parts/desc1-kinds.json\nexpect dialog closed||0|displayed part: [^\n]*scripts/parts/desc1-kinds\\.json"
  "several lines, comments between|# a comment\n#! args --part parts/no-setup.json\n\n#! args -q\nexpect dialog closed||0|^1 passed, 0 failed"
  "the command line wins|#! args --part parts/desc1-kinds.json\nexpect dialog closed|--part,every-kind.json|0|displayed part: every-kind\\.json"
  "an unknown option, told at its line|# first\n#! args --no-such-option\nrun||2|scripts/bad\\.sim:2: #! args: [^\n]*--no-such-option"
  "another script named|#! args other.sim\nrun||2|bad\\.sim:1: #! args: a script names no other script \\(found \"other\\.sim\"\\)"
  "a broken quote|#! args --part \"parts/a\nrun||2|bad\\.sim:1: #! args: column [0-9]+: "
  "-i in a script|#! args -i\nrun||2|-i takes the commands from the terminal: give -i or a script, not both"
  "--record in a script|#! args --record r.sim\nrun||2|--record records an interactive or browser session \\(-i, --serve\\), not a script"
  "an option twice|#! args --part parts/no-setup.json\n#! args --part parts/desc1-kinds.json\nrun||2|bad\\.sim:1: #! args: --part: "
  "only at the top: later it is a comment|expect dialog closed\n#! args --no-such-option||0|\n1 passed, 0 failed"
  "a reading from the script|#! reading group-members=all\nexpect dialog closed||0|host readings: group-members=all"
  "the command line's reading wins|#! reading nothing-selected=no-array\nexpect dialog closed|--reading,nothing-selected=refused|0|host readings: nothing-selected=refused\n"
)

# The output goes to files, not pipes: the wine.prefix fixture starts the
# wineserver (-p60), but once it has timed out the next program under Wine
# starts it again, and it keeps that program's output open for as long as it
# runs; reading a pipe would wait for it.
function(run_simhost)
  cmake_parse_arguments(run "" "INPUT" "WORDS" ${ARGN})
  set(input)
  if(run_INPUT)
    set(input INPUT_FILE ${run_INPUT})
  endif()
  execute_process(COMMAND ${EMULATOR} ${SIMHOST} ${run_WORDS}
    WORKING_DIRECTORY ${WORKDIR}/elsewhere ${input}
    RESULT_VARIABLE status OUTPUT_FILE ${WORKDIR}/out.txt ERROR_FILE ${WORKDIR}/err.txt TIMEOUT 60)
  file(READ ${WORKDIR}/out.txt out)
  file(READ ${WORKDIR}/err.txt err)
  string(REPLACE "\r\n" "\n" found "${out}${err}")
  set(found_status "${status}" PARENT_SCOPE)
  set(found "${found}" PARENT_SCOPE)
endfunction()

set(problems "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 text)
  list(GET fields 2 words)
  list(GET fields 3 status)
  list(GET fields 4 wanted)
  string(REPLACE "," ";" words "${words}")
  file(WRITE ${WORKDIR}/scripts/bad.sim "${text}\n")
  run_simhost(WORDS ${words} ../scripts/bad.sim)
  string(REPLACE "\\" "/" found "${found}")
  if(NOT found_status STREQUAL status OR NOT found MATCHES "${wanted}")
    string(APPEND problems "[${name}]\n  expected: status ${status}, output matching '${wanted}'\n"
                           "  found:    status ${found_status}, output:\n${found}\n")
  endif()
endforeach()

# Standard input: the head is read before the session, its lines still counted.
file(WRITE ${WORKDIR}/elsewhere/piped.sim "#! args --part every-kind.json\nexpect dialog closed\npick x\n")
run_simhost(WORDS - INPUT ${WORKDIR}/elsewhere/piped.sim)
if(NOT found_status STREQUAL "2" OR NOT found MATCHES "every-kind\\.json" OR NOT found MATCHES "<stdin>:3: ")
  string(APPEND problems "[standard input]\n  expected: status 2, every-kind.json displayed, an error at <stdin>:3\n"
                         "  found:    status ${found_status}, output:\n${found}\n")
endif()

# A recording keeps the readings it ran under, so its replay meets the same host.
file(WRITE ${WORKDIR}/elsewhere/quit.txt "quit\n")
run_simhost(WORDS -i --record recorded.sim --reading group-members=all INPUT ${WORKDIR}/elsewhere/quit.txt)
set(recorded "")
if(EXISTS ${WORKDIR}/elsewhere/recorded.sim)
  file(READ ${WORKDIR}/elsewhere/recorded.sim recorded)
endif()
if(NOT found_status STREQUAL "0" OR NOT recorded MATCHES "\n#! reading group-members=all\n")
  string(APPEND problems "[a recording's readings]\n  expected: status 0, '#! reading group-members=all' in the recording\n"
                         "  found:    status ${found_status}, recording:\n${recorded}\n  output:\n${found}\n")
endif()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
