#!/usr/bin/env bash
# Measures one run of the built bulletin program on the demo player file
# against reading the same file with cat (the floor): wall time and, under
# callgrind, instructions executed; then the ratio of the two.
#
#   scripts/measure_bulletin.sh [BUILD_DIR]    (default: build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bulletin="$build/bulletin/bulletin"
make_userfile="$build/demo/make_userfile"
for tool in "$bulletin" "$make_userfile"; do
  [[ -x $tool ]] || { echo "missing $tool: build first (cmake --build --preset default)" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "valgrind is needed for the instruction count" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$make_userfile" USERFILE.VZ

# Wall time of one run in milliseconds.
wall_ms() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) * 1000 }'
}

# Instructions executed by one run under callgrind.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" >/dev/null 2>"$work/valgrind.log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/valgrind.log"
}

# Both once beforehand, so that neither pays for a cold cache.
"$bulletin" >/dev/null
cat USERFILE.VZ >/dev/null

bulletin_ms=$(wall_ms "$bulletin")
cat_ms=$(wall_ms cat USERFILE.VZ)
bulletin_ir=$(instructions "$bulletin")
cat_ir=$(instructions cat USERFILE.VZ)

echo "demo player file: $(stat -c %s USERFILE.VZ) bytes; bulletin written: $(stat -c %s VZBG10.TXT) bytes"
printf '%-20s %14s %16s\n' "" "wall time (ms)" "instructions"
printf '%-20s %14s %16s\n' "bulletin" "$bulletin_ms" "$bulletin_ir"
printf '%-20s %14s %16s\n' "cat USERFILE.VZ" "$cat_ms" "$cat_ir"
awk -v bm="$bulletin_ms" -v cm="$cat_ms" -v bi="$bulletin_ir" -v ci="$cat_ir" \
  'BEGIN { printf "%-20s %14.2f %16.2f\n", "ratio", bm / cm, bi / ci }'
