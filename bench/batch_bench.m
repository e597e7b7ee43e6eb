1; % batch_bench.m -- many runs at once: a batch of 480 default runs of 60 s
   % (d_set from 0.2 to 0.4 m) on every core, against the plain loop of
   % single wall_following calls and against the sweep on parcellfun's
   % processes as it ran before the batch (every run a wall_following call
   % in a worker), each as a user calls it.
   %
   % Run by bench/run_all.sh in octave-cli, with the environment:
   %   VELO_BUILD_DIR   the build whose mex/ folder holds the MEX files and
   %                    the toolkit's functions
   %   VELO_BENCH_OUT   the Markdown section written, appended to the report
   %   VELO_BENCH_REPS  repetitions (default 5)
   %   FUZGRID_BIN      FUZGRID, for the controller table
   % First the batch's summaries are checked against the single calls, bit
   % for bit.  One repetition times the ways one after the other, so each
   % ratio is taken within a repetition; the report gives the median and
   % the range of every time and every ratio.  The batch on one thread shows
   % the parallel speed-up this machine gives the compiled work itself.

function s = summaries_equal (a, b)
  s = isequal (size (a), size (b));
  for k = 1:numel (a)
    s = s && isequaln (a(k).summary, b(k).summary);
  end
end

function text = figures (v)
  text = sprintf ('%.3g (%.3g .. %.3g)', median (v), min (v), max (v));
end

addpath (fullfile (getenv ('VELO_BUILD_DIR'), 'mex'));
reps = str2double (getenv ('VELO_BENCH_REPS'));
if isnan (reps), reps = 5;  end
cores = nproc ();
count = 480;
base = struct ('horizon', 60);
settings = struct ('d_set', num2cell (linspace (0.2, 0.4, count)));
runs = repmat (base, count, 1);
for k = 1:count
  runs(k).d_set = settings(k).d_set;
end
% Correctness first: the batch's summaries are those of the single calls.
batch = wall_following_batch (runs);
single = repmat (batch(1), count, 1);
for k = 1:count
  single(k) = setfield (wall_following (runs(k)), 'error', []);
  single(k).log = zeros (0, 14);
end
if ~summaries_equal (batch, single)
  error ('batch_bench: the batch differs from the single calls');
end
have_parallel = ~isempty (pkg ('list', 'parallel'));
if have_parallel
  pkg ('load', 'parallel');
end

t_batch = zeros (reps, 1);  t_plain = zeros (reps, 1);  t_parcellfun = NaN (reps, 1);  t_one = zeros (reps, 1);
for rep = 1:reps
  tic;
  batch = wall_following_batch (runs);
  t_batch(rep) = toc;
  tic;
  batch = wall_following_batch (runs, 'threads', 1);
  t_one(rep) = toc;
  tic;
  for k = 1:count
    r = wall_following (runs(k));
  end
  t_plain(rep) = toc;
  if have_parallel
    tic;
    swept = parcellfun (cores, @wall_following, num2cell (runs), 'UniformOutput', false, 'VerboseLevel', 0);
    t_parcellfun(rep) = toc;
  end
end
if have_parallel
  parcellfun_set_nproc (0);
end

lines = {'', '## Many runs at once (bench/batch_bench.m)', '', ...
         sprintf(['%d default runs of 60 s (d_set from 0.2 to 0.4 m) on %d cores, %d repetitions; ', ...
                   'median (range) in seconds, each ratio taken within a repetition.'], count, cores, reps), '', ...
         '| way | time (s) | batch faster by |', '|---|---|---|', ...
         sprintf('| wall_following_batch, %d threads | %s | 1 |', cores, figures(t_batch)), ...
         sprintf('| plain loop of wall_following calls | %s | %s |', figures(t_plain), figures(t_plain ./ t_batch)), ...
         sprintf('| wall_following_batch, 1 thread | %s | %s |', figures(t_one), figures(t_one ./ t_batch))};
if have_parallel
  lines{end + 1} = sprintf ('| parcellfun, %d processes, a wall_following call each | %s | %s |', cores, ...
                            figures (t_parcellfun), figures (t_parcellfun ./ t_batch));
else
  lines{end + 1} = '| parcellfun | (the parallel package is not installed) | |';
end
lines{end + 1} = '';
lines{end + 1} = sprintf (['The batch on %d threads against itself on one: the parallel speed-up the machine gives ', ...
                           'this work, %.1f (%.1f .. %.1f); the work outside the threads is the same in both.'], ...
                          cores, median (t_one ./ t_batch), min (t_one ./ t_batch), max (t_one ./ t_batch));
lines{end + 1} = '';
lines{end + 1} = sprintf (['Goals: at least 0.6 x %d = %.1f times the plain loop (median %.1f), at least 10 times ', ...
                           'parcellfun (median %.1f).'], cores, 0.6 * cores, median (t_plain ./ t_batch), ...
                          median (t_parcellfun ./ t_batch));
text = strjoin (lines, "\n");
disp (text);
out = getenv ('VELO_BENCH_OUT');
if ~isempty (out)
  f = fopen (out, 'w');
  fprintf (f, '%s\n', text);
  fclose (f);
end
