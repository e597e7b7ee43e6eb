1; % octave_bench.m -- the two MEX files against the same work in Octave code.
   %
   % Run by bench/run_all.sh in octave-cli, with the environment:
   %   VELO_BUILD_DIR   the build whose mex/ folder holds velostep.mex,
   %                    rangepair.mex and empty_mex.mex
   %   VELO_BENCH_OUT   the JSON file the figures are written to
   %   VELO_BENCH_REPS  repetitions of every timed loop (default 5)
   % The Octave references tests/reference/velostep_ref.m and rangepair_ref.m
   % are first checked to agree with the MEX files (within kMaxUlps ulps,
   % not-a-number where the other gives one); then each function is timed in
   % a loop of calls with the same inputs, repeated, and the median time per
   % call is kept.  empty_mex, which takes velostep's five inputs and only
   % returns a 7 x 1 result, is the host's floor: what any such call costs.
   % The Octave code is about a thousand times slower than the MEX files, so
   % its loops are shorter: each repetition of the velostep reference makes
   % 1/reps of 10^4 calls, 10^4 calls in all.

function d = ulps (a, b)
  % Distance of a from b in units of the last place of the larger one; 0
  % where both are equal (infinities included) or both not-a-number.
  d = abs (a - b) ./ eps (max (abs (a), abs (b)));
  d(a == b | (isnan (a) & isnan (b))) = 0;
  d(isnan (d)) = Inf;
end

function t = per_call (f, args, calls, reps, nout)
  % Median over reps loops of the time per call of f (args{:}), with nout
  % outputs, in seconds.
  times = zeros (1, reps);
  for r = 1:reps
    if nout == 1
      tic;
      for k = 1:calls
        y = f (args{:});
      end
      times(r) = toc / calls;
    else
      tic;
      for k = 1:calls
        [y1, y2, y3] = f (args{:});
      end
      times(r) = toc / calls;
    end
  end
  t = median (times);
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
  rand ("state", 10);
  worst = 0;
  for n = 1:draws
    X = X0 .* (4 * rand (7, 1) - 2);
    P = P0 .* (0.5 + 1.5 * rand (14, 1));
    u1 = 4 * rand () - 2;  u2 = 4 * rand () - 2;  T = 0.05 * rand ();
    d = max (ulps (velostep (X, P, u1, u2, T), velostep_ref (X, P, u1, u2, T)));
    if d > max_ulps
      error ("velostep.mex and velostep_ref differ by %g ulps on draw %d", d, n);
    end
    worst = max (worst, d);
  end
end

function [Walls, Arcs] = room_map (walls, arcs)
  % A seeded map around the origin: a long wall along y = 2 first, then
  % walls and arcs at random (arcs spanning up to half a turn).
  rand ("state", 100 * walls + arcs);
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
  rand ("state", 7);
  worst = 0;
  for n = 1:poses
    pose = {2 * rand() - 1, 2 * rand() - 1, 2 * pi * rand()};
    [r1, a1, v1] = rangepair (pose{:}, Walls, Arcs, 8, 0.5, 5);
    [r2, a2, v2] = rangepair_ref (pose{:}, Walls, Arcs, 8, 0.5, 5);
    d = max (ulps ([r1, a1], [r2, a2]));
    if d > max_ulps || v1 != v2
      error ("rangepair.mex and rangepair_ref differ at pose %d: %g ulps, valid %g and %g", n, d, v1, v2);
    end
    worst = max (worst, d);
  end
end

kMaxUlps = 4;
build_dir = getenv ("VELO_BUILD_DIR");
out_file = getenv ("VELO_BENCH_OUT");
if isempty (build_dir) || isempty (out_file)
  error ("octave_bench: set VELO_BUILD_DIR and VELO_BENCH_OUT");
end
reps = str2double (getenv ("VELO_BENCH_REPS"));
if isnan (reps) || reps < 1
  reps = 5;
end
addpath (fullfile (build_dir, "mex"));
addpath (fullfile (fileparts (fileparts (mfilename ("fullpath"))), "tests", "reference"));

r.octave = version ();
r.reps = reps;

% ---- velostep ---------------------------------------------------------------
r.velostep_check_draws = 400;
r.velostep_check_ulps = check_velostep (r.velostep_check_draws, kMaxUlps);
printf ("velostep.mex and velostep_ref agree on %d random draws (largest difference %g ulps)\n",
        r.velostep_check_draws, r.velostep_check_ulps);
[X, P, u1, u2, T] = robot_inputs ();
args = {X, P, u1, u2, T};
r.velostep_calls = 10000;
r.velostep_mex_s = per_call (@velostep, args, r.velostep_calls, reps, 1);
r.empty_mex_s = per_call (@empty_mex, args, r.velostep_calls, reps, 1);
r.velostep_ref_calls = ceil (10000 / reps);
r.velostep_ref_s = per_call (@velostep_ref, args, r.velostep_ref_calls, reps, 1);
printf ("velostep.mex %.3g us, empty_mex %.3g us, velostep_ref %.3g us per call\n",
        1e6 * [r.velostep_mex_s, r.empty_mex_s, r.velostep_ref_s]);

% ---- rangepair --------------------------------------------------------------
[Walls, Arcs] = room_map (20, 20);
r.rangepair_check_poses = 200;
r.rangepair_check_ulps = check_rangepair (Walls, Arcs, r.rangepair_check_poses, kMaxUlps);
printf ("rangepair.mex and rangepair_ref agree at %d random poses, 20 walls and 20 arcs (largest difference %g ulps)\n",
        r.rangepair_check_poses, r.rangepair_check_ulps);
args = {0.1, 0.2, 0.3, Walls, Arcs, 8, 0.5, 5};
r.rangepair_calls = 10000;
r.rangepair_mex_s = per_call (@rangepair, args, r.rangepair_calls, reps, 3);
r.rangepair_ref_calls = 200;
r.rangepair_ref_s = per_call (@rangepair_ref, args, r.rangepair_ref_calls, reps, 3);
printf ("rangepair.mex %.3g us, rangepair_ref %.3g us per call (20 walls, 20 arcs)\n",
        1e6 * [r.rangepair_mex_s, r.rangepair_ref_s]);

fid = fopen (out_file, "w");
if fid < 0
  error ("octave_bench: cannot write %s", out_file);
end
fputs (fid, jsonencode (r));
fclose (fid);
