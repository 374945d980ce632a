#!/usr/bin/env bash
# Builds and runs every test (workflow preset linux, in build/). With
# "sanitize", under AddressSanitizer and UndefinedBehaviorSanitizer instead
# (build-sanitize/); with "dev", with every warning an error (build-dev/),
# as CI does. Installs GoogleTest, pkg-config and the terminal
# emulator library the terminal tests need when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/parallel.sh

workflow=linux
case "${1:-}" in
  sanitize | dev) workflow=$1 ;;
esac
scripts/need.sh /usr/include/vterm.h:libvterm-dev pkg-config:pkg-config /usr/include/gtest/gtest.h:libgtest-dev
cmake --workflow --preset "$workflow"
