#!/usr/bin/env bash
# Cross-builds the programs and tests for 64-bit Windows (workflow preset
# windows: the Release build that ships, as scripts/release.sh builds it,
# with the tests, in build-windows-tests/), runs the tests under wine, in a
# wine prefix of their own that starts empty, then the end-to-end checks
# against the Linux programs (built in build/), the nightly batch file
# (tests/windows/event_batch.sh) and last a smoke test of
# setup.exe on a pseudo-terminal (PTY_SMOKE_SHOW=1 prints its screens as
# captured). Installs what is missing of the cross compiler, wine,
# GoogleTest's sources and the terminal emulator the smoke test needs.
# Arguments go to ctest.
#
# The wine server is started once before ctest and stopped after it:
# otherwise each test's wine starts one that lingers, and ctest waits for it
# for ever. So the workflow preset stops after the build, and ctest runs here.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/parallel.sh

scripts/need.sh x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix wine:wine wine:wine64 \
  /usr/src/googletest/CMakeLists.txt:googletest /usr/lib/python3/dist-packages/pyte:python3-pyte
cmake --workflow --preset windows
cmake --workflow --preset linux-programs

export WINEPREFIX="$PWD/build-windows-tests/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"

# The starts that wine lost and tests/windows/wine_start.sh made again, said
# at the end whatever the result.
export WINE_START_LOG="$PWD/build-windows-tests/wine-starts-made-again.txt"
rm -f "$WINE_START_LOG"
at_exit() {
  if [ -s "$WINE_START_LOG" ]; then
    echo "wine lost $(wc -l <"$WINE_START_LOG") start(s) of a program, made again:"
    cat "$WINE_START_LOG"
  fi
  wineserver -k 2>/dev/null || true
}
trap at_exit EXIT
wineserver -p
wine cmd /c exit >/dev/null 2>&1

ctest --preset windows-tests "$@"
tests/windows/end_to_end.sh build build-windows-tests
tests/windows/event_batch.sh build-windows-tests
tests/windows/pty_smoke.py build-windows-tests/setup/setup.exe build/setup/setup demo/CONFIG10.VZ
