# What an import library is built for, read from the file itself, so that a
# library of the other width is named before the link instead of ending in a
# hundred undefined references. Works on any build PC: CMake alone reads it.
#
# An import library is an archive ("!<arch>\n") of members, each after a
# 60-byte header whose bytes 48-57 give its size. The linker's own members
# (named "/", "//", "/<...>") come first; every other member is either a
# short import record (bytes 0000 FFFF, its machine at byte 6: Microsoft's
# librarian, llvm-dlltool) or a COFF object (its machine at byte 0: MinGW's
# dlltool). i386 is 014C, x86-64 8664.

# Stops the command with its arguments' text as one line: CMake wraps an error's text unless
# it starts with a blank.
function(stop)
  string(JOIN "" text ${ARGV})
  message(FATAL_ERROR " ${text}")
endfunction()

# Sets out_var to 32 or 64, or to a sentence saying what the file is instead.
function(import_library_width library out_var)
  file(READ "${library}" magic LIMIT 8 HEX)
  if(magic MATCHES "^4d5a") # "MZ": a program or DLL
    set(${out_var} "a DLL or program, not an import library" PARENT_SCOPE)
    return()
  endif()
  if(NOT magic STREQUAL "213c617263683e0a") # "!<arch>\n"
    set(${out_var} "not an import library (no archive of import records)" PARENT_SCOPE)
    return()
  endif()
  file(SIZE "${library}" file_size)
  set(at 8)
  set(members 0)
  while(at LESS file_size AND members LESS 64)
    math(EXPR members "${members} + 1")
    file(READ "${library}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      break()
    endif()
    math(EXPR data "${at} + 60")
    if(NOT header MATCHES "^/[ /<]")
      file(READ "${library}" start OFFSET ${data} LIMIT 8 HEX)
      if(start MATCHES "^0000ffff....(....)")
        set(machine ${CMAKE_MATCH_1})
      else()
        string(SUBSTRING "${start}" 0 4 machine)
      endif()
      if(machine STREQUAL "4c01")
        set(${out_var} 32 PARENT_SCOPE)
      elseif(machine STREQUAL "6486")
        set(${out_var} 64 PARENT_SCOPE)
      else()
        string(REGEX REPLACE "^(..)(..)$" "\\2\\1" machine "${machine}")
        set(${out_var} "an import library for machine 0x${machine}, neither 32- nor 64-bit x86" PARENT_SCOPE)
      endif()
      return()
    endif()
    # Members start on even offsets.
    math(EXPR at "${data} + ${size} + (${size} % 2)")
  endwhile()
  set(${out_var} "not an import library (an archive without import records)" PARENT_SCOPE)
endfunction()

# Stops the plant's build, in one line, when LIBRARY (given as SIDE) is not an
# import library of WIDTH bits.
function(require_import_library side library width)
  import_library_width("${library}" found)
  if(found STREQUAL width)
    return()
  endif()
  if(found MATCHES "^(32|64)$")
    set(found "a ${found}-bit import library")
  endif()
  stop("${side} ${library} is ${found}, but this is the ${width}-bit build (WIDTH=${width}): "
       "give the host's ${width}-bit import libraries (docs/real-host.md, step 1)")
endfunction()
