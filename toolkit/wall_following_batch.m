function [results, failed] = wall_following_batch (runs, varargin)
  % WALL_FOLLOWING_BATCH  Many wall_following runs at once, on every core.
  %
  %   results = wall_following_batch (runs) runs each element of the struct
  %   array runs as the options of one wall_following run; a field missing
  %   or left empty ([]) in an element takes its default.  results is a
  %   struct array of the same size, results(k) the result of runs(k).
  %   results = wall_following_batch (base, settings) runs base, one
  %   options struct, with the fields of each element of the struct array
  %   settings laid over it: results(k) is the run of base with settings(k).
  %   Name-value options follow either form:
  %     'threads'  most threads to run on, a whole number >= 1 (default:
  %                the cores available; 1 runs the runs one after another)
  %     'logs'     false: summaries only, each result's log 0 x 14 (the
  %                default); true: each log as the run's log_every gives
  %                it; a whole number n >= 1: every n-th period (the run's
  %                log_every becomes n)
  %
  %   Each run's log and summary are, bit for bit, those of wall_following
  %   with the same options, whatever the number of threads and the order
  %   in which the runs finish: the runs without a controller handle go in
  %   one call of wall_batch, a pool of threads inside the compiled loop.
  %   Runs with a controller handle, or with engine 'octave', cannot run on
  %   those threads (a handle is the interpreter's): they run through
  %   wall_following, one after another, on the Octave loop.
  %
  %   Every run's options are checked as wall_following checks them before
  %   anything runs ("wall_following:option", the message naming the run).
  %   Logs that together would take more than a quarter of the physical
  %   memory are refused before anything runs ("wall_following_batch:memory").
  %   A run that fails (for example the model's report of a singular mass
  %   matrix) fails alone: the others are returned, its result holds the
  %   summary of no period (0 steps, NaN errors), an empty log and its
  %   error in result.error (index,
  %   identifier, message, and the library's report where there is one),
  %   failed lists the errors of every failed run, and a warning
  %   "wall_following_batch:failed" names them.  results(k).error is []
  %   for a run that did not fail.  Ctrl-C stops the whole batch: every
  %   thread stops at its next period poll, within milliseconds.
  %
  %   Example:
  %     base = struct ('horizon', 60, 'range_noise', 0.005);
  %     settings = struct ('seed', num2cell (1:100));
  %     r = wall_following_batch (base, settings);
  %     e = arrayfun (@(x) x.summary.mean_error, r);
  %
  %   See also wall_following, wall_batch, seeded_normals.
  [runs, threads, logs] = batch_arguments (runs, varargin);
  count = numel (runs);
  prepared = cell (count, 1);
  for k = 1:count
    prepared{k} = prepare_run (runs(k), k, logs);
  end
  compiled = cellfun (@(p) strcmp (p.options.engine, 'compiled'), prepared);
  if exist ('wall_batch') ~= 3
    compiled(:) = false;
  end
  results = repmat (empty_result (), size (runs));
  if any (compiled)
    results(compiled) = run_compiled (prepared(compiled), find (compiled), threads);
  end
  for k = find (~compiled(:))'
    results(k) = run_serially (runs(k), k, logs, prepared{k});
  end
  failed = [results.error];
  if ~isempty (failed)
    warning ('wall_following_batch:failed', 'wall_following_batch: %d of %d runs failed: %s', ...
             numel (failed), count, strjoin (arrayfun (@failure_text, failed, 'UniformOutput', false), '; '));
  end
end

function [runs, threads, logs] = batch_arguments (runs, arguments)
  % The runs as one struct array of options, and the batch's own options.
  if ~isstruct (runs)
    error ('wall_following_batch:option', ...
           'wall_following_batch: runs must be a struct array of wall_following options; given a %s', class (runs));
  end
  if ~isempty (arguments) && isstruct (arguments{1})
    if numel (runs) ~= 1
      error ('wall_following_batch:option', ...
             'wall_following_batch: with per-run settings the base options must be one struct; given %d', numel (runs));
    end
    runs = laid_over (runs, arguments{1});
    arguments = arguments(2:end);
  end
  threads = available_cores ();
  logs = false;
  if mod (numel (arguments), 2) ~= 0
    error ('wall_following_batch:option', 'wall_following_batch: options come in name-value pairs');
  end
  for k = 1:2:numel (arguments)
    name = arguments{k};
    value = arguments{k + 1};
    if ~ischar (name)
      error ('wall_following_batch:option', 'wall_following_batch: an option name must be text; given a %s', class (name));
    end
    switch name
      case 'threads'
        if ~(whole_number (value) && value >= 1)
          error ('wall_following_batch:option', ...
                 'wall_following_batch: option ''threads'' must be a whole number >= 1; given %s', shown (value));
        end
        threads = min (value, 1024);
      case 'logs'
        if ~((islogical (value) && isscalar (value)) || (whole_number (value) && value >= 0))
          error ('wall_following_batch:option', ...
                 'wall_following_batch: option ''logs'' must be true, false or a whole number >= 1; given %s', ...
                 shown (value));
        end
        logs = double (value);
        if islogical (value) && value
          logs = Inf;   % each run's own log_every
        end
      otherwise
        error ('wall_following_batch:option', ...
               'wall_following_batch: unknown option ''%s'' (the options are: threads, logs)', name);
    end
  end
end

function runs = laid_over (base, settings)
  % One run per element of settings: base with that element's fields that
  % are not empty (a struct array's elements share their fields).
  template = base;
  names = fieldnames (settings);
  for f = 1:numel (names)
    if ~isfield (template, names{f})
      template.(names{f}) = [];
    end
  end
  runs = repmat (template, size (settings));
  for k = 1:numel (settings)
    for f = 1:numel (names)
      value = settings(k).(names{f});
      if ~given_empty (value)
        runs(k).(names{f}) = value;
      end
    end
  end
end

function empty = given_empty (value)
  % A field left empty in one element of a struct array; '' is a value.
  empty = isempty (value) && ~ischar (value);
end

function p = prepare_run (run, k, logs)
  % wall_following's own checks and completion, for run k: its empty
  % fields dropped (a struct array's elements share their fields).
  names = fieldnames (run);
  for f = 1:numel (names)
    if given_empty (run.(names{f}))
      run = rmfield (run, names{f});
    end
  end
  if isfinite (logs) && logs >= 1
    run.log_every = logs;
  end
  try
    p = wall_following ('prepare', run);
  catch err
    error (err.identifier, 'wall_following_batch: run %d: %s', k, err.message);
  end
  p.logged = logs ~= 0;
end

function results = run_compiled (prepared, index, threads)
  % One call of wall_batch: the runs' columns, each distinct map and table
  % once.
  count = numel (prepared);
  first = prepared{1}.options;
  X0 = zeros (7, count);  P = zeros (14, count);  settings = zeros (20, count);
  maps = {};  tables = {};
  for k = 1:count
    o = prepared{k}.options;
    X0(:, k) = o.X0;
    P(:, k) = o.P(:);
    settings(1:18, k) = prepared{k}.settings;
    [maps, settings(19, k)] = numbered ({o.Walls, o.Arcs}, maps);
    [tables, settings(20, k)] = numbered (o.LUT, tables);
  end
  settings(12, :) = logged_every (prepared);
  refuse_memory (settings, first, prepared{1}.memory_limit);
  [Walls, Arcs, Maps] = stacked_maps (maps);
  r = wall_batch (X0, P, settings, Walls, Arcs, Maps, [tables{:}], threads);
  results = repmat (empty_result (), count, 1);
  for k = 1:count
    if r(k).failed
      results(k) = failed_result (prepared{k}.options, r(k), index(k), 'velostep:numbra', 'Aborting...', ...
                                  char (r(k).report));
    else
      results(k) = with_error_field (wall_following ('finish', prepared{k}.options, r(k).log, r(k)), []);
    end
  end
end

function every = logged_every (prepared)
  % Row 12 of the settings: 0 for no log, else the run's log_every (which
  % prepare_run set from 'logs' when that is a number).
  every = zeros (1, numel (prepared));
  for k = 1:numel (prepared)
    every(k) = prepared{k}.settings(12) * prepared{k}.logged;
  end
end

function [list, number] = numbered (item, list)
  % item's position in list, appended when new; the latest first, as runs
  % mostly share their neighbours' map and table.
  for number = numel (list):-1:1
    if isequal (list{number}, item)
      return;
    end
  end
  list{end + 1} = item;
  number = numel (list);
end

function [Walls, Arcs, Maps] = stacked_maps (maps)
  Walls = zeros (0, 4);  Arcs = zeros (0, 5);
  Maps = zeros (4, numel (maps));
  for m = 1:numel (maps)
    w = maps{m}{1};  a = maps{m}{2};
    Maps(:, m) = [size(Walls, 1) + 1; size(w, 1); size(Arcs, 1) + 1; size(a, 1)];
    if ~isempty (w), Walls = [Walls; w];  end   %#ok<AGROW> a few maps
    if ~isempty (a), Arcs = [Arcs; a];  end     %#ok<AGROW>
  end
end

function refuse_memory (settings, o, limit)
  % The logs of all runs together, under the rule of a single run's.
  steps = settings(2, :);
  every = settings(12, :);
  rows = sum (ceil (steps(every > 0) ./ every(every > 0)));
  bytes = rows * 14 * 8;
  if bytes > limit
    error ('wall_following_batch:memory', ...
           ['wall_following_batch: the logs of %d runs (%.0f rows of 14 doubles) need %.0f bytes, more than the ', ...
            'limit of %.0f bytes (a quarter of this machine''s physical memory); ask for summaries only ', ...
            '(''logs'', false), every n-th period (''logs'', n) or shorter horizons (the first run: %g s)'], ...
           size (settings, 2), rows, bytes, limit, o.horizon);
  end
end

function result = run_serially (run, k, logs, p)
  % A run the threads cannot take, through wall_following itself.
  try
    result = with_error_field (wall_following (p.options), []);
  catch err
    none = struct ('steps', 0, 'valid', 0, 'settled', 0, 'error_sum', 0, 'worst_error', NaN, ...
                   'longest_lost', 0, 'diverged_step', NaN, 'collision_step', NaN);
    result = failed_result (p.options, none, k, err.identifier, err.message, '');
    return;
  end
  if ~p.logged
    result.log = zeros (0, 14);
  end
end

function result = failed_result (o, none, k, identifier, message, report)
  % A failed run: the summary of no period, no file written, and its error.
  quiet = o;
  quiet.out_dir = '';  quiet.plot = false;  quiet.verbose = false;
  result = wall_following ('finish', quiet, zeros (0, 14), none);
  result.options = o;
  result.error = struct ('index', k, 'identifier', identifier, 'message', message, 'report', report);
end

function result = empty_result ()
  result = struct ('log', zeros (0, 14), 'columns', {{}}, 'summary', struct (), 'options', struct (), ...
                   'files', {{}}, 'error', []);
end

function result = with_error_field (result, err)
  result.error = err;
end

function text = failure_text (f)
  text = sprintf ('run %d (%s: %s)', f.index, f.identifier, f.message);
end

function n = available_cores ()
  n = 1;
  if exist ('OCTAVE_VERSION', 'builtin')
    n = nproc ();
  else
    try
      n = feature ('numcores');
    catch
    end
  end
end

function ok = whole_number (v)
  ok = isa (v, 'double') && isscalar (v) && isreal (v) && isfinite (v) && v == floor (v);
end

function text = shown (v)
  if (isnumeric (v) || islogical (v)) && isscalar (v)
    text = sprintf ('%s %s', class (v), num2str (v));
  else
    text = sprintf ('a %s', class (v));
  end
end

%!test
%! % The batch gives each run's own result, bit for bit, at any thread count.
%! if exist ('wall_batch') == 3
%!   settings = struct ('d_set', {0.25, 0.3, 0.35}, 'seed', {1, 2, 3});
%!   base = struct ('horizon', 3, 'range_noise', 0.01);
%!   r = wall_following_batch (base, settings, 'threads', 2, 'logs', true);
%!   for k = 1:3
%!     single = wall_following (struct ('horizon', 3, 'range_noise', 0.01, 'd_set', settings(k).d_set, ...
%!                                      'seed', settings(k).seed));
%!     assert (isequaln (r(k).log, single.log));
%!     assert (isequaln (r(k).summary, single.summary));
%!   end
%! end

%!test
%! % Summaries only by default.
%! if exist ('wall_batch') == 3
%!   r = wall_following_batch (struct ('horizon', {1, 2}));
%!   assert (size (r), [1 2]);
%!   assert (size (r(2).log), [0 14]);
%!   assert (r(2).summary.steps, 100);
%! end

%!error <run 2: .*option 'd_set'> wall_following_batch (struct ('d_set', {0.3, -1}))
%!error <option 'threads'> wall_following_batch (struct ('horizon', 1), 'threads', 0)
%!error <unknown option 'log'> wall_following_batch (struct ('horizon', 1), 'log', true)
