# The stand-in host with browser sessions for Windows: its HTTP server runs
# threads, which only the -posix MinGW-w64 compilers have; linked -static, so
# no libwinpthread-1.dll goes with it, and stripped (-s): the kit carries no
# symbols of the stand-in. The plug-in keeps the plain compilers.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-x86_64.cmake)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -s")
