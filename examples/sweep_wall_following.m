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
  %     workers  the number of Octave processes (default: nproc, every core);
  %              0 runs the same calls in a plain loop in this process
  %     file     '' shows the heat map in a figure (the default when no
  %              output is taken), a name ending in .svg or .png writes it
  %              there, and [] draws nothing (the default with an output)
  %   The parallel runs use parcellfun of Octave's parallel package
  %   (pkg install -forge parallel, or Debian's octave-parallel).  Each run
  %   is the same deterministic computation in whichever process, so the
  %   results equal those of the serial loop to the last bit.
  %
  %   sweep has the fields
  %     names        the grid's field names, in order
  %     values       their rows of values
  %     settings     the options of each run, a struct array of the grid's
  %                  shape (one dimension per field, in order)
  %     mean_error, worst_error, valid_share
  %                  arrays of that shape, from each run's summary
  %
  %   On a cluster: start pserver on each machine (with the toolkit's folder
  %   on its path), connect with sockets = pconnect ({'host1', 'host2'}) and
  %   call netcellfun (sockets, @wall_following, runs, 'UniformOutput',
  %   false) instead; see the README.
  %
  %   Example:
  %     s = sweep_wall_following (struct ('d_set', [0.25 0.3], 'u_base', [2 3]), ...
  %                               struct ('horizon', 20), 0, []);
  %     s.mean_error
  %
  %   See also wall_following, parcellfun.
  if nargin < 1 || isempty (grid)
    grid = struct ('d_set', 0.2:0.05:0.4, 'u_base', 2:0.5:4);
  end
  if nargin < 2 || isempty (base)
    base = struct ('horizon', 60);
  end
  if nargin < 3 || isempty (workers)
    workers = nproc ();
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
  if workers > 0
    pkg ('load', 'parallel');
    results = parcellfun (workers, @wall_following, num2cell (settings(:)), ...
                          'UniformOutput', false, 'VerboseLevel', 0);
  else
    results = cell (numel (settings), 1);
    for k = 1:numel (settings)
      results{k} = wall_following (settings(k));
    end
  end
  shape = size (settings);
  sweep.names = names;
  sweep.values = values;
  sweep.settings = settings;
  sweep.mean_error = reshape (cellfun (@(r) r.summary.mean_error, results), shape);
  sweep.worst_error = reshape (cellfun (@(r) r.summary.worst_error, results), shape);
  sweep.valid_share = reshape (cellfun (@(r) r.summary.valid_share, results), shape);
  if ischar (file)
    heat_map (sweep, file);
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
  % The mean error over the first two fields, drawn by plot_sweep.
  if isempty (file)
    plot_sweep (sweep);
  else
    plot_sweep (sweep, 'file', file);
  end
end
