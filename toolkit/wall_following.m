function result = wall_following (options)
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
  %     Spacing       distance between the two sensors along the heading, m (0.2)
  %     Reach         reach of each beam to either side, m (1.0)
  %     RangeLimit    a |Range| at or above this is not valid, m (1.0)
  %     d_set         distance to keep from the wall on the left, m (0.3)
  %     GamaMax       distance error at which the controller saturates, m (0.1)
  %     TetaMax       wall angle at which the controller saturates, rad (0.2)
  %     DeltawMax     largest output of the controller, V (3.0)
  %     u_base        drive input of both wheels on a straight course, V (3.0)
  %     u_search      deltaw used to turn towards a lost wall, V (0.5)
  %     hold_samples  invalid measurements that keep the last deltaw (10)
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
  %     settle_time   errors count from this time on, s ([]: min (10, horizon / 3))
  %     out_dir       folder for trajectory.csv (and trajectory.svg); '' writes
  %                   no file ('')
  %     plot          true draws the run with plot_run: into
  %                   out_dir/trajectory.svg when out_dir is given, else in a
  %                   figure window (false)
  %     verbose       true prints the summary (false)
  %   An unknown field name is an error that names it.
  %
  %   result has the fields
  %     log       one row per sample period: time (s), X1..X7, Range, Angle,
  %               Valid, u1, u2, deltaw, the state being the one at the
  %               start of the period and u1, u2 the inputs applied during it
  %     columns   the 14 column names, as in the CSV header
  %     summary   steps, time (s), valid_share (0..1), settle_time (s), and
  %               mean_error and worst_error (m): |Range - d_set| over the
  %               valid samples from settle_time on (NaN when there are none)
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
  %   room_map, map_check, plot_run.
  if nargin < 1
    options = struct ();
  end
  if ischar (options) && strcmp (options, 'defaults')
    result = default_options ();
    return;
  end
  o = complete_options (options);
  o.engine = choose_engine (o);
  if isempty (o.controller) && isempty (o.LUT)
    % FUZGRID's table does not depend on the input scales beyond rounding:
    % one table of scales 1 1 1 times DeltawMax serves every GamaMax, TetaMax.
    o.LUT = fuzgrid_table (1, 1, 1) * o.DeltawMax;
  end
  if strcmp (o.engine, 'compiled')
    samples = compiled_loop (o);
  else
    samples = octave_loop (o);
  end
  result.log = samples;
  result.columns = {'time', 'X1', 'X2', 'X3', 'X4', 'X5', 'X6', 'X7', ...
                    'Range', 'Angle', 'Valid', 'u1', 'u2', 'Deltaw'};
  result.summary = summarise (samples, o);
  result.options = o;
  result.files = write_files (result);
  if o.verbose
    print_summary (result);
  end
end

function o = default_options ()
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
              'plot', false, 'verbose', false);
end

function o = complete_options (options)
  if ~isstruct (options) || numel (options) ~= 1
    error ('wall_following:options', 'wall_following: options must be one struct');
  end
  o = default_options ();
  given = fieldnames (options);
  for k = 1:numel (given)
    name = given{k};
    if ~isfield (o, name)
      error ('wall_following:option', 'wall_following: unknown option ''%s'' (the options are: %s)', ...
             name, strjoin (fieldnames (o)', ', '));
    end
    o.(name) = options.(name);
  end
  scalars = {'horizon', 'T', 'Spacing', 'Reach', 'RangeLimit', 'd_set', 'GamaMax', 'TetaMax', ...
             'DeltawMax', 'u_base', 'u_search', 'hold_samples'};
  for k = 1:numel (scalars)
    v = o.(scalars{k});
    if ~isnumeric (v) || ~isreal (v) || ~isscalar (v) || ~isfinite (v)
      error ('wall_following:option', 'wall_following: option ''%s'' must be a finite real scalar', scalars{k});
    end
  end
  if o.T <= 0 || o.horizon < 0
    error ('wall_following:option', 'wall_following: needs T > 0 and horizon >= 0');
  end
  if numel (o.P) < 14 || numel (o.X0) < 7
    error ('wall_following:option', 'wall_following: P needs 14 elements and X0 7');
  end
  o.X0 = o.X0(1:7);
  o.X0 = o.X0(:);
  if ~isempty (o.controller) && ~isa (o.controller, 'function_handle')
    error ('wall_following:option', 'wall_following: option ''controller'' must be [] or a function handle');
  end
  if ~isempty (o.LUT) && ~isequal (size (o.LUT), [41 41])
    error ('wall_following:option', 'wall_following: option ''LUT'' must be [] or a 41 x 41 table');
  end
  if ~ischar (o.out_dir)
    error ('wall_following:option', 'wall_following: option ''out_dir'' must be a folder name or ''''');
  end
  if isempty (o.settle_time)
    o.settle_time = min (10, o.horizon / 3);
  end
end

function engine = choose_engine (o)
  % 'auto' is the compiled loop wherever it can run: no controller handle
  % (it steers by the table only) and the MEX file wall_loop on the path.
  if ~ischar (o.engine) || ~any (strcmp (o.engine, {'auto', 'octave', 'compiled'}))
    error ('wall_following:engine', 'wall_following: option ''engine'' must be ''auto'', ''octave'' or ''compiled''');
  end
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

function samples = compiled_loop (o)
  % The same loop in one call of the MEX file wall_loop: the same samples
  % to the last bit (its speed: bench/RESULTS.md).
  steps = round (o.horizon / o.T);
  samples = wall_loop (o.X0, o.P, o.T, steps, o.Walls, o.Arcs, o.RangeLimit, o.Spacing, o.Reach, ...
                       o.LUT, o.d_set, o.GamaMax, o.TetaMax, o.u_base, o.u_search, o.hold_samples);
end

function samples = octave_loop (o)
  % The order of the operations is that of the original example script,
  % so a compiled loop can reproduce its samples bit for bit.  The table's
  % look-up is called in the loop itself, not through a subfunction: a call
  % of an Octave function costs about as much as the rest of a step.
  steps = round (o.horizon / o.T);
  T = o.T;  P = o.P;  X = o.X0;
  Walls = o.Walls;  Arcs = o.Arcs;
  RangeLimit = o.RangeLimit;  Spacing = o.Spacing;  Reach = o.Reach;
  LUT = o.LUT;  d_set = o.d_set;  GamaMax = o.GamaMax;  TetaMax = o.TetaMax;
  u_base = o.u_base;  u_search = o.u_search;  hold_samples = o.hold_samples;
  controller = o.controller;
  by_table = isempty (controller);
  deltaw = 0;  lost = 0;
  samples = zeros (steps, 14);
  for n = 1:steps
    [Range, Angle, Valid] = rangepair (X(1), X(2), X(3), Walls, Arcs, RangeLimit, Spacing, Reach);
    if Valid
      if by_table
        deltaw = lut_lookup (LUT, Range - d_set, Angle, GamaMax, TetaMax);
      else
        deltaw = controller_output (controller, Range - d_set, Angle);
      end
      lost = 0;
    else
      lost = lost + 1;
      if lost > hold_samples, deltaw = u_search;  end
    end
    u1 = u_base + deltaw;   % right wheel: faster turns the robot left
    u2 = u_base - deltaw;
    samples(n, :) = [(n - 1) * T, X', Range, Angle, Valid, u1, u2, deltaw];
    X = velostep (X, P, u1, u2, T);
  end
end

function deltaw = controller_output (controller, gama, teta)
  % The user's controller at a valid measurement, checked to be a real scalar.
  deltaw = controller (gama, teta);
  if ~isnumeric (deltaw) || ~isreal (deltaw) || ~isscalar (deltaw)
    error ('wall_following:controller', 'wall_following: the controller must return a real scalar');
  end
  deltaw = double (deltaw);
end

function summary = summarise (samples, o)
  settled = samples(:, 1) >= o.settle_time;
  err = abs (samples(settled, 9) - o.d_set);
  err = err(samples(settled, 11) == 1);
  summary.steps = size (samples, 1);
  summary.time = size (samples, 1) * o.T;
  summary.valid_share = mean (samples(:, 11));
  summary.settle_time = o.settle_time;
  summary.mean_error = NaN;
  summary.worst_error = NaN;
  if ~isempty (err)
    summary.mean_error = mean (err);
    summary.worst_error = max (err);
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
  fprintf ('  distance error after %.0f s: mean %.4f m, worst %.4f m\n', ...
           s.settle_time, s.mean_error, s.worst_error);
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
