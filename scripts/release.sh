#!/usr/bin/env bash
# Builds the release archives of the committed tree (HEAD) into dist/:
#
#   skarnvel-tools-VERSION-linux-x86_64.tar.gz   64-bit PC Linux
#   skarnvel-tools-VERSION-linux-arm64.tar.gz    64-bit ARM Linux (aarch64)
#   skarnvel-tools-VERSION-linux-armhf.tar.gz    32-bit ARM Linux, hard-float
#   skarnvel-tools-VERSION-windows-x64.zip       64-bit Windows 10 and 11
#   SHA256SUMS
#
# Each holds both programs, their manual pages (as text for Windows), the
# sysop's README and the licence, with no top folder, to be unpacked into the
# game's folder. The Linux programs are fully static.
#
# The archives depend on the commit only: its time stamps every file, the
# entries are sorted with fixed owners and modes, and the programs hold no
# build folder or date. With --check, everything is built twice in different
# folders and the two sets are compared byte for byte.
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

need=()
for tool in aarch64-linux-gnu-g++:g++-aarch64-linux-gnu arm-linux-gnueabihf-g++:g++-arm-linux-gnueabihf \
            x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix zip:zip groff:groff-base; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  echo "release.sh: the working tree has uncommitted changes; the archives are built from HEAD without them" >&2
commit=$(git -C "$root" rev-parse HEAD)
export SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct "$commit")
export TZ=UTC LC_ALL=C
umask 022
version=$(sed -n 's/^project(skarnvel_tools VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

# build_set WORK OUT: the four archives and SHA256SUMS of HEAD, built in WORK.
build_set() {
  local work=$1 dest=$2
  rm -rf "$work" "$dest"
  mkdir -p "$work/src" "$dest"
  git -C "$root" archive "$commit" | tar -x -C "$work/src"
  linux_archive x86_64 "" strip "$work" "$dest"
  linux_archive arm64 aarch64-linux-gnu.cmake aarch64-linux-gnu-strip "$work" "$dest"
  linux_archive armhf arm-linux-gnueabihf.cmake arm-linux-gnueabihf-strip "$work" "$dest"
  windows_archive "$work" "$dest"
  (cd "$dest" && sha256sum -- *.tar.gz *.zip >SHA256SUMS)
}

# build WORK NAME TOOLCHAIN TARGETS...: a release build of the programs.
build() {
  local work=$1 name=$2 toolchain=$3
  shift 3
  cmake -S "$work/src" -B "$work/build-$name" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTOOLS_STATIC=ON \
    ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/$toolchain"} >/dev/null
  cmake --build "$work/build-$name" -j"$(nproc)" --target "$@" >/dev/null
}

# pack_tar STAGE ARCHIVE / pack_zip STAGE ARCHIVE: every file of STAGE, time
# stamped with the commit, sorted, owned by 0:0.
stamp() { find "$1" -mindepth 1 -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }
pack_tar() {
  stamp "$1"
  (cd "$1" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort |
    tar --create --format=gnu --no-recursion --owner=0 --group=0 --numeric-owner \
        --mtime="@$SOURCE_DATE_EPOCH" --files-from=- | gzip -9 -n >"$2")
}
pack_zip() {
  stamp "$1"
  rm -f "$2"
  (cd "$1" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort | zip -X -9 -q "$2" -@)
}

linux_archive() {
  local machine=$1 toolchain=$2 strip=$3 work=$4 dest=$5
  local b=$work/build-linux-$machine stage=$work/stage-linux-$machine
  build "$work" "linux-$machine" "$toolchain" setup bulletin
  mkdir -p "$stage"
  install -m 755 -s --strip-program="$strip" "$b/setup/setup" "$b/bulletin/bulletin" "$stage/"
  install -m 644 "$b/man/skarnvel-setup.1" "$b/man/skarnvel-bulletin.1" "$work/src/LICENSE" "$stage/"
  sed -e "s/@PROJECT_VERSION@/$version/g" -e "s/@TOOLS_ARCHIVE_MACHINE@/$machine/g" \
    "$work/src/packaging/linux/README.TXT" >"$stage/README.TXT"
  chmod 644 "$stage/README.TXT"
  pack_tar "$stage" "$dest/skarnvel-tools-$version-linux-$machine.tar.gz"
}

windows_archive() {
  local work=$1 dest=$2
  local b=$work/build-windows stage=$work/stage-windows
  build "$work" windows mingw-w64-x86_64.cmake all  # all that the ZIP installs
  cmake --install "$b" --prefix "$stage" --strip >/dev/null
  find "$stage" -type f -exec chmod 644 {} + -name '*.exe' -exec chmod 755 {} +
  pack_zip "$stage" "$dest/skarnvel-tools-$version-windows-x64.zip"
}

# try_linux_archive ARCHIVE MACHINE: unpacked into an empty folder with the
# test files and nothing else, the static programs run there (in a chroot of
# that folder when run as root; ARM under qemu with no ARM libraries to
# find): bulletin writes the expected VZBG10.TXT, setup given the test keys
# saves the expected CONFIG10.VZ.
try_linux_archive() {
  local archive=$1 machine=$2 bare
  bare=$(mktemp -d)
  tar -xzf "$archive" -C "$bare"
  for program in setup bulletin; do
    file "$bare/$program" | grep -q 'statically linked' ||
      { echo "release.sh: $program in $(basename "$archive") is not statically linked" >&2; exit 1; }
  done
  local fixtures=$root/tests/e2e/fixtures expected=$root/tests/e2e/expected
  cp "$fixtures/USERFILE.VZ" "$fixtures/CONFIG10.VZ" "$bare/"
  local emulator=()
  case $machine in
    arm64) emulator=(qemu-aarch64) ;;
    armhf) emulator=(qemu-arm) ;;
  esac
  for program in bulletin setup; do
    if [ "$machine" = x86_64 ] && [ "$(id -u)" -eq 0 ]; then
      chroot "$bare" "/$program" <"$fixtures/setup_keys" >/dev/null
    else
      (cd "$bare" && env -i "${emulator[@]}" "./$program" <"$fixtures/setup_keys" >/dev/null)
    fi
  done
  cmp -s "$bare/VZBG10.TXT" "$expected/VZBG10.TXT" && cmp -s "$bare/CONFIG10.VZ" "$expected/CONFIG10.VZ" ||
    { echo "release.sh: the programs from $(basename "$archive") wrote wrong files" >&2; exit 1; }
  echo "ok: $(basename "$archive"): static programs; alone in an empty folder they wrote the expected files"
  rm -rf "$bare"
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
ls -l "$out"
