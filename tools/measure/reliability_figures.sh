#!/usr/bin/env bash
# Prints one summary of the reliability figures: fuzzing (a short run of
# scripts/fuzz.sh per target), faults injected and survived, hang-ups,
# signals tried and terminals restored, and the random-key runs.
#
#   tools/measure/reliability_figures.sh [BUILD_DIR] [FUZZ_SECONDS]
#
# BUILD_DIR is a configured build tree (default: build, the default preset;
# build-sanitize for the sanitizers). FUZZ_SECONDS is the fuzzing time per
# target (default 10); 0 leaves fuzzing out. The figures are what the tests
# under tests/reliability print as "[figure] NAME VALUE" lines, added up.
# Exits non-zero when a test or a fuzz target failed.
set -uo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
fuzz_seconds=${2:-10}
case "$fuzz_seconds" in
  '' | *[!0-9]*) echo "reliability_figures.sh: FUZZ_SECONDS must be a whole number" >&2; exit 2 ;;
esac
binaries=(reliability_fault_tests reliability_terminal_tests reliability_input_tests)

if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "reliability_figures.sh: $build is no configured build tree (cmake --preset default)" >&2
  exit 2
fi
cmake --build "$build" --target "${binaries[@]}" >/dev/null || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# Fuzzing first: its summary lines are kept as they are.
fuzz_lines=()
if [ "$fuzz_seconds" -eq 0 ]; then
  fuzz_lines=("not run (FUZZ_SECONDS 0)")
elif [ ! -x scripts/fuzz.sh ]; then
  fuzz_lines=("not run (no scripts/fuzz.sh)")
else
  fuzz_status=0
  scripts/fuzz.sh "$fuzz_seconds" >"$work/fuzz.log" 2>&1 || fuzz_status=$?
  mapfile -t fuzz_lines < <(sed -n 's/^fuzz \(fuzz_[a-z_]*: .*\)$/\1/p' "$work/fuzz.log")
  if [ ${#fuzz_lines[@]} -eq 0 ]; then
    fuzz_lines=("not run (scripts/fuzz.sh ended with status $fuzz_status before any target ran; see below)")
    tail -n 5 "$work/fuzz.log" | sed 's/^/    /' >"$work/fuzz.tail"
  fi
  [ "$fuzz_status" -eq 0 ] || failed=1
fi

# The tests, each binary whole (the slow ones included).
tests_line=""
for b in "${binaries[@]}"; do
  status=0
  "$build/tests/reliability/$b" --gtest_brief=1 >"$work/$b.log" 2>&1 || status=$?
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$work/$b.log" | tail -n 1)
  failures=$(grep -c '^\[  FAILED  \] .* ([0-9]* ms)$' "$work/$b.log")
  tests_line+="${tests_line:+; }$b ${passed:-0} passed, ${failures:-0} failed"
  [ "$status" -eq 0 ] || failed=1
done

# Adds up the figures of all tests.
cat "$work"/reliability_*.log | awk '/^\[figure\] / { sum[$2] += $3 } END { for (k in sum) print k, sum[k] }' >"$work/figures"
fig() { awk -v k="$1" '$1 == k { v = $2 } END { print v + 0 }' "$work/figures"; }
sum_prefix() { awk -v p="$1" 'index($1, p) == 1 { v += $2 } END { print v + 0 }' "$work/figures"; }

echo "=== reliability figures ($build) ==="
echo "fuzzing (scripts/fuzz.sh, ${fuzz_seconds} s per target):"
for line in "${fuzz_lines[@]}"; do echo "  $line"; done
[ -f "$work/fuzz.tail" ] && cat "$work/fuzz.tail"
echo "faults injected: $(sum_prefix faults_injected.), survived: $(sum_prefix faults_survived.)"
for kind in file_steps:"failed write, sync, close or rename of the temporary file" \
            size_limit:"file-size limit at every byte of the new file" \
            broken_output:"standard output a closed pipe or /dev/full" \
            output_writes:"each write to standard output failing in turn"; do
  key=${kind%%:*}
  echo "  $(fig "faults_injected.$key") injected, $(fig "faults_survived.$key") survived: ${kind#*:}"
done
echo "terminal hang-ups: $(fig hangups_tried) tried, $(fig hangups_survived) ended promptly, unsaved, without spinning"
echo "signals (SIGINT, SIGTERM, SIGHUP at each place): $(fig signals_tried) tried, $(fig terminals_restored) terminals restored, $(fig signal_ends_as_documented) ended as documented"
echo "random keys: $(fig storms) storms of $(fig storm_bytes) bytes in $(fig storm_runs) runs of setup:"
echo "  $(fig storm_runs_saved) left through 0 and saved what the menus showed, $(fig storm_runs_broken_off) broken off (255),"
echo "  $(fig storm_runs_number_error) ended by a bad number (106), $(fig storm_runs_at_storm_end) still waiting when the storm was spent,"
echo "  $(fig storm_runs_unexpected) crashed, hung or ended otherwise; $(fig storms_with_failed_checks) storms with a failed check"
echo "tests: $tests_line"
exit "$failed"
