1; % wall_following at the user's edge, with only build/mex on the path:
   % every option given a wrong class, shape or range is refused with
   % "wall_following:option" before anything is written, its message naming
   % the option and what was given; log_every thins the log and leaves the
   % summary of every period as it was, in both engines; a log too large for
   % the machine is refused before it is taken; a controller handle that
   % fails or gives a wrong value stops the run at the period it did so.


function err = call_error (options)
  % The error of wall_following (options); an error of this test when there is none.
  try
    wall_following (options);
  catch err
    return;
  end
  error ('test_wall_following_options: no error for %s', disp (options));
end

function same_bits (a, b, what)
  check (isequal (size (a), size (b)) ...
         && all (typecast (a(:), 'uint64') == typecast (b(:), 'uint64') | (isnan (a(:)) & isnan (b(:)))), what);
end

function deltaw = fails_at_call (gama, teta, count, value)
  % A controller that steers by 4 gama + 2 teta until its count-th call,
  % which returns value, or raises an error when value is 'error'.
  persistent calls;
  if isempty (calls) || nargin == 0
    calls = 0;
    return;
  end
  calls = calls + 1;
  deltaw = 4 * gama + 2 * teta;
  if calls == count
    if isequal (value, 'error')
      error ('my_controller:broken', 'the gain table is gone');
    end
    deltaw = value;
  end
end

work = tempname ();
mkdir (work);
out = fullfile (work, 'never');

% --- Hostile values: option, value, how the message shows what was given -----
P = wall_following ('defaults').P;
hostile = {
  'horizon',      int32(5),            'int32 5';
  'horizon',      single(5),           'single 5';
  'horizon',      sparse(5),           'sparse double 5';
  'horizon',      'long',               '''long''';
  'horizon',      -1,                   'double -1';
  'horizon',      NaN,                  'double NaN';
  'horizon',      Inf,                  'double Inf';
  'horizon',      [1 2],                'a 1 x 2 double';
  'horizon',      1 + 2i,               'complex double';
  'horizon',      true,                 'logical 1';
  'horizon',      {5},                  'a 1 x 1 cell';
  'T',            0,                    'double 0';
  'T',            single(0.02),        'single 0.02';
  'P',            repmat('a', 14, 1),  'a 14 x 1 char';
  'P',            num2cell(P),         'a 14 x 1 cell';
  'P',            int32(P),            'a 14 x 1 int32';
  'P',            true(14, 1),         'a 14 x 1 logical';
  'P',            sparse(P),           'a 14 x 1 sparse double';
  'P',            P(1:13),              'a 13 x 1 double';
  'P',            [P; 1],               'a 15 x 1 double';
  'P',            [P(1:13); NaN],       'a 14 x 1 double';
  'P',            reshape(P, 2, 7),    'a 2 x 7 double';
  'P',            P + 1i,               'a 14 x 1 complex double';
  'X0',           ones(6, 1),          'a 6 x 1 double';
  'X0',           single(ones(7, 1)), 'a 7 x 1 single';
  'X0',           [1; 1; Inf; 0; 0; 0; 0], 'a 7 x 1 double';
  'LUT',          ones(3),             'a 3 x 3 double';
  'LUT',          int32(ones(41)),    'a 41 x 41 int32';
  'LUT',          true(41),            'a 41 x 41 logical';
  'LUT',          sparse(ones(41)),   'a 41 x 41 sparse double';
  'LUT',          single(ones(41)),   'a 41 x 41 single';
  'LUT',          char(65 * ones(41)), 'a 41 x 41 char';
  'LUT',          cell(41),            'a 41 x 41 cell';
  'LUT',          [NaN(1, 41); ones(40, 41)], 'a 41 x 41 double';
  'LUT',          1e309 * ones(41),    'a 41 x 41 double';
  'Walls',        ones(2, 3),          'a 2 x 3 double';
  'Walls',        ones(21, 4),         'a 21 x 4 double';
  'Walls',        [0 0 NaN 0],          'a 1 x 4 double';
  'Walls',        int32([0 0 1 0]),    'a 1 x 4 int32';
  'Walls',        'abcd',               '''abcd''';
  'Arcs',         ones(1, 4),          'a 1 x 4 double';
  'Arcs',         single(ones(1, 5)), 'a 1 x 5 single';
  'd_set',        -0.3,                 'double -0.3';
  'd_set',        0,                    'double 0';
  'Spacing',      0,                    'double 0';
  'Spacing',      1e308,                'double 1e+308';
  'Spacing',      2.5,                  'double 2.5';
  'd_set',        1e308,                'double 1e+308';
  'd_set',        1,                    'double 1';
  'Reach',        NaN,                  'double NaN';
  'Reach',        -1,                   'double -1';
  'Reach',        0,                    'double 0';
  'RangeLimit',   -1,                   'double -1';
  'RangeLimit',   0,                    'double 0';
  'GamaMax',      single(0.1),         'single 0.1';
  'GamaMax',      0,                    'double 0';
  'GamaMax',      -0.1,                 'double -0.1';
  'TetaMax',      0,                    'double 0';
  'DeltawMax',    Inf,                  'double Inf';
  'u_base',       'fast',               '''fast''';
  'hold_samples', 2.5,                  'double 2.5';
  'hold_samples', -1,                   'double -1';
  'hold_samples', int32(10),           'int32 10';
  'log_every',    0,                    'double 0';
  'log_every',    1.5,                  'double 1.5';
  'log_every',    int32(2),            'int32 2';
  'log_every',    NaN,                  'double NaN';
  'log_every',    1e20,                 'double 1e+20';
  'log_every',    1e308,                'double 1e+308';
  'log_every',    2147483648,           'double 2147483648';
  'plot',         'yes',                '''yes''';
  'plot',         NaN,                  'double NaN';
  'plot',         2,                    'double 2';
  'plot',         [true true],          'a 1 x 2 logical';
  'plot',         int8(1),             'int8 1';
  'verbose',      NaN,                  'double NaN';
  'verbose',      'no',                 '''no''';
  'settle_time',  'x',                  '''x''';
  'settle_time',  NaN,                  'double NaN';
  'settle_time',  [1 2],                'a 1 x 2 double';
  'settle_time',  int32(1),            'int32 1';
  'settle_time',  -5,                   'double -5';
  'out_dir',      ['ab'; 'cd'],         'a 2 x 2 char';
  'out_dir',      5,                    'double 5';
  'out_dir',      {'x'},                'a 1 x 1 cell';
  'controller',   3,                    'double 3';
  'controller',   'f',                  '''f''';
  'controller',   {},                   'a 0 x 0 cell';
  'engine',       'fast',               '''fast''';
  'engine',       ['auto'; 'auto'],     'a 2 x 4 char';
  'engine',       5,                    'double 5'};
for k = 1:rows (hostile)
  [name, value, given] = hostile{k, :};
  % plot and out_dir given too: a check made late would write trajectory.csv.
  options = struct ('horizon', 0.1, 'out_dir', out, 'plot', false);
  options.(name) = value;
  err = call_error (options);
  what = sprintf ('%s = %s', name, given);
  check (strcmp (err.identifier, 'wall_following:option'), [what, ': identifier ', err.identifier]);
  check (~isempty (strfind (err.message, ['option ''', name, ''' must be'])), [what, ': ', err.message]);
  check (~isempty (strfind (err.message, ['given ', given])), [what, ': ', err.message]);
  check (~exist (out, 'dir'), [what, ': out_dir was created']);
end

% The same values in one batch, among runs that are fine and repeats of
% both (each distinct value is looked at once there): each refused run
% gets the single call's error, word for word, and the others run.  A
% field left empty takes its default in a batch, so empty values are not
% among them.
runs = {};
for k = 1:rows (hostile)
  value = hostile{k, 2};
  if isempty (value) && ~ischar (value)
    continue;
  end
  options = struct ('horizon', 0.1, 'out_dir', out, 'plot', false);
  options.(hostile{k, 1}) = value;
  runs(end + 1, :) = {options, call_error(options)};
  runs(end + 1, :) = {struct('horizon', 0.1 + k / 100), []};
  runs(end + 1, :) = {options, call_error(options)};
end
runs(end + 1, :) = {struct('horizon', 1e12), call_error(struct ('horizon', 1e12))};
runs(end + 1, :) = {struct('d_set', 0.99, 'RangeLimit', 0.9), call_error(struct ('d_set', 0.99, 'RangeLimit', 0.9))};
batch = runs{1, 1};
for k = 2:rows (runs)
  names = fieldnames (runs{k, 1});
  for f = 1:numel (names)
    batch(k).(names{f}) = runs{k, 1}.(names{f});
  end
end
state = warning ('off', 'wall_following_batch:failed');
[results, failed] = wall_following_batch (batch);
warning (state);
for k = 1:rows (runs)
  wanted = runs{k, 2};
  if isempty (wanted)
    check (isempty (results(k).error), sprintf ('batch run %d: refused though fine', k));
  else
    got = results(k).error;
    check (~isempty (got) && strcmp (got.identifier, wanted.identifier) && strcmp (got.message, wanted.message), ...
           sprintf ('batch run %d: %s, not the single call''s %s', k, disp (got), wanted.message));
  end
end
check (numel (failed) == sum (~cellfun ('isempty', runs(:, 2))), 'the batch lists every refused run');
check (~exist (out, 'dir'), 'a batch of refused runs wrote nothing');

% Values the checks must let through, with what they become.
o = wall_following (struct ('horizon', 0.1, 'X0', [2 0.6 pi 0 0 0 0], 'P', P', 'Walls', zeros (0, 4), ...
                            'Arcs', [], 'plot', 0, 'verbose', false, 'settle_time', 0, ...
                            'hold_samples', 0, 'controller', [], 'LUT', [], 'log_every', 2147483647, ...
                            'Spacing', 2, 'Reach', 1, 'd_set', 0.999, 'RangeLimit', 1)).options;
check (isequal (size (o.X0), [7 1]) && isequal (size (o.LUT), [41 41]), 'a row X0, an empty map, 0 for false');

% Errors that are not about one field.
rows_of_errors = {
  42,                                  'given double 42';
  struct('horizon', {1, 2}),          'given a 1 x 2 struct';
  struct('dset', 0.3),                'unknown option ''dset''';
  struct('horizon', 1e12),            '5e+13 sample periods; at most 2147483647'};
for k = 1:rows (rows_of_errors)
  err = call_error (rows_of_errors{k, 1});
  check (strcmp (err.identifier, 'wall_following:option') && ~isempty (strfind (err.message, rows_of_errors{k, 2})), ...
         [err.identifier, ': ', err.message]);
end

% --- A log larger than the machine takes: refused before it is taken ---------
% 2e6 s and 2^31 - 1 periods of 14 doubles, both beyond a quarter of any
% machine these tests run on; the message names the bytes and the remedy.
for horizon = [2e6, (2^31 - 1) * 0.02]
  err = call_error (struct ('horizon', horizon, 'out_dir', out));
  periods = round (horizon / 0.02);
  check (strcmp (err.identifier, 'wall_following:memory'), ['memory: ', err.identifier, ': ', err.message]);
  check (~isempty (strfind (err.message, sprintf ('needs %.0f bytes', periods * 112))), ['bytes: ', err.message]);
  check (~isempty (strfind (err.message, 'a larger log_every or a shorter horizon')), ['remedy: ', err.message]);
  check (~exist (out, 'dir'), 'memory: out_dir was created');
end

% --- log_every: every n-th period logged, the summary over every period ------
engines = {'octave'};
if exist ('wall_loop') == 3
  engines{end + 1} = 'compiled';
end
settings = {struct('horizon', 20, 'Walls', [0 0 1.5 0], 'Arcs', zeros(0, 5), ...
                   'X0', [0.2; 0.3; 0; 0; 0; 0; 0]), 'a wall that ends';
            struct('horizon', 12, 'settle_time', 3.3), 'the room';
            struct('horizon', 1, 'settle_time', 5), 'nothing settled'};
for e = engines
  for k = 1:rows (settings)
    o = settings{k, 1};
    o.engine = e{1};
    every = wall_following (o);
    for n = [1, 7, 50, 10000]
      o.log_every = n;
      thin = wall_following (o);
      what = sprintf ('%s engine, %s, log_every %d', e{1}, settings{k, 2}, n);
      same_bits (thin.log, every.log(1:n:end, :), [what, ': the log keeps every n-th period']);
      for f = fieldnames (every.summary)'
        if isa (every.summary.(f{1}), 'double')
          same_bits (thin.summary.(f{1}), every.summary.(f{1}), [what, ': summary.', f{1}]);
        else
          check (isequaln (thin.summary.(f{1}), every.summary.(f{1})), [what, ': summary.', f{1}]);
        end
      end
    end
  end
end
empty = wall_following (struct ('horizon', 0, 'log_every', 3, 'engine', 'octave'));
check (isequal (size (empty.log), [0 14]) && empty.summary.steps == 0 && isnan (empty.summary.mean_error), ...
       'horizon 0 with log_every');

% --- A controller handle that fails: stopped at the period it did so ----------
% The room keeps the wall in sight, so call 25 is period 25 (t = 0.48 s).
broken = {'error',  'the gain table is gone';
          NaN,      'returned double NaN';
          -Inf,     'returned double -Inf';
          [1 2],    'returned a 1 x 2 double';
          'x',      'returned ''x''';
          1i,       'returned complex double'};
for k = 1:rows (broken)
  fails_at_call ();
  controller = @(g, t) fails_at_call (g, t, 25, broken{k, 1});
  err = call_error (struct ('horizon', 2, 'controller', controller, 'out_dir', out));
  check (strcmp (err.identifier, 'wall_following:controller'), [broken{k, 2}, ': ', err.identifier]);
  for want = {broken{k, 2}, 'at step 25 (t = 0.48 s'}
    check (~isempty (strfind (err.message, want{1})), sprintf ('"%s" lacks "%s"', err.message, want{1}));
  end
  check (~exist (out, 'dir'), 'controller: out_dir was created');
end

% --- What is kept between runs: the same warnings, whatever came before ------
% The stability bound covers the inputs the run can give (u_base plus the
% larger of DeltawMax and u_search): at T = 1.235 s the demo robot holds
% with 6 V and not with 8 V.  A map's findings are kept too: a run on a
% map with a pitfall warns each time.  Each row runs twice, the rows
% interleaved, so every run after the first of a kind is answered from
% what was kept.
P = wall_following ('defaults').P;
half_turn = [1 1 0.5 0 4];
kept_rows = {
  struct('T', 1.235),                                  'beyond the longest stable', 0;
  struct('T', 1.235, 'u_search', 5),                   'beyond the longest stable', 1;
  struct('T', 1.235, 'u_base', -3, 'DeltawMax', -5),   'beyond the longest stable', 1;
  struct('T', 1.235, 'P', P),                          'beyond the longest stable', 0;
  struct('Arcs', half_turn),                           'more than half a turn', 1;
  struct('Arcs', half_turn, 'map_check', false),       'more than half a turn', 0;
  struct('Walls', [0 0 1 0; 2 2 2 2]),                 'length zero', 1;
  struct(),                                            'map_check', 0};
for pass = 1:2
  for k = 1:rows (kept_rows)
    [o, text, times] = kept_rows{k, :};
    o.horizon = 0;
    printed = evalc ('wall_following (o);');
    what = sprintf ('row %d, pass %d', k, pass);
    check (numel (strfind (printed, text)) == times, sprintf ('%s: "%s" %d times in: %s', what, text, times, printed));
  end
end

confirm_recursive_rmdir (false);
rmdir (work, 's');
disp ('wall_following options: ok');
