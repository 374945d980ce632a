#!/usr/bin/env bash
# Times setup's load of very large CONFIG10.VZ files: fourteen lines that
# end at the read limit's last byte, one byte beyond it, and one sparse line
# of 15 TiB (a file anyone who may write the folder can make with
# `truncate`). Each run reads the file, then leaves at once ("x0" on standard
# input, output not a terminal). Prints the median wall time of RUNS runs
# (default 11) and the exit status, per file; a run is stopped after 60 s
# (status 124).
#
#   tools/measure/config_load.sh [SETUP] [RUNS]
#
# SETUP defaults to build/setup/setup (the default preset).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
setup=$(realpath "${1:-$root/build/setup/setup}")
runs=${2:-11}
[ -x "$setup" ] || { echo "config_load.sh: no program at $setup (cmake --build --preset default)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
limit=1048576
# Line 1 of N letters, lines 2 to 12 empty, then 0 and 0: N + 30 bytes.
lines_of_size() {
  { head -c "$(($1 - 30))" /dev/zero | tr '\0' A; printf '\r\n%.0s' {1..12}; printf '0\r\n0\r\n'; } >"$work/CONFIG10.VZ"
}

# measure NAME: the median of the runs' wall times, and their status.
measure() {
  local name=$1 times=() status start end
  for _ in $(seq "$runs"); do
    cp --sparse=always "$work/CONFIG10.VZ" "$work/run/CONFIG10.VZ"
    start=$(date +%s%N)
    status=0
    (cd "$work/run" && printf 'x0' | timeout 60 "$setup" >/dev/null 2>&1) || status=$?
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v name="$name" -v status="$status" -v runs="$runs" \
    '{ t[NR] = $1 } END { printf "%-34s status %3d, median %9.1f ms of %d runs\n", name, status, t[int((NR + 1) / 2)] / 1e6, runs }'
}

mkdir "$work/run"
lines_of_size "$limit"
measure "lines ending at the limit (1 MiB)"
lines_of_size "$((limit + 1))"
measure "lines ending 1 byte beyond"
rm "$work/CONFIG10.VZ"
truncate -s 4G "$work/CONFIG10.VZ"
measure "one sparse line of 4 GiB"
truncate -s 15T "$work/CONFIG10.VZ"
measure "one sparse line of 15 TiB"
