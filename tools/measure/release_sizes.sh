#!/usr/bin/env bash
# The size of each release archive and package in DIST (as
# scripts/release.sh makes them) and of each program in it, beside its
# limit: an archive (.tar.gz, .zip) under 1 MB (1,000,000 bytes), a program
# (stripped, as shipped) under 1.3 MB; a package (.deb) is shown without a
# limit of its own, as it carries the documents and their pictures too.
# Exits 1 when one is at or above its limit, naming it on standard error;
# scripts/release.sh runs it on every release.
#
#   tools/measure/release_sizes.sh [DIST]     (DIST defaults to dist)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(realpath -m "${1:-$root/dist}")
archive_limit=1000000
program_limit=1300000

shopt -s nullglob
archives=("$dist"/*.tar.gz "$dist"/*.zip "$dist"/*.deb)
[ ${#archives[@]} -gt 0 ] || { echo "release_sizes.sh: no archive or package in $dist" >&2; exit 1; }
"$root/scripts/need.sh" unzip:unzip dpkg-deb:dpkg

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
over=0

# row LABEL WHAT BYTES [LIMIT]: one line of the table; a size at or above
# its limit is named (WHAT) on standard error and fails the run.
row() {
  printf '%-52s %11d %11s\n' "$1" "$3" "${4:--}"
  if [ -n "${4:-}" ] && [ "$3" -ge "$4" ]; then
    echo "release_sizes.sh: $2 is $3 bytes, not under its limit of $4" >&2
    over=1
  fi
}

printf '%-52s %11s %11s\n' "archive, and each program in it" bytes limit
for archive in "${archives[@]}"; do
  name=$(basename "$archive")
  limit=$archive_limit
  [[ $name != *.deb ]] || limit=""
  row "$name" "$name" "$(stat -c %s "$archive")" $limit
  unpacked=$work/$name
  mkdir "$unpacked"
  case $name in
    *.tar.gz) tar -xzf "$archive" -C "$unpacked" ;;
    *.zip) unzip -q "$archive" -d "$unpacked" ;;
    *.deb) dpkg-deb -x "$archive" "$unpacked" ;;
  esac
  found=0
  while IFS= read -r program; do
    row "  ${program#"$unpacked"/}" "$name: ${program#"$unpacked"/}" "$(stat -c %s "$program")" $program_limit
    found=$((found + 1))
  done < <(find "$unpacked" -type f \( -name setup -o -name bulletin -o -name setup.exe -o -name bulletin.exe \) | sort)
  [ $found -eq 2 ] || { echo "release_sizes.sh: $name holds $found programs, not 2" >&2; over=1; }
done
exit $over
