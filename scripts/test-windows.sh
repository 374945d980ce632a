#!/usr/bin/env bash
# Cross-builds the programs and tests for 64-bit Windows (preset windows),
# runs the tests under wine, in a wine prefix of their own that starts empty,
# and then the end-to-end checks against the Linux programs (preset default).
#
# The wine server is started once before ctest and stopped after it:
# otherwise each test's wine starts one that lingers, and ctest waits for it
# for ever.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows >/dev/null
cmake --build --preset windows
cmake --preset default >/dev/null
cmake --build --preset default --target setup bulletin make_userfile

export WINEPREFIX="$PWD/build-windows/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"

trap 'wineserver -k 2>/dev/null || true' EXIT
wineserver -p
wine cmd /c exit >/dev/null 2>&1

ctest --preset windows "$@"
tests/windows/end_to_end.sh build build-windows
