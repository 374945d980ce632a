#!/usr/bin/env bash
# Lists each function declared in a header of the programs' code (console/,
# game_files/, setup/, bulletin/) that no file of that code refers to beyond
# its own declarations and definitions: code that only tests/ or fuzz/
# call, or nothing at all. Exits 1 when there is one, 0 when there is none.
# Needs Universal Ctags (scripts/need.sh ctags:universal-ctags).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/need.sh ctags:universal-ctags >&2

program_folders=(console game_files setup bulletin)
mapfile -t sources < <(git ls-files -- "${program_folders[@]/%//*.cc}" "${program_folders[@]/%//*.h}")
mapfile -t headers < <(printf '%s\n' "${sources[@]}" | grep '\.h$')

# Every declaration and definition of a function in the programs' code, as
# NAME FILE:LINE; these lines name a function without referring to it.
tags=$(ctags -x --language-force=c++ --c++-kinds=pf "${sources[@]}" |
  awk '$1 !~ /^(__anon|operator)/ { print $1, $4 ":" $3 }' | sort -u)

found=0
for name in $(ctags -x --language-force=c++ --c++-kinds=pf "${headers[@]}" | awk '$1 !~ /^(__anon|operator|~)/ { print $1 }' | sort -u); do
  own=$(awk -v n="$name" '$1 == n { print $2 }' <<<"$tags")
  used=$(git grep -nw -- "$name" -- "${sources[@]}" | cut -d: -f1,2 | grep -vxF -f <(printf '%s\n' "$own") || true)
  [ -n "$used" ] && continue
  where=$(git grep -lw -- "$name" -- tests fuzz | tr '\n' ' ')
  echo "${name} ($( (grep "\.h:" <<<"$own" || echo "$own") | head -n1)): referred to by ${where:-nothing}" >&2
  found=1
done
exit "$found"
