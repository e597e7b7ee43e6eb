1; % write_results.m -- writes bench/RESULTS.md from the JSON files of one
   % run of bench/run_all.sh, which sets the environment: BENCH_OUT (the
   % folder of the JSON and text files), BENCH_RESULTS (the report), and
   % the machine's and the run's particulars (BENCH_CPU, BENCH_CORES,
   % BENCH_DATE, BENCH_LOAD, BENCH_COMPILER, BENCH_BUILD_TYPE, BENCH_LTO,
   % BENCH_LAPACK, BENCH_REPS, BENCH_MIN_TIME).

function b = figures (file)
  % The benchmarks of a Google Benchmark JSON file, as a struct array with
  % fields name (run name), ns (median real time per iteration in ns), lo
  % and hi (the fastest and the slowest repetition) and counters (the
  % median's other numeric fields); empty when the file is missing.
  b = struct ('name', {}, 'ns', {}, 'lo', {}, 'hi', {}, 'counters', {});
  if ~exist (file, 'file')
    return;
  end
  runs = jsondecode (fileread (file)).benchmarks;
  if isstruct (runs)
    runs = num2cell (runs);
  end
  scale = struct ('ns', 1, 'us', 1e3, 'ms', 1e6, 's', 1e9);
  known = {'name', 'family_index', 'per_family_instance_index', 'run_name', 'run_type', ...
           'repetitions', 'threads', 'aggregate_name', 'aggregate_unit', 'real_time', ...
           'cpu_time', 'time_unit', 'iterations', 'repetition_index'};
  times = struct ();
  for n = 1:numel (runs)
    run = runs{n};
    if strcmp (run.run_type, 'iteration')
      key = matlab.lang.makeValidName (run.run_name);
      t = run.real_time * scale.(run.time_unit);
      if isfield (times, key)
        times.(key)(end + 1) = t;
      else
        times.(key) = t;
      end
    end
  end
  for n = 1:numel (runs)
    run = runs{n};
    if ~isfield (run, 'aggregate_name') || ~strcmp (run.aggregate_name, 'median')
      continue;
    end
    counters = struct ();
    for f = fieldnames (run)'
      if ~any (strcmp (f{1}, known)) && isnumeric (run.(f{1}))
        counters.(f{1}) = run.(f{1});
      end
    end
    all_times = times.(matlab.lang.makeValidName (run.run_name));
    b(end + 1) = struct ('name', run.run_name, 'ns', run.real_time * scale.(run.time_unit), ...
                         'lo', min (all_times), 'hi', max (all_times), 'counters', counters);
  end
end

function f = figure_of (b, name)
  % The named benchmark; a NaN figure when it did not run.
  k = find (strcmp ({b.name}, name), 1);
  f = struct ('name', name, 'ns', NaN, 'lo', NaN, 'hi', NaN, 'counters', struct ());
  if ~isempty (k)
    f = b(k);
  end
end

function v = counter_of (b, name, counter)
  f = figure_of (b, name);
  v = NaN;
  if isfield (f.counters, counter)
    v = f.counters.(counter);
  end
end

function s = duration (ns)
  % A time in the unit that suits it.
  if isnan (ns)
    s = '-';
  elseif ns < 1e3
    s = sprintf ('%.1f ns', ns);
  elseif ns < 1e6
    s = sprintf ('%.2f us', ns / 1e3);
  else
    s = sprintf ('%.2f ms', ns / 1e6);
  end
end

function s = timed (f)
  % A C++ figure: its median and, in brackets, its range.
  if isnan (f.ns)
    s = '-';
  else
    s = sprintf ('%s (%s - %s)', duration (f.ns), duration (f.lo), duration (f.hi));
  end
end

function s = seconds_spread (x)
  % An Octave figure in seconds per call: median (range).
  s = sprintf ('%s (%s - %s)', duration (1e9 * x.median), duration (1e9 * x.min), duration (1e9 * x.max));
end

function s = ratio_spread (x)
  s = sprintf ('%.2f (%.2f - %.2f)', x.median, x.min, x.max);
end

function s = ratio (a, b)
  if isnan (a) || isnan (b)
    s = '-';
  else
    s = sprintf ('%.2f', a / b);
  end
end

function s = met (ok)
  if ok
    s = 'yes';
  else
    s = '**no**';
  end
end

function lines = checks (file)
  % What a benchmark program printed before its table, its timings left
  % out: its checks.
  lines = {};
  if ~exist (file, 'file')
    return;
  end
  for l = strsplit (fileread (file), "\n")
    if isempty (l{1}) || any (strncmp (l{1}, {'---', 'Benchmark', '20'}, 3))
      if strncmp (l{1}, '---', 3)
        break;
      end
      continue;
    end
    if strncmp (l{1}, 'Running ', 8) || strncmp (l{1}, 'repetition ', 11) || ~isempty (strfind (l{1}, 'per call'))
      continue;
    end
    lines{end + 1} = l{1};
  end
end

out = getenv ('BENCH_OUT');
velo = figures (fullfile (out, 'velostep_bench.json'));
fuzzy = figures (fullfile (out, 'fuzzy_bench.json'));
range = figures (fullfile (out, 'rangepair_bench.json'));
matrix = figures (fullfile (out, 'matrix_eigen_bench.json'));
svd = figures (fullfile (out, 'svd_bench.json'));
loop = figures (fullfile (out, 'loop_bench.json'));
oct = jsondecode (fileread (fullfile (out, 'octave_bench.json')));
s = oct.seconds;
q = oct.ratio;
allocations = regexp (fileread (fullfile (out, 'velostep_allocations.txt')), ...
                      'VEHICLE_STEP ([0-9.]+), fused step ([0-9.]+)', 'tokens', 'once');

loop_now = figure_of (loop, 'BM_Loop/now');
loop_before = figure_of (loop, 'BM_Loop/before');
measure_now = figure_of (loop, 'BM_PartMeasure/now');
measure_before = figure_of (loop, 'BM_PartMeasure/before');
step_now = figure_of (loop, 'BM_PartStep/now');
step_before = figure_of (loop, 'BM_PartStep/before');
lookup_part = figure_of (loop, 'BM_PartLookup');
loop_contact = figure_of (loop, 'BM_Loop/now_with_contact');
contact_now = figure_of (loop, 'BM_PartContact/now');
contact_before = figure_of (loop, 'BM_PartContact/before');
step = figure_of (velo, 'BM_VehicleStep');
fused = figure_of (velo, 'BM_FusedStep');
ours = figure_of (fuzzy, 'BM_FuzzyController');
fl = figure_of (fuzzy, 'BM_Fuzzylite');

f = fopen (getenv ('BENCH_RESULTS'), 'w');
fprintf (f, '# Benchmark results\n\n');
fprintf (f, 'Written by `make bench` (bench/run_all.sh, bench/write_results.m); do not edit by hand.\n\n');
fprintf (f, '- Machine: %s, %s cores (logical CPUs in /proc/cpuinfo)\n', getenv ('BENCH_CPU'), getenv ('BENCH_CORES'));
fprintf (f, '- Date: %s\n', getenv ('BENCH_DATE'));
fprintf (f, '- Load average (1, 5, 15 min): %s\n', getenv ('BENCH_LOAD'));
fprintf (f, '- Compiler: %s, build type %s, link-time optimisation %s; GNU Octave %s; LAPACK: %s\n', ...
         getenv ('BENCH_COMPILER'), getenv ('BENCH_BUILD_TYPE'), getenv ('BENCH_LTO'), oct.octave, getenv ('BENCH_LAPACK'));
fprintf (f, ['- Every C++ figure is the median of %s repetitions of at least %s s (Google Benchmark, real time per ' ...
             'iteration, the repetitions of a program''s benchmarks interleaved at random), with the fastest and ' ...
             'the slowest repetition in brackets. Every Octave figure is the median of %d repetitions of a timed ' ...
             'loop of direct calls at script level (tic/toc), with its range; one repetition times every loop ' ...
             'once, so each Octave ratio is taken within one repetition and given as median and range. Heap ' ...
             'allocations are counted in a run of their own (a counter preloaded into a run that times ' ...
             'nothing). (Debian''s Google Benchmark library calls itself a debug build in its output; that ' ...
             'concerns the timing harness, not the code timed.)\n\n'], ...
         getenv ('BENCH_REPS'), getenv ('BENCH_MIN_TIME'), oct.reps);

fprintf (f, '## Goals\n\n| Goal | Figure: median (range) | Met |\n|---|---|---|\n');
fprintf (f, '| The user''s loop with the compiled look-up at least 2x faster than with the Octave look-up | %sx | %s |\n', ...
         ratio_spread (q.loop_speedup_compiled_lookup), met (q.loop_speedup_compiled_lookup.median >= 2));
fprintf (f, '| The one-call loop at least 15x faster per step than the Octave loop | %sx | %s |\n', ...
         ratio_spread (q.loop_speedup_one_call), met (q.loop_speedup_one_call.median >= 15));
fprintf (f, '| VEHICLE_STEP within 3x of the fused step (C++) | %sx | %s |\n', ratio (step.ns, fused.ns), ...
         met (step.ns <= 3 * fused.ns));
fprintf (f, '| velostep.mex within 1.3x of the empty MEX with the same inputs and output | %sx | %s |\n', ...
         ratio_spread (q.velostep_to_floor), met (q.velostep_to_floor.median <= 1.3));
fprintf (f, '| velostep.mex within 1.3x of the empty MEX, both called inside a function | %sx | %s |\n', ...
         ratio_spread (q.velostep_to_floor_in_function), met (q.velostep_to_floor_in_function.median <= 1.3));
fprintf (f, '| velostep.mex at least 50x faster than the Octave code | %sx | %s |\n', ...
         ratio_spread (q.velostep_ref_to_velostep), met (q.velostep_ref_to_velostep.median >= 50));
fprintf (f, '| rangepair.mex at least 50x faster than the Octave code, 20 walls and 20 arcs | %sx | %s |\n', ...
         ratio_spread (q.rangepair_ref_to_rangepair), met (q.rangepair_ref_to_rangepair.median >= 50));
fprintf (f, '| The compiled loop on the demo''s settings at least 2.5x faster per step than before (C++) | %sx | %s |\n', ...
         ratio (loop_before.ns, loop_now.ns), met (loop_before.ns >= 2.5 * loop_now.ns));
fprintf (f, '| SENSOR_PAIR_MEASURE at least 2x faster than before on the demo map (C++) | %sx | %s |\n', ...
         ratio (measure_before.ns, measure_now.ns), met (measure_before.ns >= 2 * measure_now.ns));
fprintf (f, '| rangepair.mex within 1.3x of the empty MEX with the same inputs and outputs, 20 walls and 20 arcs | %sx | %s |\n', ...
         ratio_spread (q.rangepair_to_floor), met (q.rangepair_to_floor.median <= 1.3));
fprintf (f, '| wall_following''s cost before the first step under 0.2 ms (a run of horizon 0) | %s | %s |\n', ...
         seconds_spread (s.wall_following_horizon0), met (s.wall_following_horizon0.median < 0.2e-3));
fprintf (f, '| A long run''s peak memory below twice its log (%g s, a log of %.1f MB) | %.2fx the log | %s |\n', ...
         oct.long_run_horizon, oct.long_run_log_bytes / 1e6, oct.long_run_peak_bytes / oct.long_run_log_bytes, ...
         met (oct.long_run_peak_bytes < 1.9 * oct.long_run_log_bytes));
fprintf (f, '| FuzzyController at least 10x faster per evaluation than fuzzylite | %sx | %s |\n\n', ...
         ratio (fl.ns, ours.ns), met (fl.ns >= 10 * ours.ns));

fprintf (f, '## The user''s loop: wall following on the demo''s settings\n\n');
fprintf (f, ['The room of the demo, its robot and controller (wall_following''s defaults, FUZGRID''s table of scales ' ...
             '1 1 1 times DeltawMax); %d steps per timed run of an Octave loop, %d calls of %d steps of a ' ...
             'compiled one. Before timing, every loop was checked to give the same log bit for bit. "The ' ...
             'Octave loop" is the loop of the original example script (tests/reference/wall_loop_ref.m), with ' ...
             'lut_lookup resolving first to the Octave code (tests/reference/lut_lookup_ref.m, as before the ' ...
             'compiled look-up) and then to lut_lookup.mex; wall_following''s engines are the toolkit function ' ...
             'as a user calls it (the table passed in, so no FUZGRID run is timed).\n\n'], ...
         oct.loop_steps, oct.one_call_calls, oct.one_call_steps);
fprintf (f, '| Loop | Per step: median (range) | Steps per second | Speed-up over the Octave loop with the Octave look-up |\n|---|---|---|---|\n');
speedup = @(name) ratio_spread (struct ('median', median (s.loop_octave_lookup.all ./ s.(name).all), ...
                                         'min', min (s.loop_octave_lookup.all ./ s.(name).all), ...
                                         'max', max (s.loop_octave_lookup.all ./ s.(name).all)));
loops = {'loop_octave_lookup', 'The Octave loop, Octave look-up (before)';
         'loop_compiled_lookup', 'The Octave loop, compiled look-up';
         'loop_one_call', 'The one-call loop (wall_loop)';
         'wall_following_octave', 'wall_following, engine ''octave''';
         'wall_following_compiled', 'wall_following, engine ''compiled'' (the default)'};
for k = 1:rows (loops)
  x = s.(loops{k, 1});
  fprintf (f, '| %s | %s | %.0f | %s |\n', loops{k, 2}, seconds_spread (x), 1 / x.median, speedup (loops{k, 1}));
end
fprintf (f, '\nThe one-call loop against the Octave loop with the same compiled look-up: %sx; wall_following''s compiled engine against its Octave engine: %sx.\n\n', ...
         ratio_spread (q.one_call_to_octave_loop_same_lookup), ratio_spread (q.wall_following_speedup));

fprintf (f, ['wall_following''s fixed cost, a run of horizon 0 (its defaults, the table made once a session): %s ' ...
             'per call, against %s for the bare wall_loop call of no period: %sx.\n\n'], ...
         seconds_spread (s.wall_following_horizon0), seconds_spread (s.wall_loop_horizon0), ...
         ratio_spread (q.wall_following_horizon0_to_wall_loop));
fprintf (f, ['The peak memory of a long run: wall_following over %g s keeps a log of %.1f MB, and the resident ' ...
             'memory of Octave rises at most %.1f MB above where it stood (%.2f times the log): the log and ' ...
             'its copy. A MEX file that only makes and fills an array of the same size (bench/filled_result.cpp) ' ...
             'peaks at %.1f MB (%.2f times): the copy is the host''s, made as it turns every MEX result into ' ...
             'an Octave value, not the loop''s.\n\n'], oct.long_run_horizon, oct.long_run_log_bytes / 1e6, ...
         oct.long_run_peak_bytes / 1e6, oct.long_run_peak_bytes / oct.long_run_log_bytes, ...
         oct.long_run_floor_peak_bytes / 1e6, oct.long_run_floor_peak_bytes / oct.long_run_log_bytes);

fprintf (f, '## The compiled loop now and before, and the parts of a period (C++)\n\n');
fprintf (f, ['The demo''s 6000 periods (bench/loop_bench.cpp: the demo room, robot, sensors and rules, the controller ' ...
             'tabulated in memory on FUZGRID''s grid) per iteration, time per period. "Before" is the same loop ' ...
             'with the plain-order measurement kept in tests/rangepair/measure_reference.cpp and VEHICLE_STEP; ' ...
             'both loops were first checked to give the same log bit for bit. Each part is timed alone on the ' ...
             'poses, look-ups and inputs of the run. The whole loop is timed without the contact check (body radius -1).\n\n']);
fprintf (f, '| Per period | Now: median (range) | Before: median (range) | Before / now |\n|---|---|---|---|\n');
per = @(x) struct ('ns', x.ns / 6000, 'lo', x.lo / 6000, 'hi', x.hi / 6000);
fprintf (f, '| the whole loop | %s | %s | %s |\n', timed (per (loop_now)), timed (per (loop_before)), ratio (loop_before.ns, loop_now.ns));
fprintf (f, '| measurement | %s | %s | %s |\n', timed (per (measure_now)), timed (per (measure_before)), ratio (measure_before.ns, measure_now.ns));
fprintf (f, '| look-up | %s | %s | 1.00 |\n', timed (per (lookup_part)), timed (per (lookup_part)));
fprintf (f, '| model step | %s | %s | %s |\n', timed (per (step_now)), timed (per (step_before)), ratio (step_before.ns, step_now.ns));
fprintf (f, '| contact check (body 0.1425 m; before: CONTACT_FIRST) | %s | %s | %s |\n\n', timed (per (contact_now)), timed (per (contact_before)), ratio (contact_before.ns, contact_now.ns));
fprintf (f, ['The whole loop as wall_following runs it by default, with the contact check of its body (radius ' ...
             '0.1425 m, contacts recorded): %s per period, %s times the loop without the check.\n\n'], ...
         timed (per (loop_contact)), ratio (loop_contact.ns, loop_now.ns));

fprintf (f, '## velostep: the model step (C++)\n\n');
fprintf (f, 'One call of each with the same robot, state and inputs, passed as a caller passes them at run time (hidden from the optimiser, so that link-time optimisation cannot specialise either step for the benchmark''s constants); both were first checked to give bit-identical states over 1000 periods.\n\n');
fprintf (f, '| Step | Per call: median (range) | Ratio of the medians to the fused step | Heap allocations per call |\n|---|---|---|---|\n');
fprintf (f, '| VEHICLE_STEP (matrix library) | %s | %s | %s |\n', timed (step), ratio (step.ns, fused.ns), allocations{1});
fprintf (f, '| fused step (plain doubles) | %s | 1.00 | %s |\n\n', timed (fused), allocations{2});

fprintf (f, '## The extensions in Octave, called as a user calls them\n\n');
fprintf (f, ['Direct calls in a loop at script level, the same inputs in every call: %d calls per loop of a MEX ' ...
             'file. Each floor is an empty MEX file called with the extension''s inputs and outputs: empty_mex ' ...
             '(reads nothing, makes a 7 x 1 result) for velostep, empty_scalars (reads nothing, makes one 1 x 1 ' ...
             'result per output) for rangepair and lut_lookup. Checked first: velostep on %d random draws ' ...
             '(largest difference %g ulps), rangepair at %d random poses, 20 walls and 20 arcs (%g ulps), ' ...
             'lut_lookup at %d random points (bit for bit).\n\n'], oct.calls, oct.velostep_check_draws, ...
         oct.velostep_check_ulps, oct.rangepair_check_poses, oct.rangepair_check_ulps, oct.lut_lookup_check_points);
fprintf (f, '| Function | Per call: median (range) | Ratio to its floor | Its Octave code per call | Octave code / MEX |\n|---|---|---|---|---|\n');
rows_ = {'velostep', 'velostep.mex', 'velostep_ref.m';
         'rangepair', 'rangepair.mex (20 walls, 20 arcs)', 'rangepair_ref.m';
         'lut_lookup', 'lut_lookup.mex (FUZGRID''s 41 x 41 table)', 'lut_lookup_ref.m'};
for k = 1:rows (rows_)
  name = rows_{k, 1};
  fprintf (f, '| %s | %s | %s | %s: %s | %s |\n', rows_{k, 2}, seconds_spread (s.(name)), ...
           ratio_spread (q.([name '_to_floor'])), rows_{k, 3}, seconds_spread (s.([name '_ref'])), ...
           ratio_spread (q.([name '_ref_to_' name])));
  fprintf (f, '| its floor | %s | 1.00 | | |\n', seconds_spread (s.([name '_floor'])));
end
fprintf (f, ['\nvelostep against its floor called inside a function (bench/octave_bench.m, velostep_in_function): ' ...
             '%s against %s, %sx. A loop inside a function costs the interpreter less per call than one at ' ...
             'script level, so the same extra work of velostep (its input checks, the copies in and out, ' ...
             'VEHICLE_STEP) is a larger share of a smaller floor: that is the ratio a user timing velostep in ' ...
             'a function of their own reproduces. The figure also rises against a floor that returns nothing ' ...
             '(a call without an output costs less than one making a 7 x 1 result, but velostep must return ' ...
             'one), and with the load of the machine, which widens every range; the build type no longer ' ...
             'moves it, since make demo, make install and make bench all build at -O3.\n\n'], ...
         seconds_spread (s.velostep_in_function), seconds_spread (s.velostep_floor_in_function), ...
         ratio_spread (q.velostep_to_floor_in_function));

fprintf (f, '## rangepair: one measurement by map size (C++)\n\n');
fprintf (f, 'A whole gateway call through the standalone host, and SENSOR_PAIR_MEASURE alone on the same map (the world tables loaded once); 16 seeded poses in turn.\n\n');
fprintf (f, '| Walls | Arcs | Gateway call | SENSOR_PAIR_MEASURE | Ratio of the medians | Valid |\n|---|---|---|---|---|---|\n');
for walls = [1, 5, 20]
  for arcs = [0, 5, 20]
    suffix = sprintf ('/walls:%d/arcs:%d', walls, arcs);
    g = figure_of (range, ['BM_RangepairGateway' suffix]);
    m = figure_of (range, ['BM_SensorPairMeasure' suffix]);
    fprintf (f, '| %d | %d | %s | %s | %s | %.2f |\n', walls, arcs, timed (g), timed (m), ratio (g.ns, m.ns), ...
             counter_of (range, ['BM_SensorPairMeasure' suffix], 'valid'));
  end
end
fprintf (f, '\n');

fprintf (f, '## FUZGRID: FuzzyController against fuzzylite\n\n');
fprintf (f, 'fuzzylite set up as the same Mamdani controller: the seven sets (triangles, ramps for the shoulders), the 49 rules, minimum for conjunction and implication, maximum for aggregation, and a centroid over the same 21 sample points -1, -0.9, ..., 1 (fuzzylite''s midpoint centroid with resolution 21 over the output range [-1.05, 1.05]). All scales 1; per evaluation walks the 41 x 41 grid.\n\n');
fprintf (f, '| Work | FuzzyController | fuzzylite | Ratio of the medians |\n|---|---|---|---|\n');
fprintf (f, '| one evaluation | %s | %s | %s |\n', timed (ours), timed (fl), ratio (fl.ns, ours.ns));
ours_t = figure_of (fuzzy, 'BM_FuzzyControllerTable');
fl_t = figure_of (fuzzy, 'BM_FuzzyliteTable');
fprintf (f, '| the 41 x 41 table | %s | %s | %s |\n\n', timed (ours_t), timed (fl_t), ratio (fl_t.ns, ours_t.ns));
fprintf (f, 'Largest difference of the two tables: %.3g.\n\n', counter_of (fuzzy, 'BM_FuzzyliteTable', 'max_abs_diff'));

fprintf (f, '## NUMBRA against Eigen 3.4 at small orders\n\n');
fprintf (f, 'The same seeded well-conditioned n x n matrices; the results of both libraries were first checked to agree within 8 n ulps of their largest element. Eigen with run-time sizes (MatrixXd) and, for orders 2 to 4, sizes fixed at compile time.\n\n');
for op = {'multiply', 'inverse'}
  fprintf (f, '| %s, order | NUMBRA | Eigen MatrixXd | Ratio NUMBRA / Eigen | Eigen fixed size | Ratio NUMBRA / fixed |\n|---|---|---|---|---|---|\n', op{1});
  for n = [2, 3, 4, 6, 8, 16]
    a = figure_of (matrix, sprintf ('%s/numbra/%d', op{1}, n));
    e = figure_of (matrix, sprintf ('%s/eigen/%d', op{1}, n));
    x = figure_of (matrix, sprintf ('%s/eigen_fixed/%d', op{1}, n));
    fprintf (f, '| %d | %s | %s | %s | %s | %s |\n', n, timed (a), timed (e), ratio (a.ns, e.ns), timed (x), ratio (a.ns, x.ns));
  end
  fprintf (f, '\n');
end

fprintf (f, '## The singular value decomposition: NUMBRA against LAPACK''s dgesvd and Eigen, orders 2 to 64\n\n');
fprintf (f, ['The same seeded n x n matrix (entries uniform in [-1, 1]) for every library, with all of U and V: ' ...
             'NUMBRA_SVD unsorted; dgesvd with JOBU = JOBVT = ''A'' (its workspace asked for once; the matrix is ' ...
             'copied into its work array in every call, as dgesvd overwrites it); Eigen''s one-sided Jacobi SVD ' ...
             'and its divide-and-conquer SVD (which hands blocks of fewer than 16 columns to its Jacobi SVD). ' ...
             'Accuracy, in units of n eps, measured once in long double: the residual ||A - U S V''||_F / ' ...
             '||A||_F and the orthogonality max(||U''U - I||_F, ||V''V - I||_F).\n\n']);
libraries = {'numbra', 'NUMBRA'; 'lapack_dgesvd', 'dgesvd'; 'eigen_jacobi', 'Eigen Jacobi'; 'eigen_bdc', 'Eigen BDC'};
fprintf (f, '| Order |');
for k = 1:rows (libraries)
  fprintf (f, ' %s: time | ratio to NUMBRA | residual / orthogonality |', libraries{k, 2});
end
fprintf (f, '\n|---|%s\n', repmat ('---|', 1, 3 * rows (libraries)));
for n = [2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64]
  base = figure_of (svd, sprintf ('svd/numbra/%d', n));
  fprintf (f, '| %d |', n);
  for k = 1:rows (libraries)
    name = sprintf ('svd/%s/%d', libraries{k, 1}, n);
    x = figure_of (svd, name);
    fprintf (f, ' %s | %s | %.2f / %.2f |', timed (x), ratio (x.ns, base.ns), counter_of (svd, name, 'residual'), ...
             counter_of (svd, name, 'orthogonal'));
  end
  fprintf (f, '\n');
end
fprintf (f, '\n');

fprintf (f, '## Checks made before timing\n\nWhat each program printed before it timed anything.\n\n');
for file = dir (fullfile (out, '*.txt'))'
  lines = checks (fullfile (out, file.name));
  if ~isempty (lines)
    fprintf (f, '%s:\n\n```\n%s\n```\n\n', strrep (file.name, '.txt', ''), strjoin (lines, "\n"));
  end
end
fclose (f);
