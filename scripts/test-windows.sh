#!/usr/bin/env bash
# Cross-builds the programs and tests for 64-bit Windows (preset
# windows-tests: the Release build that ships, as scripts/release.sh builds
# it, with the tests), runs the tests under wine, in a wine prefix of their own that starts empty,
# then the end-to-end checks against the Linux programs (preset default), and
# last a smoke test of setup.exe on a pseudo-terminal (PTY_SMOKE_SHOW=1 prints
# its screens as captured). Installs what is missing of the cross compiler,
# wine, GoogleTest's sources and the terminal emulator the smoke test needs.
#
# The wine server is started once before ctest and stopped after it:
# otherwise each test's wine starts one that lingers, and ctest waits for it
# for ever.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || need+=(wine wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
/usr/bin/python3 -c 'import pyte' 2>/dev/null || need+=(python3-pyte)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

cmake --preset windows-tests >/dev/null
cmake --build --preset windows-tests
cmake --preset default >/dev/null
cmake --build --preset default --target setup bulletin make_userfile

export WINEPREFIX="$PWD/build-windows-tests/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"

trap 'wineserver -k 2>/dev/null || true' EXIT
wineserver -p
wine cmd /c exit >/dev/null 2>&1

ctest --preset windows-tests "$@"
tests/windows/end_to_end.sh build build-windows-tests
tests/windows/pty_smoke.py build-windows-tests/setup/setup.exe build/setup/setup demo/CONFIG10.VZ
