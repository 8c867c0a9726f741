# Inputs that are not what they claim, and command-line errors: each row
# runs simhost and checks the exit status and what standard error says.
#   name | build (all, native) | stdin (a path, or -) | status | stderr regex | arguments...
# @DIR@ is a folder, @FIFO@ a named pipe, @SIM@ a script that runs the plug-in.
set(rows
  "folder as the script|all|-|2|^simhost: cannot read the script .*: is a folder, not a file|@DIR@"
  "folder as standard input|native|@DIR@|2|^simhost: cannot read the script from standard input: it is a folder|-"
  "device as the script|native|-|2|^simhost: cannot read the script /dev/zero: is a device|/dev/zero"
  "endless standard input|native|/dev/zero|2|<stdin>:1: the line is longer than 1 MiB|-"
  "device as the part|native|-|2|^simhost: --part: cannot read the part file /dev/zero: is a device|--part|/dev/zero|@SIM@"
  "pipe as the part|native|-|2|^simhost: --part: cannot read the part file .*fifo: is a pipe|--part|@FIFO@|@SIM@"
  "folder as the part|all|-|2|^simhost: --part: cannot read the part file .*: is a folder|--part|@DIR@|@SIM@"
  "missing part names the part|all|-|2|^simhost: --part: cannot read the part file missing\\.json: |--part|missing.json|@SIM@"
  "device as the dialog file|native|-|2|^simhost: --dialog: /dev/zero is a device|--dialog|/dev/zero|@SIM@"
  "pipe as the dialog file|native|-|2|^simhost: --dialog: .*fifo is a pipe|--dialog|@FIFO@|@SIM@"
  "unknown option|all|-|2|^simhost: The following argument was not expected: --frobnicate|--frobnicate"
  "option without its value|all|-|2|^simhost: --part: 1 required FILE missing|--part"
  "recording onto a full disk|native|@SIM@|2|simhost: --record /dev/full: the recording is incomplete \\(No space left on device\\): [0-9]+ lines were lost|-i|--record|/dev/full"
)

file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR}/folder)
file(WRITE ${WORKDIR}/run.sim "select ROUGH_POCKET\nrun\nok\nquit\n")
set(fifo "")
if(NOT EMULATOR)
  execute_process(COMMAND mkfifo ${WORKDIR}/fifo RESULT_VARIABLE made)
  set(fifo ${WORKDIR}/fifo)
endif()

set(problems "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" row "${row}")
  list(POP_FRONT row name build input status pattern)
  if(EMULATOR AND build STREQUAL "native")
    continue()
  endif()
  set(args "")
  foreach(word IN LISTS row)
    string(REPLACE "@DIR@" "${WORKDIR}/folder" word "${word}")
    string(REPLACE "@FIFO@" "${fifo}" word "${word}")
    string(REPLACE "@SIM@" "${WORKDIR}/run.sim" word "${word}")
    list(APPEND args "${word}")
  endforeach()
  string(REPLACE "@DIR@" "${WORKDIR}/folder" input "${input}")
  string(REPLACE "@SIM@" "${WORKDIR}/run.sim" input "${input}")
  if(input STREQUAL "-")
    set(input /dev/null)
  endif()
  # sh, so that a folder can be standard input and an endless one is cut.
  execute_process(COMMAND sh -c "exec \"$@\" < \"${input}\"" sh ${EMULATOR} ${SIMHOST} ${args}
    WORKING_DIRECTORY ${WORKDIR}
    RESULT_VARIABLE found OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  string(REPLACE "\r\n" "\n" err "${err}")
  if(NOT "${found}" STREQUAL "${status}")
    string(APPEND problems "${name}: exit status: expected ${status}, found ${found}\n  stderr: ${err}\n")
  elseif(NOT err MATCHES "${pattern}")
    string(APPEND problems "${name}: standard error: expected a match for '${pattern}', found:\n${err}\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
