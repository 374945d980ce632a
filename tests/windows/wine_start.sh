#!/bin/sh
# wine_start.sh WINE PROGRAM [ARG...]: runs a program of the tests under wine.
#
# Now and then wine ends a start at once, non-zero and having printed
# nothing: the program never ran (a GoogleTest program prints its first line
# before any test, and the programs the end-to-end checks run print before
# they fail). Such a start is made again, after a moment (WINE_START_PAUSE
# seconds, 1 unless set), up to twice; each is said on standard error and,
# when WINE_START_LOG names a file, added to it, so that the run reports it.
# A program that printed anything keeps its status and is never run again.
wine=$1
shift
out=$(mktemp) || exit 125
err=$(mktemp) || { rm -f "$out"; exit 125; }
trap 'rm -f "$out" "$err"' EXIT
for try in 1 2 3; do
  "$wine" "$@" >"$out" 2>"$err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$try" -eq 3 ]; then
    break
  fi
  note="wine_start.sh: wine ended with status $status before the program printed anything: $*"
  echo "$note; starting it again" >&2
  if [ -n "${WINE_START_LOG:-}" ]; then
    echo "$note" >>"$WINE_START_LOG"
  fi
  sleep "${WINE_START_PAUSE:-1}"
done
cat "$out"
cat "$err" >&2
exit "$status"
