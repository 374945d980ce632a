#!/usr/bin/env bash
# Draws the pictures of the screens in doc/screens/ again: runs the built
# setup and bulletin in a pseudo-terminal on the demo data and writes what
# the terminal emulator shows as SVG images. Needs the test packages
# (GoogleTest and libvterm), as the drawing tool lives with the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default -DBUILD_TESTING=ON >/dev/null
cmake --build --preset default -j4 --target screen_pictures
rm -f doc/screens/*.svg
build/tests/doc/screen_pictures write doc/screens
ls -l doc/screens
