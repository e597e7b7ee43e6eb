1; % The parameter sweep of examples/: the parallel run on several processes
   % equals the serial loop bit for bit, on a grid of three fields, and each
   % entry equals wall_following called on its own; the heat map is written
   % without a warning.

function check (condition, what)
  if ~condition
    error ('test_sweep_wall_following: %s', what);
  end
end

function same_bits (a, b, what)
  check (isequal (size (a), size (b)) && isequal (typecast (a(:), 'uint64'), typecast (b(:), 'uint64')), what);
end

addpath (fullfile (getenv ('VELO_SOURCE_DIR'), 'examples'));
grid = struct ('d_set', [0.25 0.35], 'u_base', [2 3.5], 'GamaMax', [0.05 0.1]);
base = struct ('horizon', 12);
serial = sweep_wall_following (grid, base, 0, []);
parallel = sweep_wall_following (grid, base, 3, []);
check (isequal (size (serial.mean_error), [2 2 2]), 'one entry per combination');
same_bits (parallel.mean_error, serial.mean_error, 'mean errors equal bit for bit');
same_bits (parallel.worst_error, serial.worst_error, 'worst errors equal bit for bit');
same_bits (parallel.valid_share, serial.valid_share, 'valid shares equal bit for bit');
one = wall_following (struct ('horizon', 12, 'd_set', 0.35, 'u_base', 2, 'GamaMax', 0.1));
same_bits (serial.mean_error(2, 1, 2), one.summary.mean_error, 'an entry is its own run');
check (serial.settings(2, 1, 2).d_set == 0.35 && serial.settings(2, 1, 2).u_base == 2, 'settings of an entry');
check (numel (unique (serial.mean_error)) == 8, 'the settings change the result');

file = [tempname(), '.svg'];
lastwarn ('', '');
out = evalc ('sweep_wall_following (struct (''d_set'', [0.25 0.3], ''u_base'', [2 3]), base, 2, file);');
check (isempty (lastwarn ()) && isempty (out), 'the heat map is drawn silently');
check (exist (file, 'file') == 2, 'the heat map is written');
delete (file);
% --- One failing run: named with its settings, its identifier and message ----
% hold_samples = 2.5 is refused by wall_following: runs 3 and 4 fail, runs 1
% and 2 are the plain runs; the same in the plain loop and on 3 workers,
% and no worker is left behind.
function pids = octave_children ()
  % The Octave processes this process started (parcellfun's workers).
  [~, text] = system (sprintf ('ps -o pid=,comm= --ppid %d', getpid ()));
  lines = strsplit (strtrim (text), "\n");
  pids = lines(~cellfun (@isempty, strfind (lines, 'octave')));
end

grid = struct ('d_set', [0.25 0.35], 'hold_samples', [10 2.5]);
for workers = [0 3]
  lastwarn ('', '');
  s = sweep_wall_following (grid, base, workers, []);
  [text, id] = lastwarn ();
  what = sprintf ('%d workers', workers);
  check (strcmp (id, 'sweep_wall_following:failed'), [what, ': warning ', id]);
  check (isequal ([s.failed.index], [3 4]), [what, ': the failed runs']);
  check (all (strcmp ({s.failed.identifier}, 'wall_following:option')), [what, ': their identifier']);
  check (strcmp (s.failed(1).settings, 'd_set = 0.25, hold_samples = 2.5'), [what, ': settings ', s.failed(1).settings]);
  for want = {'2 of 4 runs failed', 'run 3 (d_set = 0.25, hold_samples = 2.5): wall_following:option', ...
              'option ''hold_samples'' must be a whole number'}
    check (~isempty (strfind (text, want{1})), sprintf ('%s: "%s" lacks "%s"', what, text, want{1}));
  end
  check (all (isnan (s.mean_error(:, 2))), [what, ': failed entries are NaN']);
  one = wall_following (struct ('horizon', 12, 'd_set', 0.35));
  same_bits (s.mean_error(2, 1), one.summary.mean_error, [what, ': a good run beside the failed ones']);
  check (isempty (octave_children ()), [what, ': workers left: ', strjoin(octave_children (), ' ')]);
end
disp ('sweep: ok');
