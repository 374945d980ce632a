#!/usr/bin/env bash
# Line and branch coverage of the programs' code by the whole test suite:
# a Debug build with gcov's counters in build-coverage/, every test run, and
# gcovr's summary of console/, setup/, bulletin/ and game_files/ without the
# Windows files (their tests run under wine, where nothing is counted).
# Branches that only an exception or the compiler's unreachable code take
# are left out. About a minute on 15 cores.
#
#   scripts/coverage.sh            a table per file and the summary
#   scripts/coverage.sh --html     also build-coverage/coverage.html
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/need.sh gcovr:gcovr /usr/include/vterm.h:libvterm-dev pkg-config:pkg-config \
  /usr/include/gtest/gtest.h:libgtest-dev
build=build-coverage
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DTOOLS_COVERAGE=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
find "$build" -name '*.gcda' -delete
# The tests run the programs, and parts of themselves, as other accounts
# too. Each counter file is made first, by a run that tests nothing, and
# opened to every account, or those runs would go uncounted.
for tests in $(find "$build/tests" -type f -perm -u+x \( -name '*_tests' -o -name '*_test' \)); do
  "$tests" --gtest_list_tests >/dev/null
done
"$build/setup/setup" --version >/dev/null
"$build/bulletin/bulletin" --version >/dev/null
find "$build" -name '*.gcda' -exec chmod a+rw {} +
if ! ctest --test-dir "$build" -j "$(nproc)" --timeout 300 --output-on-failure >"$build/ctest.log" 2>&1; then
  tail -n 40 "$build/ctest.log"
  echo "coverage.sh: a test failed; no figures (whole log: $build/ctest.log)" >&2
  exit 1
fi
grep -E 'tests passed|Total Test time' "$build/ctest.log"

# gcov words some calls that do not return as returning a
# negative number of times, which gcovr cannot read; those lines are skipped.
report=(--root . --object-directory "$build"
  --filter 'console/' --filter 'setup/' --filter 'bulletin/' --filter 'game_files/'
  --exclude '.*_win32\.(cc|h)$'
  --exclude-throw-branches --exclude-unreachable-branches
  --gcov-ignore-parse-errors)
# The branches per file, with the lines of those not taken, then the totals.
gcovr "${report[@]}" --branches --print-summary "$build"
if [ "${1:-}" = --html ]; then
  gcovr "${report[@]}" --html-details "$build/coverage.html" "$build" >/dev/null
  echo "coverage.sh: $build/coverage.html"
fi
echo "coverage.sh: $SECONDS s in all"
