#!/bin/sh
# wine_start.sh with a stand-in for wine that fails its first N starts
# silently: such starts are made again (at most three in all) and logged;
# a program that printed anything, or succeeded, is run once.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# fake_wine: counts its starts in $work/starts; the first $SILENT of them end
# with status 3 and no output, the rest print "ran $*" and end with $STATUS.
cat >"$work/fake_wine" <<'FAKE'
#!/bin/sh
n=$(($(cat "$WORK/starts" 2>/dev/null || echo 0) + 1))
echo "$n" >"$WORK/starts"
[ "$n" -le "$SILENT" ] && exit 3
echo "ran $*"
exit "$STATUS"
FAKE
chmod +x "$work/fake_wine"

# check SILENT STATUS STARTS EXIT LOGGED: the starts made, the status given
# and the lines logged.
check() {
  rm -f "$work/starts" "$work/log"
  output=$(WORK=$work SILENT=$1 STATUS=$2 WINE_START_LOG=$work/log WINE_START_PAUSE=0 \
           "$here/wine_start.sh" "$work/fake_wine" prog.exe --x 2>/dev/null)
  status=$?
  starts=$(cat "$work/starts")
  logged=0
  [ -f "$work/log" ] && logged=$(wc -l <"$work/log")
  if [ "$starts" != "$3" ] || [ "$status" != "$4" ] || [ "$logged" != "$5" ]; then
    echo "FAIL silent=$1 status=$2: starts $starts, status $status, logged $logged;" \
         "wanted $3, $4, $5" >&2
    failures=$((failures + 1))
  fi
  if [ "$1" -lt 3 ] && [ "$output" != "ran prog.exe --x" ]; then
    echo "FAIL silent=$1 status=$2: output '$output'" >&2
    failures=$((failures + 1))
  fi
}

check 0 0 1 0 0   # started and passed
check 0 1 1 1 0   # started and failed: never run again
check 1 0 2 0 1   # one start lost, the second passes
check 2 1 3 1 2   # two lost, the third started and failed
check 3 0 3 3 2   # every start lost: wine's own status
exit "$failures"
