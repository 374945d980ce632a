# Cross build for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64-posix). The programs are linked statically, so they
# need no DLL beyond Windows's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOOLS_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOOLS_MINGW_PREFIX}-gcc-posix)  # GoogleTest's project also enables C
set(CMAKE_CXX_COMPILER ${TOOLS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOOLS_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and programs run under wine on the build machine.
find_program(TOOLS_WINE wine)
if(TOOLS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOOLS_WINE})
endif()
