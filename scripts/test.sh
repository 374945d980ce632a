#!/usr/bin/env bash
# Builds and runs every test. With "sanitize", under AddressSanitizer and
# UndefinedBehaviorSanitizer instead. Installs the terminal emulator library
# the terminal tests need when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
[ "${1:-}" = sanitize ] && preset=sanitize

need=()
[ -f /usr/include/vterm.h ] || need+=(libvterm-dev)
command -v pkg-config >/dev/null || need+=(pkg-config)
dpkg -s googletest >/dev/null 2>&1 || [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi

cmake --preset "$preset" -DBUILD_TESTING=ON >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
