#!/usr/bin/env bash
# The bytes setup writes to the terminal for each step of a fixed visit of
# all menus, side by side with ncurses drawing the same screens, as counted
# by the screen-bytes yardstick (screen_bytes.py and ncurses_replay.c, in
# ../shared/perf beside the project or in SCREEN_BYTES_DIR). Runs it in an
# 80x25 terminal and again in an 80x24 one; further arguments (--keys,
# --json) go to the yardstick.
#
#   scripts/screen_bytes.sh [SETUP_BINARY] [YARDSTICK_OPTIONS...]
#   (SETUP_BINARY defaults to build/setup/setup)
#
# Needs: apt-get install python3-pyte libncurses-dev
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
yardstick=${SCREEN_BYTES_DIR:-$root/../shared/perf}
setup=$root/build/setup/setup
if [[ $# -gt 0 && $1 != --* ]]; then
  setup=$1
  shift
fi
[[ -x $setup ]] || { echo "missing $setup: build first (cmake --build build)" >&2; exit 1; }
for file in screen_bytes.py ncurses_replay.c; do
  [[ -f $yardstick/$file ]] || { echo "missing $yardstick/$file: set SCREEN_BYTES_DIR" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyte' 2>/dev/null || { echo "pyte is needed: apt-get install python3-pyte" >&2; exit 1; }

echo "== 80x25"
/usr/bin/python3 "$yardstick/screen_bytes.py" "$@" "$setup"

# The yardstick knows one size, 80x25: a copy of it set to 24 rows. Each
# place that names the size must be found, or the copy would measure
# something else.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$yardstick/screen_bytes.py" "$yardstick/ncurses_replay.c" "$work/"
substitute() {  # substitute FILE FROM TO: every FROM, at least one
  grep -qF -- "$2" "$work/$1" || { echo "the yardstick changed: no '$2' in $1" >&2; exit 1; }
  FROM=$2 TO=$3 perl -pi -e 's/\Q$ENV{FROM}\E/$ENV{TO}/g' "$work/$1"
}
substitute screen_bytes.py '"HHHH", 25, 80' '"HHHH", 24, 80'
substitute screen_bytes.py 'pyte.Screen(80, 25)' 'pyte.Screen(80, 24)'
substitute screen_bytes.py 'range(25)' 'range(24)'
substitute ncurses_replay.c 'ROWS = 25' 'ROWS = 24'
echo
echo "== 80x24"
/usr/bin/python3 "$work/screen_bytes.py" "$@" "$setup"
