#!/usr/bin/env bash
# Builds the benchmarks (Release, no sanitizers) in build/bench and runs every one of them
# in one go, one after another, with the machine they ran on. The figures go to the
# terminal and to build/bench/figures.txt (JSON of each program beside it).
# Usage: bench/run-all.sh [extra Google Benchmark flags, e.g. --benchmark_filter=...]
#        bench/run-all.sh --aims   each aim beside its limit, in a few minutes (see below)
# BENCH_SKIP="bench_a bench_b" leaves programs out ("live_run" the live run of the program,
# bench/live_run.py); BENCH_TIMEOUT (seconds, default 600) stops a program that takes longer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/bench
out=$build/figures.txt

# The module and platform libraries call each other, deeper than the linker's repeated
# pass over them reaches for some programs; one link group settles it for this folder.
link_rule='<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> -Wl,--start-group <LINK_LIBRARIES> -Wl,--end-group'
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVETRA_SANITIZE=OFF -DVETRA_TESTS=OFF \
  -DVETRA_BENCH=ON "-DCMAKE_CXX_LINK_EXECUTABLE=$link_rule" >/dev/null
cmake --build "$build" -- -k 0 >"$build/build.log" 2>&1 || {
  echo "some benchmarks did not build (see $build/build.log):" >&2
  grep -E '^FAILED' "$build/build.log" >&2 || true
}

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
  echo "== Machine"
  echo "date:    $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "cpu:     $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) logical CPUs"
  echo "memory:  $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
  echo "system:  $(. /etc/os-release && echo "$PRETTY_NAME"), kernel $(uname -r)"
  echo "compiler: $(c++ --version | head -1)"
  echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
} | tee "$out"

cd "$work"  # the programs write their scratch files in the temp folder and here

# The aims, each beside its limit in one run: start-up (wall, CPU and instructions) and idle
# resident beside a bare Qt window with one text; resident after 64,000 samples with the
# data table shown; File > Open beside the reader alone and python's csv; the reader, the
# save, the workbook and the PNG beside theirs.
if [ "${1:-}" = --aims ]; then
  run() {  # run NAME [flags]: one program, its lines of figures
    local name=$1
    shift
    echo "== $name $*" | tee -a "$out"
    "$build/$name" --benchmark_out="$build/$name.json" --benchmark_out_format=json "$@" 2>"$build/$name.stderr" \
      | grep -Ev '^(Run on|CPU Caches|  L[123] |Load Average|\*\*\*WARNING|[0-9]{4}-[0-9]{2}-[0-9]{2}T|Running |-----)' \
      | tee -a "$out" || echo "   ($name failed, see $build/$name.stderr)" | tee -a "$out"
    echo "load: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out"
  }
  run bench_process
  if command -v valgrind >/dev/null; then
    echo "== start-up instructions to the first frame (callgrind)" | tee -a "$out"
    count() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'; }
    p=$(count "$build/bench_process" --child-first-frame)
    b=$(count "$build/bare_qt_window" 0 text)
    echo "program $p  bare window with text $b  x_bare_text $(awk -v p="$p" -v b="$b" 'BEGIN { printf "%.2f", p / b }') (aim <= 1.5)" | tee -a "$out"
  fi
  run bench_records --benchmark_filter='Open|Python|Read|Save'
  run bench_reader --benchmark_filter='rows:64000'
  run bench_excel
  echo "== PNG: bench_png against ImageMagick and PIL (bench/png_compare.sh)" | tee -a "$out"
  sh "$root/bench/png_compare.sh" "$build" 5 2>&1 | tee -a "$out"
  echo "== the aims side by side" | tee -a "$out"
  python3 - "$build" <<'PY' | tee -a "$out"
import json, os, sys
build = sys.argv[1]
def bench(prog):
    try:
        with open(os.path.join(build, prog + ".json")) as f:
            return {b["name"]: b for b in json.load(f)["benchmarks"]}
    except (OSError, ValueError, KeyError):
        return {}
def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale
rec, proc = bench("bench_records"), bench("bench_process")
for arg, ext in ((1, "txt"), (2, "csv")):
    o, r, py = rec.get(f"BM_OpenRecordFileQt/{arg}"), rec.get(f"BM_ReadRecords/{arg}"), rec.get("BM_PythonCsvRead/iterations:5/manual_time")
    if o and r:
        line = f"File > Open, 64,000 records, .{ext}: {ms(o):.1f} ms, reader alone {ms(r):.1f} ms: {ms(o) / ms(r):.2f} x the reader (aim <= 2)"
        if py and ext == "csv":
            line += f"; python csv {ms(py):.0f} ms: {ms(py) / ms(o):.1f} x faster (aim >= 4)"
        print(line)
s = proc.get("BM_StartUpBesideBareWindow/iterations:1/manual_time")
if s:
    print(f"start-up: {s['program_ms']:.0f} ms against {s['bare_text_ms']:.0f} ms for the bare window with text: "
          f"{s['x_bare_text']:.2f} x by wall time (aim <= 1.5); CPU {s['program_cpu_ms'] / s['bare_text_cpu_ms']:.2f} x")
i = proc.get("BM_IdleResidentBesideBareWindow/iterations:1/manual_time")
if i:
    print(f"idle resident 5 s after start: {i['program_idle_MB']:.1f} MB against {i['bare_text_idle_MB']:.1f} MB: "
          f"{i['x_bare_text']:.2f} x (aim <= 1.4)")
m = proc.get("BM_ResidentMemory/iterations:1/manual_time")
if m:
    print(f"resident after 64,000 samples, data table shown: {m['after64000_MB']:.1f} MB (aim <= 60)")
PY
  echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out"
  echo "figures written to $out"
  exit 0
fi

for exe in "$build"/bench_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  [ "$name" = bench_png ] && continue  # run by png_compare.sh beside the other encoders
  case " ${BENCH_SKIP:-} " in *" $name "*) echo "== $name: left out (BENCH_SKIP)" | tee -a "$out"; continue ;; esac
  echo "== $name" | tee -a "$out"
  timeout "${BENCH_TIMEOUT:-600}" "$exe" --benchmark_out="$build/$name.json" --benchmark_out_format=json "$@" 2>"$build/$name.stderr" \
    | grep -Ev '^(Run on|CPU Caches|  L[123] |Load Average|\*\*\*WARNING|[0-9]{4}-[0-9]{2}-[0-9]{2}T|Running )' \
    | tee -a "$out" || echo "   ($name failed, see $build/$name.stderr)" | tee -a "$out"
  echo | tee -a "$out"
done

if [ -x "$build/bench_png" ]; then
  echo "== PNG: bench_png against ImageMagick and PIL (bench/png_compare.sh)" | tee -a "$out"
  sh "$root/bench/png_compare.sh" "$build" 2>&1 | tee -a "$out"
  echo | tee -a "$out"
fi
case " ${BENCH_SKIP:-} " in
  *" live_run "*) echo "== live run: left out (BENCH_SKIP)" | tee -a "$out" ;;
  *)
    if [ -x "$build/vetra" ] && [ -x "$build/meter-sim" ]; then
      echo "== live run: bench/live_run.py (the program offscreen, 64,000 samples; several minutes)" | tee -a "$out"
      echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out"
      # LIVE_RUN_ARGS, e.g. "--nice -10" (as root) so the machine's other work delays it less.
      # shellcheck disable=SC2086
      python3 "$root/bench/live_run.py" --vetra "$build/vetra" --sim "$build/meter-sim" ${LIVE_RUN_ARGS:-} 2>&1 | tee -a "$out" ||
        echo "   (live run failed)" | tee -a "$out"
      echo | tee -a "$out"
    fi
    ;;
esac
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out"
echo "figures written to $out"
