#!/usr/bin/env bash
# The bytes setup writes to the terminal for each step of a fixed visit of
# all menus (title, main menu, each settings menu and back, leave), beside
# the floor of each step (the fewest bytes by the moves and costs that
# tools/measure/screen_bytes.c names) and the bytes ncurses writes to draw
# the same screens, replayed from a terminal emulator's picture of each step.
# In an 80x25 terminal, then in an 80x24 one. Runs on a copy of
# demo/CONFIG10.VZ in a scratch folder.
#
#   [KEYS=...] tools/measure/screen_bytes.sh [SETUP_BINARY]
#   (SETUP_BINARY defaults to a build of its own in build-measure/)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/need.sh" cc:gcc pkg-config:pkg-config /usr/include/ncurses.h:libncurses-dev \
  /usr/include/vterm.h:libvterm-dev
setup=${1:-}
if [ -z "$setup" ]; then
  cmake -S "$root" -B "$root/build-measure" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$root/build-measure" -j8 --target setup >/dev/null
  setup=$root/build-measure/setup/setup
fi
setup=$(realpath "$setup")
[ -x "$setup" ] || { echo "screen_bytes.sh: no program $setup" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -Wall -Wextra -o "$work/screen_bytes" "$root/tools/measure/screen_bytes.c" \
  $(pkg-config --cflags --libs ncursesw vterm) -lutil
for size in "25 80" "24 80"; do
  echo "== ${size#* }x${size% *}"
  rm -rf "$work/game" && mkdir "$work/game"
  cp "$root/demo/CONFIG10.VZ" "$work/game/" && chmod u+w "$work/game/CONFIG10.VZ"
  (cd "$work/game" && "$work/screen_bytes" "$setup" $size ${KEYS:+"$KEYS"})
done
