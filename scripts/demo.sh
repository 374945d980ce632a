#!/usr/bin/env bash
# Builds both programs, makes a demo game folder (demo-run/) from the shipped
# samples, writes and shows a bulletin there, then opens setup on it.
set -euo pipefail
cd "$(dirname "$0")/.."

# A build folder of its own, without the tests, so that it needs no test
# package and leaves the settings of build/ alone.
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-demo -j4 --target setup bulletin make_userfile

rm -rf demo-run
mkdir demo-run
cp demo/CONFIG10.VZ demo-run/
chmod u+w demo-run/CONFIG10.VZ
build-demo/demo/make_userfile demo-run/USERFILE.VZ

cd demo-run
../build-demo/bulletin/bulletin
echo "---- VZBG10.TXT ----"
tr -d '\r\f' < VZBG10.TXT
echo "--------------------"
if [ -t 0 ] && [ -t 1 ]; then
  read -r -p "Press Enter to open setup in demo-run/ ..." _
  ../build-demo/setup/setup
  echo "setup ended; demo-run/CONFIG10.VZ now holds:"
  tr -d '\r' < CONFIG10.VZ
else
  echo "(no terminal: setup is not opened)"
fi
