function sweep = sweep_wall_following (grid, base, workers, file)
  % SWEEP_WALL_FOLLOWING  Sweep wall_following over a grid, on every core.
  %
  %   sweep = sweep_wall_following () runs wall_following for every pair of
  %   set distance d_set (0.2 to 0.4 m) and base input u_base (2 to 4 V),
  %   60 s each, in parallel on every core, and draws the mean distance
  %   error as a heat map.
  %   sweep = sweep_wall_following (grid, base, workers, file) takes
  %     grid     a struct: each field an option of wall_following, its value
  %              the row of values to try; every combination is run
  %              (for example struct ('d_set', 0.2:0.05:0.4, 'GamaMax',
  %              [0.05 0.1 0.2], 'TetaMax', [0.1 0.2 0.4])); a cell array
  %              gives its elements, for values that are no numbers
  %              (struct ('engine', {{'octave', 'compiled'}}) or a cell of
  %              controller handles), and a text or a function handle on
  %              its own is one value
  %     base     the options every run shares (default: horizon 60 s); when
  %              it gives no LUT and no controller, FUZGRID's table is made
  %              once here and passed to every run
  %     workers  the number of threads of the batch, or of Octave processes
  %              for runs with a controller handle (default: every core);
  %              0 runs on one thread, the handles' calls in a plain loop
  %              in this process
  %     file     '' shows the heat map in a figure (the default when no
  %              output is taken), a name ending in .svg or .png writes it
  %              there, and [] draws nothing (the default with an output)
  %   workers may also be the connections pconnect returned (Octave's
  %   parallel package): the runs are then cut into one share per server,
  %   and each server runs its share as one wall_following_batch on all its
  %   cores (runs with a controller handle go one by one by netcellfun).
  %   Where the compiled loop is built and the runs steer by the table, the
  %   sweep is one call of wall_following_batch on workers threads (0: one
  %   thread).  Runs with a controller handle use parcellfun of Octave's
  %   parallel package (pkg install -forge parallel, or Debian's
  %   octave-parallel), or the plain loop in MATLAB.  Each run is the same
  %   deterministic computation on whichever thread or process, so the
  %   results equal those of the serial loop to the last bit.
  %
  %   sweep has the fields
  %     names        the grid's field names, in order
  %     values       their rows of values, as the grid gives them
  %     settings     the options of each run, a struct array of the grid's
  %                  shape (one dimension per field, in order)
  %     mean_error, worst_error, valid_share
  %                  arrays of that shape, from each run's summary (NaN
  %                  where the run failed)
  %     failed       the runs that failed, a struct array with index (into
  %                  settings), settings (a text: the grid's values of that
  %                  run), identifier and message (the run's own error)
  %   A failing run does not stop the others: the sweep ends with a warning
  %   "sweep_wall_following:failed" that names every failed run, its
  %   settings, identifier and message, and no worker is left running.
  %
  %   On a cluster: start octave-pserver on each machine with the toolkit's
  %   folder and this example's on its path, connect with sockets = pconnect
  %   ({'host1', 'host2'}) and pass sockets as workers; see the README.
  %
  %   sweep_wall_following ('run', options) is what each worker runs: the
  %   result of wall_following (options), or, when it fails, a struct with
  %   failed (true), identifier and message.  sweep_wall_following ('batch',
  %   runs) is what each server runs: a cell of such results for the
  %   struct array runs, one batch on every core; when the batch itself
  %   fails (the server lacks the toolkit, say), every run of the share
  %   fails with that error, its message starting "on <server's name>: ".
  %
  %   Example:
  %     s = sweep_wall_following (struct ('d_set', [0.25 0.3], 'u_base', [2 3]), ...
  %                               struct ('horizon', 20), 0, []);
  %     s.mean_error
  %
  %   See also wall_following, parcellfun.
  if nargin == 2 && ischar (grid) && strcmp (grid, 'run')
    sweep = one_run (base);
    return;
  end
  if nargin == 2 && ischar (grid) && strcmp (grid, 'batch')
    sweep = one_batch (base);
    return;
  end
  if nargin < 1 || isempty (grid)
    grid = struct ('d_set', 0.2:0.05:0.4, 'u_base', 2:0.5:4);
  end
  if nargin < 2 || isempty (base)
    base = struct ('horizon', 60);
  end
  if nargin < 3 || isempty (workers)
    workers = 0;
    if exist ('OCTAVE_VERSION', 'builtin')
      workers = nproc ();
    else
      try
        workers = feature ('numcores');   % the batch's threads; handles run the plain loop
      catch
      end
    end
  end
  if nargin < 4
    file = [];
    if nargout == 0
      file = '';
    end
  end
  base = wall_following_options (base);
  names = fieldnames (grid)';
  values = cellfun (@(n) grid.(n), names, 'UniformOutput', false);
  settings = grid_settings (base, names, cellfun (@grid_values, values, 'UniformOutput', false));
  results = run_all (settings, workers);
  shape = size (settings);
  sweep.names = names;
  sweep.values = values;
  sweep.settings = settings;
  sweep.mean_error = reshape (cellfun (@(r) summary_of (r, 'mean_error'), results), shape);
  sweep.worst_error = reshape (cellfun (@(r) summary_of (r, 'worst_error'), results), shape);
  sweep.valid_share = reshape (cellfun (@(r) summary_of (r, 'valid_share'), results), shape);
  sweep.failed = failures (results, settings, names);
  if ~isempty (sweep.failed)
    lines = arrayfun (@(f) sprintf ('\n  run %d (%s): %s: %s', f.index, f.settings, f.identifier, f.message), ...
                      sweep.failed, 'UniformOutput', false);
    warning ('sweep_wall_following:failed', 'sweep_wall_following: %d of %d runs failed:%s', ...
             numel (sweep.failed), numel (settings), [lines{:}]);
  end
  if ischar (file)
    heat_map (sweep, file);
  end
end

function r = one_run (options)
  % One run as a worker makes it: its error is returned, not raised, so the
  % parallel machinery never sees one and every worker ends normally.
  try
    r = wall_following (options);
  catch err
    r = struct ('failed', true, 'identifier', err.identifier, 'message', err.message);
  end
end

function results = run_all (settings, workers)
  % Runs the table steers go in one batch on threads (wall_following_batch);
  % runs with a controller handle, which only this interpreter can call,
  % on parcellfun's processes in Octave, the plain loop in MATLAB.
  runs = num2cell (settings(:));
  run = @(options) sweep_wall_following ('run', options);
  if isnumeric (workers) && batch_runs_them (settings)
    results = batch_results (settings(:), max (workers, 1));
  elseif ~isnumeric (workers) && steered_by_table (settings)
    results = server_batches (settings(:), workers);
  elseif ~exist ('OCTAVE_VERSION', 'builtin') || (isnumeric (workers) && workers == 0)
    results = cell (numel (runs), 1);
    for k = 1:numel (runs)
      results{k} = one_run (runs{k});
    end
  elseif isnumeric (workers)
    pkg ('load', 'parallel');
    % parcellfun keeps its worker processes for the next call; they are
    % stopped on every way out of this one, Ctrl-C included.
    stop_workers = onCleanup (@() parcellfun_set_nproc (0));
    results = parcellfun (workers, run, runs, 'UniformOutput', false, 'VerboseLevel', 0);
  else
    pkg ('load', 'parallel');
    results = netcellfun (workers, run, runs, 'UniformOutput', false);
  end
end

function yes = batch_runs_them (settings)
  % The compiled loop is built here and every run steers by the table.
  yes = exist ('wall_batch') == 3 && steered_by_table (settings);
end

function yes = steered_by_table (settings)
  % No run asks for a controller handle or for the Octave loop.
  by_table = @(s) (~isfield (s, 'controller') || isempty (s.controller)) && ...
                  (~isfield (s, 'engine') || ~strcmp (s.engine, 'octave'));
  yes = all (arrayfun (by_table, settings(:)));
end

function results = server_batches (settings, sockets)
  % The runs in one share per server, each share one batch on every core of
  % its server (sweep_wall_following ('batch', runs) there).
  shares = numel (sockets);
  edges = round (linspace (0, numel (settings), shares + 1));
  parts = arrayfun (@(k) settings(edges(k) + 1:edges(k + 1)), 1:shares, 'UniformOutput', false);
  batch = @(runs) sweep_wall_following ('batch', runs);
  if exist ('OCTAVE_VERSION', 'builtin')
    pkg ('load', 'parallel');
    answers = netcellfun (sockets, batch, parts, 'UniformOutput', false);
  else
    error ('sweep_wall_following:workers', ...
           'sweep_wall_following: connections to servers are Octave''s parallel package''s (pconnect)');
  end
  results = vertcat (answers{:});
end

function results = one_batch (runs)
  % One server's share: its runs in a batch, each failure returned as
  % one_run returns it, a failure of the batch itself as every run's, with
  % the server's name, so nothing is raised on the server.
  results = cell (numel (runs), 1);
  try
    results = batch_results (runs(:), []);
  catch err
    failed = struct ('failed', true, 'identifier', err.identifier, ...
                     'message', sprintf ('on %s: %s', host_name (), err.message));
    results(:) = {failed};
  end
end

function name = host_name ()
  if exist ('OCTAVE_VERSION', 'builtin')
    name = gethostname ();
  else
    [~, name] = system ('hostname');
    name = strtrim (name);
  end
end

function results = batch_results (settings, threads)
  % One batch on threads threads ([]: every core of this machine); each
  % failed run as one_run returns it.  The sweep warns about failed runs
  % itself, with their settings.
  state = warning ('off', 'wall_following_batch:failed');
  restore = onCleanup (@() warning (state));
  if ~isempty (threads)
    threads = {'threads', threads};
  else
    threads = {};
  end
  r = wall_following_batch (settings, threads{:});
  results = cell (numel (r), 1);
  for k = 1:numel (r)
    if isempty (r(k).error)
      results{k} = r(k);
    else
      results{k} = struct ('failed', true, 'identifier', r(k).error.identifier, 'message', r(k).error.message);
    end
  end
end

function value = summary_of (r, field)
  value = NaN;
  if ~isfield (r, 'failed')
    value = r.summary.(field);
  end
end

function failed = failures (results, settings, names)
  % The failed runs, each with the grid's values that made it.
  failed = struct ('index', {}, 'settings', {}, 'identifier', {}, 'message', {});
  for k = find (cellfun (@(r) isfield (r, 'failed'), results(:)'))
    parts = cellfun (@(n) sprintf ('%s = %s', n, shown (settings(k).(n))), names, 'UniformOutput', false);
    failed(end + 1) = struct ('index', k, 'settings', strjoin (parts, ', '), ...
                              'identifier', results{k}.identifier, 'message', results{k}.message);
  end
end

function text = shown (v)
  % Any value of a run's settings as a short text: a number or a small
  % numeric or logical array as it reads, a text quoted, a function handle
  % as its definition, a cell's elements in braces, else its size and class.
  if ischar (v) && size (v, 1) <= 1
    text = ['''', v, ''''];
  elseif isa (v, 'function_handle')
    text = func2str (v);
    if text(1) ~= '@'
      text = ['@', text];
    end
  elseif (isnumeric (v) || islogical (v)) && ndims (v) == 2 && numel (v) <= 10
    text = mat2str (full (v));
  elseif iscell (v) && numel (v) <= 10
    parts = cellfun (@shown, v(:)', 'UniformOutput', false);
    text = ['{', strjoin(parts, ', '), '}'];
  else
    dims = sprintf ('%d x ', size (v));
    text = sprintf ('a %s %s', dims(1:end - 3), class (v));
  end
end

function base = wall_following_options (base)
  % The shared table is made once, not once per run.
  has = @(name) isfield (base, name) && ~isempty (base.(name));
  if ~has ('LUT') && ~has ('controller')
    DeltawMax = 3.0;
    if has ('DeltawMax'), DeltawMax = base.DeltawMax;  end
    base.LUT = fuzgrid_table (1, 1, 1) * DeltawMax;
  end
end

function values = grid_values (given)
  % One field of the grid as a cell array of the values its runs take: a
  % cell's elements, a numeric or logical array's elements, or a text, a
  % function handle or a struct as one value.
  if iscell (given)
    values = given(:)';
  elseif isnumeric (given) || islogical (given)
    values = num2cell (given(:)');
  else
    values = {given};
  end
end

function settings = grid_settings (base, names, values)
  counts = cellfun (@numel, values);
  total = prod (counts);
  settings = repmat (base, total, 1);
  index = cell (1, numel (names));
  for k = 1:total
    [index{:}] = ind2sub ([counts, 1], k);
    for f = 1:numel (names)
      settings(k).(names{f}) = values{f}{index{f}};
    end
  end
  settings = reshape (settings, [counts, 1]);
end

function heat_map (sweep, file)
  % The mean error over the first two fields, drawn by plot_sweep.
  if isempty (file)
    plot_sweep (sweep);
  else
    plot_sweep (sweep, 'file', file);
  end
end

%!test
%! % Two short runs in this process: each entry is that run's own summary.
%! grid = struct ('d_set', [0.25 0.3]);
%! s = sweep_wall_following (grid, struct ('horizon', 5), 0, []);
%! assert (s.names, {'d_set'});
%! assert (size (s.mean_error), [2 1]);
%! for k = 1:2
%!   r = wall_following (s.settings(k));
%!   assert (s.mean_error(k), r.summary.mean_error);
%!   assert (s.valid_share(k), r.summary.valid_share);
%! end
