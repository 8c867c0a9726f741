# Session scripts as tests: every *.sim file of a folder becomes one test
# that runs simhost on it (under Wine in the Windows builds) and checks the exit
# status and the transcript against the script's own header lines. Each test
# runs on its own copy of the folder, so the files a session writes never
# reach the sources or another test.
# The header lines (`#! WORD ...`) and what each does are in one table, in
# docs/simhost.md ("Session scripts in the test suite"); the words themselves
# in session-header-words.cmake.
# Header lines go at the script's top; cmake/session-header.cmake reads them for every
# runner and stops at an unknown word, a line out of its form, or one below the top.

if(CMAKE_CROSSCOMPILING_EMULATOR)
  # A prefix of the build's own width: a 32-bit one refuses a 64-bit program.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(VELMORA_WINEARCH win64)
  else()
    set(VELMORA_WINEARCH win32)
  endif()
  # A build made inside a test may share that test's prefix.
  if(NOT VELMORA_WINEPREFIX)
    set(VELMORA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  endif()
  set(VELMORA_TEST_ENV
    WINEPREFIX=${VELMORA_WINEPREFIX} WINEARCH=${VELMORA_WINEARCH} WINEDEBUG=-all,err+module
    WINEDLLOVERRIDES=mscoree,mshtml= HOME=${CMAKE_BINARY_DIR}
    # A Russian Windows: the ANSI code page, in which file names reach the
    # plug-in, is 1251. Wine takes it from the locale, which it needs
    # installed to map names onto the Unix file system: one is compiled
    # into the build tree for the tests.
    LOCPATH=${CMAKE_BINARY_DIR}/locale LC_ALL=ru_RU.UTF-8)
  add_test(NAME wine.prefix
    COMMAND ${CMAKE_COMMAND} -E env ${VELMORA_TEST_ENV}
            sh -c "mkdir -p ${CMAKE_BINARY_DIR}/locale; localedef -i ru_RU -f UTF-8 ${CMAKE_BINARY_DIR}/locale/ru_RU.UTF-8 >/dev/null 2>&1; test -d ${CMAKE_BINARY_DIR}/locale/ru_RU.UTF-8 || { echo 'localedef cannot make ru_RU.UTF-8 (install locales)'; exit 1; }; ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init >/dev/null 2>&1; wineserver -w; wineserver -p60 </dev/null >/dev/null 2>&1; ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit </dev/null >/dev/null 2>&1")
  # The server and Wine's own background programs are started here, away
  # from any test's output, and kept until wine.stop (or a minute without a
  # program): when a test's program starts them they inherit its output and
  # hold it open while any test uses Wine, and the test waits on it all that
  # time (host.by-hand took minutes, host.script-args timed out).
  set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine)
  # Wine keeps its server's folder in the temporary folder under a name the
  # prefix records; it is made afresh when missing, so it goes with the server.
  add_test(NAME wine.stop COMMAND ${CMAKE_COMMAND} -E env ${VELMORA_TEST_ENV}
           sh -c "wineserver -k; wineserver -w; d=$(cat \"$WINEPREFIX/wineserver\" 2>/dev/null); case $d in wine-?*) rm -rf \"\${TMPDIR:-/tmp}/$d\";; esac; true")
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
endif()

# Fixture and environment for any test that runs a Windows program.
function(velmora_test_needs_host test)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${VELMORA_TEST_ENV}")
  endif()
endfunction()

find_program(VELMORA_FILECHECK NAMES FileCheck-14 FileCheck PATHS /usr/lib/llvm-14/bin REQUIRED)

function(velmora_add_sessions folder prefix)
  file(GLOB scripts CONFIGURE_DEPENDS ${folder}/*.sim)
  foreach(script ${scripts})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME ${prefix}.${name}
      COMMAND ${CMAKE_COMMAND}
        -DSIMHOST=$<TARGET_FILE:simhost>
        -DFILECHECK=${VELMORA_FILECHECK}
        "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
        -DSCRIPT=${script}
        -DWORKDIR=${CMAKE_BINARY_DIR}/sessions/${prefix}.${name}
        -P ${PROJECT_SOURCE_DIR}/cmake/run-session.cmake)
    set_tests_properties(${prefix}.${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped in this build:")
    velmora_test_needs_host(${prefix}.${name})
  endforeach()
  # The same scripts run by hand, their own `#! args` lines giving their options.
  add_test(NAME ${prefix}.by-hand
    COMMAND ${CMAKE_COMMAND}
      -DSIMHOST=$<TARGET_FILE:simhost>
      "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
      -DFOLDER=${folder}
      -DWORKDIR=${CMAKE_BINARY_DIR}/sessions/${prefix}.by-hand
      -P ${PROJECT_SOURCE_DIR}/cmake/replay-by-hand.cmake)
  velmora_test_needs_host(${prefix}.by-hand)
endfunction()
