#!/usr/bin/env bash
# The nightly batch file bulletin-event.cmd under wine, as the ZIP ships it,
# kept beside bulletin.exe in a tools folder (with a blank in its name, as
# "C:\Program Files\Skarnvel Tools") and started from another folder with
# the game folder as its argument. It runs the bulletin.exe beside it (never
# one in the game folder), keeps its log under %LOCALAPPDATA% or where log=
# says, and ends with a status of its own for no game folder (241), a game
# folder it cannot enter (242), a log it cannot write (243, the bulletin
# written all the same) and a missing USERFILE.VZ (244).
#
# Usage: event_batch.sh WINDOWS_BUILD (wine set up by the caller: WINEPREFIX,
# WINEDEBUG, a running wine server).
set -uo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
  echo "event_batch.sh: set WINEPREFIX (and start the wine server); scripts/test-windows.sh does" >&2
  exit 2
fi
windows=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/../..")
fixtures=$source_dir/tests/e2e/fixtures
expected=$source_dir/tests/e2e/expected
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

tools="$work/Skarnvel Tools"
mkdir "$tools" "$work/elsewhere"
cp "$windows/package/bulletin-event.cmd" "$windows/bulletin/bulletin.exe" "$tools/"
# A program at bulletin.exe's name in the game folder, which must not run:
# it would end with its usage's status 2.
planted=$windows/tests/windows/hold_file.exe

# The batch file with log= set to the given Windows path (none: the default);
# the log it writes, as a Linux path, in current_log.
batch_with_log() {
  sed "s|^set \"log=\"|set \"log=$1\"|" "$windows/package/bulletin-event.cmd" >"$tools/bulletin-event.cmd"
  if [ -n "$1" ]; then current_log=$(winepath -u "$1" 2>/dev/null); else current_log=$default_log; fi
}
# Now and then wine ends a program's start at once, before it printed
# anything (see wine_start.sh). lost_start LOG: the last run in LOG failed
# with no line of bulletin.exe's between its dated line and its status.
lost_start() {
  [ -f "$1" ] || return 1
  tr -d '\r' <"$1" | awk '/ bulletin\.exe in .*, run [0-9]+$/ { printed = 0; next }
    / status [0-9]+$/ { quiet = !printed; status = $NF; next }
    { printed = 1 }
    END { exit !(quiet && status != 0) }'
}
# event [WRAPPER...] -- ARGUMENTS: starts the batch file from another folder;
# its status in status, its console output in out.txt and err.txt.
event() {
  local wrapper=()
  while [ "$1" != -- ]; do wrapper+=("$1"); shift; done
  shift
  local try
  for try in 1 2 3; do
    status=0
    (cd "$work/elsewhere" && wine "${wrapper[@]}" "C:\\windows\\system32\\cmd.exe" /c "$(winepath -w "$tools/bulletin-event.cmd")" "$@" \
      </dev/null >"$work/out.txt" 2>"$work/err.txt") || status=$?
    [ "$status" -ne 0 ] && [ "$try" -lt 3 ] && lost_start "$current_log" || break
    local note="event_batch.sh: wine ended bulletin.exe's start with nothing printed (the batch's status $status): the event made again"
    echo "$note" >&2
    [ -z "${WINE_START_LOG:-}" ] || echo "$note" >>"$WINE_START_LOG"
  done
}
fresh_game() {
  rm -rf "$work/game"
  mkdir "$work/game"
  [ "${1:-}" = empty ] || cp "$fixtures/USERFILE.VZ" "$work/game/"
  cp "$planted" "$work/game/bulletin.exe"
}
game_win=$(winepath -w "$work/game")
local_app_data=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
default_log=$(winepath -u "$local_app_data\\Skarnvel\\bulletin.log" 2>/dev/null)
rm -f "$default_log"

# Without a game folder: the usage and 241, nothing run.
batch_with_log ""
fresh_game
event --
check "no argument: status 241 ($status)" test "$status" -eq 241
check "no argument: the usage on standard error" grep -q '^Usage: bulletin-event.cmd GAME-FOLDER' "$work/err.txt"
check "no argument: no bulletin" test ! -e "$work/game/VZBG10.TXT"

# The game folder as argument: the bulletin.exe beside the batch file
# writes the bulletin there; the log is under %LOCALAPPDATA%.
event -- "$game_win"
check "a game folder: status 0 ($status)" test "$status" -eq 0
check "a game folder: the bulletin written by the bulletin.exe beside the batch file" \
  cmp -s "$work/game/VZBG10.TXT" "$expected/VZBG10.TXT"
logged() { grep -q 'bulletin.exe in .*, run 1' "$1" && grep -q '^Creating VZBG10.TXT' "$1" && grep -q 'status 0' "$1"; }
check "a game folder: the run's line, output and status in %LOCALAPPDATA%\\Skarnvel\\bulletin.log" logged "$default_log"
check "a game folder: nothing but the bulletin added to it" \
  test "$(ls -A "$work/game" | tr '\n' ' ')" = "USERFILE.VZ VZBG10.TXT bulletin.exe "

# A missing player file: the program's 0 becomes 244.
fresh_game empty
event -- "$game_win"
check "no USERFILE.VZ: status 244 ($status)" test "$status" -eq 244
check "no USERFILE.VZ: the program's line in the log" grep -q "^Can't find USERFILE.VZ!" "$default_log"

# A game folder that cannot be entered: 242.
event -- "$(winepath -w "$work/nowhere")"
check "a game folder that is not there: status 242 ($status)" test "$status" -eq 242
check "a game folder that is not there: said on standard error" grep -q 'cannot be entered' "$work/err.txt"

# A program's own failure is passed on: 100 for a short player file.
fresh_game
head -c 1000 "$fixtures/USERFILE.VZ" >"$work/game/USERFILE.VZ"
event -- "$game_win"
check "a short USERFILE.VZ: bulletin.exe's status 100 ($status)" test "$status" -eq 100

# A log that cannot be written (its folder cannot be made; held open by
# another program sharing nothing): the bulletin is written all the same,
# its output goes to the console, and the status is 243.
fresh_game
batch_with_log "$(winepath -w "$work/game/USERFILE.VZ")\\bulletin.log"
event -- "$game_win"
check "a log whose folder cannot be made: status 243 ($status)" test "$status" -eq 243
check "a log whose folder cannot be made: the bulletin written" cmp -s "$work/game/VZBG10.TXT" "$expected/VZBG10.TXT"
check "a log whose folder cannot be made: the output on the console" grep -q '^Creating VZBG10.TXT' "$work/out.txt"
# (hold_file passes on no argument with a blank: a tools folder without one.)
fresh_game
: >"$work/held.log"
batch_with_log "$(winepath -w "$work/held.log")"
tools=$work/tools
mkdir "$tools"
cp "$work/Skarnvel Tools/bulletin-event.cmd" "$work/Skarnvel Tools/bulletin.exe" "$tools/"
event "$windows/tests/windows/hold_file.exe" none "$(winepath -w "$work/held.log")" -- "$game_win"
check "a log held by another program: status 243 ($status)" test "$status" -eq 243
check "a log held by another program: the bulletin written" cmp -s "$work/game/VZBG10.TXT" "$expected/VZBG10.TXT"

rm -f "$default_log" "$default_log.run"
echo "event batch: $failures failed"
[ "$failures" -eq 0 ]
