1; % wall_following_batch and seeded noise as a user calls them: every run of
   % a batch equal bit for bit to its single wall_following call at 1, 2, 7
   % and all threads, failing runs among them; the same seed giving the same
   % noisy log in the Octave and the compiled loop, at any thread count and
   % in another process; noise of deviation 0 leaving the demo's log as it
   % was; and the batch's own errors.

function same_log (got, wanted, what)
  [same, where] = same_bits (got, wanted);
  check (same, sprintf ('%s: element %d differs', what, where));
end

function same_summary (got, wanted, what)
  names = fieldnames (wanted);
  check (isequal (fieldnames (got), names), [what ': summary fields']);
  for f = 1:numel (names)
    if isa (wanted.(names{f}), 'double')
      same_log (got.(names{f}), wanted.(names{f}), [what ': summary.' names{f}]);
    else
      check (isequaln (got.(names{f}), wanted.(names{f})), [what ': summary.' names{f}]);
    end
  end
end

function expect_error_containing (id, text, f)
  try
    f ();
  catch err
    check (strcmp (err.identifier, id), sprintf ('identifier %s, wanted %s', err.identifier, id));
    check (~isempty (strfind (err.message, text)), sprintf ('"%s" lacks "%s"', err.message, text));
    return;
  end
  error ('test_wall_following_batch: no error, wanted %s', id);
end

function fingerprint = log_fingerprint (log_)
  fingerprint = hash ('md5', char (typecast (log_(:), 'uint8')'));
end

check (exist ('wall_batch') == 3 && exist ('rangepair_noisy') == 3, 'wall_batch and rangepair_noisy are built');
P_singular = wall_following ('defaults').P;
P_singular([1 2 10]) = 0;    % no wheel gains, no wheel inertia: a singular mass matrix

% --- Batches against single calls, bit for bit --------------------------------
% A mix: noise on and off, several seeds, another map, its own table scale,
% a thinned log, the robot given as a row, two runs whose model fails.
P_row = wall_following ('defaults').P';
[walls, arcs] = room_map (2.5, 2.0, 0.4);
runs = struct ('horizon', {8, 8, 6, 8, 3, 8, 5, 8, 2, 7}, ...
               'd_set', {0.3, 0.25, 0.3, 0.35, 0.3, 0.3, 0.28, 0.3, 0.3, 0.32}, ...
               'range_noise', {0, 0.01, 0.005, 0, 0, 0.02, 0, 0.01, 0.01, 0}, ...
               'input_noise', {0, 0, 0.3, 0.2, 0, 0.1, 0, 0, 0.1, 0}, ...
               'seed', {0, 1, 2, 3, 4, 5, 6, 1, 8, 2^53 - 1}, ...
               'P', {[], [], [], [], P_singular, [], P_row, [], P_singular, []}, ...
               'Walls', {[], [], walls, [], [], [], walls, [], [], []}, ...
               'Arcs', {[], [], arcs, [], [], [], arcs, [], [], []}, ...
               'DeltawMax', {[], [], [], 2.5, [], [], [], [], [], []}, ...
               'log_every', {1, 1, 1, 3, 1, 1, 1, 1, 1, 1});
failing = [5 9];
singles = cell (size (runs));
for k = 1:numel (runs)
  o = runs(k);
  for name = fieldnames (o)'
    if isempty (o.(name{1})), o = rmfield (o, name{1});  end
  end
  if any (k == failing)
    try
      wall_following (o);
      check (false, sprintf ('single run %d fails', k));
    catch err
      singles{k} = err;
    end
  else
    singles{k} = wall_following (o);
  end
end
warning ('off', 'wall_following_batch:failed');
for threads = unique ([1, 2, 7, nproc()])
  [r, failed] = wall_following_batch (runs, 'threads', threads, 'logs', true);
  what = sprintf ('%d threads', threads);
  check (isequal (size (r), size (runs)), [what ': one result per run']);
  check (isequal ([failed.index], failing), [what ': the failed runs listed']);
  for k = 1:numel (runs)
    if any (k == failing)
      e = r(k).error;
      check (e.index == k && strcmp (e.identifier, singles{k}.identifier), [what ': the failure''s identifier']);
      check (~isempty (strfind (singles{k}.message, e.message)), [what ': the failure''s message']);
      check (~isempty (strfind (e.report, 'Singular')), [what ': the library''s report']);
      check (isnan (r(k).summary.mean_error) && r(k).summary.steps == 0 && isempty (r(k).log), ...
             [what ': a failed run has no figures']);
    else
      check (isempty (r(k).error), sprintf ('%s: run %d did not fail', what, k));
      same_log (r(k).log, singles{k}.log, sprintf ('%s: run %d log', what, k));
      same_summary (r(k).summary, singles{k}.summary, sprintf ('%s: run %d', what, k));
      check (isequal (r(k).options, singles{k}.options), sprintf ('%s: run %d options', what, k));
    end
  end
end
% Summaries only, and every n-th row, are the same runs.
short = wall_following_batch (runs(1:4), 'threads', 3);
thin = wall_following_batch (runs(1:3), 'threads', 3, 'logs', 4);
for k = 1:3
  check (isequal (size (short(k).log), [0 14]), 'summaries only: no log');
  same_summary (short(k).summary, singles{k}.summary, sprintf ('summaries only: run %d', k));
  same_log (thin(k).log, singles{k}.log(1:4:end, :), sprintf ('logs every 4th row: run %d', k));
  same_summary (thin(k).summary, singles{k}.summary, sprintf ('logs every 4th row: run %d', k));
end
% A base with per-run settings is the same as the runs written out; a
% setting left empty keeps the base's value.
base = struct ('horizon', 4, 'range_noise', 0.01, 'seed', 9);
laid = wall_following_batch (base, struct ('seed', {1, 2, []}, 'd_set', {[], 0.25, 0.35}), 'logs', true);
written = struct ('horizon', 4, 'range_noise', 0.01, 'seed', {1, 2, 9}, 'd_set', {0.3, 0.25, 0.35});
for k = 1:3
  same_log (laid(k).log, wall_following (written(k)).log, sprintf ('base with settings: run %d', k));
end

% --- Seeded noise: one log in both engines, any thread count, any process ----
noisy = struct ('horizon', 30, 'range_noise', 0.01, 'input_noise', 0.25, 'seed', 4711);
octave_run = wall_following (setfield (noisy, 'engine', 'octave'));
compiled_run = wall_following (setfield (noisy, 'engine', 'compiled'));
same_log (compiled_run.log, octave_run.log, 'the noisy log in both engines');
same_summary (compiled_run.summary, octave_run.summary, 'the noisy run in both engines');
clean = wall_following (struct ('horizon', 30));
check (any (compiled_run.log(:, 9) ~= clean.log(:, 9)), 'noise moves the measured range');
check (all (compiled_run.log(:, 12) - 3 - compiled_run.log(:, 14) ~= 0), 'noise moves every u1');
% Another process: the same seed gives the same bits.
file = [tempname(), '.bin'];
script = sprintf (['addpath (''%s''); r = wall_following (struct (''horizon'', 30, ''range_noise'', 0.01, ', ...
                   '''input_noise'', 0.25, ''seed'', 4711)); f = fopen (''%s'', ''w''); ', ...
                   'fwrite (f, r.log, ''double''); fclose (f);'], fileparts (which ('wall_batch')), file);
octave_cli = fullfile (OCTAVE_HOME (), 'bin', 'octave-cli');
[status, output] = system (sprintf ('%s --norc --no-history --eval %s', sh_quote (octave_cli), sh_quote (script)));
check (status == 0, ['the other process ran: ', output]);
f = fopen (file, 'r');
other = fread (f, Inf, 'double');
fclose (f);
delete (file);
same_log (reshape (other, size (compiled_run.log)), compiled_run.log, 'the noisy log in another process');
% A batch of the same seed on many threads.
many = wall_following_batch (repmat (noisy, 1, 9), 'logs', true);
for k = 1:9
  same_log (many(k).log, compiled_run.log, sprintf ('the noisy log in a batch, run %d', k));
end

% --- Noise of deviation 0: the demo's log as it was -----------------------------
for e = {'octave', 'compiled'}
  r = wall_following (struct ('engine', e{1}, 'range_noise', 0, 'input_noise', 0, 'seed', 99));
  check (strcmp (log_fingerprint (r.log), 'bdc16bb99eb660e3df19f7e2369711a8'), ...
         ['noise of deviation 0 changes the ', e{1}, ' loop''s demo log']);
end
r = wall_following_batch (struct ('seed', 99), 'logs', true);
check (strcmp (log_fingerprint (r.log), 'bdc16bb99eb660e3df19f7e2369711a8'), 'the batch''s demo log');

% --- The batch's own errors -----------------------------------------------------
% Options wall_following refuses fail their run alone, before anything runs.
[refused, failed] = wall_following_batch (struct ('horizon', 2, 'seed', {1, 0.5}, 'range_noise', {-1, 0.01}), ...
                                          'logs', true);
check (isequal ([failed.index], [1 2]), 'both refused runs fail');
check (strcmp (refused(1).error.identifier, 'wall_following:option') && ...
       ~isempty (strfind (refused(1).error.message, 'option ''range_noise'' must be a finite real double scalar >= 0')), ...
       'the refusal of range_noise');
check (~isempty (strfind (refused(2).error.message, 'option ''seed'' must be a whole number')), 'the refusal of seed');
check (refused(2).summary.steps == 0 && isempty (refused(2).log), 'a refused run has no figures');
mixed = wall_following_batch (struct ('horizon', 2, 'hold_samples', {10, 2.5}), 'logs', true);
same_log (mixed(1).log, wall_following (struct ('horizon', 2)).log, 'the run beside a refused one');
check (strcmp (mixed(2).error.identifier, 'wall_following:option'), 'the refused run beside');
expect_error_containing ('wall_following_batch:option', 'option ''threads''', ...
              @() wall_following_batch (struct ('horizon', 1), 'threads', 1.5));
expect_error_containing ('wall_following_batch:option', 'option ''logs''', ...
              @() wall_following_batch (struct ('horizon', 1), 'logs', 'all'));
expect_error_containing ('wall_following_batch:option', 'runs must be a struct array', @() wall_following_batch (3));
% Two logs, each within the rule alone, that together are not.
limit = wall_following ('prepare', struct ()).memory_limit;
horizon = floor (0.6 * limit / (14 * 8)) * 0.02;
expect_error_containing ('wall_following_batch:memory', 'a quarter of this machine''s physical memory', ...
              @() wall_following_batch (struct ('horizon', {horizon, horizon}), 'logs', true));
% map_check warns about each distinct map once, however many runs share
% it, and not about a map whose runs do not check it (another process, as
% the warnings are counted in what it prints).
script = sprintf (['addpath (''%s''); [W, A] = room_map (3, 2, 0.6); one = [W; 1 1 1 1]; ', ...
                   'two = [W; 2 2 2 2; 0.5 0.5 0.5 0.5]; unchecked = [W; 3 3 3 3]; ', ...
                   'runs = struct (''horizon'', 0.2, ''Walls'', {one, one, two, W, two, one, unchecked}, ', ...
                   '''map_check'', {true, true, true, true, true, true, false}); ', ...
                   'r = wall_following_batch (runs); disp (numel (r));'], fileparts (which ('wall_batch')));
[status, output] = system (sprintf ('%s --norc --no-history --eval %s 2>&1', sh_quote (octave_cli), ...
                                    sh_quote (script)));
check (status == 0, ['the map batch ran: ', output]);
check (numel (strfind (output, 'has length zero')) == 3, ...
       ['one warning per zero-length wall of each distinct map: ', output]);

% A batch whose runs bring their table and are all refused runs no
% FUZGRID (a server running its share of a sweep may not reach it).
program = getenv ('FUZGRID_BIN');
setenv ('FUZGRID_BIN', fullfile (tempname (), 'FUZGRID'));
clear wall_following;
[~, failed] = wall_following_batch (struct ('horizon', 1, 'hold_samples', {2.5, 3.5}, 'LUT', zeros (41)));
setenv ('FUZGRID_BIN', program);
clear wall_following;
check (numel (failed) == 2 && all (strcmp ({failed.identifier}, 'wall_following:option')), ...
       'refused runs with their own table need no FUZGRID');

% Runs with a controller handle go one after another on the Octave loop.
handles = wall_following_batch (struct ('horizon', 1, 'controller', {@(g, t) 0, @(g, t) 0.1}), 'logs', true);
same_log (handles(2).log, wall_following (struct ('horizon', 1, 'controller', @(g, t) 0.1)).log, ...
           'a run with a controller handle');
check (strcmp (handles(1).options.engine, 'octave'), 'a handle runs on the Octave loop');
disp ('test_wall_following_batch: all checks passed');
