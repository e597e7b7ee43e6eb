#!/usr/bin/env bash
# run_all.sh -- runs every benchmark of a built benchmark tree and writes
# the figures to bench/RESULTS.md.
#
#   bench/run_all.sh [build-dir]     (default: build-bench beside bench/)
#
# The build must be configured with -DVELO_BUILD_BENCH=ON and built (make
# bench does both).  Every <build>/bin/*_bench runs with
# --benchmark_repetitions, the repetitions of its benchmarks interleaved at
# random, its JSON output (every repetition and the median) kept in
# <build>/bench-results/; velostep_bench runs once more, with the heap
# counter preloaded, to count allocations (a run that times nothing).  Then
# bench/octave_bench.m times the MEX files and the wall-following loop as a
# user calls them, and bench/python_bench.py the engine from Python.
# bench/write_results.m writes the report (python_bench.py's section appended): each figure's
# median and range over the repetitions, each ratio between figures of the
# same run, and the machine's load average before and after.
#
# Environment: BENCH_REPETITIONS (default 5), BENCH_MIN_TIME (seconds per
# repetition, default 0.2), RESULTS (the report, default bench/RESULTS.md).
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build-bench}" && pwd)
reps=${BENCH_REPETITIONS:-5}
min_time=${BENCH_MIN_TIME:-0.2}
results=${RESULTS:-$src/bench/RESULTS.md}
out=$build/bench-results
octave=(octave-cli --norc --no-history)

mkdir -p "$out"
rm -f "$out"/*.json "$out"/*.txt
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

for program in "$build"/bin/*_bench; do
  name=$(basename "$program")
  echo "== $name"
  "$program" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="$min_time" --benchmark_color=false \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json | tee "$out/$name.txt"
done

echo "== velostep_bench, counting heap allocations"
LD_PRELOAD="$build/lib/libheap_count.so" "$build/bin/velostep_bench" | tee "$out/velostep_allocations.txt"

echo "== octave_bench.m"
VELO_BUILD_DIR="$build" VELO_BENCH_OUT="$out/octave_bench.json" VELO_BENCH_REPS="$reps" \
  FUZGRID_BIN="$build/bin/FUZGRID" "${octave[@]}" "$src/bench/octave_bench.m" | tee "$out/octave_bench.txt"

# The engine from Python, where the build made the package (pybind11 found);
# its section is appended to the report below.
if [ -d "$build/python/velotoolkit" ]; then
  echo "== python_bench.py"
  PYTHONPATH="$build/python" BENCH_REPS="$reps" /usr/bin/python3 "$src/bench/python_bench.py" "$build" \
    "$out/python_bench.md"
fi

# The machine and the run, for the report's header.
export BENCH_OUT=$out BENCH_RESULTS=$results BENCH_REPS=$reps BENCH_MIN_TIME=$min_time
export BENCH_CPU=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
export BENCH_CORES=$(grep -c '^processor' /proc/cpuinfo)
export BENCH_DATE=$(date -u '+%Y-%m-%d %H:%M UTC')
export BENCH_LOAD="$load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after"
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
export BENCH_COMPILER=$("${cxx:-c++}" --version | head -n 1)
export BENCH_BUILD_TYPE=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
export BENCH_LTO=$(sed -n 's/^VELO_LTO:[A-Z]*=//p' "$build/CMakeCache.txt")
lapack=$(ldd "$build/bin/svd_bench" 2>/dev/null | sed -n 's/^[[:space:]]*liblapack[^ ]* => \([^ ]*\).*/\1/p')
export BENCH_LAPACK=$( [ -n "$lapack" ] && readlink -f "$lapack" || echo "not linked")

"${octave[@]}" "$src/bench/write_results.m"
if [ -f "$out/python_bench.md" ]; then cat "$out/python_bench.md" >> "$results"; fi
echo "Results in $results"
