#!/usr/bin/env bash
# Cross-builds the programs and tests for 64-bit ARM (workflow preset arm64)
# and 32-bit ARM from ARMv6 up (armv6: Debian's armel compiler, programs
# fully static) with Debian's cross compilers, and runs the tests under qemu
# user emulation: arm64's on qemu's default core, armv6's twice, on an
# ARM1176 (Raspberry Pi Zero and Pi 1) and on a Cortex-A7 (Pi 2). Installs
# the compilers, qemu and GoogleTest's sources when they are missing.
#
#   scripts/test-arm.sh [arm64|armv6]...     (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/parallel.sh

scripts/need.sh aarch64-linux-gnu-g++:g++-aarch64-linux-gnu arm-linux-gnueabi-g++:g++-arm-linux-gnueabi \
  qemu-aarch64:qemu-user qemu-arm:qemu-user /usr/src/googletest/CMakeLists.txt:googletest
[ $# -gt 0 ] || set -- arm64 armv6
for preset in "$@"; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done
