function result = wall_following (options, varargin)
  % WALL_FOLLOWING  Simulate the robot following the wall on its left.
  %
  %   result = wall_following () runs the closed loop with every default;
  %   result = wall_following (options) takes the settings from the fields
  %   of the struct options, each missing field keeping its default.
  %   defaults = wall_following ('defaults') returns the default options.
  %
  %   Every sample period the two range sensors (rangepair) measure the
  %   distance Range and the angle Angle of the wall on the robot's left; the
  %   controller turns the distance error Range - d_set and the angle into a
  %   difference deltaw of the two drive inputs around u_base; the vehicle's
  %   model (velostep) then advances the robot by one sample period T:
  %     when Valid:  deltaw = lut_lookup (LUT, Range - d_set, Angle, GamaMax, TetaMax)
  %                  (or controller (Range - d_set, Angle)), lost = 0
  %     otherwise:   lost = lost + 1; when lost > hold_samples, deltaw = u_search
  %     u1 = u_base + deltaw (right wheel), u2 = u_base - deltaw (left wheel)
  %   so a positive deltaw turns the robot left, towards the wall.
  %
  %   Options (units; default):
  %     horizon       simulated time, s (120)
  %     T             sample period, s (0.02)
  %     P             velostep's 14 parameters (the demo robot, see help velostep)
  %     X0            start state, 7 x 1 (x, y, heading, wheel speeds, drive
  %                   states) ([2.0; 0.6; pi; 0; 0; 0; 0]: standing 0.6 m from
  %                   the floor side, facing -x)
  %     Walls, Arcs   the map, as rangepair takes it (room_map (3.0, 2.0, 0.6))
  %     Spacing       distance between the two sensors along the heading,
  %                   m, > 0 and at most 2 Reach (0.2)
  %     Reach         reach of each beam to either side, m, > 0 (1.0)
  %     RangeLimit    a |Range| at or above this is not valid, m, > 0 (1.0)
  %     d_set         distance to keep from the wall on the left, m, > 0
  %                   and below RangeLimit (0.3)
  %     GamaMax       distance error at which the controller saturates, m,
  %                   > 0 (0.1)
  %     TetaMax       wall angle at which the controller saturates, rad,
  %                   > 0 (0.2)
  %     DeltawMax     largest output of the controller, V (3.0)
  %     u_base        drive input of both wheels on a straight course, V (3.0)
  %     u_search      deltaw used to turn towards a lost wall, V (0.5)
  %     hold_samples  invalid measurements that keep the last deltaw, a whole
  %                   number (10)
  %     LUT           the controller's 41 x 41 table in volts ([]: made as
  %                   fuzgrid_table (1, 1, 1) * DeltawMax)
  %     controller    [] (the table) or a function handle
  %                   deltaw = controller (gama, teta) with gama = Range - d_set
  %                   (m) and teta = Angle (rad), deltaw in V
  %     engine        'auto' (the compiled loop wall_loop when it is on the
  %                   path and no controller is given, else the Octave
  %                   loop), 'octave' or 'compiled'; both loops give the
  %                   same log to the last bit, the compiled one many
  %                   times faster (figures: bench/RESULTS.md)
  %     settle_time   errors count from this time on, s, >= 0 ([]: min (10,
  %                   horizon / 3))
  %     log_every     the log keeps the periods n = 0, log_every, 2 log_every,
  %                   ... (n counted from 0), a whole number from 1 to
  %                   2147483647; the summary still covers every period
  %                   (1: every period)
  %     out_dir       folder for trajectory.csv (and trajectory.svg); '' writes
  %                   no file ('')
  %     plot          true draws the run with plot_run: into
  %                   out_dir/trajectory.svg when out_dir is given, else in a
  %                   figure window (false)
  %     verbose       true prints the summary (false)
  %     map_check     true runs map_check on Walls and Arcs once before the
  %                   run, which warns about what rangepair sees otherwise
  %                   than drawn (a sound map is silent); false for sweeps
  %                   that checked their map once (true)
  %     body_radius   radius of the robot's body, a disc around X(1), X(2),
  %                   m, >= 0 ([]: body_radius (P), 0.1425 m for the demo
  %                   robot)
  %     collision     what the first contact of the body with a wall or an
  %                   arc (body_contact) does: 'record' notes it in the
  %                   summary and the run goes on, 'stop' also ends the run
  %                   with that period's log row, 'off' checks nothing
  %                   ('record')
  %     range_noise   standard deviation of the Gaussian noise on each
  %                   sensor's reading, m (0: none)
  %     input_noise   standard deviation of the Gaussian noise on each drive
  %                   input, V (0: none)
  %     seed          the noise's seed, a whole number from 0 to 2^53 - 1 (0)
  %   Every option is checked before anything runs or is written: an unknown
  %   field name, or a value of another class, shape or range than the one
  %   above (numbers are real, full doubles; plot and verbose true, false, 0
  %   or 1), is an error "wall_following:option" that names the option, what
  %   was given and what is expected.
  %
  %   Before the run, a T beyond stable_period (P, U), the longest sample
  %   period the model's sub-steps integrate stably while the inputs stay
  %   within U = |u_base| + max (|DeltawMax|, |u_search|), is warned about
  %   ("wall_following:stability", naming the bound and what sets it).  In
  %   every period, before the measurement, the state at the period's start
  %   is checked in both engines alike: a state that is not finite ends the
  %   run before that period ("wall_following:diverged"; the state after
  %   the last period is checked too); then the body against the map (see
  %   collision; "wall_following:collision" tells the first contact).  A
  %   diverged or colliding run is a result, not an error.
  %
  %   Noise: in period n (counted from 0) d = seeded_normals (seed, n) gives
  %   four standard normal draws, which depend on the seed and the period
  %   only (so a run's noise is the same on any engine, thread, process or
  %   host).  range_noise * d(1) is added to the rear sensor's reading and
  %   range_noise * d(2) to the front one's, before the pair forms Range
  %   (their mean) and Angle and applies its validity rules to those;
  %   input_noise * d(3) is then added to u1 = u_base + deltaw and
  %   input_noise * d(4) to u2 = u_base - deltaw, and the log holds the
  %   inputs so applied (deltaw without noise).  A deviation of 0 adds
  %   nothing: the run is the one without noise, bit for bit.  The Octave
  %   loop measures with noise through rangepair_noisy, the compiled one
  %   runs as one run of wall_batch.
  %
  %   Forms for wall_following_batch, which runs many runs at once:
  %   p = wall_following ('prepare', runs) checks and completes each
  %   element of the struct array runs as a run's options (a field left
  %   empty, [] but not '', taking its default), each distinct value and
  %   map once, and runs nothing: p.options (the completed options, the
  %   size of runs), p.steps, p.settings (rows 1 to 18 of wall_batch's
  %   Settings, a column a run), p.errors (a cell: [] or the identifier
  %   and message of the run's refusal, word for word a single call's),
  %   p.map and p.maps (each run's map numbered in a list of {Walls, Arcs}),
  %   p.table and p.tables (likewise its table; 0 for a controller
  %   handle), p.memory_limit; map_check warns once about each distinct
  %   map.  results = wall_following ('finish', options, logs, stats)
  %   makes the results of runs from their options (a struct array), logs
  %   (a cell) and stats (one struct of rows, as wall_batch returns them),
  %   each as a single call makes it.
  %
  %   A log larger than a quarter of the machine's physical memory is
  %   refused before the run ("wall_following:memory", the message naming
  %   the bytes); a larger log_every or a shorter horizon asks for less.  A
  %   controller handle that fails, or returns anything but a finite real
  %   scalar, stops the run with "wall_following:controller", naming the
  %   period, its time and what the handle gave.
  %
  %   result has the fields
  %     log       one row per logged sample period: time (s), X1..X7, Range,
  %               Angle, Valid, u1, u2, deltaw, the state being the one at
  %               the start of the period and u1, u2 the inputs applied
  %               during it
  %     columns   the 14 column names, as in the CSV header
  %     summary   figures over every period simulated, whatever log_every:
  %       steps              periods simulated (fewer than horizon / T when
  %                          the run diverged or stopped at a contact)
  %       time               steps * T, s
  %       valid_share        share of periods with a valid measurement (0..1)
  %       settle_time        errors count from this time on, s
  %       mean_error, worst_error  |Range - d_set| over the valid periods
  %                          from settle_time on, m (NaN when there are none)
  %       longest_lost       most consecutive periods without a valid
  %                          measurement (samples)
  %       longest_lost_time  longest_lost * T, s
  %       diverged           true when a state was not finite
  %       diverged_step      the period (from 1) whose starting state was
  %                          not finite, steps + 1 when it was the state
  %                          after the last one; NaN when none
  %       diverged_time      (diverged_step - 1) * T, s; NaN when none
  %       collided           true when the body touched the map
  %       collision          the first contact: a struct with step (the
  %                          period, from 1, whose log row shows it), time
  %                          (s), x, y (m), kind ('wall' or 'arc') and
  %                          index (its row of Walls or Arcs); [] when none
  %     options   the options used, defaults and the table included;
  %               options.engine is the loop that ran, 'octave' or 'compiled'
  %     files     the files written (a cell array of paths)
  %   Nothing is left in the caller's workspace but result.
  %
  %   Example:
  %     r = wall_following (struct ('horizon', 30, 'd_set', 0.25));
  %     r.summary
  %     plot_run (r);
  %
  %   See also velostep, rangepair, fuzgrid_table, lut_lookup, wall_loop,
  %   wall_following_batch, seeded_normals, room_map, map_check,
  %   stable_period, body_contact, body_radius, plot_run.
  % Made once a session (session_cache): the default options and the
  % template, the defaults completed as a run without options completes
  % them (FUZGRID's table added when a run first needs it); the memory
  % limit; the stability bound and the body's radius of the last few
  % robots, and map_check's findings on the last few maps, each keyed on
  % the exact bits of what it was computed from (see key_index).  A run
  % starts from the template and completes again only what its given
  % options change; without plots and files it does nothing else before
  % its first period.
  persistent cache;
  if isempty (cache)
    cache = session_cache ();
  end
  if nargin < 1
    options = struct ();
  elseif ischar (options)
    [result, cache] = other_form (options, varargin, cache);
    return;
  end
  [o, steps, cache] = prepared_options (options, cache);
  % The log goes straight into the result: no second copy of it is made.
  if ~strcmp (o.engine, 'compiled')
    [result.log, stats] = octave_loop (o, steps);
    collision = stats.collision;
  elseif o.range_noise == 0 && o.input_noise == 0
    [result.log, stats, collision] = compiled_loop (o, steps);
  else
    % With noise: the same loop as one run of wall_batch.
    [result.log, stats, collision] = compiled_noisy_loop (o, steps);
  end
  [result, cache] = finished (result, stats, collision, o, cache);
end

function cache = session_cache ()
  defaults = make_default_options ();
  cache = struct ('defaults', defaults, 'template', defaults, 'unit_table', [], 'table', [], 'table_scale', NaN, ...
                  'memory_limit', physical_memory () / 4, ...
                  'robots', {{}}, 'robot_keys', {{}}, 'maps', {{}}, 'map_keys', {{}}, 'have_loop', false, ...
                  'auto_engine', 'octave', 'default_robot', [], 'default_findings', [], 'default_warns', false, ...
                  'default_table', [], ...
                  'octave', exist ('OCTAVE_VERSION', 'builtin') ~= 0, ...
                  'columns', {{'time', 'X1', 'X2', 'X3', 'X4', 'X5', 'X6', 'X7', ...
                               'Range', 'Angle', 'Valid', 'u1', 'u2', 'Deltaw'}});
  % The template: the default robot's radius, the engine as 'auto' finds
  % it; the default robot's bounds and the default map's findings (a sound
  % map has none) are kept beside it.  The default T is within the default
  % robot's stable period, so a run that changes neither is not checked.
  [robot, cache] = robot_bounds (defaults, cache);
  [cache, findings] = check_map (defaults, cache);
  cache.default_robot = robot;
  cache.default_findings = findings;
  cache.default_warns = ~isempty (findings);
  cache.template.body_radius = robot.radius;
  cache = look_for_loop (cache);
end

function cache = look_for_loop (cache)
  % The engine 'auto' takes without a controller handle.  exist costs a
  % tenth of a run of no period: once wall_loop was found it is taken to
  % stay on the path; until then every run looks again.
  cache.have_loop = exist ('wall_loop') == 3;
  if cache.have_loop
    cache.auto_engine = 'compiled';
  else
    cache.auto_engine = 'octave';
  end
end

function [result, cache] = other_form (form, arguments, cache)
  % wall_following ('defaults'), ('prepare', runs), ('finish', O, logs, stats).
  switch form
    case 'defaults'
      result = cache.defaults;
    case 'prepare'
      [result, cache] = prepared_many (arguments{1}, cache);
    case 'finish'
      [result, cache] = finished_many (arguments{:}, cache);
    otherwise
      % Refused as any other value that is not an options struct.
      prepared_options (form, cache);
  end
end

function [p, cache] = prepared_many (runs, cache)
  % The 'prepare' form: each element of the struct array runs checked and
  % completed as prepared_options does it for one run, a field left empty
  % ([], not '') taking its default; a run whose options are refused gets
  % its error in p.errors and runs nothing.  Each distinct value of an
  % option is checked once, and what is completed again for a run's
  % touched groups is completed for those runs only: a sweep's runs differ
  % in a few scalars.  map_check's findings are given once per distinct
  % map (the warnings of the first run on it).
  count = numel (runs);
  O = cache.template;
  O = O(ones (count, 1));   % count copies, quicker than repmat
  touched = false (count, 8);
  errors = cell (1, count);
  names = fieldnames (runs);
  for f = 1:numel (names)
    name = names{f};
    values = {runs.(name)};
    given = find (~(cellfun ('isempty', values) & ~cellfun ('isclass', values, 'char')));
    if isempty (given)
      continue;
    end
    [expected, groups] = values_problems (name, values(given));
    for k = find (~cellfun ('isempty', expected))
      j = given(k);
      if isempty (errors{j})
        errors{j} = struct ('identifier', 'wall_following:option', ...
                            'message', option_message (name, expected{k}, values{j}));
      end
    end
    [O(given).(name)] = values{given};
    touched(given, groups) = true;
  end
  ok = cellfun ('isempty', errors);
  for k = find (touched(:, 5)' & ok)
    O(k).X0 = O(k).X0(:);
  end
  % The options that take one number or a word, a row each over the runs
  % (a refused run holds the template's value): the checks of many runs
  % at once read these, and loop_settings their columns.
  R = option_rows (O, names, ok, cache.template);
  [dset_ok, spacing_ok] = pairs_hold (R.d_set, R.RangeLimit, R.Spacing, R.Reach);
  [errors, ok] = caught (@(o) check_option_pairs (o), O, find (~(dset_ok & spacing_ok) & ok), errors, ok);
  steps = round (R.horizon ./ R.T);
  [errors, ok] = caught (@(o) refuse_steps (o, round (o.horizon / o.T)), O, find (steps > 2147483647 & ok), ...
                         errors, ok);
  steps(~ok) = 0;
  unsettled = find (cellfun ('isempty', {O.settle_time}) & ok);
  settle_times = num2cell (min (10, R.horizon(unsettled) / 3));
  [O(unsettled).settle_time] = settle_times{:};
  if ~cache.have_loop
    cache = look_for_loop (cache);
  end
  [O(~touched(:, 6)' & ok).engine] = deal (cache.auto_engine);
  [errors, ok, O] = chosen_engines (O, find (touched(:, 6)' & ok), errors, ok);
  long = ceil (steps ./ R.log_every) * 112 > cache.memory_limit & ok;
  [errors, ok] = caught (@(o) refuse_memory (o, round (o.horizon / o.T), cache.memory_limit), O, find (long), ...
                         errors, ok);
  for k = find (any (touched(:, [1, 2, 8]), 2)' & ok)
    % The map is checked below, once for each distinct map.
    o = O(k);
    o.map_check = false;
    [o, cache] = check_robot_and_map (o, touched(k, :), cache);
    o.map_check = O(k).map_check;
    O(k) = o;
  end
  [map, maps, cache] = distinct_maps (O, touched(:, 3)', ok, cache);
  [O, table, tables, cache] = distinct_tables (O, touched(:, 7)', ok, cache);
  O = reshape (O, size (runs));
  % What the completion made per run: a settle time given, or made from
  % the horizon; a radius given, or a robot's other than the template's.
  if any (strcmp (names, 'settle_time'))
    R.settle_time = gathered (O, 'settle_time', ok, 0);
  else
    R.settle_time = min (10, R.horizon / 3);
  end
  if any (any (touched(:, [1, 8])))
    R.body_radius = gathered (O, 'body_radius', ok, 0);
  end
  settings = loop_settings (R, steps);
  settings(:, ~ok) = 0;
  p = struct ('options', O, 'steps', steps, 'settings', settings, 'errors', {errors}, 'map', map, ...
              'maps', {maps}, 'table', table, 'tables', {tables}, 'memory_limit', cache.memory_limit);
end

function R = option_rows (O, given, ok, template)
  % The options whose template value is one number or a word, a row each
  % over the runs of O (a cell row for a word): the runs' values for the
  % options named in given, the template's value repeated for the others;
  % a run not ok holds the template's value.
  count = numel (O);
  R = struct ();
  names = fieldnames (template);
  for f = 1:numel (names)
    name = names{f};
    kept = template.(name);
    if ~(ischar (kept) || (isscalar (kept) && (isnumeric (kept) || islogical (kept))))
      continue;   % arrays, handles and the [] of a default made per run
    end
    if any (strcmp (name, given))
      R.(name) = gathered (O, name, ok, kept);
    elseif ischar (kept)
      kept = {kept};
      R.(name) = kept(ones (1, count));
    else
      R.(name) = kept(ones (1, count));
    end
  end
end

function row = gathered (O, name, ok, kept)
  % The values of the option name over the runs of O, kept in place of a
  % run's not ok: a row of numbers, or a cell row of words.
  row = {O.(name)};
  row(~ok) = {kept};
  if ~ischar (kept)
    row = [row{:}];
  end
end

function [errors, ok, O] = chosen_engines (O, which, errors, ok)
  % choose_engine for the runs that gave an engine or a controller.
  for k = which
    try
      O(k).engine = choose_engine (O(k));
    catch err
      [errors, ok] = refused (errors, ok, k, err);
    end
  end
end

function [map, maps, cache] = distinct_maps (O, own, ok, cache)
  % Each run's map numbered in maps, a list of {Walls, Arcs} (the
  % template's first); map_check on each distinct map that a run checking
  % its map uses, once, as its first such run would check it.
  template = cache.template;
  maps = {{template.Walls, template.Arcs}};
  checked = false;
  map = zeros (1, numel (O));
  map(ok) = 1;
  for k = find (own & ok)
    map(k) = 0;
    for m = numel (maps):-1:1
      if same_value (maps{m}{1}, O(k).Walls) && same_value (maps{m}{2}, O(k).Arcs)
        map(k) = m;
        break;
      end
    end
    if map(k) == 0
      maps{end + 1} = {O(k).Walls, O(k).Arcs};
      checked(end + 1) = false;
      map(k) = numel (maps);
    end
    if O(k).map_check && ~checked(map(k))
      cache = check_map (O(k), cache);
      checked(map(k)) = true;
    end
  end
  if cache.default_warns && any ([O(~own & ok).map_check])
    warn_findings (cache.default_findings);
  end
end

function [O, table, tables, cache] = distinct_tables (O, own, ok, cache)
  % Each run's table numbered in tables, the default table first when a
  % run takes it; the tables of runs that gave their own, a DeltawMax or a
  % controller completed as with_table completes them.  A run steered by
  % a controller handle has no table (0).
  tables = {};
  table = zeros (1, numel (O));
  plain = ~own & ok;
  if any (plain)
    if isempty (cache.default_table)
      cache = with_default_table (cache);
    end
    tables = {cache.default_table};
    [O(plain).LUT] = deal (tables{1});
    table(plain) = 1;
  end
  for k = find (own & ok)
    [O(k), cache] = with_table (O(k), cache);
    if isempty (O(k).LUT)
      continue;
    end
    for t = numel (tables):-1:1
      if same_value (tables{t}, O(k).LUT)
        table(k) = t;
        break;
      end
    end
    if table(k) == 0
      tables{end + 1} = O(k).LUT;
      table(k) = numel (tables);
    end
  end
end

function [expected, groups] = values_problems (name, values)
  % option_problem of each of values (a cell row), each distinct value
  % asked once: runs of a sweep share most of their values.
  [first, groups, elementwise] = option_problem (name, values{1});
  expected = {first};
  expected = reshape (expected(ones (1, numel (values))), size (values));
  if numel (values) == 1
    return;
  end
  plain = all (cellfun ('isclass', values, 'double')) && all (cellfun ('prodofsize', values) == 1) ...
          && all (cellfun ('isreal', values));
  if plain
    x = [values{:}];
    if ~issparse (x) && elementwise && isempty (option_problem (name, x, true))
      return;   % one test of them all: every value is taken
    end
    if ~issparse (x)
      % Every value a full real double scalar: one look at each distinct one.
      [distinct, ~, back] = unique (x);
      verdicts = cell (1, numel (distinct));
      for k = 1:numel (distinct)
        verdicts{k} = option_problem (name, distinct(k));
      end
      expected = reshape (verdicts(back), size (values));
      return;
    end
  end
  for k = 2:numel (values)
    if same_value (values{k}, values{k - 1})
      expected{k} = expected{k - 1};
    else
      expected{k} = option_problem (name, values{k});
    end
  end
end

function same = same_value (a, b)
  % Whether a and b are the same value: equal arrays of one class, shape
  % and sparsity (quicker than isequal for the arrays options hold).
  same = strcmp (class (a), class (b)) && isequal (size (a), size (b)) && issparse (a) == issparse (b);
  if same && (isnumeric (a) || ischar (a) || islogical (a))
    same = isreal (a) == isreal (b) && all (a(:) == b(:));
  elseif same
    same = isequal (a, b);
  end
end

function [errors, ok] = caught (check, O, which, errors, ok)
  % check (O(k)) for each run k in which, the error it raises kept as run
  % k's.
  for k = which
    try
      check (O(k));
    catch err
      [errors, ok] = refused (errors, ok, k, err);
    end
  end
end

function [errors, ok] = refused (errors, ok, k, err)
  errors{k} = struct ('identifier', err.identifier, 'message', err.message);
  ok(k) = false;
end

function [results, cache] = finished_many (O, logs, stats, cache)
  % The 'finish' form: the results of many runs from their logs (a cell)
  % and their counts (one struct of rows, element k run k's, as wall_batch
  % returns them; wall_loop's stats for one run), O their options; each
  % result is, field for field, what finished makes of the run alone,
  % with its warnings and files.
  count = numel (O);
  collisions = cell (1, count);
  for k = find (~(isnan (stats.diverged_step) & isnan (stats.collision_step)))
    [logs{k}, collisions{k}] = loop_outputs (logs{k}, run_counts (stats, k), O(k));
  end
  summaries = split_fields (run_summary (stats, ~cellfun ('isempty', collisions), collisions, [O.T], ...
                                         [O.settle_time]), count);
  results = struct ('log', reshape (logs, size (O)), 'columns', {cache.columns}, ...
                    'summary', reshape (num2cell (summaries), size (O)), 'options', num2cell (O), 'files', {{}});
  notable = [summaries.diverged] | [summaries.collided] | [O.plot] | [O.verbose] | ~cellfun ('isempty', {O.out_dir});
  for k = find (notable(:)')
    [results(k), cache] = after_run (results(k), O(k), cache);
  end
end

function s = run_counts (stats, k)
  % Run k's counts out of a struct of rows.
  s = struct ();
  names = fieldnames (stats);
  for f = 1:numel (names)
    rows = stats.(names{f});
    s.(names{f}) = rows(:, k);
  end
end

function s = split_fields (v, count)
  % A 1 x count struct array from the struct v whose fields are rows of
  % count values (a cell row giving one element to each); the rows of
  % doubles are made cells in one call.
  names = fieldnames (v);
  values = struct2cell (v);
  numbers = cellfun ('isclass', values, 'double');
  cells = cell (numel (values), count);
  cells(numbers, :) = num2cell (vertcat (values{numbers}));
  for f = find (~numbers)'
    if iscell (values{f})
      cells(f, :) = reshape (values{f}, 1, count);
    else
      cells(f, :) = num2cell (values{f});
    end
  end
  s = cell2struct (cells, names, 1)';
end

function [o, steps, cache] = prepared_options (options, cache)
  % The options checked and completed, the engine chosen, the memory rule
  % applied and the table made: all that comes before the first period.
  % The template is valid by construction, so only the given fields are
  % checked, each once, before anything runs; then what depends on two of
  % them (the number of periods, the bounds that tie two together).
  % touched(g) tells that a given option changes what the template holds
  % for group g (option_problem lists the groups); the rest is completed
  % again only for those groups.
  if ~isstruct (options) || numel (options) ~= 1
    error ('wall_following:option', 'wall_following: the options must be one struct or ''defaults''; given %s', ...
           describe (options));
  end
  o = cache.template;
  touched = false (1, 8);
  if cache.octave
    given = feval ('__fieldnames__', options);   % fieldnames without its own checks
  else
    given = fieldnames (options);
  end
  for k = 1:numel (given)
    name = given{k};
    value = options.(name);
    [expected, groups] = option_problem (name, value);
    if ~isempty (expected)
      error ('wall_following:option', '%s', option_message (name, expected, value));
    end
    o.(name) = value;
    touched(groups) = true;
  end
  if touched(5)
    o.X0 = o.X0(:);
  end
  if touched(4)
    check_option_pairs (o);
  end
  steps = round (o.horizon / o.T);
  if steps > 2147483647
    refuse_steps (o, steps);
  end
  if isempty (o.settle_time)
    o.settle_time = min (10, o.horizon / 3);
  end
  if touched(6)
    o.engine = choose_engine (o);
  else
    if ~cache.have_loop
      cache = look_for_loop (cache);
    end
    o.engine = cache.auto_engine;
  end
  % The log is ceil (periods / log_every) rows of 14 doubles; the limit is
  % the one wall_loop applies, so its own refusal is not reached from here.
  if steps * 112 > cache.memory_limit && ceil (steps / o.log_every) * 112 > cache.memory_limit
    refuse_memory (o, steps, cache.memory_limit);
  end
  if any (touched([1, 2, 3, 8]))
    [o, cache] = check_robot_and_map (o, touched, cache);
  elseif cache.default_warns && o.map_check
    warn_findings (cache.default_findings);
  end
  if touched(7)
    [o, cache] = with_table (o, cache);
  else
    if isempty (cache.default_table)
      cache = with_default_table (cache);
    end
    o.LUT = cache.default_table;
  end
end

function cache = with_default_table (cache)
  % The table of the runs that give neither LUT, controller nor DeltawMax,
  % made when a run first needs it.
  [o, cache] = with_table (cache.template, cache);
  cache.default_table = o.LUT;
end

function [o, cache] = with_table (o, cache)
  % FUZGRID's table does not depend on the input scales beyond rounding:
  % one table of scales 1 1 1 times DeltawMax serves every GamaMax, TetaMax.
  if isempty (o.LUT) && isempty (o.controller)
    if cache.table_scale ~= o.DeltawMax
      if isempty (cache.unit_table)
        cache.unit_table = fuzgrid_table (1, 1, 1);
      end
      cache.table = cache.unit_table * o.DeltawMax;
      cache.table_scale = o.DeltawMax;
    end
    o.LUT = cache.table;
  end
end

function [result, cache] = finished (result, stats, collision, o, cache)
  % The rest of the result around its log, the warnings about the run,
  % the files and the printout.
  result.columns = cache.columns;
  result.summary = run_summary (stats, ~isempty (collision), collision, o.T, o.settle_time);
  result.options = o;
  result.files = {};
  if ~isnan (stats.diverged_step) || ~isempty (collision) || o.plot || o.verbose || ~isempty (o.out_dir)
    [result, cache] = after_run (result, o, cache);
  end
end

function summary = run_summary (stats, collided, collision, T, settle_time)
  % The summary of one run, or of many: the counts in stats, collided
  % (whether the run touched the map), T and settle_time scalars, or rows
  % with an element a run; collision the one run's contact ([] when none)
  % or a cell row of each run's.  Both engines count every period the same
  % way, so the figures come from their counts alone, without a pass over
  % the log; for many runs each field holds a row (split_fields makes a
  % struct array of it).
  steps = stats.steps;
  longest = stats.longest_lost;
  diverged_step = stats.diverged_step;
  summary = struct ('steps', steps, 'time', steps .* T, 'valid_share', stats.valid ./ steps, ...
                    'settle_time', settle_time, 'mean_error', stats.error_sum ./ stats.settled, ...
                    'worst_error', stats.worst_error, 'longest_lost', longest, 'longest_lost_time', longest .* T, ...
                    'diverged', ~isnan (diverged_step), 'diverged_step', diverged_step, ...
                    'diverged_time', (diverged_step - 1) .* T, 'collided', collided, 'collision', {collision});
end

function [result, cache] = after_run (result, o, cache)
  % What a run that diverged, touched the map or asked for files or a
  % printout needs beyond its result.
  s = result.summary;
  if s.diverged
    [robot, cache] = robot_bounds (o, cache);
    warn_about_run (s, o, robot.T_max);
  elseif s.collided
    warn_about_run (s, o, NaN);
  end
  if o.plot || ~isempty (o.out_dir)
    result.files = write_files (result);
  end
  if o.verbose
    print_summary (result);
  end
end

function settings = loop_settings (o, steps)
  % The scalars of runs of wall_batch (rows 1 to 18 of its Settings): o a
  % run's options, or a struct of their rows over many runs (a cell row
  % of words for collision), a column a run; the last two rows are also
  % wall_loop's body_radius (-1: no contact check) and stop_at_contact.
  % The map and the table are the caller's to number.
  radius = o.body_radius;
  radius(strcmp (o.collision, 'off')) = -1;
  settings = [o.T; steps; o.RangeLimit; o.Spacing; o.Reach; o.d_set; o.GamaMax; o.TetaMax; o.u_base; ...
              o.u_search; o.hold_samples; o.log_every; o.settle_time; o.range_noise; o.input_noise; o.seed; ...
              radius; double(strcmp (o.collision, 'stop'))];
end

function [samples, stats, collision] = compiled_noisy_loop (o, steps)
  % One run of wall_batch on one thread; a failure of the model step ends
  % the run as wall_loop's does, with the library's report printed.
  maps = [1; size(o.Walls, 1); 1; size(o.Arcs, 1)];
  [run, stats] = wall_batch (o.X0, o.P, [loop_settings(o, steps); 1; 1], o.Walls, o.Arcs, maps, o.LUT, 1);
  if stats.failed
    fprintf ('\n%s', char (run.report));
    error ('wall_loop:numbra', 'Aborting...');
  end
  [samples, collision] = loop_outputs (run.log, stats, o);
end

function o = make_default_options ()
  % The demo robot; help velostep explains each parameter.
  P = zeros (14, 1);
  P(1) = 1;        P(2) = 1;       % wheel gains: X6, X7 are wheel forces in N
  P(3) = 0.15;     % wheel base, m
  P(4) = 0.02;     % centre of mass ahead of the axle, m
  P(5) = 0.096;    % motor torque constant, N m/A
  P(6) = 20;       % back-EMF per wheel speed, V s/m
  P(7) = 1;        % wheel radius over gear ratio, m
  P(8) = 0.05;     % armature inductance, H
  P(9) = 1;        % armature resistance, ohm
  P(10) = 1e-4;    % spin inertia of a wheel over its radius squared, kg
  P(11) = 0.005;   % body inertia about its centre of mass, kg m^2
  P(12) = 1e-5;    % inertia of a wheel about a diameter, kg m^2
  P(13) = 1.0;     % body mass, kg
  P(14) = 0.1;     % mass of one wheel, kg
  [Walls, Arcs] = room_map (3.0, 2.0, 0.6);
  o = struct ('horizon', 120, 'T', 0.02, 'P', P, 'X0', [2.0; 0.6; pi; 0; 0; 0; 0], ...
              'Walls', Walls, 'Arcs', Arcs, 'Spacing', 0.2, 'Reach', 1.0, 'RangeLimit', 1.0, ...
              'd_set', 0.3, 'GamaMax', 0.1, 'TetaMax', 0.2, 'DeltawMax', 3.0, ...
              'u_base', 3.0, 'u_search', 0.5, 'hold_samples', 10, 'LUT', [], ...
              'controller', [], 'engine', 'auto', 'settle_time', [], 'out_dir', '', ...
              'plot', false, 'verbose', false, 'log_every', 1, 'map_check', true, ...
              'body_radius', [], 'collision', 'record', 'range_noise', 0, 'input_noise', 0, 'seed', 0);
end

function [expected, groups, elementwise] = option_problem (name, v, each)
  % '' when v is a value the option name takes, else what it expects; an
  % unknown name is an error here.  groups: what else the option changes
  % beyond its own value, as indices of prepared_options's touched flags:
  %   1 the robot's bounds and radius (P, u_base, DeltawMax, u_search)
  %   2 the stability check of T against those bounds (T)
  %   3 the map and its check (Walls, Arcs)
  %   4 the bounds that tie two options (d_set, RangeLimit, Spacing, Reach)
  %   5 the start state's shape (X0)
  %   6 the engine (engine, controller)
  %   7 the table (LUT, DeltawMax, controller)
  %   8 the body's radius (body_radius)
  % elementwise is true for the options that take one number: their test
  % can be asked of many values at once.  With each given, v is a row of
  % full real doubles, each a value given alone, and expected is '' when
  % every one of them is taken.
  expected = '';
  groups = [];
  elementwise = false;
  % Most options take one finite real double: tested once, here.
  if nargin < 3
    scalar = isa (v, 'double') && isscalar (v) && isreal (v) && ~issparse (v) && isfinite (v);
  else
    scalar = all (isfinite (v));
  end
  switch name
    case 'horizon'
      if ~(scalar && all (v >= 0)), expected = 'a finite real double scalar >= 0 (s)';  end
      elementwise = true;
    case 'T'
      if ~(scalar && all (v > 0)), expected = 'a finite real double scalar > 0 (s)';  end
      elementwise = true;
      groups = 2;
    case {'Spacing', 'd_set', 'Reach', 'RangeLimit'}
      if ~(scalar && all (v > 0)), expected = 'a finite real double scalar > 0 (m)';  end
      elementwise = true;
      groups = 4;
    case 'GamaMax'
      if ~(scalar && all (v > 0)), expected = 'a finite real double scalar > 0 (m)';  end
      elementwise = true;
    case 'TetaMax'
      if ~(scalar && all (v > 0)), expected = 'a finite real double scalar > 0 (rad)';  end
      elementwise = true;
    case {'u_base', 'u_search'}
      if ~scalar, expected = 'a finite real double scalar';  end
      elementwise = true;
      groups = 1;
    case 'DeltawMax'
      if ~scalar, expected = 'a finite real double scalar';  end
      elementwise = true;
      groups = [1, 7];
    case 'hold_samples'
      if ~(scalar && all (v >= 0 & v == floor (v))), expected = 'a whole number >= 0 (a double)';  end
      elementwise = true;
    case 'log_every'
      % The compiled loop counts in 32-bit integers, as it counts the periods.
      if ~(scalar && all (v >= 1 & v <= 2147483647 & v == floor (v)))
        expected = 'a whole number from 1 to 2147483647 (a double)';
      end
      elementwise = true;
    case 'range_noise'
      if ~(scalar && all (v >= 0)), expected = 'a finite real double scalar >= 0 (m)';  end
      elementwise = true;
    case 'input_noise'
      if ~(scalar && all (v >= 0)), expected = 'a finite real double scalar >= 0 (V)';  end
      elementwise = true;
    case 'seed'
      if ~(scalar && all (v >= 0 & v <= 2^53 - 1 & v == floor (v)))
        expected = 'a whole number from 0 to 2^53 - 1 (a double)';
      end
      elementwise = true;
    case 'P'
      if ~(real_array (v) && isvector (v) && numel (v) == 14)
        expected = 'a vector of 14 finite real doubles';
      end
      groups = 1;
    case 'X0'
      if ~(real_array (v) && isvector (v) && numel (v) == 7)
        expected = 'a vector of 7 finite real doubles';
      end
      groups = 5;
    case 'LUT'
      if ~(empty_double (v) || (real_array (v) && ndims (v) == 2 && size (v, 1) == 41 && size (v, 2) == 41))
        expected = '[] or a 41 x 41 table of finite real doubles (V)';
      end
      groups = 7;
    case {'Walls', 'Arcs'}
      columns = 4 + strcmp (name, 'Arcs');
      % rangepair's map holds at most 20 walls and 20 arcs.
      if ~(real_array (v) && ndims (v) == 2 && (size (v, 2) == columns || size (v, 1) == 0) && size (v, 1) <= 20)
        expected = sprintf ('an N x %d array of finite real doubles, N from 0 to 20', columns);
      end
      groups = 3;
    case 'controller'
      if ~(empty_double (v) || isa (v, 'function_handle'))
        expected = '[] or a function handle deltaw = controller (gama, teta)';
      end
      groups = [6, 7];
    case 'engine'
      if ~(ischar (v) && size (v, 1) == 1 && any (strcmp (v, {'auto', 'octave', 'compiled'})))
        expected = '''auto'', ''octave'' or ''compiled''';
      end
      groups = 6;
    case 'settle_time'
      if ~(empty_double (v) || (scalar && all (v >= 0)))
        expected = '[] or a finite real double scalar >= 0 (s)';
      end
      elementwise = true;
    case 'out_dir'
      if ~(ischar (v) && (isempty (v) || (ndims (v) == 2 && size (v, 1) == 1)))
        expected = 'a folder name (a row of characters) or ''''';
      end
    case 'body_radius'
      if ~(empty_double (v) || (scalar && all (v >= 0)))
        expected = '[] or a finite real double scalar >= 0 (m)';
      end
      elementwise = true;
      groups = 8;
    case 'collision'
      if ~(ischar (v) && size (v, 1) == 1 && any (strcmp (v, {'record', 'stop', 'off'})))
        expected = '''record'', ''stop'' or ''off''';
      end
    case {'plot', 'verbose', 'map_check'}
      if ~((islogical (v) || isa (v, 'double')) && isscalar (v) && ~issparse (v) && isreal (v) && (v == 0 || v == 1))
        expected = 'true or false (or 1 or 0)';
      end
    otherwise
      error ('wall_following:option', 'wall_following: unknown option ''%s'' (the options are: %s)', ...
             name, strjoin (fieldnames (wall_following ('defaults'))', ', '));
  end
end

function text = option_message (name, expected, value)
  text = sprintf ('wall_following: option ''%s'' must be %s; given %s', name, expected, describe (value));
end

function refuse_steps (o, steps)
  % The compiled loop counts the periods in a 32-bit integer; the Octave
  % loop keeps the same limit, so both engines take the same options.
  error ('wall_following:option', ...
         'wall_following: option ''horizon'' (%g s) at T = %g s is %g sample periods; at most 2147483647 are simulated', ...
         o.horizon, o.T, steps);
end

function [dset_ok, spacing_ok] = pairs_hold (d_set, RangeLimit, Spacing, Reach)
  % The bounds that tie two options together, element by element (each
  % option already a finite positive scalar): a set distance the sensors
  % can report as valid, and a sensor pair no farther apart than two beams
  % reach across.
  dset_ok = d_set < RangeLimit;
  spacing_ok = Spacing <= 2 * Reach;
end

function check_option_pairs (o)
  [dset_ok, spacing_ok] = pairs_hold (o.d_set, o.RangeLimit, o.Spacing, o.Reach);
  if ~dset_ok
    error ('wall_following:option', ...
           'wall_following: option ''d_set'' must be below RangeLimit (%g m); given double %g', o.RangeLimit, o.d_set);
  end
  if ~spacing_ok
    error ('wall_following:option', ...
           'wall_following: option ''Spacing'' must be at most 2 Reach (%g m); given double %g', 2 * o.Reach, o.Spacing);
  end
end

function ok = real_array (v)
  ok = isa (v, 'double') && isreal (v) && ~issparse (v) && all (isfinite (v(:)));
end

function ok = empty_double (v)
  ok = isa (v, 'double') && isempty (v);
end

function text = describe (v)
  % What the caller gave, for a message: a short value as it reads, else
  % its size and class.
  kind = class (v);
  if issparse (v), kind = ['sparse ', kind];  end
  if isnumeric (v) && ~isreal (v), kind = ['complex ', kind];  end
  if ischar (v) && size (v, 1) == 1 && numel (v) <= 40
    text = ['''', v, ''''];
  elseif (isnumeric (v) || islogical (v)) && isscalar (v)
    text = sprintf ('%s %s', kind, num2str (full (v)));
  else
    dims = sprintf ('%d x ', size (v));
    text = sprintf ('a %s %s', dims(1:end - 3), kind);
  end
end

function engine = choose_engine (o)
  % 'auto' is the compiled loop wherever it can run: no controller handle
  % (it steers by the table only) and the MEX file wall_loop on the path.
  have_compiled = exist ('wall_loop') == 3;
  engine = o.engine;
  if strcmp (engine, 'auto')
    if isempty (o.controller) && have_compiled
      engine = 'compiled';
    else
      engine = 'octave';
    end
  elseif strcmp (engine, 'compiled')
    if ~have_compiled
      error ('wall_following:engine', 'wall_following: this build has no compiled loop (wall_loop); use engine ''octave''');
    end
    if ~isempty (o.controller)
      error ('wall_following:engine', 'wall_following: the compiled loop steers by the table only; use engine ''octave'' with a controller');
    end
  end
end

function refuse_memory (o, steps, limit)
  rows = ceil (steps / o.log_every);
  error ('wall_following:memory', ...
         ['wall_following: the log of %.0f sample periods (horizon %g s at T = %g s, log_every %.0f: %.0f rows ', ...
          'of 14 doubles) needs %.0f bytes, more than the limit of %.0f bytes (a quarter of this machine''s ', ...
          'physical memory); a larger log_every or a shorter horizon asks for less'], ...
         steps, o.horizon, o.T, o.log_every, rows, rows * 14 * 8, limit);
end

function bytes = physical_memory ()
  % The kernel's total on Linux (either host); elsewhere the host's memory
  % function where it has one (Octave, MATLAB on Windows); Inf when neither
  % tells, which leaves the refusal to wall_loop.
  bytes = Inf;
  if exist ('/proc/meminfo', 'file') == 2
    total = regexp (fileread ('/proc/meminfo'), 'MemTotal:\s*(\d+)\s*kB', 'tokens', 'once');
    if ~isempty (total)
      bytes = str2double (total{1}) * 1024;
      return;
    end
  end
  try
    [~, system_memory] = memory ();
    bytes = system_memory.PhysicalMemory.Total;
  catch
  end
end

function [o, cache] = check_robot_and_map (o, touched, cache)
  % Before the run, after every option is checked, for a run whose given
  % options touch the robot, T, the map or the body's radius (touched, as
  % prepared_options makes it): a sample period beyond what the model's
  % sub-steps integrate stably, and a map that rangepair sees otherwise
  % than drawn, are warned about; the body's radius defaults to the disc
  % that holds the robot.  The bounds and map_check's findings are kept.
  if touched(1)
    [robot, cache] = robot_bounds (o, cache);
  else
    robot = cache.default_robot;
  end
  if (touched(1) || touched(2)) && o.T > robot.T_max
    warning ('wall_following:stability', ...
             'wall_following: T = %g s is beyond the longest stable sample period for this P, %g s: %s', ...
             o.T, robot.T_max, robot.T_limit);
  end
  if o.map_check
    if touched(3)
      cache = check_map (o, cache);
    else
      warn_findings (cache.default_findings);
    end
  end
  if (touched(1) && ~touched(8)) || isempty (o.body_radius)
    o.body_radius = robot.radius;
  end
end

function [cache, findings] = check_map (o, cache)
  % map_check warns as it finds; a map it checked before gets the same
  % warnings from the findings kept.
  key = typecast ([size(o.Walls, 1); size(o.Arcs, 1); o.Walls(:); o.Arcs(:)], 'uint64');
  k = key_index (key, cache.map_keys);
  if k == 0
    findings = map_check (o.Walls, o.Arcs);
    [cache.maps, cache.map_keys] = kept (findings, key, cache.maps, cache.map_keys);
  else
    findings = cache.maps{k};
    warn_findings (findings);
  end
end

function warn_findings (findings)
  for f = 1:numel (findings)
    warning (findings(f).identifier, '%s', findings(f).message);
  end
end

function [robot, cache] = robot_bounds (o, cache)
  % stable_period and body_radius of the run's robot, over the inputs its
  % controller and search can give.
  U = abs (o.u_base) + max (abs (o.DeltawMax), abs (o.u_search));
  key = typecast ([o.P(:); U], 'uint64');
  k = key_index (key, cache.robot_keys);
  if k > 0
    robot = cache.robots{k};
  else
    [T_max, T_limit] = stable_period (o.P, U);
    robot = struct ('T_max', T_max, 'T_limit', T_limit, 'radius', body_radius (o.P));
    [cache.robots, cache.robot_keys] = kept (robot, key, cache.robots, cache.robot_keys);
  end
end

function k = key_index (key, keys)
  % Where keys holds key, 0 when nowhere.  A key is a uint64 column, the
  % exact bits a kept value was made from (so -0 and 0 are told apart);
  % the latest first, as runs mostly repeat their neighbours'.
  for k = numel (keys):-1:1
    if numel (keys{k}) == numel (key) && all (keys{k} == key)
      return;
    end
  end
  k = 0;
end

function [values, keys] = kept (value, key, values, keys)
  % value kept under key; at most 16 are kept, the oldest dropped: a sweep
  % over one robot and one map pays for their checks once.
  if numel (keys) >= 16
    keys = keys(2:end);
    values = values(2:end);
  end
  keys{end + 1} = key;
  values{end + 1} = value;
end

function [samples, stats, collision] = compiled_loop (o, steps)
  % The same loop in one call of the MEX file wall_loop: the same samples
  % to the last bit (its speed: bench/RESULTS.md); stats covers every period.
  % A radius of -1 turns its contact check off.
  radius = o.body_radius;
  if strcmp (o.collision, 'off')
    radius = -1;
  end
  [samples, ~, stats] = wall_loop (o.X0, o.P, o.T, steps, o.Walls, o.Arcs, o.RangeLimit, o.Spacing, ...
                                   o.Reach, o.LUT, o.d_set, o.GamaMax, o.TetaMax, o.u_base, ...
                                   o.u_search, o.hold_samples, o.log_every, o.settle_time, radius, ...
                                   double (strcmp (o.collision, 'stop')));
  % A run that ran every period needs nothing of loop_outputs.
  collision = [];
  if ~(isnan (stats.diverged_step) && isnan (stats.collision_step))
    [samples, collision] = loop_outputs (samples, stats, o);
  end
end

function [samples, collision] = loop_outputs (samples, s, o)
  % The log and the contact of a compiled run (wall_loop's or one run of
  % wall_batch's, whose counts are named as the Octave loop's) as the
  % Octave loop gives them: the rows of the periods a run that ended early
  % did not simulate cut off, the contact as a struct ([] when none).
  collision = [];
  if isnan (s.diverged_step) && isnan (s.collision_step)
    return;   % every period ran
  end
  rows = ceil (s.steps / o.log_every);
  if rows < size (samples, 1)
    samples = samples(1:rows, :);
  end
  if ~isnan (s.collision_step)
    kinds = {'wall', 'arc'};
    collision = struct ('step', s.collision_step, 'time', (s.collision_step - 1) * o.T, ...
                        'x', s.collision_x, 'y', s.collision_y, 'kind', kinds{s.collision_kind}, ...
                        'index', s.collision_index);
  end
end

function [samples, stats] = octave_loop (o, steps)
  % The order of the operations is that of the original example script,
  % so a compiled loop can reproduce its samples bit for bit.  The table's
  % look-up is called in the loop itself, not through a subfunction: a call
  % of an Octave function costs about as much as the rest of a step.
  %
  % The periods are counted and checked for contact a block at a time:
  % body_contact takes a block's positions in one call at a small part of
  % the cost of one call a period.  A contact found in a block with
  % collision 'stop' cuts the log and the counts back to that period;
  % nothing before it depends on what came after, so the result is that of
  % a run that stopped there.  A controller handle is called only on a
  % valid measurement, and a state that is not finite ends the run before
  % it is measured, so the handle never sees one.
  T = o.T;  P = o.P;  X = o.X0;
  Walls = o.Walls;  Arcs = o.Arcs;
  RangeLimit = o.RangeLimit;  Spacing = o.Spacing;  Reach = o.Reach;
  LUT = o.LUT;  d_set = o.d_set;  GamaMax = o.GamaMax;  TetaMax = o.TetaMax;
  u_base = o.u_base;  u_search = o.u_search;  hold_samples = o.hold_samples;
  log_every = o.log_every;
  controller = o.controller;
  by_table = isempty (controller);
  deltaw = 0;  lost = 0;
  % Seeded noise: every period's four draws made at once (a call per
  % period costs a thousand times more); row n holds period n - 1's.
  range_noise = o.range_noise;  input_noise = o.input_noise;
  range_noisy = range_noise ~= 0;  input_noisy = input_noise ~= 0;
  if range_noisy || input_noisy
    draws = seeded_normals (o.seed, 0:steps - 1);
  end
  samples = zeros (ceil (steps / log_every), 14);
  row = 0;  next_logged = 1;
  block = 1024;
  xs = zeros (block, 1);  ys = xs;  ranges = xs;  valids = xs;
  j = 0;                                % periods in the block so far
  counts = struct ('steps', 0, 'valid', 0, 'settled', 0, 'error_sum', 0, 'worst', -Inf, ...
                   'run', 0, 'longest', 0, 'collision', []);
  diverged_step = NaN;
  stopped = false;
  for n = 1:steps
    if ~all (isfinite (X))
      diverged_step = n;
      break;
    end
    j = j + 1;
    xs(j) = X(1);  ys(j) = X(2);
    if range_noisy
      % The errors are added to the two readings inside the measurement,
      % as the compiled loop adds them.
      [Range, Angle, Valid] = rangepair_noisy (X(1), X(2), X(3), Walls, Arcs, RangeLimit, Spacing, Reach, ...
                                               range_noise * draws(n, 1), range_noise * draws(n, 2));
    else
      [Range, Angle, Valid] = rangepair (X(1), X(2), X(3), Walls, Arcs, RangeLimit, Spacing, Reach);
    end
    ranges(j) = Range;  valids(j) = Valid;
    if Valid
      if by_table
        deltaw = lut_lookup (LUT, Range - d_set, Angle, GamaMax, TetaMax);
      else
        deltaw = controller_output (controller, Range - d_set, Angle, n, T);
      end
      lost = 0;
    else
      lost = lost + 1;
      if lost > hold_samples, deltaw = u_search;  end
    end
    u1 = u_base + deltaw;   % right wheel: faster turns the robot left
    u2 = u_base - deltaw;
    if input_noisy
      u1 = u1 + input_noise * draws(n, 3);
      u2 = u2 + input_noise * draws(n, 4);
    end
    if n == next_logged
      row = row + 1;
      samples(row, :) = [(n - 1) * T, X', Range, Angle, Valid, u1, u2, deltaw];
      next_logged = next_logged + log_every;
    end
    X = velostep (X, P, u1, u2, T);
    if j == block
      [counts, stopped] = count_block (counts, xs, ys, ranges, valids, j, n - j + 1, o);
      j = 0;
      if stopped, break;  end
    end
  end
  if j > 0 && ~stopped
    [counts, stopped] = count_block (counts, xs, ys, ranges, valids, j, counts.steps + 1, o);
  end
  if stopped
    diverged_step = NaN;
  elseif isnan (diverged_step) && ~all (isfinite (X))
    diverged_step = steps + 1;        % the state after the last period
  end
  rows = ceil (counts.steps / log_every);
  if rows < size (samples, 1)
    samples = samples(1:rows, :);
  end
  worst = counts.worst;
  if counts.settled == 0
    worst = NaN;
  end
  stats = struct ('steps', counts.steps, 'valid', counts.valid, 'settled', counts.settled, ...
                  'error_sum', counts.error_sum, 'worst_error', worst, 'longest_lost', counts.longest, ...
                  'diverged_step', diverged_step, 'collision', counts.collision);
end

function [c, stopped] = count_block (c, xs, ys, ranges, valids, m, first, o)
  % Counts periods first .. first + m - 1, whose positions, ranges and
  % validity are in the first m rows of xs, ys, ranges, valids, into c; the
  % first contact among them is recorded when none was before, and with
  % collision 'stop' only the periods up to it are counted.
  stopped = false;
  if isempty (c.collision) && ~strcmp (o.collision, 'off')
    [kinds, index] = body_contact (xs(1:m), ys(1:m), o.body_radius, o.Walls, o.Arcs);
    k = find (index > 0, 1);
    if ~isempty (k)
      n = first + k - 1;
      c.collision = struct ('step', n, 'time', (n - 1) * o.T, 'x', xs(k), 'y', ys(k), ...
                            'kind', kinds{k}, 'index', index(k));
      if strcmp (o.collision, 'stop')
        m = k;
        stopped = true;
      end
    end
  end
  c.steps = c.steps + m;
  valid = find (valids(1:m) ~= 0);
  % Stretches without a valid measurement; the one open at the block's
  % end goes on into the next block.
  if isempty (valid)
    c.run = c.run + m;
    c.longest = max (c.longest, c.run);
  else
    c.longest = max ([c.longest; c.run + valid(1) - 1; diff(valid) - 1; m - valid(end)]);
    c.run = m - valid(end);
  end
  c.valid = c.valid + numel (valid);
  % (n - 1) * T of period n = first + valid - 1, as the log's time.
  settled = valid((first + valid - 2) * o.T >= o.settle_time);
  errors = abs (ranges(settled) - o.d_set);
  c.settled = c.settled + numel (errors);
  for e = errors'
    c.error_sum = c.error_sum + e;    % one at a time, in period order, as the compiled loop sums
  end
  if ~isempty (errors)
    c.worst = max (c.worst, max (errors));
  end
end

function deltaw = controller_output (controller, gama, teta, n, T)
  % The user's controller at a valid measurement of period n: its failure,
  % or anything but a finite real scalar, stops the run there.
  try
    deltaw = controller (gama, teta);
  catch err
    error ('wall_following:controller', ...
           'wall_following: the controller failed at step %d (t = %g s, gama = %g m, teta = %g rad): %s', ...
           n, (n - 1) * T, gama, teta, err.message);
  end
  if ~(isnumeric (deltaw) && isreal (deltaw) && isscalar (deltaw) && isfinite (deltaw))
    error ('wall_following:controller', ...
           ['wall_following: the controller returned %s at step %d (t = %g s, gama = %g m, teta = %g rad); ', ...
            'it must return a finite real scalar'], describe (deltaw), n, (n - 1) * T, gama, teta);
  end
  deltaw = double (deltaw);
end

function warn_about_run (s, o, T_max)
  % What made the run's figures unphysical, in the order it happened.
  if s.collided
    c = s.collision;
    warning ('wall_following:collision', 'wall_following: the body touches %s %d at %g s (%g, %g)', ...
             c.kind, c.index, c.time, c.x, c.y);
  end
  if s.diverged
    warning ('wall_following:diverged', ...
             'wall_following: the state is not finite at %g s (period %d): T = %g s, stable_period (P, U) = %g s', ...
             s.diverged_time, s.diverged_step, o.T, T_max);
  end
end

function files = write_files (result)
  o = result.options;
  files = {};
  if isempty (o.out_dir)
    if o.plot
      plot_run (result);
    end
    return;
  end
  if ~exist (o.out_dir, 'dir')
    [made, text] = mkdir (o.out_dir);
    if ~made
      error ('wall_following:out_dir', 'wall_following: cannot create %s: %s', o.out_dir, text);
    end
  end
  csv = fullfile (o.out_dir, 'trajectory.csv');
  fid = fopen (csv, 'w');
  if fid < 0
    error ('wall_following:out_dir', 'wall_following: cannot write %s', csv);
  end
  fprintf (fid, '%s\n', strjoin (result.columns, ','));
  fprintf (fid, [repmat('%.9g,', 1, 13), '%.9g\n'], result.log');
  fclose (fid);
  files = {csv};
  if o.plot
    svg = fullfile (o.out_dir, 'trajectory.svg');
    plot_run (result, svg);
    files{end + 1} = svg;
  end
end

function print_summary (result)
  s = result.summary;
  fprintf ('Wall following: %d steps, %.1f s simulated\n', s.steps, s.time);
  fprintf ('  valid measurements: %.1f %%\n', 100 * s.valid_share);
  fprintf ('  distance error after %g s: mean %.4f m, worst %.4f m\n', ...
           s.settle_time, s.mean_error, s.worst_error);
  fprintf ('  longest without the wall: %d samples, %g s\n', s.longest_lost, s.longest_lost_time);
  if s.collided
    c = s.collision;
    fprintf ('  collided: %s %d at %g s (%g, %g)\n', c.kind, c.index, c.time, c.x, c.y);
  end
  if s.diverged
    fprintf ('  diverged: the state is not finite at %g s (period %d)\n', s.diverged_time, s.diverged_step);
  end
  for k = 1:numel (result.files)
    fprintf ('  written: %s\n', result.files{k});
  end
end

%!test
%! % The defaults: two minutes at 50 Hz in the 3 m x 2 m room.
%! o = wall_following ('defaults');
%! assert (o.horizon, 120);
%! assert (o.T, 0.02);
%! assert (size (o.Walls), [4 4]);
%! assert (o.engine, 'auto');

%!test
%! r = wall_following (struct ('horizon', 4, 'engine', 'octave'));
%! assert (size (r.log), [200 14]);
%! assert (r.log(:, 1), (0:199)' * 0.02);
%! assert (r.log(:, 12) - r.log(:, 13), 2 * r.log(:, 14), 1e-12);
%! assert (r.summary.steps, 200);
%! assert (isempty (r.files));

%!test
%! % A controller handle replaces the table: zero steering drives straight on.
%! r = wall_following (struct ('horizon', 1, 'controller', @(g, t) 0));
%! assert (all (r.log(:, 14) == 0));
%! assert (r.log(end, 4), pi);

%!error <unknown option 'horizont'> wall_following (struct ('horizont', 3))
%!error <engine> wall_following (struct ('engine', 'fast'))

%!test
%! % Where wall_loop is built, 'auto' runs it, and it gives the Octave loop's log.
%! if exist ('wall_loop') == 3
%!   r = wall_following (struct ('horizon', 3));
%!   assert (r.options.engine, 'compiled');
%!   o = wall_following (struct ('horizon', 3, 'engine', 'octave'));
%!   assert (r.log, o.log);
%! end

%!test
%! % log_every keeps every n-th period; the summary still covers all of them.
%! every = wall_following (struct ('horizon', 4, 'engine', 'octave'));
%! thin = wall_following (struct ('horizon', 4, 'engine', 'octave', 'log_every', 7));
%! assert (thin.log, every.log(1:7:end, :));
%! assert (thin.summary, every.summary);

%!error <option 'horizon' must be a finite real double scalar .* given int32 5> wall_following (struct ('horizon', int32 (5)))
%!error <option 'plot' must be true or false> wall_following (struct ('plot', 'yes'))
%!error <a larger log_every or a shorter horizon> wall_following (struct ('horizon', 2e6))

%!demo
%! % A minute of wall following in the default room, drawn and summed up.
%! r = wall_following (struct ('horizon', 60, 'plot', true, 'verbose', true));
