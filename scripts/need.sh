#!/usr/bin/env bash
# Installs with apt-get the Debian packages of whatever is missing.
#
#   scripts/need.sh WHAT:PACKAGE...
#
# WHAT is a command, looked for on PATH, or (when it holds a '/') a file
# that must exist. PACKAGE is what provides it; one package named by several
# pairs is installed once. Nothing is installed, and apt-get is not asked,
# when everything is there.
set -euo pipefail

missing=()
for pair in "$@"; do
  what=${pair%%:*} package=${pair#*:}
  if [[ $what == */* ]]; then
    [ -e "$what" ] && continue
  else
    command -v "$what" >/dev/null && continue
  fi
  [[ " ${missing[*]-} " == *" $package "* ]] || missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] || exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "need.sh: installing ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
