#!/usr/bin/env bash
# Cross-builds the programs and tests for 64-bit ARM (workflow preset arm64)
# and 32-bit ARM hard-float (armhf) with Debian's cross compilers, and runs
# the tests under qemu user emulation. Installs the compilers, qemu and
# GoogleTest's sources when they are missing.
#
#   scripts/test-arm.sh [arm64|armhf]...     (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/need.sh aarch64-linux-gnu-g++:g++-aarch64-linux-gnu arm-linux-gnueabihf-g++:g++-arm-linux-gnueabihf \
  qemu-aarch64:qemu-user qemu-arm:qemu-user /usr/src/googletest/CMakeLists.txt:googletest
[ $# -gt 0 ] || set -- arm64 armhf
for preset in "$@"; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done
