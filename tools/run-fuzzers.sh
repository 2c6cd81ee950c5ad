#!/usr/bin/env bash
# Builds the fuzzers (tests/fuzz, clang 14 with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for a bounded time.
# Exits non-zero when a fuzzer finds a crash, a sanitizer report, a leak, a hang or a broken
# invariant; the input that did it is left in build/fuzz/findings/<name>/.
#
#   VETRA_FUZZ_SECONDS   seconds per fuzzer (default 30)
#   VETRA_FUZZ_JOBS      parallel processes per fuzzer (default 1)
#   VETRA_FUZZ_PARALLEL  fuzzers run at once (default: the core count / VETRA_FUZZ_JOBS)
#   VETRA_FUZZ_ONLY      space-separated fuzzer names to run (default: all), e.g. "reply clock"
#
# Each fuzzer starts from its seed corpus (tests/fuzz/corpus/<name>/) and keeps what it
# learns in build/fuzz/corpus/<name>/, so later runs go on from there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${VETRA_FUZZ_SECONDS:-30}
jobs=${VETRA_FUZZ_JOBS:-1}
build=$root/build/fuzz

if [ -f tools/deps.sh ]; then
  . tools/deps.sh
  vetra_ensure_packages cmake ninja-build clang-14 libclang-rt-14-dev
fi

[ -f "$build/build.ninja" ] || cmake -S tests/fuzz -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

names=()
for src in tests/fuzz/fuzz_*.cpp; do
  n=$(basename "$src" .cpp)
  names+=("${n#fuzz_}")
done
if [ -n "${VETRA_FUZZ_ONLY:-}" ]; then
  names=($VETRA_FUZZ_ONLY)
fi

# Fuzzers run side by side, as many at once as there are cores (each job is one core).
cores=$(nproc 2>/dev/null || echo 1)
parallel=${VETRA_FUZZ_PARALLEL:-$(( cores / jobs ))}
[ "$parallel" -ge 1 ] || parallel=1
results=$build/results
rm -rf "$results"
mkdir -p "$results"

run_one() {
  local name=$1
  local bin=$build/fuzz_$name
  local seeds=$root/tests/fuzz/corpus/$name
  local work=$build/corpus/$name
  local findings=$build/findings/$name
  local logs=$build/logs/$name
  if [ ! -x "$bin" ]; then
    echo "run-fuzzers: no fuzzer $name" >"$results/$name.fail"
    return
  fi
  mkdir -p "$work" "$findings" "$logs" "$seeds"
  rm -f "$logs"/*.log
  # A unit that runs a minute is a hang (they take milliseconds; the margin is for a loaded
  # machine).
  local args=(-max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$findings/")
  case $name in
    # Every record after a completed download redraws the chart and every real-time value
    # refills the table, as the program does: long inputs cost quadratic time and teach
    # nothing new.
    receive) args+=(-max_len=1024) ;;
    reply) args+=(-max_len=600) ;;
  esac
  local status=0
  if [ "$jobs" -gt 1 ]; then
    # One log per job; libFuzzer writes them to the working folder.
    (cd "$logs" && "$bin" "${args[@]}" -jobs="$jobs" -workers="$jobs" "$work" "$seeds" \
      >"$logs/main.log" 2>&1) || status=$?
  else
    "$bin" "${args[@]}" "$work" "$seeds" >"$logs/fuzz-0.log" 2>&1 || status=$?
  fi
  local execs
  execs=$(cat "$logs"/fuzz-*.log 2>/dev/null | awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  if grep -qE '^==[0-9]+==ERROR|^SUMMARY: |runtime error:|Test unit written' "$logs"/*.log 2>/dev/null || [ "$status" -ne 0 ]; then
    {
      echo "FUZZ $name: FINDING after $execs executions (exit $status); input in $findings/"
      grep -hE -m5 '==ERROR|runtime error:|SUMMARY:|Test unit written' "$logs"/*.log || true
    } >"$results/$name.fail"
  else
    echo "FUZZ $name: ok, $execs executions in ${seconds}s x $jobs" >"$results/$name.ok"
  fi
}

running=0
for name in "${names[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$name" &
  running=$((running + 1))
done
wait

failed=()
for name in "${names[@]}"; do
  if [ -f "$results/$name.ok" ]; then
    cat "$results/$name.ok"
  else
    cat "$results/$name.fail" 2>/dev/null || echo "FUZZ $name: no result"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "run-fuzzers: findings in: ${failed[*]}" >&2
  exit 1
fi
