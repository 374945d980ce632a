#!/usr/bin/env bash
# Builds the fuzz targets with clang 14 under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-fuzz/) and runs each for a bounded time on
# a copy of its seed corpus. Prints one summary line per target and exits
# non-zero when any target found a crash, a broken property, a leak or a hang;
# the inputs that did are kept under fuzz/findings/<target>/.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]     (default 60)
#
# FUZZ_TARGETS="fuzz_key_input ..." runs only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-60}
case "$seconds" in
  '' | *[!0-9]*) echo "fuzz.sh: the time per target must be a whole number of seconds" >&2; exit 2 ;;
esac
targets=(${FUZZ_TARGETS:-fuzz_config_loader fuzz_player_file fuzz_key_input})

scripts/need.sh clang++-14:clang-14 /usr/lib/llvm-14/lib/libFuzzer.a:libfuzzer-14-dev \
  /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.asan-x86_64.a:libclang-rt-14-dev

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DTOOLS_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build build-fuzz --parallel 4 --target "${targets[@]}" >/dev/null

# Working files of the targets go to memory where it can be had.
work=$(mktemp -d -p "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")" fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Largest input per target: the player file needs room for 200 records and
# a little beyond; the key stream fills up to a 64 KiB pipe.
max_len() {
  case "$1" in
    fuzz_config_loader) echo 4096 ;;
    fuzz_player_file) echo 36000 ;;
    fuzz_key_input) echo 8192 ;;
  esac
}

failed=0
summary=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  corpus="$work/corpus/$name"
  artifacts="$work/artifacts/$name"
  mkdir -p "$corpus" "$artifacts" "$work/tmp/$name"
  cp fuzz/corpus/"$name"/* "$corpus"/
  log="$work/$name.log"
  status=0
  started=$SECONDS
  TMPDIR="$work/tmp/$name" "build-fuzz/fuzz/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$target")" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || status=$?

  took=$((SECONDS - started))
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # Slow units are kept by libFuzzer for information; they are no finding.
  findings=$(find "$artifacts" -type f ! -name 'slow-unit-*' | wc -l)
  if [ "$status" -ne 0 ] && [ "$findings" -eq 0 ]; then findings=1; fi
  if [ "$findings" -gt 0 ]; then
    failed=1
    mkdir -p "fuzz/findings/$name"
    find "$artifacts" -type f ! -name 'slow-unit-*' -exec cp {} "fuzz/findings/$name/" \;
    cp "$log" "fuzz/findings/$name/$target.log"
    echo "--- $target: end of its log (whole log in fuzz/findings/$name/$target.log) ---"
    grep -v '^#[0-9]' "$log" | tail -n 40
  fi
  summary+=("fuzz $target: ${executions:-0} executions in ${took} s, $findings findings (exit status $status)")
done

echo "--- fuzz summary ---"
printf '%s\n' "${summary[@]}"
[ "$failed" -eq 0 ] || { echo "fuzz.sh: findings kept under $root/fuzz/findings/" >&2; exit 1; }
