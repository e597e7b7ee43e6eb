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
  %              [0.05 0.1 0.2], 'TetaMax', [0.1 0.2 0.4]))
  %     base     the options every run shares (default: horizon 60 s); when
  %              it gives no LUT and no controller, FUZGRID's table is made
  %              once here and passed to every run
  %     workers  the number of Octave processes (default: nproc, every core,
  %              in Octave; 0 in MATLAB); 0 runs the same calls in a plain
  %              loop in this process
  %     file     '' shows the heat map in a figure (the default when no
  %              output is taken), a name ending in .svg or .png writes it
  %              there, and [] draws nothing (the default with an output)
  %   workers may also be the connections pconnect returned (Octave's
  %   parallel package): the runs then go to those servers by netcellfun.
  %   The parallel runs use parcellfun of Octave's parallel package
  %   (pkg install -forge parallel, or Debian's octave-parallel).  Each run
  %   is the same deterministic computation in whichever process, so the
  %   results equal those of the serial loop to the last bit.  In MATLAB
  %   the runs are the plain loop.
  %
  %   sweep has the fields
  %     names        the grid's field names, in order
  %     values       their rows of values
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
  %   failed (true), identifier and message.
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
  settings = grid_settings (base, names, values);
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
  % Octave's parallel package only in Octave; MATLAB runs the plain loop.
  runs = num2cell (settings(:));
  run = @(options) sweep_wall_following ('run', options);
  if ~exist ('OCTAVE_VERSION', 'builtin') || (isnumeric (workers) && workers == 0)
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
    parts = cellfun (@(n) sprintf ('%s = %s', n, mat2str (settings(k).(n))), names, 'UniformOutput', false);
    failed(end + 1) = struct ('index', k, 'settings', strjoin (parts, ', '), ...
                              'identifier', results{k}.identifier, 'message', results{k}.message);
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

function settings = grid_settings (base, names, values)
  counts = cellfun (@numel, values);
  total = prod (counts);
  settings = repmat (base, total, 1);
  index = cell (1, numel (names));
  for k = 1:total
    [index{:}] = ind2sub ([counts, 1], k);
    for f = 1:numel (names)
      settings(k).(names{f}) = values{f}(index{f});
    end
  end
  settings = reshape (settings, [counts, 1]);
end

function heat_map (sweep, file)
  % The mean error over the first two fields; further fields are reduced to
  % their best (smallest) mean error.
  err = sweep.mean_error;
  if numel (sweep.names) > 2
    err = min (reshape (err, size (err, 1), size (err, 2), []), [], 3);
  end
  fig = plot_file (file);
  y = sweep.values{1};
  x = 1;
  xname = '(none)';
  if numel (sweep.names) > 1
    x = sweep.values{2};
    xname = sweep.names{2};
  end
  font = {'fontname', 'sans-serif', 'fontsize', 11};
  imagesc (x, y, err);
  axis xy;
  colorbar (font{:});
  set (gca (), font{:});
  xlabel (xname, 'interpreter', 'none', font{:});
  ylabel (sweep.names{1}, 'interpreter', 'none', font{:});
  title ('mean distance error after settling (m)', 'fontweight', 'normal', font{:});
  if ~isempty (file)
    plot_file (fig, file);
  end
end
