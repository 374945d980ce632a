#!/usr/bin/env bash
# Counts the instructions one run of bulletin executes, under callgrind, on a
# 200-record player file, against the floor: tools/measure/bulletin_floor.c,
# the same reads, sorts and write in plain C, linked statically. Prints both
# counts and their ratio, for bulletin as normally built (the C library
# shared, the C++ run-time linked in) and fully static (TOOLS_STATIC), each
# an optimised build of its own in build-floor/.
#
#   tools/measure/bulletin_floor.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
builds=$root/build-floor
"$root/scripts/need.sh" valgrind:valgrind cc:gcc

# build NAME CMAKE_OPTIONS...: an optimised build of bulletin and make_userfile.
build() {
  local dir=$builds/$1
  shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
  cmake --build "$dir" -j8 --target bulletin make_userfile >/dev/null
}
build shared -DTOOLS_STATIC=OFF
build static -DTOOLS_STATIC=ON
mkdir -p "$builds/floor"
cc -O2 -static -Wall -Wextra -o "$builds/floor/bulletin_floor" "$root/tools/measure/bulletin_floor.c"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$builds/shared/demo/make_userfile" "$work/USERFILE.VZ"

# Instructions executed by one run in the player file's folder, output not
# a terminal; the bulletin it wrote is kept as NAME.txt.
instructions() {
  local name=$1 program=$2
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/$name.callgrind" "$program" \
    >/dev/null 2>"$work/$name.log")
  cp "$work/VZBG10.TXT" "$work/$name.txt"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/$name.log"
}

floor=$(instructions floor "$builds/floor/bulletin_floor")
shared=$(instructions shared "$builds/shared/bulletin/bulletin")
static=$(instructions static "$builds/static/bulletin/bulletin")
for name in shared static; do
  cmp -s "$work/floor.txt" "$work/$name.txt" || { echo "bulletin ($name) wrote another VZBG10.TXT than the floor" >&2; exit 1; }
done

echo "player file: $(stat -c %s "$work/USERFILE.VZ") bytes; VZBG10.TXT: $(stat -c %s "$work/floor.txt") bytes, the same from all three"
printf '%-40s %12s %7s\n' "" instructions ratio
printf '%-40s %12s %7s\n' "floor (static C)" "$floor" 1.00
awk -v f="$floor" -v s="$shared" -v t="$static" 'BEGIN {
  printf "%-40s %12d %7.2f\n", "bulletin (C library shared)", s, s / f
  printf "%-40s %12d %7.2f\n", "bulletin (fully static, TOOLS_STATIC)", t, t / f
}'
