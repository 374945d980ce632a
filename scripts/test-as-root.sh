#!/usr/bin/env bash
# Builds the default preset as you (in build/), then runs its whole test
# suite as root with sudo, so that the tests that need root run instead of
# skipping: those that act as a second account (the attacks, the save
# window, the reasons that name other accounts' files), make device nodes
# and FIFOs, or mount in a namespace. What the run wrote in build/ (ctest's
# records, the tests' work folders and pictures) is given back to you
# afterwards, so that your own runs can write there again. Arguments go to
# ctest (-L reliability, -R Attack...). As root, the same without sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/parallel.sh

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo --preserve-env=CTEST_PARALLEL_LEVEL)
scripts/need.sh /usr/include/vterm.h:libvterm-dev pkg-config:pkg-config /usr/include/gtest/gtest.h:libgtest-dev
cmake --preset default
cmake --build --preset default
status=0
"${as_root[@]}" ctest --preset default "$@" || status=$?
[ ${#as_root[@]} -eq 0 ] || "${as_root[@]}" chown -R "$(id -u):$(id -g)" build
exit "$status"
