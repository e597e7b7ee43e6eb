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
  %   p = wall_following ('prepare', options) checks and completes options
  %   as a run does (p.options, p.steps, p.settings: the run's column of
  %   wall_batch's Settings, p.memory_limit) and runs nothing;
  %   result = wall_following ('finish', p.options, log, stats) makes the
  %   result of a run from its log and stats as wall_loop returns them.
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
  % Made once a session: the default options, FUZGRID's table (when a run
  % first needs it; its last scaled copy is kept too) and the memory limit;
  % the stability bound and the body's radius of the last few robots, and
  % map_check's findings on the last few maps, each keyed on the exact bits
  % of what it was computed from (see key_index).
  % A run without plots and files does nothing else before its first period.
  persistent cache;
  if isempty (cache)
    cache = struct ('defaults', make_default_options (), 'unit_table', [], 'table', [], 'table_scale', NaN, ...
                    'memory_limit', physical_memory () / 4, ...
                    'robots', {{}}, 'robot_keys', {{}}, 'maps', {{}}, 'map_keys', {{}}, 'have_loop', false, ...
                    'default_robot', [], 'default_map', {{}}, ...
                    'octave', exist ('OCTAVE_VERSION', 'builtin') ~= 0, ...
                    'columns', {{'time', 'X1', 'X2', 'X3', 'X4', 'X5', 'X6', 'X7', ...
                                 'Range', 'Angle', 'Valid', 'u1', 'u2', 'Deltaw'}});
  end
  if nargin < 1
    options = struct ();
  end
  if ischar (options) && size (options, 1) == 1
    switch options
      case 'defaults'
        result = cache.defaults;
        return;
      case 'prepare'
        [o, steps, cache] = prepared_options (varargin{1}, cache);
        result = struct ('options', o, 'steps', steps, 'settings', loop_settings (o, steps), ...
                         'memory_limit', cache.memory_limit);
        return;
      case 'finish'
        [samples, stats] = loop_outputs (varargin{2}, varargin{3}, varargin{1});
        [result, cache] = finished (struct ('log', samples), stats, varargin{1}, cache);
        return;
    end
  end
  [o, steps, cache] = prepared_options (options, cache);
  % The log goes straight into the result: no second copy of it is made.
  if strcmp (o.engine, 'compiled') && o.range_noise == 0 && o.input_noise == 0
    [result.log, stats] = compiled_loop (o, steps);
  elseif strcmp (o.engine, 'compiled')
    % With noise: the same loop as one run of wall_batch.
    [result.log, stats] = compiled_noisy_loop (o, steps);
  else
    [result.log, stats] = octave_loop (o, steps);
  end
  [result, cache] = finished (result, stats, o, cache);
end

function [o, steps, cache] = prepared_options (options, cache)
  % The options checked and completed, the engine chosen, the memory rule
  % applied and the table made: all that comes before the first period.
  [o, steps, given] = complete_options (options, cache.defaults, cache.octave);
  % 'auto' without a controller handle, the common case, is settled here.
  % exist costs a tenth of a run of no period: once wall_loop was found it
  % is taken to stay on the path; until then every run looks again.
  if ~cache.have_loop
    cache.have_loop = exist ('wall_loop') == 3;
  end
  if strcmp (o.engine, 'auto') && isempty (o.controller) && cache.have_loop
    o.engine = 'compiled';
  else
    o.engine = choose_engine (o);
  end
  % The log is ceil (periods / log_every) rows of 14 doubles; the limit is
  % the one wall_loop applies, so its own refusal is not reached from here.
  if ceil (steps / o.log_every) * 14 * 8 > cache.memory_limit
    refuse_memory (o, steps, cache.memory_limit);
  end
  [o, cache] = check_robot_and_map (o, given, cache);
  if isempty (o.controller) && isempty (o.LUT)
    % FUZGRID's table does not depend on the input scales beyond rounding:
    % one table of scales 1 1 1 times DeltawMax serves every GamaMax, TetaMax.
    if isempty (cache.unit_table)
      cache.unit_table = fuzgrid_table (1, 1, 1);
    end
    if cache.table_scale ~= o.DeltawMax
      cache.table = cache.unit_table * o.DeltawMax;
      cache.table_scale = o.DeltawMax;
    end
    o.LUT = cache.table;
  end
end

function [result, cache] = finished (result, stats, o, cache)
  % The rest of the result around its log, the warnings about the run,
  % the files and the printout.
  result.columns = cache.columns;
  result.summary = summarise (stats, o);
  if result.summary.diverged
    [robot, cache] = robot_bounds (o, cache);
    warn_about_run (result.summary, o, robot.T_max);
  elseif result.summary.collided
    warn_about_run (result.summary, o, NaN);
  end
  result.options = o;
  result.files = {};
  if o.plot || ~isempty (o.out_dir)
    result.files = write_files (result);
  end
  if o.verbose
    print_summary (result);
  end
end

function settings = loop_settings (o, steps)
  % The scalars of one run of wall_batch (rows 1 to 18 of its Settings),
  % the last two also wall_loop's body_radius (-1: no contact check) and
  % stop_at_contact; the map and the table are the caller's to number.
  radius = o.body_radius;
  if strcmp (o.collision, 'off')
    radius = -1;
  end
  settings = [o.T; steps; o.RangeLimit; o.Spacing; o.Reach; o.d_set; o.GamaMax; o.TetaMax; o.u_base; ...
              o.u_search; o.hold_samples; o.log_every; o.settle_time; o.range_noise; o.input_noise; o.seed; ...
              radius; double(strcmp (o.collision, 'stop'))];
end

function [samples, stats] = compiled_noisy_loop (o, steps)
  % One run of wall_batch on one thread; a failure of the model step ends
  % the run as wall_loop's does, with the library's report printed.
  maps = [1; size(o.Walls, 1); 1; size(o.Arcs, 1)];
  r = wall_batch (o.X0, o.P, [loop_settings(o, steps); 1; 1], o.Walls, o.Arcs, maps, o.LUT, 1);
  if r.failed
    fprintf ('\n%s', char (r.report));
    error ('wall_loop:numbra', 'Aborting...');
  end
  [samples, stats] = loop_outputs (r.log, r, o);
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

function [o, steps, given] = complete_options (options, defaults, octave)
  % The defaults are valid by construction, so only the given fields are
  % checked, each once, before anything runs; then what depends on two of
  % them (the number of periods).
  if ~isstruct (options) || numel (options) ~= 1
    error ('wall_following:option', 'wall_following: the options must be one struct or ''defaults''; given %s', ...
           describe (options));
  end
  o = defaults;
  if octave
    given = feval ('__fieldnames__', options);   % fieldnames without its own checks
  else
    given = fieldnames (options);
  end
  for k = 1:numel (given)
    name = given{k};
    value = options.(name);
    expected = option_problem (name, value);
    if ~isempty (expected)
      error ('wall_following:option', 'wall_following: option ''%s'' must be %s; given %s', ...
             name, expected, describe (value));
    end
    o.(name) = value;
  end
  if size (o.X0, 2) ~= 1
    o.X0 = o.X0(:);
  end
  check_option_pairs (o);
  % The compiled loop counts the periods in a 32-bit integer; the Octave
  % loop keeps the same limit, so both engines take the same options.
  steps = round (o.horizon / o.T);
  if steps > 2147483647
    error ('wall_following:option', ...
           'wall_following: option ''horizon'' (%g s) at T = %g s is %g sample periods; at most 2147483647 are simulated', ...
           o.horizon, o.T, steps);
  end
  if isempty (o.settle_time)
    o.settle_time = min (10, o.horizon / 3);
  end
end

function expected = option_problem (name, v)
  % '' when v is a value the option name takes, else what it expects; an
  % unknown name is an error here.
  expected = '';
  switch name
    case 'horizon'
      if ~(real_scalar (v) && v >= 0), expected = 'a finite real double scalar >= 0 (s)';  end
    case 'T'
      if ~(real_scalar (v) && v > 0), expected = 'a finite real double scalar > 0 (s)';  end
    case {'Spacing', 'd_set', 'Reach', 'RangeLimit', 'GamaMax'}
      if ~(real_scalar (v) && v > 0), expected = 'a finite real double scalar > 0 (m)';  end
    case 'TetaMax'
      if ~(real_scalar (v) && v > 0), expected = 'a finite real double scalar > 0 (rad)';  end
    case {'DeltawMax', 'u_base', 'u_search'}
      if ~real_scalar (v), expected = 'a finite real double scalar';  end
    case 'hold_samples'
      if ~(real_scalar (v) && v >= 0 && v == floor (v)), expected = 'a whole number >= 0 (a double)';  end
    case 'log_every'
      % The compiled loop counts in 32-bit integers, as it counts the periods.
      if ~(real_scalar (v) && v >= 1 && v <= 2147483647 && v == floor (v))
        expected = 'a whole number from 1 to 2147483647 (a double)';
      end
    case 'range_noise'
      if ~(real_scalar (v) && v >= 0), expected = 'a finite real double scalar >= 0 (m)';  end
    case 'input_noise'
      if ~(real_scalar (v) && v >= 0), expected = 'a finite real double scalar >= 0 (V)';  end
    case 'seed'
      if ~(real_scalar (v) && v >= 0 && v <= 2^53 - 1 && v == floor (v))
        expected = 'a whole number from 0 to 2^53 - 1 (a double)';
      end
    case 'P'
      if ~(real_array (v) && isvector (v) && numel (v) == 14)
        expected = 'a vector of 14 finite real doubles';
      end
    case 'X0'
      if ~(real_array (v) && isvector (v) && numel (v) == 7)
        expected = 'a vector of 7 finite real doubles';
      end
    case 'LUT'
      if ~(empty_double (v) || (real_array (v) && ndims (v) == 2 && size (v, 1) == 41 && size (v, 2) == 41))
        expected = '[] or a 41 x 41 table of finite real doubles (V)';
      end
    case {'Walls', 'Arcs'}
      columns = 4 + strcmp (name, 'Arcs');
      % rangepair's map holds at most 20 walls and 20 arcs.
      if ~(real_array (v) && ndims (v) == 2 && (size (v, 2) == columns || size (v, 1) == 0) && size (v, 1) <= 20)
        expected = sprintf ('an N x %d array of finite real doubles, N from 0 to 20', columns);
      end
    case 'controller'
      if ~(empty_double (v) || isa (v, 'function_handle'))
        expected = '[] or a function handle deltaw = controller (gama, teta)';
      end
    case 'engine'
      if ~(ischar (v) && size (v, 1) == 1 && any (strcmp (v, {'auto', 'octave', 'compiled'})))
        expected = '''auto'', ''octave'' or ''compiled''';
      end
    case 'settle_time'
      if ~(empty_double (v) || (real_scalar (v) && v >= 0))
        expected = '[] or a finite real double scalar >= 0 (s)';
      end
    case 'out_dir'
      if ~(ischar (v) && (isempty (v) || (ndims (v) == 2 && size (v, 1) == 1)))
        expected = 'a folder name (a row of characters) or ''''';
      end
    case 'body_radius'
      if ~(empty_double (v) || (real_scalar (v) && v >= 0))
        expected = '[] or a finite real double scalar >= 0 (m)';
      end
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

function check_option_pairs (o)
  % The bounds that tie two options together (each already a finite
  % positive scalar): a set distance the sensors can report as valid, and
  % a sensor pair no farther apart than two beams reach across.
  if ~(o.d_set < o.RangeLimit)
    error ('wall_following:option', ...
           'wall_following: option ''d_set'' must be below RangeLimit (%g m); given double %g', o.RangeLimit, o.d_set);
  end
  if ~(o.Spacing <= 2 * o.Reach)
    error ('wall_following:option', ...
           'wall_following: option ''Spacing'' must be at most 2 Reach (%g m); given double %g', 2 * o.Reach, o.Spacing);
  end
end

function ok = real_scalar (v)
  ok = isa (v, 'double') && isscalar (v) && isreal (v) && ~issparse (v) && isfinite (v);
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

function [o, cache] = check_robot_and_map (o, given, cache)
  % Before the run, after every option is checked: a sample period beyond
  % what the model's sub-steps integrate stably, and a map that rangepair
  % sees otherwise than drawn, are warned about; the body's radius
  % defaults to the disc that holds the robot.  The bounds and map_check's
  % findings are kept: a run that gives neither robot nor map takes the
  % defaults' without a look at their elements.
  if any (strcmp (given, 'P') | strcmp (given, 'u_base') | strcmp (given, 'DeltawMax') | strcmp (given, 'u_search'))
    [robot, cache] = robot_bounds (o, cache);
  elseif isempty (cache.default_robot)
    [robot, cache] = robot_bounds (o, cache);
    cache.default_robot = robot;
  else
    robot = cache.default_robot;
  end
  if o.T > robot.T_max
    warning ('wall_following:stability', ...
             'wall_following: T = %g s is beyond the longest stable sample period for this P, %g s: %s', ...
             o.T, robot.T_max, robot.T_limit);
  end
  if o.map_check
    if any (strcmp (given, 'Walls') | strcmp (given, 'Arcs'))
      cache = check_map (o, cache);
    elseif isempty (cache.default_map)
      % Kept in a cell: a sound map's findings are empty.
      [cache, findings] = check_map (o, cache);
      cache.default_map = {findings};
    else
      warn_findings (cache.default_map{1});
    end
  end
  if isempty (o.body_radius)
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

function [samples, stats] = compiled_loop (o, steps)
  % The same loop in one call of the MEX file wall_loop: the same samples
  % to the last bit (its speed: bench/RESULTS.md); stats covers every period.
  % A radius of -1 turns its contact check off.
  radius = o.body_radius;
  if strcmp (o.collision, 'off')
    radius = -1;
  end
  [samples, ~, s] = wall_loop (o.X0, o.P, o.T, steps, o.Walls, o.Arcs, o.RangeLimit, o.Spacing, ...
                               o.Reach, o.LUT, o.d_set, o.GamaMax, o.TetaMax, o.u_base, ...
                               o.u_search, o.hold_samples, o.log_every, o.settle_time, radius, ...
                               double (strcmp (o.collision, 'stop')));
  [samples, stats] = loop_outputs (samples, s, o);
end

function [samples, stats] = loop_outputs (samples, s, o)
  % The compiled loop's log and stats (wall_loop's or one run of
  % wall_batch's) as the Octave loop gives them: the rows of periods a run
  % that ended early did not simulate cut off, the contact as a struct.
  rows = ceil (s.steps / o.log_every);
  if rows < size (samples, 1)
    samples = samples(1:rows, :);
  end
  collision = [];
  if ~isnan (s.collision_step)
    kinds = {'wall', 'arc'};
    collision = struct ('step', s.collision_step, 'time', (s.collision_step - 1) * o.T, ...
                        'x', s.collision_x, 'y', s.collision_y, 'kind', kinds{s.collision_kind}, ...
                        'index', s.collision_index);
  end
  stats = struct ('steps', s.steps, 'valid', s.valid, 'settled', s.settled, 'error_sum', s.error_sum, ...
                  'worst_error', s.worst_error, 'longest_lost', s.longest_lost, ...
                  'diverged_step', s.diverged_step, 'collision', collision);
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

function summary = summarise (stats, o)
  % Both engines count every period the same way, so the figures come from
  % their counts alone, without a pass over the log.
  % One struct call: a field assignment each costs as much as the rest.
  summary = struct ('steps', stats.steps, 'time', stats.steps * o.T, 'valid_share', stats.valid / stats.steps, ...
                    'settle_time', o.settle_time, 'mean_error', stats.error_sum / stats.settled, ...
                    'worst_error', stats.worst_error, 'longest_lost', stats.longest_lost, ...
                    'longest_lost_time', stats.longest_lost * o.T, 'diverged', ~isnan (stats.diverged_step), ...
                    'diverged_step', stats.diverged_step, 'diverged_time', (stats.diverged_step - 1) * o.T, ...
                    'collided', ~isempty (stats.collision), 'collision', {stats.collision});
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
