# Cross build for 32-bit ARM Linux with Debian's g++-arm-linux-gnueabi (armel:
# ARMv5TE, soft float), so that the programs run on ARMv6 and every later
# core: the Raspberry Pi Zero and Pi 1 as well as the ARMv7 and ARMv8 boards
# with a 32-bit system. Linked fully statically (TOOLS_STATIC, set by the
# presets and the release script), a program does not care which float ABI
# the system's own libraries use, so it runs on armhf systems too. The tests
# run under qemu user emulation (Debian's qemu-user), which finds the
# target's C library under /usr/arm-linux-gnueabi; the test presets choose
# the emulated core with QEMU_CPU.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)  # GoogleTest's project also enables C
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabi)
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")  # a note on an ABI change of GCC 7.1, which concerns no code here
