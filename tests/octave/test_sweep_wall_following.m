1; % The parameter sweep of examples/: the parallel run on several processes
   % equals the serial loop bit for bit, on a grid of three fields, and each
   % entry equals wall_following called on its own; the heat map is written
   % without a warning.



addpath (fullfile (getenv ('VELO_SOURCE_DIR'), 'examples'));
grid = struct ('d_set', [0.25 0.35], 'u_base', [2 3.5], 'GamaMax', [0.05 0.1]);
base = struct ('horizon', 12);
serial = sweep_wall_following (grid, base, 0, []);
parallel = sweep_wall_following (grid, base, 3, []);
check (isequal (size (serial.mean_error), [2 2 2]), 'one entry per combination');
check (same_bits (parallel.mean_error, serial.mean_error), 'mean errors equal bit for bit');
check (same_bits (parallel.worst_error, serial.worst_error), 'worst errors equal bit for bit');
check (same_bits (parallel.valid_share, serial.valid_share), 'valid shares equal bit for bit');
one = wall_following (struct ('horizon', 12, 'd_set', 0.35, 'u_base', 2, 'GamaMax', 0.1));
check (same_bits (serial.mean_error(2, 1, 2), one.summary.mean_error), 'an entry is its own run');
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
  check (same_bits (s.mean_error(2, 1), one.summary.mean_error), [what, ': a good run beside the failed ones']);
  check (isempty (octave_children ()), [what, ': workers left: ', strjoin(octave_children (), ' ')]);
end
disp ('sweep: ok');

% --- Grids of values that are no numbers, and a report that shows any value ---
% Each row: a grid, the base, which runs fail and the settings text of the
% first failure ('' when none fails).  Every good run equals wall_following
% on its own settings.
steer = @(g, t) 4 * g + 2 * t;
still = @(g, t) 0;
short = struct ('horizon', 1);
grids = {
  struct('engine', {{'octave', 'compiled'}}),            short, [], '';
  struct('controller', {{steer, still}}),                short, [], '';
  struct('engine', 'octave', 'controller', steer),        short, [], '';
  struct('engine', {{'octave', {'x'}}}, 'd_set', 0.3),    short, 2, 'engine = {''x''}, d_set = 0.3';
  struct('controller', {{steer, 'f'}}, 'engine', 'octave'), short, 2, 'controller = ''f'', engine = ''octave''';
  struct('engine', 'compiled', 'controller', steer),      short, 1, ...
    'engine = ''compiled'', controller = @(g, t) 4 * g + 2 * t';
  struct('LUT', {{ones(2), zeros(41)}}),                  short, 1, 'LUT = [1 1;1 1]';
  struct('LUT', {{ones(3, 3, 2), zeros(41)}}),            short, 1, 'LUT = a 3 x 3 x 2 double'};
if exist ('wall_loop') ~= 3
  grids = grids(~cellfun (@(g) isfield (g, 'engine') && any (strcmp (g.engine, 'compiled')), grids(:, 1)), :);
end
for k = 1:rows (grids)
  [g, b, failing, first] = grids{k, :};
  what = sprintf ('grid %d', k);
  lastwarn ('', '');
  state = warning ('off', 'sweep_wall_following:failed');
  s = sweep_wall_following (g, b, 0, []);
  warning (state);
  check (isequal (reshape ([s.failed.index], 1, []), reshape (failing, 1, [])), [what, ': the failed runs']);
  if ~isempty (first)
    check (strcmp (s.failed(1).settings, first), [what, ': settings ', s.failed(1).settings]);
  end
  for n = setdiff (1:numel (s.settings), failing)
    one = wall_following (s.settings(n));
    check (same_bits (s.mean_error(n), one.summary.mean_error), sprintf ('%s: run %d is its own run', what, n));
  end
end
engines = sweep_wall_following (struct ('engine', {{'octave', 'compiled'}}), short, 0, []);
check (iscell (engines.values{1}) && strcmp (engines.settings(1).engine, 'octave'), 'a cell grid: each run gets an element');
disp ('sweep of cell grids: ok');
