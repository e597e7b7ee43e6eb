1; % octave_bench.m -- the extensions and the wall-following loop as a user
   % runs them, beside the host's floor and the Octave code.
   %
   % Run by bench/run_all.sh in octave-cli, with the environment:
   %   VELO_BUILD_DIR   the build whose mex/ folder holds the MEX files, the
   %                    toolkit's functions and the floors empty_mex and
   %                    empty_scalars
   %   VELO_BENCH_OUT   the JSON file the figures are written to
   %   VELO_BENCH_REPS  repetitions of every timed loop (default 5)
   %   FUZGRID_BIN      FUZGRID, for the controller table
   % First every compiled function is checked against its Octave reference
   % (tests/reference/): velostep, rangepair and lut_lookup on seeded random
   % inputs, the loops' logs bit for bit.  Then every figure is timed as a
   % user calls it: a direct call in a loop at script level (for k = 1:N,
   % y = f (inputs); end), never through a function handle.  One repetition
   % times every loop once, one after the other, so each ratio is taken
   % between figures of the same repetition; the JSON keeps every
   % repetition's time, and the report gives the median and the range.
   %
   % The user's loop is timed four ways, on the demo's settings: the
   % wall-following loop in Octave code as it was before the compiled
   % look-up (the loop of the original example script, wall_loop_ref, with
   % lut_lookup resolving to the Octave code of tests/reference/
   % lut_lookup_ref.m), the same loop with the compiled lut_lookup, the
   % one-call wall_loop, and wall_following with each engine.

function d = ulps (a, b)
  % Distance of a from b in units of the last place of the larger one; 0
  % where both are equal (infinities included) or both not-a-number.
  d = abs (a - b) ./ eps (max (abs (a), abs (b)));
  d(a == b | (isnan (a) & isnan (b))) = 0;
  d(isnan (d)) = Inf;
end

function same = same_bits (a, b)
  % a and b hold the same doubles to the last bit (any NaN equal to any NaN).
  same = isequal (size (a), size (b)) ...
         && all (typecast (a(:), 'uint64') == typecast (b(:), 'uint64') | (isnan (a(:)) & isnan (b(:))));
end

function [X, P, u1, u2, T] = robot_inputs ()
  % The inputs of every timed velostep call: the small robot and the state
  % in motion of the C++ benchmark.
  P = [0.05; 0.05; 0.3; 0.02; 0.03; 0.03; 10.0; 0.001; 1.0; 0.01; 0.002; 0.001; 4.0; 0.3];
  X = [0.5; -0.2; 0.3; 1.2; 0.8; 0.05; 0.02];
  u1 = 1.1;  u2 = 0.8;  T = 0.01;
end

function worst = check_velostep (draws, max_ulps)
  % velostep.mex and velostep_ref on seeded random states, parameters
  % (the robot's scaled by factors from 0.5 to 2), inputs and periods; the
  % largest difference in ulps, an error when above max_ulps.
  [X0, P0] = robot_inputs ();
  rand ('state', 10);
  worst = 0;
  for n = 1:draws
    X = X0 .* (4 * rand (7, 1) - 2);
    P = P0 .* (0.5 + 1.5 * rand (14, 1));
    u1 = 4 * rand () - 2;  u2 = 4 * rand () - 2;  T = 0.05 * rand ();
    d = max (ulps (velostep (X, P, u1, u2, T), velostep_ref (X, P, u1, u2, T)));
    if d > max_ulps
      error ('velostep.mex and velostep_ref differ by %g ulps on draw %d', d, n);
    end
    worst = max (worst, d);
  end
end

function [Walls, Arcs] = random_map (walls, arcs)
  % A seeded map around the origin: a long wall along y = 2 first, then
  % walls and arcs at random (arcs spanning up to half a turn).
  rand ('state', 100 * walls + arcs);
  Walls = [-10, 2, 10, 2];
  for i = 2:walls
    xa = 10 * rand () - 5;  ya = 10 * rand () - 5;  l = 1 + 5 * rand ();  a = 2 * pi * rand ();
    Walls(i, :) = [xa, ya, xa + l * cos(a), ya + l * sin(a)];
  end
  Arcs = zeros (0, 5);
  for k = 1:arcs
    from = 2 * pi * rand ();
    Arcs(k, :) = [10 * rand() - 5, 10 * rand() - 5, 0.3 + 1.7 * rand(), from, from + 0.2 + (pi - 0.2) * rand()];
  end
end

function worst = check_rangepair (Walls, Arcs, poses, max_ulps)
  % rangepair.mex and rangepair_ref at seeded random poses near the origin
  % on the map; the largest difference in ulps, an error when above
  % max_ulps or when the validity flags differ.
  rand ('state', 7);
  worst = 0;
  for n = 1:poses
    pose = {2 * rand() - 1, 2 * rand() - 1, 2 * pi * rand()};
    [r1, a1, v1] = rangepair (pose{:}, Walls, Arcs, 8, 0.5, 5);
    [r2, a2, v2] = rangepair_ref (pose{:}, Walls, Arcs, 8, 0.5, 5);
    d = max (ulps ([r1, a1], [r2, a2]));
    if d > max_ulps || v1 ~= v2
      error ('rangepair.mex and rangepair_ref differ at pose %d: %g ulps, valid %g and %g', n, d, v1, v2);
    end
    worst = max (worst, d);
  end
end

function checked = check_lut_lookup (LUT, draws)
  % lut_lookup.mex and lut_lookup_ref at seeded random points, inside the
  % grid and beyond its edges, bit for bit; the number of points checked.
  rand ('state', 11);
  for n = 1:draws
    g = 0.3 * (2 * rand () - 1);  t = 0.6 * (2 * rand () - 1);
    if ~same_bits (lut_lookup (LUT, g, t, 0.1, 0.2), lut_lookup_ref (LUT, g, t, 0.1, 0.2))
      error ('lut_lookup.mex and lut_lookup_ref differ at (%.17g, %.17g)', g, t);
    end
  end
  checked = draws;
end

function s = spread (times)
  % The median and the range of a figure's repetitions.
  s = struct ('median', median (times), 'min', min (times), 'max', max (times), 'all', times);
end

kMaxUlps = 4;
build_dir = getenv ('VELO_BUILD_DIR');
out_file = getenv ('VELO_BENCH_OUT');
if isempty (build_dir) || isempty (out_file)
  error ('octave_bench: set VELO_BUILD_DIR and VELO_BENCH_OUT');
end
reps = str2double (getenv ('VELO_BENCH_REPS'));
if isnan (reps) || reps < 1
  reps = 5;
end
source_dir = fileparts (fileparts (mfilename ('fullpath')));
addpath (fullfile (build_dir, 'mex'));
addpath (fullfile (source_dir, 'tests', 'reference'));

% The Octave look-up under the compiled one's name, in a folder of its own
% that goes in front of the path for the loops timed with it.
octave_lookup_dir = tempname ();
mkdir (octave_lookup_dir);
code = fileread (fullfile (source_dir, 'tests', 'reference', 'lut_lookup_ref.m'));
fid = fopen (fullfile (octave_lookup_dir, 'lut_lookup.m'), 'w');
fputs (fid, strrep (code, 'function d = lut_lookup_ref (', 'function d = lut_lookup ('));
fclose (fid);

r.octave = version ();
r.reps = reps;

% ---- Checks before timing ----------------------------------------------------
r.velostep_check_draws = 400;
r.velostep_check_ulps = check_velostep (r.velostep_check_draws, kMaxUlps);
fprintf ('velostep.mex and velostep_ref agree on %d random draws (largest difference %g ulps)\n', ...
         r.velostep_check_draws, r.velostep_check_ulps);
[Walls20, Arcs20] = random_map (20, 20);
r.rangepair_check_poses = 200;
r.rangepair_check_ulps = check_rangepair (Walls20, Arcs20, r.rangepair_check_poses, kMaxUlps);
fprintf ('rangepair.mex and rangepair_ref agree at %d random poses, 20 walls and 20 arcs (largest difference %g ulps)\n', ...
         r.rangepair_check_poses, r.rangepair_check_ulps);
o = wall_following ('defaults');
LUT = fuzgrid_table (1, 1, 1) * o.DeltawMax;
r.lut_lookup_check_points = check_lut_lookup (LUT, 2000);
fprintf ('lut_lookup.mex and lut_lookup_ref agree bit for bit at %d random points\n', r.lut_lookup_check_points);

% The demo's loop: short runs for the Octave loops, long ones for the
% one-call loop, whose log must be the Octave loop's to the last bit.
r.loop_steps = 1000;
r.one_call_steps = 6000;
r.one_call_calls = 5;
loop = {o.X0, o.P, o.T, r.loop_steps, o.Walls, o.Arcs, o.RangeLimit, o.Spacing, o.Reach, ...
        LUT, o.d_set, o.GamaMax, o.TetaMax, o.u_base, o.u_search, o.hold_samples};
long_loop = loop;  long_loop{4} = r.one_call_steps;
short_options = struct ('horizon', r.loop_steps * o.T, 'LUT', LUT);
long_options = struct ('horizon', r.one_call_steps * o.T, 'LUT', LUT);
addpath (octave_lookup_dir);
if ~strcmp (which ('lut_lookup'), fullfile (octave_lookup_dir, 'lut_lookup.m'))
  error ('octave_bench: the Octave look-up is not the one found');
end
log_octave_lookup = wall_loop_ref (loop{:});
rmpath (octave_lookup_dir);
if exist ('lut_lookup') ~= 3
  error ('octave_bench: the compiled look-up is not the one found');
end
log_compiled_lookup = wall_loop_ref (long_loop{:});
log_one_call = wall_loop (long_loop{:});
short_options.engine = 'octave';  log_wf_octave = wall_following (short_options).log;
long_options.engine = 'compiled';  log_wf_compiled = wall_following (long_options).log;
if ~(same_bits (log_one_call, log_compiled_lookup) && same_bits (log_wf_compiled, log_one_call) ...
     && same_bits (log_octave_lookup, log_one_call(1:r.loop_steps, :)) ...
     && same_bits (log_wf_octave, log_octave_lookup))
  error ('octave_bench: the loops do not give the same log');
end
fprintf ('the loops give the same log bit for bit (%d steps)\n', r.one_call_steps);

% ---- The timed loops -------------------------------------------------------
[X, P, u1, u2, T] = robot_inputs ();
x = 0.1;  y = 0.2;  theta = 0.3;
Gama = 0.02;  Teta = -0.05;  GamaMax = 0.1;  TetaMax = 0.2;
r.calls = 20000;       % calls per timed loop of a MEX file
r.ref_calls = 400;     % calls per timed loop of the Octave code of velostep and rangepair
r.lut_ref_calls = 4000;
r.fixed_calls = 2000;  % calls per timed loop of a run of no period
calls = r.calls;  ref_calls = r.ref_calls;  lut_ref_calls = r.lut_ref_calls;  fixed_calls = r.fixed_calls;
zero_options = struct ('horizon', 0);   % the defaults, the table made once a session
zero_loop = loop;  zero_loop{4} = 0;
wall_following (zero_options);
names = {'velostep', 'velostep_floor', 'velostep_ref', 'rangepair', 'rangepair_floor', 'rangepair_ref', ...
         'lut_lookup', 'lut_lookup_floor', 'lut_lookup_ref', 'loop_octave_lookup', 'loop_compiled_lookup', ...
         'loop_one_call', 'wall_following_octave', 'wall_following_compiled', 'wall_following_horizon0', ...
         'wall_loop_horizon0'};
t = struct ();
for k = 1:numel (names)
  t.(names{k}) = zeros (1, reps);
end
for rep = 1:reps
  % velostep, its floor and its Octave code: seconds per call.
  tic; for k = 1:calls, Y = velostep (X, P, u1, u2, T); end; t.velostep(rep) = toc / calls;
  tic; for k = 1:calls, Y = empty_mex (X, P, u1, u2, T); end; t.velostep_floor(rep) = toc / calls;
  tic; for k = 1:ref_calls, Y = velostep_ref (X, P, u1, u2, T); end; t.velostep_ref(rep) = toc / ref_calls;
  % rangepair on 20 walls and 20 arcs.
  tic; for k = 1:calls, [Range, Angle, Valid] = rangepair (x, y, theta, Walls20, Arcs20, 8, 0.5, 5); end
  t.rangepair(rep) = toc / calls;
  tic; for k = 1:calls, [Range, Angle, Valid] = empty_scalars (x, y, theta, Walls20, Arcs20, 8, 0.5, 5); end
  t.rangepair_floor(rep) = toc / calls;
  tic; for k = 1:ref_calls, [Range, Angle, Valid] = rangepair_ref (x, y, theta, Walls20, Arcs20, 8, 0.5, 5); end
  t.rangepair_ref(rep) = toc / ref_calls;
  % lut_lookup on FUZGRID's table.
  tic; for k = 1:calls, d = lut_lookup (LUT, Gama, Teta, GamaMax, TetaMax); end; t.lut_lookup(rep) = toc / calls;
  tic; for k = 1:calls, d = empty_scalars (LUT, Gama, Teta, GamaMax, TetaMax); end; t.lut_lookup_floor(rep) = toc / calls;
  tic; for k = 1:lut_ref_calls, d = lut_lookup_ref (LUT, Gama, Teta, GamaMax, TetaMax); end
  t.lut_lookup_ref(rep) = toc / lut_ref_calls;
  % The user's loop: seconds per step.
  addpath (octave_lookup_dir);
  tic; log_ = wall_loop_ref (loop{:}); t.loop_octave_lookup(rep) = toc / r.loop_steps;
  rmpath (octave_lookup_dir);
  tic; log_ = wall_loop_ref (loop{:}); t.loop_compiled_lookup(rep) = toc / r.loop_steps;
  tic; for k = 1:r.one_call_calls, log_ = wall_loop (long_loop{:}); end
  t.loop_one_call(rep) = toc / (r.one_call_calls * r.one_call_steps);
  short_options.engine = 'octave';
  tic; result = wall_following (short_options); t.wall_following_octave(rep) = toc / r.loop_steps;
  long_options.engine = 'compiled';
  tic; for k = 1:r.one_call_calls, result = wall_following (long_options); end
  t.wall_following_compiled(rep) = toc / (r.one_call_calls * r.one_call_steps);
  % wall_following's fixed cost: a run of no period, seconds per call, and
  % its floor, the bare wall_loop call of no period.
  tic; for k = 1:fixed_calls, result = wall_following (zero_options); end
  t.wall_following_horizon0(rep) = toc / fixed_calls;
  tic; for k = 1:fixed_calls, log_ = wall_loop (zero_loop{:}); end
  t.wall_loop_horizon0(rep) = toc / fixed_calls;
  fprintf ('repetition %d: velostep %.2f us (floor %.2f us), loop %.2f us a step (compiled look-up %.2f us, one call %.3f us)\n', ...
           rep, 1e6 * t.velostep(rep), 1e6 * t.velostep_floor(rep), 1e6 * t.loop_octave_lookup(rep), ...
           1e6 * t.loop_compiled_lookup(rep), 1e6 * t.loop_one_call(rep));
end
confirm_recursive_rmdir (false);
rmdir (octave_lookup_dir, 's');

% Each figure, and each ratio within its repetition, as median and range.
for k = 1:numel (names)
  r.seconds.(names{k}) = spread (t.(names{k}));
end
ratios = {'velostep_to_floor', t.velostep ./ t.velostep_floor;
          'velostep_ref_to_velostep', t.velostep_ref ./ t.velostep;
          'rangepair_to_floor', t.rangepair ./ t.rangepair_floor;
          'rangepair_ref_to_rangepair', t.rangepair_ref ./ t.rangepair;
          'lut_lookup_to_floor', t.lut_lookup ./ t.lut_lookup_floor;
          'lut_lookup_ref_to_lut_lookup', t.lut_lookup_ref ./ t.lut_lookup;
          'loop_speedup_compiled_lookup', t.loop_octave_lookup ./ t.loop_compiled_lookup;
          'loop_speedup_one_call', t.loop_octave_lookup ./ t.loop_one_call;
          'one_call_to_octave_loop_same_lookup', t.loop_compiled_lookup ./ t.loop_one_call;
          'wall_following_speedup', t.wall_following_octave ./ t.wall_following_compiled;
          'wall_following_horizon0_to_wall_loop', t.wall_following_horizon0 ./ t.wall_loop_horizon0};
for k = 1:rows (ratios)
  r.ratio.(ratios{k, 1}) = spread (ratios{k, 2});
end

fid = fopen (out_file, 'w');
if fid < 0
  error ('octave_bench: cannot write %s', out_file);
end
fputs (fid, jsonencode (r));
fclose (fid);
