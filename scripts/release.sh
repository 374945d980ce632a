#!/usr/bin/env bash
# Builds the release archives of the committed tree (HEAD) into dist/:
#
#   skarnvel-tools-VERSION-linux-x86_64.tar.gz   64-bit PC Linux
#   skarnvel-tools-VERSION-linux-arm64.tar.gz    64-bit ARM Linux (aarch64)
#   skarnvel-tools-VERSION-linux-armhf.tar.gz    32-bit ARM Linux from ARMv6 up (every 32-bit Raspberry Pi)
#   skarnvel-tools-VERSION-windows-x64.zip       64-bit Windows 10 and 11
#   skarnvel-tools_VERSION_amd64.deb             Debian package of this (amd64) machine
#   skarnvel-tools_VERSION_arm64.deb             Debian packages of the static ARM programs
#   skarnvel-tools_VERSION_armhf.deb
#   BUILDINFO.txt                                the toolchain's Debian packages and SOURCE_DATE_EPOCH
#   SHA256SUMS                                   the sums of all of the above
#
# Each archive holds one folder named like the archive (so unpacking it
# anywhere overwrites nothing) with both programs, their manual pages (as
# text for Windows), the sysop's README, the licence and the nightly-run
# examples. The Linux programs are fully static; the 32-bit ARM ones come
# from Debian's armel compiler (ARMv5TE, soft float), so they run on
# ARMv6 and up. The amd64 package is built as the README says (cmake,
# cmake --build, cpack), with the time of the commit; the ARM packages hold
# the archives' static programs (cpack in their cross builds).
#
# The archives depend on the commit only: its time stamps every file, the
# entries are sorted with fixed owners and modes, and the programs hold no
# build folder or date. With --check, everything is built twice in different
# folders and the two sets are compared byte for byte. After building, the
# programs of each archive and ARM package, the Windows ones under wine,
# the ARM ones under qemu on the oldest cores they serve, run alone in an
# empty folder with the test files and must write the expected files; the
# packages must name their architecture and draw no error or warning from
# lintian. Every archive must stay under 1 MB and every program in the
# archives and packages under 1.3 MB (tools/measure/release_sizes.sh, which
# prints them).
#
#   scripts/release.sh [--check] [OUT_DIR]     (OUT_DIR defaults to dist)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
out=$(realpath -m "${1:-$root/dist}")

# Everything it runs, installed before it starts: git, the compilers and
# CMake too, which a bare root may lack.
"$root/scripts/need.sh" git:git cmake:cmake make:make g++:g++ dpkg-deb:dpkg gzip:gzip \
  aarch64-linux-gnu-g++:g++-aarch64-linux-gnu arm-linux-gnueabi-g++:g++-arm-linux-gnueabi \
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix zip:zip unzip:unzip \
  wine:wine /usr/lib/wine/wine64:wine64 qemu-aarch64:qemu-user qemu-arm:qemu-user file:file lintian:lintian

[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  echo "release.sh: the working tree has uncommitted changes; the archives are built from HEAD without them" >&2
commit=$(git -C "$root" rev-parse HEAD)
export SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct "$commit")
export TZ=UTC LC_ALL=C
umask 022
version=""  # project()'s, asked of the first configured build

# build_set WORK OUT: the four archives, the three packages, BUILDINFO.txt
# and SHA256SUMS of HEAD, built in WORK.
build_set() {
  local work=$1 dest=$2
  rm -rf "$work" "$dest"
  mkdir -p "$work/src" "$dest"
  git -C "$root" archive "$commit" | tar -x -C "$work/src"
  linux_archive x86_64 "" strip "$work" "$dest"
  linux_archive arm64 aarch64-linux-gnu.cmake aarch64-linux-gnu-strip "$work" "$dest"
  linux_archive armhf arm-linux-gnueabi.cmake arm-linux-gnueabi-strip "$work" "$dest"
  windows_archive "$work" "$dest"
  debian_package "$work" "$dest"
  cross_package arm64 "$work" "$dest"
  cross_package armhf "$work" "$dest"
  build_info >"$dest/BUILDINFO.txt"
  (cd "$dest" && sha256sum -- *.tar.gz *.zip *.deb BUILDINFO.txt >SHA256SUMS)
}

# build WORK NAME TOOLCHAIN TARGETS...: a release build of the programs.
build() {
  local work=$1 name=$2 toolchain=$3
  shift 3
  cmake -S "$work/src" -B "$work/build-$name" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTOOLS_STATIC=ON \
    ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/$toolchain"} >/dev/null
  cmake --build "$work/build-$name" -j"$(nproc)" --target "$@" >/dev/null
  [ -n "$version" ] || version=$(cmake -DBUILD="$work/build-$name" -P "$work/src/cmake/project_version.cmake")
}

# pack_tar STAGE ARCHIVE / pack_zip STAGE ARCHIVE: every folder and file
# under STAGE (the archive's top folder and what it holds), time stamped with
# the commit, sorted, owned by 0:0.
stamp() { find "$1" -mindepth 1 -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }
entries() { (cd "$1" && find . -mindepth 1 -printf '%P\n' | sort); }
pack_tar() {
  stamp "$1"
  entries "$1" | tar --create --format=gnu --no-recursion --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" -C "$1" --files-from=- | gzip -9 -n >"$2"
}
pack_zip() {
  stamp "$1"
  rm -f "$2"
  entries "$1" | (cd "$1" && zip -X -9 -q "$2" -@)
}

linux_archive() {
  local machine=$1 toolchain=$2 strip=$3 work=$4 dest=$5
  local b=$work/build-linux-$machine
  build "$work" "linux-$machine" "$toolchain" setup bulletin
  local name=skarnvel-tools-$version-linux-$machine
  local stage=$work/stage-linux-$machine
  local top=$stage/$name examples=$work/src/packaging/examples
  mkdir -p "$top/examples"
  install -m 755 -s --strip-program="$strip" "$b/setup/setup" "$b/bulletin/bulletin" "$top/"
  install -m 644 "$b/man/skarnvel-setup.1" "$b/man/skarnvel-bulletin.1" "$work/src/LICENSE" "$top/"
  install -m 644 "$examples/skarnvel-bulletin.service" "$examples/skarnvel-bulletin.timer" \
    "$examples/skarnvel-bulletin.cron" "$top/examples/"
  sed -e "s/@PROJECT_VERSION@/$version/g" -e "s/@TOOLS_ARCHIVE_MACHINE@/$machine/g" \
    "$work/src/packaging/linux/README.TXT" >"$top/README.TXT"
  chmod 644 "$top/README.TXT"
  pack_tar "$stage" "$dest/$name.tar.gz"
}

windows_archive() {
  local work=$1 dest=$2
  local b=$work/build-windows stage=$work/stage-windows
  build "$work" windows mingw-w64-x86_64.cmake all  # all that the ZIP installs
  local name=skarnvel-tools-$version-windows-x64
  cmake --install "$b" --prefix "$stage/$name" --strip >/dev/null
  find "$stage" -type f -exec chmod 644 {} + -name '*.exe' -exec chmod 755 {} +
  pack_zip "$stage" "$dest/$name.zip"
}

# debian_package WORK DEST: the package of this machine's architecture, built
# as the README says, stamped with the commit (SOURCE_DATE_EPOCH).
debian_package() {
  local work=$1 dest=$2 b=$1/build-debian
  cmake -S "$work/src" -B "$b" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$b" -j"$(nproc)" >/dev/null
  (cd "$b" && cpack -G DEB >/dev/null)
  cp "$b/skarnvel-tools_${version}_$(dpkg --print-architecture).deb" "$dest/"
}

# cross_package MACHINE WORK DEST: the package of an ARM archive's static
# programs, by cpack in that archive's cross build (which names the
# package's architecture, MACHINE).
cross_package() {
  local machine=$1 work=$2 dest=$3 b=$2/build-linux-$1
  cmake --build "$b" -j"$(nproc)" >/dev/null
  (cd "$b" && cpack -G DEB >/dev/null)
  cp "$b/skarnvel-tools_${version}_$machine.deb" "$dest/"
}

# build_info: the commit, its SOURCE_DATE_EPOCH, and the Debian packages
# (dpkg-query) of every tool and library file the builds use: each
# compiler's driver, compiler proper, assembler, linker and strip, the
# headers a program includes and the libraries and start files it is
# linked with; CMake with its modules (CPack writes the packages), zip, tar
# and gzip. The manual pages ship as their roff source, which no tool
# renders in the build.
build_info() {
  local files=() compiler
  for compiler in g++ aarch64-linux-gnu-g++ arm-linux-gnueabi-g++ x86_64-w64-mingw32-g++-posix; do
    local prefix=${compiler%g++*}
    files+=("$(command -v "$compiler")" "$(command -v "${prefix}strip")")
    local tool
    for tool in cc1plus collect2 lto-wrapper as ld; do
      tool=$("$compiler" -print-prog-name=$tool)
      [[ $tool == /* ]] || tool=$(command -v "$tool" || true)
      files+=("$tool")
    done
    local library
    for library in libstdc++.a libgcc.a libgcc_eh.a libc.a libm.a crt1.o crti.o crtbeginT.o \
      libmsvcrt.a libkernel32.a libwinpthread.a crt2.o; do
      files+=("$("$compiler" -print-file-name=$library)")
    done
    local headers='#include <string>\n#include <cstdio>\n#include <linux/limits.h>\n'
    [[ $compiler == *mingw* ]] && headers='#include <string>\n#include <cstdio>\n#include <windows.h>\n'
    # shellcheck disable=SC2046
    files+=($(printf "$headers" | "$compiler" -std=c++20 -x c++ -M - | tr ' \\' '\n\n' | grep '^/'))
  done
  files+=("$(command -v cmake)" /usr/share/cmake-*/Modules/CPack.cmake
    "$(command -v zip)"
    "$(command -v tar)" "$(command -v gzip)")
  echo "skarnvel-tools $version, commit $commit"
  echo "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"
  echo
  echo "Built on Debian with these packages (dpkg-query: name, version, architecture):"
  local paths=()
  mapfile -t paths < <(for file in "${files[@]}"; do [ -e "$file" ] && realpath "$file"; done | sort -u)
  # dpkg knows a file of a merged /usr under its older path too (/bin/tar);
  # it names each path it knows and complains of the others.
  { dpkg-query -S "${paths[@]}" 2>/dev/null || true; dpkg-query -S "${paths[@]#/usr}" 2>/dev/null || true; } |
    sed 's/: .*//' | tr ',' '\n' | sed 's/^ *//; s/:.*//' | sort -u |
    xargs -r dpkg-query -W -f='${Package} ${Version} ${Architecture}\n' | sort
}

# try_linux_archive ARCHIVE MACHINE: unpacked into an empty folder with the
# test files and nothing else, the static programs run there and write the
# expected files (try_static_programs).
try_linux_archive() {
  local archive=$1 machine=$2 unpacked
  unpacked=$(mktemp -d)
  tar -xzf "$archive" -C "$unpacked"
  only_top_folder "$unpacked" "$archive"
  try_static_programs "$unpacked/$(basename "$archive" .tar.gz)" "$machine" "$(basename "$archive")"
  echo "ok: $(basename "$archive"): one top folder; static programs; alone in it they wrote the expected files${cores:+ ($cores)}"
  rm -rf "$unpacked"
}

# try_static_programs FOLDER MACHINE WHAT: FOLDER's setup and bulletin are
# static; with the test files alone beside them they run there (in a chroot
# of that folder when run as root; ARM under qemu with no ARM libraries to
# find, the 32-bit ones on the oldest and a later core they serve):
# bulletin writes the expected VZBG10.TXT, setup given the test keys saves
# the expected CONFIG10.VZ. Sets cores to the emulated cores.
try_static_programs() {
  local bare=$1 machine=$2 what=$3 program
  for program in setup bulletin; do
    file "$bare/$program" | grep -q 'statically linked' ||
      { echo "release.sh: $program in $what is not statically linked" >&2; exit 1; }
  done
  local fixtures=$root/tests/e2e/fixtures expected=$root/tests/e2e/expected
  local emulator=() cpu
  cores=""
  case $machine in
    arm64) emulator=(qemu-aarch64) ;;
    armhf) emulator=(qemu-arm) cores="arm1176 cortex-a7" ;;
  esac
  for cpu in ${cores:-default}; do
    local run=("${emulator[@]}")
    [ -z "$cores" ] || run+=(-cpu "$cpu")
    rm -f "$bare/VZBG10.TXT"
    cp "$fixtures/USERFILE.VZ" "$fixtures/CONFIG10.VZ" "$bare/"
    for program in bulletin setup; do
      if [ "$machine" = x86_64 ] && [ "$(id -u)" -eq 0 ]; then
        chroot "$bare" "/$program" <"$fixtures/setup_keys" >/dev/null
      else
        (cd "$bare" && env -i "${run[@]}" "./$program" <"$fixtures/setup_keys" >/dev/null)
      fi
    done
    cmp -s "$bare/VZBG10.TXT" "$expected/VZBG10.TXT" && cmp -s "$bare/CONFIG10.VZ" "$expected/CONFIG10.VZ" ||
      { echo "release.sh: the programs from $what wrote wrong files${cores:+ on $cpu}" >&2; exit 1; }
  done
}

# try_debian_package DEB ARCH: the package is for ARCH and depends on
# nothing (its programs are static); lintian reports no error and no
# warning. For the ARM packages (their
# programs static), the unpacked programs, alone in their folder with the
# test files, write the expected files (try_static_programs); the amd64 one
# is the package test's (tests/package/package_test.sh).
try_debian_package() {
  local deb=$1 arch=$2 what notes="" unpacked
  what=$(basename "$deb")
  [ "$(dpkg-deb --field "$deb" Architecture)" = "$arch" ] ||
    { echo "release.sh: $what is for $(dpkg-deb --field "$deb" Architecture), not $arch" >&2; exit 1; }
  ! dpkg-deb --field "$deb" | grep -qi '^Depends:' ||
    { echo "release.sh: $what has a Depends line: $(dpkg-deb --field "$deb" Depends)" >&2; exit 1; }
  local found
  found=$(lintian --fail-on error,warning "$deb" 2>&1) ||
    { echo "release.sh: lintian on $what:" >&2; echo "$found" >&2; exit 1; }
  notes="; lintian: no error or warning"
  if [ "$arch" != amd64 ]; then
    unpacked=$(mktemp -d)
    dpkg-deb -x "$deb" "$unpacked"
    try_static_programs "$unpacked/usr/lib/skarnvel" "$arch" "$what"
    notes="$notes; alone in a folder its static programs wrote the expected files${cores:+ ($cores)}"
    rm -rf "$unpacked"
  fi
  echo "ok: $what: architecture $arch, no Depends$notes"
}

# only_top_folder FOLDER ARCHIVE: ARCHIVE, unpacked into FOLDER, made nothing
# there but the folder named like it.
only_top_folder() {
  local name
  name=$(basename "$2"); name=${name%.tar.gz}; name=${name%.zip}
  [ "$(ls -A "$1")" = "$name" ] && [ -d "$1/$name" ] ||
    { echo "release.sh: $(basename "$2") unpacks to '$(ls -A "$1" | tr '\n' ' ')', not one folder $name" >&2; exit 1; }
}

# try_windows_archive ZIP: the ZIP's own programs under wine (a wine prefix
# of their own that starts empty), each started in an empty folder that holds
# only the test files: bulletin.exe writes the expected VZBG10.TXT, setup.exe
# given the test keys saves the expected CONFIG10.VZ. Its texts hold no
# backspace and no Linux path (tests/windows/zip_texts_check.cmake). Then the ZIP's
# bulletin-event.cmd, started from the unpacked folder with a game folder that
# holds a player file, ends with status 0, the expected bulletin there and its
# dated lines in the log under %LOCALAPPDATA%.
# The programs may load no DLL of the compiler's run-time (lib*.dll), only
# Windows's own.
try_windows_archive() {
  local archive=$1 unpacked bare event program
  unpacked=$(mktemp -d)
  unzip -q "$archive" -d "$unpacked"
  only_top_folder "$unpacked" "$archive"
  local top=$unpacked/$(basename "$archive" .zip)
  cmake -DFOLDER="$top" -P "$root/tests/windows/zip_texts_check.cmake" >/dev/null ||
    { echo "release.sh: the texts of $(basename "$archive") are not all for Windows" >&2; exit 1; }
  for program in setup bulletin; do
    local dlls
    dlls=$(x86_64-w64-mingw32-objdump -p "$top/$program.exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
    [ -n "$dlls" ] && ! grep -qiE '(^| )lib[^ ]*\.dll' <<<"$dlls" ||
      { echo "release.sh: $program.exe loads DLLs that Windows does not have: $dlls" >&2; exit 1; }
  done
  local fixtures=$root/tests/e2e/fixtures expected=$root/tests/e2e/expected
  bare=$(mktemp -d)
  cp "$fixtures/USERFILE.VZ" "$fixtures/CONFIG10.VZ" "$bare/"
  event=$(mktemp -d)
  cp "$fixtures/USERFILE.VZ" "$event/"

  local -x WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko prompts
  WINEPREFIX=$(mktemp -d)
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1
  local status=0 event_status=0
  for program in bulletin setup; do
    (cd "$bare" && wine "$top/$program.exe" <"$fixtures/setup_keys" >/dev/null 2>&1) || status=$?
  done
  (cd "$top" && wine cmd /c bulletin-event.cmd "$(winepath -w "$event")" </dev/null >/dev/null 2>&1) || event_status=$?
  local event_log
  event_log=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')\\Skarnvel\\bulletin.log" 2>/dev/null)
  cp "$event_log" "$event/bulletin.log" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"

  [ $status -eq 0 ] && cmp -s "$bare/VZBG10.TXT" "$expected/VZBG10.TXT" && cmp -s "$bare/CONFIG10.VZ" "$expected/CONFIG10.VZ" &&
    [ "$(ls -A "$bare" | tr '\n' ' ')" = "CONFIG10.VZ USERFILE.VZ VZBG10.TXT " ] ||
    { echo "release.sh: the programs from $(basename "$archive") wrote wrong files (status $status)" >&2; exit 1; }
  [ $event_status -eq 0 ] && cmp -s "$event/VZBG10.TXT" "$expected/VZBG10.TXT" &&
    grep -q 'bulletin.exe in .*, run 1' "$event/bulletin.log" && grep -q 'status 0' "$event/bulletin.log" ||
    { echo "release.sh: bulletin-event.cmd from $(basename "$archive") failed (status $event_status)" >&2; exit 1; }
  echo "ok: $(basename "$archive"): one top folder; texts for Windows; no DLL beyond Windows's own; under wine, alone in an empty folder, the programs wrote the expected files; bulletin-event.cmd ran bulletin.exe"
  rm -rf "$unpacked" "$bare" "$event"
}

if $check; then
  build_set "$root/build-release/one" "$root/build-release/one/dist"
  sleep 2  # a later start: nothing may take the time of the build
  build_set "$root/build-release/other-folder" "$root/build-release/other-folder/dist"
  if diff -r "$root/build-release/one/dist" "$root/build-release/other-folder/dist"; then
    echo "reproducible: two builds of $commit in different folders gave identical archives"
    cat "$root/build-release/one/dist/SHA256SUMS"
  else
    echo "NOT reproducible: the archives of two builds of $commit differ" >&2
    exit 1
  fi
  rm -rf "$out"
  cp -r "$root/build-release/one/dist" "$out"
else
  build_set "$root/build-release/one" "$out"
fi
for machine in x86_64 arm64 armhf; do
  try_linux_archive "$out/skarnvel-tools-$version-linux-$machine.tar.gz" "$machine"
done
for arch in amd64 arm64 armhf; do
  try_debian_package "$out/skarnvel-tools_${version}_$arch.deb" "$arch"
done
try_windows_archive "$out/skarnvel-tools-$version-windows-x64.zip"
"$root/tools/measure/release_sizes.sh" "$out" ||
  { echo "release.sh: an archive or a program is above its size limit" >&2; exit 1; }
ls -l "$out"
