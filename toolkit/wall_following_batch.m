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
  %   anything runs: a run they refuse fails alone, as below, with
  %   wall_following's error ("wall_following:option").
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
  if isfinite (logs) && logs >= 1
    [runs.log_every] = deal (logs);
  end
  % Every run checked and completed in one pass, each distinct value and
  % map once.
  p = wall_following ('prepare', runs);
  refused = ~cellfun ('isempty', p.errors);
  compiled = ~refused & strcmp ({p.options.engine}, 'compiled');
  if exist ('wall_batch') ~= 3
    compiled(:) = false;
  end
  if all (compiled(:))
    results = reshape (run_compiled (p, 1:count, threads, logs ~= 0), size (runs));
  else
    results = repmat (empty_result (), size (runs));
    if any (compiled(:))
      results(compiled) = run_compiled (p, find (compiled), threads, logs ~= 0);
    end
  end
  if any (refused)
    results(refused) = refused_results (runs, p.errors, find (refused));
  end
  for k = find (~compiled(:) & ~refused(:))'
    results(k) = run_serially (k, p.options(k), logs ~= 0);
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
  for f = 1:numel (names)
    values = {settings.(names{f})};
    given = ~given_empty (values);
    [runs(given).(names{f})] = values{given};
  end
end

function empty = given_empty (values)
  % Which of values (a cell) are fields left empty in an element of a
  % struct array; '' is a value.
  empty = cellfun ('isempty', values) & ~cellfun ('isclass', values, 'char');
end

function results = run_compiled (p, index, threads, logged)
  % One call of wall_batch for the runs index of p: their columns, each
  % distinct map and table once.
  O = p.options(index);
  settings = [p.settings(:, index); p.map(index); p.table(index)];
  settings(12, :) = settings(12, :) * logged;   % 0: no log
  refuse_memory (settings, O(1), p.memory_limit);
  [Walls, Arcs, Maps] = stacked_maps (p.maps);
  [runs, stats] = wall_batch ([O.X0], parameter_columns (O), settings, Walls, Arcs, Maps, [p.tables{:}], threads);
  % A run the model's library failed has the figures of no period and no
  % log; it is finished without its files.
  failed = find (stats.failed);
  finish = O;
  [finish(failed).out_dir] = deal ('');
  [finish(failed).plot] = deal (false);
  [finish(failed).verbose] = deal (false);
  results = wall_following ('finish', finish, {runs.log}, stats);
  [results.error] = deal ([]);
  for k = failed
    results(k).options = O(k);
    results(k).error = struct ('index', index(k), 'identifier', 'wall_loop:numbra', 'message', 'Aborting...', ...
                               'report', char (runs(k).report));
  end
end

function P = parameter_columns (O)
  % The runs' P side by side, 14 x N, whether each was given as a row or
  % a column.
  if all (cellfun ('size', {O.P}, 1) == 14)
    P = [O.P];
    return;
  end
  P = zeros (14, numel (O));
  for k = 1:numel (O)
    P(:, k) = O(k).P(:);
  end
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

function result = run_serially (k, o, logged)
  % A run the threads cannot take, through wall_following itself; its map
  % was checked with the others'.
  checked = o;
  checked.map_check = false;
  try
    result = with_error_field (wall_following (checked), []);
  catch err
    result = failed_result (o, no_period (), k, err.identifier, err.message, '');
    return;
  end
  result.options.map_check = o.map_check;
  if ~logged
    result.log = zeros (0, 14);
  end
end

function results = refused_results (runs, errors, index)
  % The runs whose options wall_following refused: the summary of no
  % period under the defaults, the options as given (without the fields
  % left empty), and the refusal.
  % The summary of no period reads only the defaults' T and settle time: a
  % table of its own spares these runs FUZGRID, which a machine that only
  % runs shares of a sweep (with the table in its runs) may not reach.
  defaults = wall_following ('prepare', struct ('map_check', false, 'LUT', zeros (41)));
  results = repmat (empty_result (), numel (index), 1);
  for j = 1:numel (index)
    k = index(j);
    e = errors{k};
    results(j) = failed_result (defaults.options, no_period (), k, e.identifier, e.message, '');
    results(j).options = given_fields (runs(k));
  end
end

function run = given_fields (run)
  % A run's options without the fields it left empty.
  names = fieldnames (run);
  for f = 1:numel (names)
    if given_empty ({run.(names{f})})
      run = rmfield (run, names{f});
    end
  end
end

function none = no_period ()
  none = struct ('steps', 0, 'valid', 0, 'settled', 0, 'error_sum', 0, 'worst_error', NaN, ...
                 'longest_lost', 0, 'diverged_step', NaN, 'collision_step', NaN);
end

function result = failed_result (o, none, k, identifier, message, report)
  % A failed run: the summary of no period, no file written, and its error.
  quiet = o;
  quiet.out_dir = '';  quiet.plot = false;  quiet.verbose = false;
  result = wall_following ('finish', quiet, {zeros(0, 14)}, none);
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

%!test
%! % A run whose options are refused fails alone.
%! [r, f] = wall_following_batch (struct ('horizon', 1, 'd_set', {0.3, -1}));
%! assert ([f.index], 2);
%! assert (r(1).summary.steps, 50);
%!error <option 'threads'> wall_following_batch (struct ('horizon', 1), 'threads', 0)
%!error <unknown option 'log'> wall_following_batch (struct ('horizon', 1), 'log', true)
