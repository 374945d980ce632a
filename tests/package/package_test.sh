#!/usr/bin/env bash
# Builds the Debian package with cpack and checks it the way a sysop uses it:
# its control data and contents; installed (with dpkg when run as root, else
# unpacked into a scratch root with dpkg -x), both programs run on demo data
# in a game folder; the installed manual pages lint clean; then the package
# is removed and nothing of it is left.
#
#   tests/package/package_test.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build-package/, configured here (tests off) when it
# is not configured yet. SKARNVEL_PACKAGE_TEST_UNPACK=1 unpacks with dpkg -x
# even as root. As root, a skarnvel-tools package that is already installed,
# or files already at the package's paths, are left alone: the test then
# unpacks instead of installing over them.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-package}
mkdir -p "$build"
build=$(cd "$build" && pwd)
package=skarnvel-tools
. "$root/scripts/parallel.sh"

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...: runs the command, counts the result
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}
fatal() {
  echo "FAILED: $*" >&2
  echo "package: $passed passed, $((failed + 1)) failed"
  exit 1
}

# --- tools ------------------------------------------------------------------
# The package itself needs only what the README names (build-essential,
# cmake); the checks need the manual page linters and objdump.
"$root/scripts/need.sh" cmake:cmake mandoc:mandoc groff:groff-base objdump:binutils ||
  fatal "the tools of the checks could not be installed (scripts/need.sh)"
for tool in cmake cpack dpkg dpkg-deb gzip mandoc groff objdump; do
  command -v "$tool" >/dev/null || fatal "$tool is missing"
done

# --- build the package ------------------------------------------------------
arch=$(dpkg --print-architecture)

# Runs a step quietly; shows its output when it fails.
quietly() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    fatal "$*"
  fi
  rm -f "$log"
}
if [ ! -f "$build/CMakeCache.txt" ]; then
  quietly cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
fi
version=$(cmake -DBUILD="$build" -P "$root/cmake/project_version.cmake") || fatal "no project version in $build"
# Everything the package installs (the static copies of the programs too).
quietly cmake --build "$build"
rm -f "$build"/${package}_*.deb
quietly cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build"
deb=$build/${package}_${version}_${arch}.deb
[ -f "$deb" ] || fatal "cpack wrote no $deb"
echo "built $deb"

work=$(mktemp -d)
installed_with_dpkg=false
cleanup() {
  if $installed_with_dpkg; then dpkg -r "$package" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- control data -------------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
check "package name is $package" test "$(field Package)" = "$package"
check "package version is the project's ($version)" test "$(field Version)" = "$version"
check "architecture is $arch" test "$(field Architecture)" = "$arch"
# The programs are static, so the package needs nothing and installs on
# every Debian and Ubuntu of its architecture: no Depends line at all.
no_depends() { ! dpkg-deb --field "$deb" | grep -qi '^Depends:'; }
check "no Depends line" no_depends

# --- contents -----------------------------------------------------------------
# "mode owner path[ -> target]" of each entry, directories left out.
dpkg-deb --contents "$deb" |
  awk '$1 !~ /^d/ { line = $1 " " $2; for (i = 6; i <= NF; i++) line = line " " $i; print line }' |
  sort >"$work/contents"
cat >"$work/expected" <<'EOF'
-rw-r--r-- root/root ./usr/share/doc/skarnvel-tools/README.md.gz
-rw-r--r-- root/root ./usr/share/doc/skarnvel-tools/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/skarnvel-tools/copyright
-rw-r--r-- root/root ./usr/share/doc/skarnvel-tools/examples/skarnvel-bulletin.cron
-rw-r--r-- root/root ./usr/share/doc/skarnvel-tools/examples/skarnvel-bulletin.service
-rw-r--r-- root/root ./usr/share/doc/skarnvel-tools/examples/skarnvel-bulletin.timer
-rw-r--r-- root/root ./usr/share/man/man1/skarnvel-bulletin.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/skarnvel-setup.1.gz
-rwxr-xr-x root/root ./usr/lib/skarnvel/bulletin
-rwxr-xr-x root/root ./usr/lib/skarnvel/setup
lrwxrwxrwx root/root ./usr/bin/skarnvel-bulletin -> ../lib/skarnvel/bulletin
lrwxrwxrwx root/root ./usr/bin/skarnvel-setup -> ../lib/skarnvel/setup
EOF
# What the README links to, at the same places beside it.
echo "-rw-r--r-- root/root ./usr/share/doc/skarnvel-tools/doc/DEVELOPING.md" >>"$work/expected"
for picture in "$root"/doc/screens/*.svg "$root"/doc/screens/*.png; do
  echo "-rw-r--r-- root/root ./usr/share/doc/skarnvel-tools/doc/screens/${picture##*/}" >>"$work/expected"
done
# The static programs carry lintian's override for them.
echo "-rw-r--r-- root/root ./usr/share/lintian/overrides/$package" >>"$work/expected"
sort -o "$work/expected" "$work/expected"
check "contents: the two programs, two relative links on PATH, two manual pages, README with what it links to, copyright, changelog, nightly examples, lintian's override for static programs, nothing else" \
  diff -u "$work/expected" "$work/contents"
# Every link of the packaged README and developers' document to a file of
# its own leads to a file of the package.
links_resolve() {  # links_resolve PATH [FILTER]: PATH in the package, relative to its doc folder
  local links link missing=0 folder
  folder=$(dirname "$1")
  links=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/skarnvel-tools/$1" | ${2:-cat} |
    grep -o '](\([^)#: ]*\))' | sed 's/^](\(.*\))$/\1/' | sort -u)
  [ -n "$links" ] || return 1
  for link in $links; do
    awk '{ print $3 }' "$work/contents" |
      grep -qxF -- "$(realpath -m --relative-to=/ "/usr/share/doc/skarnvel-tools/$folder/$link" | sed 's|^|./|')" ||
      { echo "  no $link (from $1) in the package"; missing=1; }
  done
  return "$missing"
}
check "every link of the packaged README to a file leads to one in the package" links_resolve README.md.gz "gzip -dc"
check "every link of the packaged DEVELOPING.md to a file leads to one in the package" links_resolve doc/DEVELOPING.md
# Where lintian is installed: no error and no warning.
if command -v lintian >/dev/null; then
  lintian_clean() {
    local found
    found=$(lintian --fail-on error,warning "$1" 2>&1) && return 0
    echo "$found"
    return 1
  }
  check "lintian reports no error or warning" lintian_clean "$deb"
fi
owned_by_root() { ! dpkg-deb --contents "$1" | awk '$2 != "root/root"' | grep -q .; }
check "every entry of the package is owned by root" owned_by_root "$deb"

# Paths of the package (directories too), as absolute paths.
dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$work/paths"

# --- install --------------------------------------------------------------------
mode=unpack
if [ "$(id -u)" -eq 0 ] && [ -z "${SKARNVEL_PACKAGE_TEST_UNPACK:-}" ]; then
  taken=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }' |
    while read -r p; do [ -e "$p" ] || [ -L "$p" ] && echo "$p"; done || true)
  if dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed; then
    echo "note: $package is installed on this system; unpacking into a scratch root instead"
  elif [ -n "$taken" ]; then
    echo "note: $(echo $taken) already there; unpacking into a scratch root instead"
  else
    mode=dpkg
  fi
fi

if [ $mode = dpkg ]; then
  dest=""
  # The package's directories that exist before it is installed.
  while read -r p; do [ -d "$p" ] && echo "$p"; done <"$work/paths" >"$work/dirs_before" || true
  dpkg -i "$deb" >/dev/null
  installed_with_dpkg=true
  check "dpkg reports $package $version installed" \
    test "$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$package")" = "installed $version"
else
  dest=$work/root
  mkdir "$dest"
  dpkg -x "$deb" "$dest"
fi
echo "installed with $mode${dest:+ into $dest}"
bin=$dest/usr/bin
# Fully static: no program interpreter and no shared library to load.
static_program() { ! objdump -p "$1" | grep -qE '^ *(INTERP|NEEDED) '; }
for program in setup bulletin; do
  check "$bin/skarnvel-$program leads to the installed $program" \
    test "$(readlink -f "$bin/skarnvel-$program")" = "$(readlink -f "$dest/usr/lib/skarnvel/$program")"
  check "the installed $program is fully static" static_program "$dest/usr/lib/skarnvel/$program"
done

doc=$dest/usr/share/doc/$package
check "README.md.gz is the README" cmp <(zcat "$doc/README.md.gz") "$root/README.md"
# The service's program is the package's, and the timer starts that service.
exec_start() { sed -n 's/^ExecStart=//p' "$doc/examples/skarnvel-bulletin.service"; }
check "the example service runs the installed skarnvel-bulletin" \
  eval '[[ $(exec_start) == "/bin/sh -c \"out=\$\$(/usr/bin/skarnvel-bulletin 2>&1);"* ]] && [ -x "$dest/usr/bin/skarnvel-bulletin" ]'
check "the example timer starts at 04:30 every day" \
  grep -qx 'OnCalendar=\*-\*-\* 04:30' "$doc/examples/skarnvel-bulletin.timer"

# --- run the installed programs on demo data --------------------------------------
game=$work/game
mkdir "$game"
cp "$root/demo/CONFIG10.VZ" "$game/"
chmod u+w "$game/CONFIG10.VZ"
"$build/demo/make_userfile" "$game/USERFILE.VZ"

# bulletin, compared with the bulletin that the program in the build tree
# writes from the same player file.
mkdir "$work/reference"
cp "$game/USERFILE.VZ" "$work/reference/"
(cd "$work/reference" && "$build/bulletin/bulletin" >/dev/null)
status=0
(cd "$game" && "$bin/skarnvel-bulletin" >"$work/bulletin.out" 2>&1) || status=$?
check "skarnvel-bulletin ends with status 0" test $status -eq 0
shows_progress() { grep -q "^Reading USERFILE.VZ" "$1" && grep -q "^Creating VZBG10.TXT" "$1"; }
check "skarnvel-bulletin shows its progress lines" shows_progress "$work/bulletin.out"
check "skarnvel-bulletin writes VZBG10.TXT as the built program does" \
  cmp "$game/VZBG10.TXT" "$work/reference/VZBG10.TXT"
bulletin_shape() {
  [ "$(grep -c $'\r$' "$1")" -eq 69 ] && [ "$(wc -l <"$1")" -eq 69 ] &&
    [ "$(tail -c2 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a ] &&
    [ "$(head -c1 "$1" | od -An -tx1 | tr -d ' ')" = 0c ]
}
check "VZBG10.TXT has 69 lines ended by CR LF, a form feed first" bulletin_shape "$game/VZBG10.TXT"

# The example cron line as cron runs it (the command after the five time
# fields, "\%" made "%", given to sh in the account's home folder, with the
# installed program on PATH), in a game folder of its own. Run on a player
# file, on one cut short and on none: each run adds a dated line, the
# program's output and its status (0, 100, 0) to ~/log/bulletin.log, in the
# folder the first run makes; the two that went wrong each print one line
# outside it, for cron to mail; the game folder gets the bulletin and
# nothing else.
cron_game=$work/cron-game
cron_home=$work/cron-home
mkdir "$cron_game" "$cron_home"
cp "$game/USERFILE.VZ" "$cron_game/"
cron_command=$(grep -v '^#' "$doc/examples/skarnvel-bulletin.cron" | grep . | head -n 1 |
  sed -e 's/^\([^ ]* \)\{5\}//' -e 's/\\%/%/g' -e "s|/bbs/doors/skarnvel|$cron_game|g")
cron_run() {  # cron_run NAME: the cron line's mail in $work/NAME.mail
  status=0
  (cd "$cron_home" && HOME=$cron_home PATH=$bin:$PATH sh -c "$cron_command" >"$work/$1.mail" 2>&1) || status=$?
  [ $status -eq 0 ] || { failed=$((failed + 1)); echo "FAILED: the example cron line ended with status $status"; }
}
cron_run written
check "the example cron line writes the bulletin" cmp "$cron_game/VZBG10.TXT" "$work/reference/VZBG10.TXT"
check "the example cron line mails nothing when the bulletin is written" test ! -s "$work/written.mail"
truncate -s 100 "$cron_game/USERFILE.VZ"
cron_run short
mv "$cron_game/USERFILE.VZ" "$work/USERFILE.VZ.short"
cron_run missing
mv "$work/USERFILE.VZ.short" "$cron_game/USERFILE.VZ"
one_line_naming() { [ "$(wc -l <"$1")" -eq 1 ] && grep -q "(status $2): see ~/log/bulletin.log" "$1"; }
check "the example cron line mails one line for status 100" one_line_naming "$work/short.mail" 100
check "the example cron line mails one line for a missing USERFILE.VZ (status 0)" one_line_naming "$work/missing.mail" 0
# A log that cannot take the lines (a folder at its name stops even root):
# the run's output, its reason line too, goes to the mail instead.
mv "$cron_home/log/bulletin.log" "$work/bulletin.log.kept"
mkdir "$cron_home/log/bulletin.log"
cron_run no-log  # on the short player file
rmdir "$cron_home/log/bulletin.log"
mv "$work/bulletin.log.kept" "$cron_home/log/bulletin.log"
check "the example cron line mails the output and the status when the log cannot be written" \
  eval 'grep -q "^skarnvel-bulletin: USERFILE.VZ holds 0 of the 200 records it needs$" "$work/no-log.mail" &&
    grep -q "(status 100)" "$work/no-log.mail"'
cron_log_ok() {
  local dated='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
  [ "$(grep -cxE "$dated" "$1")" -eq 3 ] && sed -n 1p "$1" | grep -qxE "$dated" &&
    [ "$(grep -c '^Reading USERFILE.VZ' "$1")" -eq 3 ] && grep -q '^Creating VZBG10.TXT' "$1" &&
    grep -q '^skarnvel-bulletin: USERFILE.VZ holds 0 of the 200 records it needs$' "$1" &&
    grep -qx "Can't find USERFILE.VZ!" "$1" &&
    [ "$(grep -x 'status [0-9]*' "$1" | tr '\n' ' ')" = "status 0 status 100 status 0 " ] && tail -n 1 "$1" | grep -qx 'status 0'
}
check "the example cron line logs each run's date, output and status to ~/log/bulletin.log" \
  cron_log_ok "$cron_home/log/bulletin.log"
check "the example cron line writes nothing else in the game folder" \
  test "$(LC_ALL=C ls -A "$cron_game" | tr '\n' ' ')" = "USERFILE.VZ VZBG10.TXT "

# The service's command as systemd gives it to sh ("$$" made "$", "%%" "%",
# the quotes and escapes of its argument undone), in a game folder: status 0
# and the output for a bulletin written, the program's status for a short
# player file, and 1, a failed unit, for a missing one.
unit_script=$(exec_start | sed -e 's/^\/bin\/sh -c "//' -e 's/"$//' -e 's/\$\$/$/g' -e 's/%%/%/g' \
  -e 's/\\"/"/g' -e 's/\\\\/\\/g' -e "s|/usr/bin/skarnvel-bulletin|$bin/skarnvel-bulletin|")
unit_game=$work/unit-game
mkdir "$unit_game"
unit_run() {  # unit_run: the status in unit_status, the output in $work/unit-run.out
  unit_status=0
  (cd "$unit_game" && sh -c "$unit_script" >"$work/unit-run.out" 2>&1) || unit_status=$?
}
cp "$game/USERFILE.VZ" "$unit_game/"
unit_run
check "the service's command: status 0 and the output for a bulletin written ($unit_status)" \
  eval '[ $unit_status -eq 0 ] && grep -q "^Creating VZBG10.TXT" "$work/unit-run.out" && cmp -s "$unit_game/VZBG10.TXT" "$work/reference/VZBG10.TXT"'
truncate -s 100 "$unit_game/USERFILE.VZ"
unit_run
check "the service's command: the program's status 100 for a short player file ($unit_status)" \
  eval '[ $unit_status -eq 100 ] && grep -q "holds 0 of the 200 records" "$work/unit-run.out"'
rm "$unit_game/USERFILE.VZ"
unit_run
check "the service's command: status 1, a failed unit, for a missing USERFILE.VZ ($unit_status)" \
  eval '[ $unit_status -eq 1 ] && grep -qx "Can'"'"'t find USERFILE.VZ!" "$work/unit-run.out"'

# setup in a folder without CONFIG10.VZ: the message, status 0, nothing made.
mkdir "$work/empty"
status=0
(cd "$work/empty" && "$bin/skarnvel-setup" </dev/null >"$work/missing.out" 2>&1) || status=$?
check "skarnvel-setup without CONFIG10.VZ ends with status 0" test $status -eq 0
check "skarnvel-setup says CONFIG10.VZ is not found" \
  grep -q "CONFIG10.VZ not found in current directory." "$work/missing.out"
check "skarnvel-setup without CONFIG10.VZ creates nothing" \
  test -z "$(ls -A "$work/empty")"

# setup with the keys "x" (title screen) and "0" (save and leave). The file
# ends with a Ctrl-Z, which a save does not write back: the saved file is
# the sample itself, under a new inode (written beside, renamed in).
printf '\032' >>"$game/CONFIG10.VZ"
inode_before=$(stat -c %i "$game/CONFIG10.VZ")
status=0
(cd "$game" && printf 'x0' | "$bin/skarnvel-setup" >"$work/setup.out" 2>&1) || status=$?
check "skarnvel-setup with keys x0 ends with status 0" test $status -eq 0
check "skarnvel-setup shows the completion screen" \
  grep -q "Configuration Set-Up Complete" "$work/setup.out"
check "skarnvel-setup saved all fourteen lines (the sample, without the Ctrl-Z)" \
  cmp "$game/CONFIG10.VZ" "$root/demo/CONFIG10.VZ"
replaced_whole() { [ "$(stat -c %i "$1/CONFIG10.VZ")" != "$2" ] && [ -z "$(find "$1" -name '.CONFIG10.VZ.*')" ]; }
check "the save replaced the file (new inode) and left no temporary file" \
  replaced_whole "$game" "$inode_before"

# --- manual pages ---------------------------------------------------------------
th_names_version() { grep '^\.TH ' "$1" | grep -qF "$2"; }
# Succeeds when the command succeeds and prints nothing; shows what it printed.
silent() {
  local out
  out=$("$@" 2>&1) && [ -z "$out" ] && return 0
  echo "$out"
  return 1
}
for page in skarnvel-setup skarnvel-bulletin; do
  gz=$dest/usr/share/man/man1/$page.1.gz
  zcat "$gz" >"$work/$page.1"
  check "$page(1) names version $version in .TH" th_names_version "$work/$page.1" "$version"
  if command -v mandoc >/dev/null; then
    check "mandoc -Tlint finds nothing in $page(1)" silent mandoc -Tlint "$work/$page.1"
  fi
  if command -v groff >/dev/null; then
    check "groff -man -Tutf8 -ww warns of nothing in $page(1)" \
      silent env LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$work/$page.1"
  fi
done

# --- the example service's sandbox -------------------------------------------------
# The service's exposure, as systemd-analyze rates it from the unit file
# (0.5 with systemd 252; 9.2 with no sandbox): the check fails when it
# grows. Then systemd-analyze verify on the installed units, and the
# programs run under the sandbox as far as it can be built here without
# systemd as PID 1.
exposure_limit=5  # tenths
"$root/scripts/need.sh" systemd-analyze:systemd setfacl:acl getfacl:acl unshare:util-linux setpriv:util-linux ||
  echo "note: the sandbox checks' tools could not be installed (scripts/need.sh)"
if command -v systemd-analyze >/dev/null; then
  service=$doc/examples/skarnvel-bulletin.service
  exposure() { systemd-analyze security --offline=true "$service" 2>/dev/null | sed -n 's/^→ Overall exposure level.*: \([0-9.]*\) .*/\1/p'; }
  exposure_within() { systemd-analyze security --offline=true --threshold="$exposure_limit" "$service" >/dev/null 2>&1; }
  check "the example service's exposure ($(exposure)) is at most 0.$exposure_limit" exposure_within
  # verify wants the program of ExecStart= where the unit names it; an
  # unpacked package has it under the scratch root.
  units=$work/units
  mkdir "$units"
  sed "s|/usr/bin/skarnvel-bulletin|$dest/usr/bin/skarnvel-bulletin|" "$service" >"$units/skarnvel-bulletin.service"
  cp "$doc/examples/skarnvel-bulletin.timer" "$units/"
  check "systemd-analyze verify finds nothing in the example service and timer" \
    silent systemd-analyze verify "$units/skarnvel-bulletin.service" "$units/skarnvel-bulletin.timer"

  # seccomp_run builds the filter for x86-64 and arm64.
  case $(uname -m) in
    x86_64 | aarch64) filter_known=true ;;
    *) filter_known=false; echo "note: no seccomp_run for $(uname -m): the programs are not run under the filter" ;;
  esac
  if $filter_known; then
    c++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -o "$work/seccomp_run" "$root/tests/package/seccomp_run.cc" ||
      fatal "tests/package/seccomp_run.cc does not build"
    # The system calls the service's SystemCallFilter= lines allow, by number:
    # the groups expanded, those of a "~" line taken out.
    expand_calls() {
      local name
      for name in "$@"; do
        if [[ $name == @* ]]; then
          expand_calls $(systemd-analyze syscall-filter "$name" | sed -n '2,$s/^ *\([@a-z0-9_-]\+\)$/\1/p')
        else
          echo "$name"
        fi
      done
    }
    : >"$work/calls"
    while read -r line; do
      if [[ $line == \~* ]]; then
        expand_calls ${line#\~} | sort -u >"$work/taken_out"
        sort -u "$work/calls" | comm -23 - "$work/taken_out" >"$work/kept"
        mv "$work/kept" "$work/calls"
      else
        expand_calls $line >>"$work/calls"
      fi
    done < <(sed -n 's/^SystemCallFilter=//p' "$service")
    echo '#include <sys/syscall.h>' | c++ -E -dM - | sed -n 's/^#define __NR_\([a-z0-9_]*\) \([0-9]*\)$/\1 \2/p' |
      sort >"$work/numbers_of"
    sort -u "$work/calls" | join - "$work/numbers_of" | awk '{ print $2 }' >"$work/allowed"
    filtered() { "$work/seccomp_run" "$work/allowed" "$@"; }
    echo "the service's filter allows $(wc -l <"$work/allowed") system calls"
    status=0
    filtered /usr/sbin/chroot / /bin/true 2>/dev/null || status=$?
    check "the filter ends a call it leaves out (chroot: status $status, SIGSYS)" test $status -eq 159

    # As root under the filter, in a folder of another account whose files
    # carry an ACL: bulletin and setup's save keep owner, group, mode and ACL
    # (fchown, fchmod, fsetxattr).
    if [ "$(id -u)" -eq 0 ] && command -v setfacl >/dev/null; then
      owned=$work/owned
      mkdir "$owned"
      cp "$game/USERFILE.VZ" "$root/demo/CONFIG10.VZ" "$owned/"
      cp "$game/VZBG10.TXT" "$owned/VZBG10.TXT"
      printf 'x' >>"$owned/VZBG10.TXT"
      chown -R nobody:nogroup "$owned"
      chmod 640 "$owned/CONFIG10.VZ" "$owned/VZBG10.TXT"
      setfacl -m u:daemon:r "$owned/CONFIG10.VZ" "$owned/VZBG10.TXT"
      access() { stat -c '%U:%G %a' "$1"; getfacl -cp "$1" 2>/dev/null; }
      access "$owned/CONFIG10.VZ" >"$work/config_access"
      access "$owned/VZBG10.TXT" >"$work/bulletin_access"
      status=0
      (cd "$owned" && filtered "$bin/skarnvel-bulletin" >"$work/filtered.out" 2>&1) || status=$?
      check "skarnvel-bulletin under the filter ends with status 0 ($status)" test $status -eq 0
      check "skarnvel-bulletin under the filter writes the bulletin" cmp "$owned/VZBG10.TXT" "$work/reference/VZBG10.TXT"
      check "skarnvel-bulletin under the filter keeps the bulletin's owner, mode and ACL" \
        cmp <(access "$owned/VZBG10.TXT") "$work/bulletin_access"
      printf '\032' >>"$owned/CONFIG10.VZ"
      status=0
      (cd "$owned" && printf 'x0' | filtered "$bin/skarnvel-setup" >"$work/filtered.out" 2>&1) || status=$?
      check "skarnvel-setup's save under the filter ends with status 0 ($status)" test $status -eq 0
      check "skarnvel-setup's save under the filter wrote the file" cmp "$owned/CONFIG10.VZ" "$root/demo/CONFIG10.VZ"
      check "skarnvel-setup's save under the filter kept the owner, mode and ACL" \
        cmp <(access "$owned/CONFIG10.VZ") "$work/config_access"
    fi

    # bulletin as the unit runs it: as the folder's owner (nobody), with no
    # capability and no_new_privs, under the filter, in namespaces of its
    # own: no network, the system read-only but the game folder, its own
    # /tmp, /dev with the harmless devices only, /proc showing its own
    # processes. The game folder is bound at /mnt/game, the program and the
    # filter copied to /mnt/tools, as /tmp, where the test's files are, is
    # made empty.
    if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v setpriv >/dev/null && [ -d /mnt ]; then
      served=$work/served
      mkdir "$served"
      cp "$game/USERFILE.VZ" "$served/"
      chown -R nobody:nogroup "$served"
      as_the_unit() {  # as_the_unit PROGRAM
        unshare --mount --net --ipc --uts --pid --fork --kill-child bash -euc '
          mount -t tmpfs -o mode=755 tmpfs /mnt
          mkdir /mnt/game /mnt/tools
          mount --bind "$1" /mnt/game
          cp "$2" "$3" /mnt/tools/
          cp "$4" /mnt/tools/program
          sed "s/^[^ ]* [^ ]* [^ ]* [^ ]* \([^ ]*\) .*/\1/" /proc/self/mountinfo | sort -r |
            while read -r m; do
              [ "$m" = /mnt/game ] || mount -o remount,bind,ro "$m" 2>/dev/null || true
            done
          mount -t tmpfs -o mode=1777 tmpfs /tmp
          mount -t tmpfs -o mode=1777 tmpfs /var/tmp
          mkdir /tmp/host-dev
          mount --rbind /dev /tmp/host-dev
          mount -t tmpfs -o mode=755 tmpfs /dev
          for d in null zero full random urandom; do touch "/dev/$d"; mount --bind "/tmp/host-dev/$d" "/dev/$d"; done
          umount -l /tmp/host-dev
          rmdir /tmp/host-dev
          mount -t proc -o hidepid=invisible proc /proc
          cd /mnt/game
          exec setpriv --reuid=nobody --regid=nogroup --init-groups --inh-caps=-all --bounding-set=-all \
            --no-new-privs -- /mnt/tools/seccomp_run /mnt/tools/allowed /mnt/tools/program' \
          sandbox "$served" "$work/seccomp_run" "$work/allowed" "$(readlink -f "$1")"
      }
      status=0
      as_the_unit "$bin/skarnvel-bulletin" >"$work/unit.out" 2>&1 || status=$?
      check "skarnvel-bulletin as the unit runs it ends with status 0 ($status)" test $status -eq 0
      check "skarnvel-bulletin as the unit runs it writes the bulletin" \
        cmp "$served/VZBG10.TXT" "$work/reference/VZBG10.TXT"
      [ $status -eq 0 ] || cat "$work/unit.out"
    fi
  fi
else
  echo "note: no systemd-analyze: the example service's sandbox is not checked"
fi

# --- remove -----------------------------------------------------------------------
if [ $mode = dpkg ]; then
  dpkg -r "$package" >/dev/null
  installed_with_dpkg=false
  not_installed() { ! dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null | grep -qx installed; }
  check "dpkg no longer has $package installed" not_installed "$package"
  # What is left of the package's paths must be exactly the directories that
  # were there before.
  while read -r p; do [ -e "$p" ] || [ -L "$p" ] && echo "$p"; done <"$work/paths" >"$work/left" || true
  check "nothing of the package is left (only directories that were there before)" \
    diff -u "$work/dirs_before" "$work/left"
else
  # Remove what the contents list names; the scratch root must then be empty.
  grep -v '/$' <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }') |
    while read -r p; do rm -f "$dest/$p"; done
  dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ { print $6 }' | sort -r |
    while read -r p; do rmdir "$dest/$p"; done
  check "removing what the package lists leaves nothing in the scratch root" \
    test -z "$(find "$dest" -mindepth 1)"
fi

echo "package: $passed passed, $failed failed"
[ $failed -eq 0 ]
