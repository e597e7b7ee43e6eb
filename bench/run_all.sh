#!/usr/bin/env bash
# run_all.sh -- runs every benchmark of a built benchmark tree and writes
# the figures to bench/RESULTS.md.
#
#   bench/run_all.sh [build-dir]     (default: build-bench beside bench/)
#
# The build must be configured with -DVELO_BUILD_BENCH=ON and built (make
# bench does both).  Every <build>/bin/*_bench runs with
# --benchmark_repetitions and median aggregates, its JSON output kept in
# <build>/bench-results/; then bench/octave_bench.m times the MEX files
# against the Octave code.  The report takes the median of each figure and
# its ratio to the reference measured in the same run.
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
  "$program" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_min_time="$min_time" --benchmark_color=false \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json | tee "$out/$name.txt"
done

echo "== octave_bench.m"
VELO_BUILD_DIR="$build" VELO_BENCH_OUT="$out/octave_bench.json" VELO_BENCH_REPS="$reps" \
  "${octave[@]}" "$src/bench/octave_bench.m" | tee "$out/octave_bench.txt"

# The machine and the run, for the report's header.
export BENCH_OUT=$out BENCH_RESULTS=$results BENCH_REPS=$reps BENCH_MIN_TIME=$min_time
export BENCH_CPU=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
export BENCH_CORES=$(grep -c '^processor' /proc/cpuinfo)
export BENCH_DATE=$(date -u '+%Y-%m-%d %H:%M UTC')
export BENCH_LOAD="$load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after"
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
export BENCH_COMPILER=$("${cxx:-c++}" --version | head -n 1)
export BENCH_BUILD_TYPE=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

# The report is written by Octave, which reads the JSON files.
report=$out/write_results.m
cat > "$report" <<'OCTAVE'
1; % Writes the benchmark report from the JSON files of one run.

function b = medians (file)
  % The median aggregates of a Google Benchmark JSON file, as a struct
  % array with fields name (run name), ns (real time per iteration in ns)
  % and counters (a struct of the other numeric fields); empty when the
  % file is missing.
  b = struct ("name", {}, "ns", {}, "counters", {});
  if ! exist (file, "file")
    return;
  end
  runs = jsondecode (fileread (file)).benchmarks;
  if isstruct (runs)
    runs = num2cell (runs);
  end
  scale = struct ("ns", 1, "us", 1e3, "ms", 1e6, "s", 1e9);
  known = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", ...
           "repetitions", "threads", "aggregate_name", "aggregate_unit", "real_time", ...
           "cpu_time", "time_unit", "iterations", "repetition_index"};
  for n = 1:numel (runs)
    run = runs{n};
    if ! isfield (run, "aggregate_name") || ! strcmp (run.aggregate_name, "median")
      continue;
    end
    counters = struct ();
    for f = fieldnames (run)'
      if ! any (strcmp (f{1}, known)) && isnumeric (run.(f{1}))
        counters.(f{1}) = run.(f{1});
      end
    end
    b(end + 1) = struct ("name", run.run_name, "ns", run.real_time * scale.(run.time_unit), ...
                         "counters", counters);
  end
end

function t = ns_of (b, name)
  % The median time of the named benchmark in ns; NaN when it did not run.
  k = find (strcmp ({b.name}, name), 1);
  t = NaN;
  if ! isempty (k)
    t = b(k).ns;
  end
end

function v = counter_of (b, name, counter)
  k = find (strcmp ({b.name}, name), 1);
  v = NaN;
  if ! isempty (k) && isfield (b(k).counters, counter)
    v = b(k).counters.(counter);
  end
end

function s = duration (ns)
  % A time in the unit that suits it.
  if isnan (ns)
    s = "-";
  elseif ns < 1e3
    s = sprintf ("%.1f ns", ns);
  elseif ns < 1e6
    s = sprintf ("%.2f us", ns / 1e3);
  else
    s = sprintf ("%.2f ms", ns / 1e6);
  end
end

function s = ratio (a, b)
  if isnan (a) || isnan (b)
    s = "-";
  else
    s = sprintf ("%.2f", a / b);
  end
end

function s = met (ok)
  if ok
    s = "yes";
  else
    s = "**no**";
  end
end

function lines = checks (file)
  % What a benchmark program printed before its table, its timings left
  % out: its checks.
  lines = {};
  if ! exist (file, "file")
    return;
  end
  for l = strsplit (fileread (file), "\n")
    if isempty (l{1}) || any (strncmp (l{1}, {"---", "Benchmark", "20"}, 3))
      if strncmp (l{1}, "---", 3)
        break;
      end
      continue;
    end
    if strncmp (l{1}, "Running ", 8) || ! isempty (strfind (l{1}, "per call"))
      continue;
    end
    lines{end + 1} = l{1};
  end
end

out = getenv ("BENCH_OUT");
velo = medians (fullfile (out, "velostep_bench.json"));
fuzzy = medians (fullfile (out, "fuzzy_bench.json"));
range = medians (fullfile (out, "rangepair_bench.json"));
matrix = medians (fullfile (out, "matrix_eigen_bench.json"));
oct = jsondecode (fileread (fullfile (out, "octave_bench.json")));

step_ns = ns_of (velo, "BM_VehicleStep");
fused_ns = ns_of (velo, "BM_FusedStep");
ours_ns = ns_of (fuzzy, "BM_FuzzyController");
fl_ns = ns_of (fuzzy, "BM_Fuzzylite");
mex_ns = 1e9 * oct.velostep_mex_s;
empty_ns = 1e9 * oct.empty_mex_s;
vref_ns = 1e9 * oct.velostep_ref_s;
rmex_ns = 1e9 * oct.rangepair_mex_s;
rref_ns = 1e9 * oct.rangepair_ref_s;

f = fopen (getenv ("BENCH_RESULTS"), "w");
fprintf (f, "# Benchmark results\n\n");
fprintf (f, "Written by `make bench` (bench/run_all.sh); do not edit by hand.\n\n");
fprintf (f, "- Machine: %s, %s cores (logical CPUs in /proc/cpuinfo)\n", getenv ("BENCH_CPU"), getenv ("BENCH_CORES"));
fprintf (f, "- Date: %s\n", getenv ("BENCH_DATE"));
fprintf (f, "- Load average (1, 5, 15 min): %s\n", getenv ("BENCH_LOAD"));
fprintf (f, "- Compiler: %s, build type %s; GNU Octave %s\n", getenv ("BENCH_COMPILER"), getenv ("BENCH_BUILD_TYPE"), oct.octave);
fprintf (f, "- Every C++ figure is the median of %s repetitions of at least %s s (Google Benchmark, real time per iteration); every Octave figure the median of %s timed loops (tic/toc). Each ratio is taken between figures of this same run. (Debian's Google Benchmark library calls itself a debug build in its output; that concerns the timing harness, not the code timed.)\n\n", getenv ("BENCH_REPS"), getenv ("BENCH_MIN_TIME"), getenv ("BENCH_REPS"));

fprintf (f, "## Goals\n\n| Goal | Figure | Met |\n|---|---|---|\n");
fprintf (f, "| VEHICLE_STEP within 2x of the fused step | %sx | %s |\n", ratio (step_ns, fused_ns), met (step_ns <= 2 * fused_ns));
fprintf (f, "| velostep.mex within 1.5x of the empty MEX floor | %sx | %s |\n", ratio (mex_ns, empty_ns), met (mex_ns <= 1.5 * empty_ns));
fprintf (f, "| velostep.mex at least 50x faster than the Octave code | %sx | %s |\n", ratio (vref_ns, mex_ns), met (vref_ns >= 50 * mex_ns));
fprintf (f, "| rangepair.mex at least 50x faster than the Octave code, 20 walls and 20 arcs | %sx | %s |\n", ratio (rref_ns, rmex_ns), met (rref_ns >= 50 * rmex_ns));
fprintf (f, "| FuzzyController at least 10x faster per evaluation than fuzzylite | %sx | %s |\n\n", ratio (fl_ns, ours_ns), met (fl_ns >= 10 * ours_ns));

fprintf (f, "## velostep: the model step (C++)\n\n");
fprintf (f, "One call of each with the same robot, state and inputs; both were first checked to give bit-identical states over 1000 periods.\n\n");
fprintf (f, "| Step | Median per call | Ratio to the fused step | Heap allocations per call |\n|---|---|---|---|\n");
fprintf (f, "| VEHICLE_STEP (matrix library) | %s | %s | %g |\n", duration (step_ns), ratio (step_ns, fused_ns), counter_of (velo, "BM_VehicleStep", "allocs_call"));
fprintf (f, "| fused step (plain doubles) | %s | 1.00 | %g |\n\n", duration (fused_ns), counter_of (velo, "BM_FusedStep", "allocs_call"));

fprintf (f, "## velostep in Octave\n\n");
fprintf (f, "The same inputs in every call; velostep.mex and bench/velostep_ref.m were first checked on %d random draws (largest difference %g ulps).\n\n", oct.velostep_check_draws, oct.velostep_check_ulps);
fprintf (f, "| Function | Calls per loop | Median per call | Ratio to velostep.mex |\n|---|---|---|---|\n");
fprintf (f, "| velostep.mex | %d | %s | 1.00 |\n", oct.velostep_calls, duration (mex_ns));
fprintf (f, "| empty_mex (the host's floor: five inputs, a 7 x 1 result) | %d | %s | %s |\n", oct.velostep_calls, duration (empty_ns), ratio (empty_ns, mex_ns));
fprintf (f, "| velostep_ref.m (Octave code) | %d | %s | %s |\n\n", oct.velostep_ref_calls, duration (vref_ns), ratio (vref_ns, mex_ns));

fprintf (f, "## rangepair: one measurement by map size (C++)\n\n");
fprintf (f, "A whole gateway call through the standalone host, and SENSOR_PAIR_MEASURE alone on the same map (the world tables loaded once); 16 seeded poses in turn.\n\n");
fprintf (f, "| Walls | Arcs | Gateway call | SENSOR_PAIR_MEASURE | Ratio gateway / measurement | Valid |\n|---|---|---|---|---|---|\n");
for walls = [1, 5, 20]
  for arcs = [0, 5, 20]
    suffix = sprintf ("/walls:%d/arcs:%d", walls, arcs);
    g = ns_of (range, ["BM_RangepairGateway" suffix]);
    m = ns_of (range, ["BM_SensorPairMeasure" suffix]);
    fprintf (f, "| %d | %d | %s | %s | %s | %.2f |\n", walls, arcs, duration (g), duration (m), ratio (g, m), ...
             counter_of (range, ["BM_SensorPairMeasure" suffix], "valid"));
  end
end
fprintf (f, "\n## rangepair in Octave, 20 walls and 20 arcs\n\n");
fprintf (f, "rangepair.mex and bench/rangepair_ref.m were first checked at %d random poses (largest difference %g ulps, same validity).\n\n", oct.rangepair_check_poses, oct.rangepair_check_ulps);
fprintf (f, "| Function | Calls per loop | Median per call | Ratio to rangepair.mex |\n|---|---|---|---|\n");
fprintf (f, "| rangepair.mex | %d | %s | 1.00 |\n", oct.rangepair_calls, duration (rmex_ns));
fprintf (f, "| rangepair_ref.m (Octave code) | %d | %s | %s |\n\n", oct.rangepair_ref_calls, duration (rref_ns), ratio (rref_ns, rmex_ns));

fprintf (f, "## FUZGRID: FuzzyController against fuzzylite\n\n");
fprintf (f, "fuzzylite set up as the same Mamdani controller: the seven sets (triangles, ramps for the shoulders), the 49 rules, minimum for conjunction and implication, maximum for aggregation, and a centroid over the same 21 sample points -1, -0.9, ..., 1 (fuzzylite's midpoint centroid with resolution 21 over the output range [-1.05, 1.05]). All scales 1; per evaluation walks the 41 x 41 grid.\n\n");
fprintf (f, "| Work | FuzzyController | fuzzylite | Ratio fuzzylite / FuzzyController |\n|---|---|---|---|\n");
fprintf (f, "| one evaluation | %s | %s | %s |\n", duration (ours_ns), duration (fl_ns), ratio (fl_ns, ours_ns));
ours_t = ns_of (fuzzy, "BM_FuzzyControllerTable");
fl_t = ns_of (fuzzy, "BM_FuzzyliteTable");
fprintf (f, "| the 41 x 41 table | %s | %s | %s |\n\n", duration (ours_t), duration (fl_t), ratio (fl_t, ours_t));
fprintf (f, "Largest difference of the two tables: %.3g.\n\n", counter_of (fuzzy, "BM_FuzzyliteTable", "max_abs_diff"));

fprintf (f, "## NUMBRA against Eigen 3.4 at small orders\n\n");
fprintf (f, "The same seeded well-conditioned n x n matrices; the results of both libraries were first checked to agree within 8 n ulps of their largest element. Eigen with run-time sizes (MatrixXd) and, for orders 2 to 4, sizes fixed at compile time.\n\n");
for op = {"multiply", "inverse"}
  fprintf (f, "| %s, order | NUMBRA | Eigen MatrixXd | Ratio NUMBRA / Eigen | Eigen fixed size | Ratio NUMBRA / fixed |\n|---|---|---|---|---|---|\n", op{1});
  for n = [2, 3, 4, 6, 8, 16]
    a = ns_of (matrix, sprintf ("%s/numbra/%d", op{1}, n));
    e = ns_of (matrix, sprintf ("%s/eigen/%d", op{1}, n));
    x = ns_of (matrix, sprintf ("%s/eigen_fixed/%d", op{1}, n));
    fprintf (f, "| %d | %s | %s | %s | %s | %s |\n", n, duration (a), duration (e), ratio (a, e), duration (x), ratio (a, x));
  end
  fprintf (f, "\n");
end

% Every other benchmark program (the singular value decomposition's, for one).
known = {"velostep_bench", "fuzzy_bench", "rangepair_bench", "matrix_eigen_bench", "octave_bench"};
for file = dir (fullfile (out, "*_bench.json"))'
  [~, name] = fileparts (file.name);
  if any (strcmp (name, known))
    continue;
  end
  % Names of the form <operation>/<library>/<size> get the ratio to
  % NUMBRA's figure of the same operation and size.
  fprintf (f, "## %s\n\n| Benchmark | Median | Ratio to NUMBRA | Counters |\n|---|---|---|---|\n", name);
  b = medians (fullfile (out, file.name));
  for r = b
    c = "";
    for k = fieldnames (r.counters)'
      c = [c, sprintf("%s = %.3g; ", k{1}, r.counters.(k{1}))];
    end
    parts = strsplit (r.name, "/");
    numbra = NaN;
    if numel (parts) == 3
      numbra = ns_of (b, strjoin ({parts{1}, "numbra", parts{3}}, "/"));
    end
    fprintf (f, "| %s | %s | %s | %s |\n", r.name, duration (r.ns), ratio (r.ns, numbra), strtrim (c));
  end
  fprintf (f, "\n");
end

fprintf (f, "## Checks made before timing\n\nWhat each program printed before it timed anything.\n\n");
for file = dir (fullfile (out, "*_bench.txt"))'
  lines = checks (fullfile (out, file.name));
  if ! isempty (lines)
    fprintf (f, "%s:\n\n```\n%s\n```\n\n", strrep (file.name, ".txt", ""), strjoin (lines, "\n"));
  end
end
fclose (f);
OCTAVE
"${octave[@]}" "$report"
echo "Results in $results"
