#!/usr/bin/env bash
# End to end under wine: the Windows programs against the Linux ones on the
# same inputs. Same game files byte for byte, same screen text (the Windows
# one with CR LF line ends), same exit status; a save and a bulletin through a
# symbolic link write the file it leads to and leave the link; the sysop's
# own files beside the game's stay at every start; and on
# Windows, a read-only or unshared CONFIG10.VZ is left whole with the right
# error number, a read-only VZBG10.ANS too (after the new VZBG10.TXT and
# VZBG10.ASC), and bulletin runs without any standard handle. Windows takes
# its options as /ansi and /html in any case, and names a misspelt one.
#
# Usage: end_to_end.sh LINUX_BUILD WINDOWS_BUILD (wine set up by the caller:
# WINEPREFIX, WINEDEBUG, a running wine server).
set -uo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
  echo "end_to_end.sh: set WINEPREFIX (and start the wine server); scripts/test-windows.sh does" >&2
  exit 2
fi
linux=$(realpath "$1")
windows=$(realpath "$2")
source_dir=$(realpath "$(dirname "$0")/../..")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# Every start goes through wine_start.sh, which makes again a start that wine
# ended before the program printed anything.
real_wine=$(type -P wine)
wine() { "$source_dir/tests/windows/wine_start.sh" "$real_wine" "$@"; }

# A game folder for each side, filled by the given function.
fresh() {
  rm -rf "$work/lin" "$work/win" "$work/lin.real" "$work/win.real"
  mkdir "$work/lin" "$work/win"
  "$@" "$work/lin"
  "$@" "$work/win"
}
demo_files() {
  install -m 644 "$source_dir/demo/CONFIG10.VZ" "$1/CONFIG10.VZ"
  "$linux/demo/make_userfile" "$1/USERFILE.VZ" >/dev/null
}
short_userfile() { install -m 644 "$source_dir/fuzz/corpus/player_file/short" "$1/USERFILE.VZ"; }
cut_userfile() {
  "$linux/demo/make_userfile" "$1/USERFILE.VZ" >/dev/null
  truncate -s 35199 "$1/USERFILE.VZ"
}
no_files() { :; }

# Runs a program on both sides with the given keys on its input and any
# further arguments as its own; leaves the statuses in lin_status and
# win_status and the output in out.txt.
run_both() {
  local program=$1 keys=$2
  shift 2
  (cd "$work/lin" && printf '%b' "$keys" | "$linux/$program/$program" "$@" >out.txt 2>err.txt)
  lin_status=$?
  (cd "$work/win" && printf '%b' "$keys" | wine "$windows/$program/$program.exe" "$@" >out.txt 2>err.txt)
  win_status=$?
}

# Every line of a Windows output ends in CR LF, and its text is the Linux one.
same_screen_text() {
  if grep -q $'[^\r]$' <(sed -n '$!p' "$work/win/out.txt") 2>/dev/null ||
     [ -n "$(tail -c1 "$work/win/out.txt")" ] && [ "$(tail -c2 "$work/win/out.txt" | od -An -c | tr -d ' ')" != '\r\n' ]; then
    fail "$1: Windows output has a line end without CR"
  fi
  if cmp -s <(tr -d '\r' <"$work/win/out.txt") <(tr -d '\r' <"$work/lin/out.txt"); then
    pass "$1: same screen text"
  else
    fail "$1: screen text differs"
    diff <(tr -d '\r' <"$work/lin/out.txt") <(tr -d '\r' <"$work/win/out.txt") | head -20
  fi
}

same_status() {
  if [ "$lin_status" = "$win_status" ] && [ "$lin_status" = "$2" ]; then
    pass "$1: exit status $win_status on both"
  else
    fail "$1: exit status Linux $lin_status, Windows $win_status, expected $2"
  fi
}

same_file() {
  local name=$2
  if [ ! -e "$work/lin/$name" ] && [ ! -e "$work/win/$name" ]; then
    pass "$1: no $name on either side"
  elif cmp -s "$work/lin/$name" "$work/win/$name"; then
    pass "$1: $name byte-identical ($(wc -c <"$work/win/$name") bytes, sha256 $(sha256sum <"$work/win/$name" | cut -c1-16))"
  else
    fail "$1: $name differs"
  fi
}

only_files() {
  local got
  got=$(cd "$work/win" && ls -A | grep -v '^out.txt$\|^err.txt$' | tr '\n' ' ')
  [ "$got" = "$2" ] && pass "$1: files left: $got" || fail "$1: files left: '$got', expected '$2'"
}

# bulletin
fresh demo_files
run_both bulletin ""
same_status "bulletin, demo data" 0
same_file "bulletin, demo data" VZBG10.TXT
same_screen_text "bulletin, demo data"

fresh short_userfile
run_both bulletin ""
same_status "bulletin, 200-byte player file" 100
same_file "bulletin, 200-byte player file" VZBG10.TXT
same_screen_text "bulletin, 200-byte player file"

fresh cut_userfile
run_both bulletin ""
same_status "bulletin, player file one byte short" 100
same_file "bulletin, player file one byte short" VZBG10.TXT
same_screen_text "bulletin, player file one byte short"

fresh no_files
run_both bulletin ""
same_status "bulletin, no player file" 0
same_file "bulletin, no player file" VZBG10.TXT
same_screen_text "bulletin, no player file"

fresh demo_files
run_both bulletin "" --ansi
same_status "bulletin --ansi, demo data" 0
same_file "bulletin --ansi, demo data" VZBG10.TXT
same_file "bulletin --ansi, demo data" VZBG10.ASC
same_file "bulletin --ansi, demo data" VZBG10.ANS
same_screen_text "bulletin --ansi, demo data"

# Every form, from the demo data, the end-to-end fixture's PC characters and
# names full of board codes and markup; on Windows asked for by its own
# switches too.
e2e_players() { install -m 644 "$source_dir/tests/e2e/fixtures/USERFILE.VZ" "$1/USERFILE.VZ"; }
codes_players() { install -m 644 "$source_dir/fuzz/corpus/player_file/board_codes_and_markup" "$1/USERFILE.VZ"; }
for players in demo_files e2e_players codes_players; do
  for switches in "--ansi --html" "/ANSI /Html"; do
    what="bulletin $switches, ${players%_*}"
    fresh "$players"
    (cd "$work/lin" && "$linux/bulletin/bulletin" --html --ansi >out.txt 2>err.txt)
    lin_status=$?
    # shellcheck disable=SC2086 # the switches are two words
    (cd "$work/win" && wine "$windows/bulletin/bulletin.exe" $switches >out.txt 2>err.txt)
    win_status=$?
    same_status "$what" 0
    for name in VZBG10.TXT VZBG10.ASC VZBG10.ANS VZBG10.HTM; do
      [ -e "$work/win/$name" ] || fail "$what: no $name"
      same_file "$what" "$name"
    done
    same_screen_text "$what"
  done
done

# A misspelt switch: named on standard error in one line, and the run goes
# on with status 0, writing only VZBG10.TXT.
fresh demo_files
run_both bulletin "" -ansi
same_status "bulletin -ansi" 0
same_file "bulletin -ansi" VZBG10.TXT
grep -qx $'bulletin.exe: -ansi is not an option (options: --ansi, --html, --help, --version); the run goes on\r' "$work/win/err.txt" &&
  pass "bulletin -ansi: $(tr -d '\r' <"$work/win/err.txt")" || fail "bulletin -ansi: standard error $(cat "$work/win/err.txt")"
only_files "bulletin -ansi" "CONFIG10.VZ USERFILE.VZ VZBG10.TXT "

# A read-only VZBG10.ANS: access denied (5, 13 on Linux) after VZBG10.TXT is
# in place; the old VZBG10.ANS stays whole.
old_colour_bulletin() {
  demo_files "$1"
  printf '\033[2J\033[Hold colour bulletin\r\n\033[0m' >"$1/VZBG10.ANS"
  chmod a-w "$1/VZBG10.ANS"
}
fresh old_colour_bulletin
printf '\033[2J\033[Hold colour bulletin\r\n\033[0m' >"$work/old_colour_bulletin"
run_both bulletin "" --ansi
[ "$lin_status" = 13 ] && [ "$win_status" = 5 ] && pass "bulletin --ansi, read-only VZBG10.ANS: exit status 13 on Linux, 5 on Windows" ||
  fail "bulletin --ansi, read-only VZBG10.ANS: exit status Linux $lin_status, Windows $win_status, expected 13 and 5"
grep -qx $'bulletin.exe: VZBG10.ANS is read-only: VZBG10.TXT and VZBG10.ASC are written, the old colour bulletin is kept (make it writable: attrib -r VZBG10.ANS)\r' "$work/win/err.txt" &&
  pass "bulletin --ansi, read-only VZBG10.ANS: $(tr -d '\r' <"$work/win/err.txt")" ||
  fail "bulletin --ansi, read-only VZBG10.ANS: standard error $(cat "$work/win/err.txt")"
same_file "bulletin --ansi, read-only VZBG10.ANS" VZBG10.TXT
same_file "bulletin --ansi, read-only VZBG10.ANS" VZBG10.ASC
cmp -s "$work/win/VZBG10.ANS" "$work/old_colour_bulletin" && pass "bulletin --ansi, read-only VZBG10.ANS: old VZBG10.ANS intact" ||
  fail "bulletin --ansi, read-only VZBG10.ANS: VZBG10.ANS changed"
only_files "bulletin --ansi, read-only VZBG10.ANS" "CONFIG10.VZ USERFILE.VZ VZBG10.ANS VZBG10.ASC VZBG10.TXT "

fresh demo_files
(cd "$work/win" && wine "$windows/tests/windows/run_without_handles.exe" "$windows/bulletin/bulletin.exe" </dev/null >/dev/null 2>&1)
win_status=$?
(cd "$work/lin" && "$linux/bulletin/bulletin" </dev/null >/dev/null 2>&1)
lin_status=$?
same_status "bulletin without standard handles" 0
same_file "bulletin without standard handles" VZBG10.TXT

# setup: edits in two menus, then the save.
edit_keys='x21D:\\DOORS\\SKARN\r031760\r2 19200\r0400'
fresh demo_files
run_both setup "$edit_keys"
same_status "setup, edits and save" 0
same_file "setup, edits and save" CONFIG10.VZ
same_screen_text "setup, edits and save"
cmp -s "$work/win/CONFIG10.VZ" "$source_dir/demo/CONFIG10.VZ" && fail "setup, edits and save: nothing changed"

# The keys end before the save: the break key, nothing saved.
fresh demo_files
run_both setup 'x21D:\\X\r0'
same_status "setup, input ends before the save" 255
same_file "setup, input ends before the save" CONFIG10.VZ
same_screen_text "setup, input ends before the save"

# The sysop's own files named like the game's (".CONFIG10.VZ.backup") and an
# older version's temporary files (".CONFIG10.VZ.OLD001") stay at every
# start; a killed run's temporary file of the file a program replaces goes.
sysop_files() {
  demo_files "$1"
  printf 'old bulletin\r\n' >"$1/VZBG10.TXT"
  for name in .CONFIG10.VZ.backup .VZBG10.TXT.backup .CONFIG10.VZ.OLD001; do printf 'kept by the sysop\r\n' >"$1/$name"; done
  for name in .CONFIG10.VZ.vztmp-k1LLed0000 .VZBG10.TXT.vztmp-k1LLed0000; do printf 'killed\r\n' >"$1/$name"; done
}
# Usage: sysop_files_stay WHAT REMOVED [WRITTEN]: the killed run's temporary
# REMOVED went, the game file WRITTEN is new, every other file stays.
sysop_files_stay() {
  local what=$1 removed=$2 written=${3:-} side got wanted name ok=1
  wanted=$(printf '%s\n' .CONFIG10.VZ.OLD001 .CONFIG10.VZ.backup .CONFIG10.VZ.vztmp-k1LLed0000 .VZBG10.TXT.backup \
    .VZBG10.TXT.vztmp-k1LLed0000 CONFIG10.VZ USERFILE.VZ VZBG10.TXT $written | grep -vx -- "$removed" | LC_ALL=C sort | tr '\n' ' ')
  for side in lin win; do
    got=$(cd "$work/$side" && ls -A | grep -v '^out.txt$\|^err.txt$' | LC_ALL=C sort | tr '\n' ' ')
    [ "$got" = "$wanted" ] || { fail "$what ($side): files left: '$got', expected '$wanted'"; ok=0; }
    for name in .CONFIG10.VZ.backup .VZBG10.TXT.backup .CONFIG10.VZ.OLD001; do
      [ "$(cat "$work/$side/$name" 2>/dev/null)" = $'kept by the sysop\r' ] || { fail "$what ($side): $name changed"; ok=0; }
    done
  done
  [ "$ok" = 1 ] && pass "$what: the sysop's files stay on both, the killed run's $removed went"
}
fresh sysop_files
run_both setup 'x'
same_status "setup started, input ends at the main menu" 255
sysop_files_stay "setup started, input ends at the main menu" .CONFIG10.VZ.vztmp-k1LLed0000
fresh sysop_files
run_both setup 'x0'
same_status "setup, a save beside the sysop's files" 0
same_file "setup, a save beside the sysop's files" CONFIG10.VZ
sysop_files_stay "setup, a save beside the sysop's files" .CONFIG10.VZ.vztmp-k1LLed0000
fresh sysop_files
run_both bulletin ""
same_status "bulletin beside the sysop's files" 0
same_file "bulletin beside the sysop's files" VZBG10.TXT
sysop_files_stay "bulletin beside the sysop's files" .VZBG10.TXT.vztmp-k1LLed0000

# Windows: while VZBG10.TXT is missing, a temporary file beside it may hold
# its only copy (a replace that failed half-way), so the first bulletin
# keeps it; the next one, with VZBG10.TXT there again, removes it.
fresh demo_files
printf 'killed\r\n' >"$work/win/.VZBG10.TXT.vztmp-k1LLed0000"
for run in first next; do
  (cd "$work/win" && wine "$windows/bulletin/bulletin.exe" >out.txt 2>err.txt)
  win_status=$?
  left=$(cd "$work/win" && ls -A | grep -v '^out.txt$\|^err.txt$' | LC_ALL=C sort | tr '\n' ' ')
  wanted=".VZBG10.TXT.vztmp-k1LLed0000 CONFIG10.VZ USERFILE.VZ VZBG10.TXT "
  [ "$run" = next ] && wanted="CONFIG10.VZ USERFILE.VZ VZBG10.TXT "
  [ "$win_status" = 0 ] && [ "$left" = "$wanted" ] &&
    pass "bulletin.exe, a temporary file and no VZBG10.TXT, $run run: status 0, files '$left'" ||
    fail "bulletin.exe, a temporary file and no VZBG10.TXT, $run run: status $win_status, files '$left', expected '$wanted'"
done

# A number that is no number: error 106, nothing saved.
fresh demo_files
run_both setup 'x424a\r'
same_status "setup, no number" 106
same_file "setup, no number" CONFIG10.VZ
same_screen_text "setup, no number"

# A save and a bulletin through a link: CONFIG10.VZ and VZBG10.TXT are
# symbolic links (made on the Linux side; wine shows such a link as a plain
# file) to files in another folder. The links stay, the files they lead to
# get what the Linux programs write, and nothing else changes.
linked_files() {
  demo_files "$1"
  mkdir "$1.real"
  mv "$1/CONFIG10.VZ" "$1.real/CONFIG10.VZ"
  printf 'old bulletin\r\n' >"$1.real/VZBG10.TXT"
  for name in CONFIG10.VZ VZBG10.TXT; do ln -s "../$(basename "$1").real/$name" "$1/$name"; done
}
# Both links still there and leading where they did, the file the program
# wrote identical to the Linux one, the other one unchanged, and no other
# file in either folder.
through_links() {
  local what=$1 written=$2 untouched=$3 untouched_content=$4 name ok=1 got
  for name in CONFIG10.VZ VZBG10.TXT; do
    [ -L "$work/win/$name" ] && [ "$(readlink "$work/win/$name")" = "../win.real/$name" ] ||
      { fail "$what: $name is no longer the link to ../win.real/$name"; ok=0; }
  done
  [ "$ok" = 1 ] && pass "$what: both links still there"
  if cmp -s "$work/lin.real/$written" "$work/win.real/$written"; then
    pass "$what: the $written the link leads to byte-identical ($(wc -c <"$work/win.real/$written") bytes)"
  else
    fail "$what: the $written the link leads to differs from the Linux one (or is gone)"
  fi
  cmp -s "$work/win.real/$untouched" "$untouched_content" && pass "$what: $untouched unchanged" ||
    fail "$what: $untouched changed"
  got=$(ls -A "$work/win.real" | tr '\n' ' ')
  [ "$got" = "CONFIG10.VZ VZBG10.TXT " ] && pass "$what: files in the linked folder: $got" ||
    fail "$what: files in the linked folder: '$got', expected 'CONFIG10.VZ VZBG10.TXT '"
  only_files "$what" "CONFIG10.VZ USERFILE.VZ VZBG10.TXT "
}

fresh linked_files
printf 'old bulletin\r\n' >"$work/old_bulletin"
run_both setup "$edit_keys"
same_status "setup, a save through a link" 0
cmp -s "$work/win.real/CONFIG10.VZ" "$source_dir/demo/CONFIG10.VZ" && fail "setup, a save through a link: nothing changed"
through_links "setup, a save through a link" CONFIG10.VZ VZBG10.TXT "$work/old_bulletin"

fresh linked_files
run_both bulletin ""
same_status "bulletin through a link" 0
same_screen_text "bulletin through a link"
through_links "bulletin through a link" VZBG10.TXT CONFIG10.VZ "$source_dir/demo/CONFIG10.VZ"

# The old file must stay whole: the keys would change it.
windows_save_fails() {
  local what=$1 status=$2
  shift 2
  fresh demo_files
  "${prepare[@]}"
  (cd "$work/win" && printf '%b' "$edit_keys" | wine "$@" >out.txt 2>err.txt)
  win_status=$?
  [ "$win_status" = "$status" ] && pass "$what: exit status $status" || fail "$what: exit status $win_status, expected $status"
  grep -q "Runtime error $(printf %03d "$status") at " "$work/win/out.txt" && pass "$what: reports error $(printf %03d "$status")" ||
    fail "$what: no report of error $(printf %03d "$status")"
  cmp -s "$work/win/CONFIG10.VZ" "$source_dir/demo/CONFIG10.VZ" && pass "$what: old file intact" || fail "$what: old file changed"
  only_files "$what" "CONFIG10.VZ USERFILE.VZ "
}

# Read-only: access denied (5).
prepare=(chmod a-w "$work/win/CONFIG10.VZ")
windows_save_fails "setup, read-only CONFIG10.VZ" 5 "$windows/setup/setup.exe"
chmod u+w "$work/win/CONFIG10.VZ"

# Held open by another program that shares reading only: setup loads it,
# and the save is a sharing violation (32) once the retries' 2 s are over.
prepare=(true)
windows_save_fails "setup, CONFIG10.VZ held open sharing reading only" 32 \
  "$windows/tests/windows/hold_file.exe" read CONFIG10.VZ "$windows/setup/setup.exe"

# Held open sharing nothing for good: it is there but cannot be read, which
# after 2 s of retries is a failure with the system's number (32), not a
# missing file.
prepare=(true)
windows_save_fails "setup, CONFIG10.VZ held open sharing nothing" 32 \
  "$windows/tests/windows/hold_file.exe" none CONFIG10.VZ "$windows/setup/setup.exe"
grep -qx $'setup.exe: CONFIG10.VZ: .*\r' "$work/win/err.txt" &&
  pass "setup, CONFIG10.VZ held open sharing nothing: reason line: $(tr -d '\r' <"$work/win/err.txt")" ||
  fail "setup, CONFIG10.VZ held open sharing nothing: standard error '$(cat "$work/win/err.txt")'"

# Held sharing reading only for good, and the sysop leaves at the question
# (a key other than R): the run ends as without the question.
prepare=(true)
saved_keys=$edit_keys
edit_keys="${edit_keys}q"
windows_save_fails "setup, CONFIG10.VZ held sharing reading only, left at the question" 32 \
  "$windows/tests/windows/hold_file.exe" read CONFIG10.VZ "$windows/setup/setup.exe"
edit_keys=$saved_keys
question='CONFIG10.VZ is in use. R: try again, any other key: leave without saving'
grep -q "$question" "$work/win/out.txt" &&
  pass "setup, CONFIG10.VZ held, left at the question: it was asked" ||
  fail "setup, CONFIG10.VZ held, left at the question: no question in $(head -c 300 "$work/win/out.txt")"

# Held sharing reading only for 6 s, longer than the retries' 2 s: setup
# asks whether to try again, R tries again (three of them, for a slow
# start), and once the file is let go the save is made as on Linux.
fresh demo_files
(cd "$work/lin" && printf '%b' "$edit_keys" | "$linux/setup/setup" >out.txt 2>err.txt)
(cd "$work/win" && printf '%b' "${edit_keys}RRR" |
  wine "$windows/tests/windows/hold_file.exe" read CONFIG10.VZ "$windows/setup/setup.exe" 6000 >out.txt 2>err.txt)
win_status=$?
[ "$win_status" = 0 ] && grep -q "$question" "$work/win/out.txt" && [ ! -s "$work/win/err.txt" ] &&
  cmp -s "$work/win/CONFIG10.VZ" "$work/lin/CONFIG10.VZ" &&
  pass "setup, CONFIG10.VZ held for 6 s: asked, tried again, status 0, saved as on Linux" ||
  fail "setup, CONFIG10.VZ held for 6 s: status $win_status, $(grep -c "$question" "$work/win/out.txt") questions, $(cat "$work/win/err.txt")"
only_files "setup, CONFIG10.VZ held for 6 s" "CONFIG10.VZ USERFILE.VZ "

# The player file held open sharing nothing: bulletin fails the same way
# and the old bulletin stays.
fresh demo_files
printf 'old bulletin\r\n' >"$work/win/VZBG10.TXT"
(cd "$work/win" && wine "$windows/tests/windows/hold_file.exe" none USERFILE.VZ "$windows/bulletin/bulletin.exe" >out.txt 2>err.txt)
win_status=$?
[ "$win_status" = 32 ] && grep -q '^Runtime error 032 at ' "$work/win/out.txt" &&
  grep -qx $'bulletin.exe: USERFILE.VZ: .*\r' "$work/win/err.txt" &&
  [ "$(cat "$work/win/VZBG10.TXT")" = $'old bulletin\r' ] &&
  pass "bulletin, USERFILE.VZ held open sharing nothing: status 32, $(tr -d '\r' <"$work/win/err.txt"), old bulletin kept" ||
  fail "bulletin, USERFILE.VZ held open sharing nothing: status $win_status, $(head -c 80 "$work/win/out.txt") / $(cat "$work/win/err.txt")"

# The colour bulletin held open by the board, sharing reading only: status
# 32 after VZBG10.TXT is in place, and the old VZBG10.ANS stays.
fresh old_colour_bulletin
chmod u+w "$work/win/VZBG10.ANS" "$work/lin/VZBG10.ANS"
(cd "$work/lin" && "$linux/bulletin/bulletin" >out.txt 2>err.txt)
(cd "$work/win" && wine "$windows/tests/windows/hold_file.exe" read VZBG10.ANS "$windows/bulletin/bulletin.exe" --ansi >out.txt 2>err.txt)
win_status=$?
[ "$win_status" = 32 ] && grep -q '^Runtime error 032 at ' "$work/win/out.txt" &&
  grep -qx $'bulletin.exe: VZBG10.ANS: .*: VZBG10.TXT and VZBG10.ASC are written, the old colour bulletin is kept\r' "$work/win/err.txt" &&
  cmp -s "$work/win/VZBG10.ANS" "$work/old_colour_bulletin" && cmp -s "$work/win/VZBG10.TXT" "$work/lin/VZBG10.TXT" &&
  pass "bulletin --ansi, VZBG10.ANS held open: status 32, $(tr -d '\r' <"$work/win/err.txt"), new VZBG10.TXT, old VZBG10.ANS" ||
  fail "bulletin --ansi, VZBG10.ANS held open: status $win_status, $(head -c 80 "$work/win/out.txt") / $(cat "$work/win/err.txt")"

# Held sharing nothing for 1.5 s from the start, as a virus scanner or a
# sync client holds a file it has just seen: the open (or the replace) is
# tried again for up to 2 s, and the run ends as without the hold.
for held in CONFIG10.VZ USERFILE.VZ VZBG10.TXT; do
  program=bulletin keys=""
  [ "$held" = CONFIG10.VZ ] && program=setup keys='x0'
  fresh demo_files
  for side in lin win; do printf 'old bulletin\r\n' >"$work/$side/VZBG10.TXT"; done
  (cd "$work/lin" && printf '%b' "$keys" | "$linux/$program/$program" >out.txt 2>err.txt)
  (cd "$work/win" && printf '%b' "$keys" |
    wine "$windows/tests/windows/hold_file.exe" none "$held" "$windows/$program/$program.exe" 1500 >out.txt 2>err.txt)
  win_status=$?
  changed=$([ "$program" = setup ] && echo CONFIG10.VZ || echo VZBG10.TXT)
  [ "$win_status" = 0 ] && [ ! -s "$work/win/err.txt" ] && cmp -s "$work/win/$changed" "$work/lin/$changed" &&
    pass "$program.exe, $held held sharing nothing for 1.5 s: status 0, $changed as the Linux $program writes it" ||
    fail "$program.exe, $held held sharing nothing for 1.5 s: status $win_status, $(cat "$work/win/err.txt")"
  only_files "$program.exe, $held held sharing nothing for 1.5 s" "CONFIG10.VZ USERFILE.VZ VZBG10.TXT "
done

# A folder at the player file's name is no file: the missing-file message,
# status 0, nothing on standard error.
fresh demo_files
rm "$work/win/USERFILE.VZ"
mkdir "$work/win/USERFILE.VZ"
(cd "$work/win" && wine "$windows/bulletin/bulletin.exe" >out.txt 2>err.txt)
win_status=$?
[ "$win_status" = 0 ] && grep -q "^Can't find USERFILE.VZ!" "$work/win/out.txt" && [ ! -s "$work/win/err.txt" ] &&
  pass "bulletin, a folder at USERFILE.VZ: the missing-file message, status 0, nothing on standard error" ||
  fail "bulletin, a folder at USERFILE.VZ: status $win_status, $(head -c 80 "$work/win/out.txt") / $(cat "$work/win/err.txt")"

# --help, -h and /? (and -?, /h and /help in any case, as Windows users type
# them) print the usage, --version the version; no file is touched and
# nothing else is written. The usage gives Windows's statuses (5 and 32 for
# a file that may not be used) and names README.TXT.
for program in setup bulletin; do
  for argument in --help -h /? -? /h /H /help /HELP /Help --version; do
    fresh demo_files
    (cd "$work/win" && wine "$windows/$program/$program.exe" "$argument" >out.txt 2>err.txt)
    win_status=$?
    first=$(head -n 1 "$work/win/out.txt" | tr -d '\r')
    case $argument in
      --version) wanted="$program.exe $(sed -n 's/^project(skarnvel_tools VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")" ;;
      *) wanted="Usage: $program.exe $([ "$program" = bulletin ] && echo '[--ansi] [--html] ')[--help | --version]" ;;
    esac
    windows_usage=1
    if [ "$argument" != --version ]; then
      grep -q '^  5  ' "$work/win/out.txt" && grep -q '^  32  ' "$work/win/out.txt" &&
        grep -q 'README.TXT' "$work/win/out.txt" && ! grep -q '^  13  ' "$work/win/out.txt" || windows_usage=0
    fi
    [ "$win_status" = 0 ] && [ "$first" = "$wanted" ] && [ ! -s "$work/win/err.txt" ] && [ "$windows_usage" = 1 ] &&
      cmp -s "$work/win/CONFIG10.VZ" "$source_dir/demo/CONFIG10.VZ" && [ ! -e "$work/win/VZBG10.TXT" ] &&
      pass "$program.exe $argument: '$first', status 0, no file touched" ||
      fail "$program.exe $argument: status $win_status, first line '$first'"
  done
done

if [ "$failures" -gt 0 ]; then
  echo "end to end: $failures failed"
  exit 1
fi
echo "end to end: all passed"
