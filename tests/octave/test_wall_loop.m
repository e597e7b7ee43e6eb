1; % The one-call wall_loop against the Octave loop (tests/reference/
   % wall_loop_ref.m, the loop of the wall-following example with the MEX
   % files), log and final state bit for bit, on the demo's settings and on
   % settings with lost-wall periods, another robot, period and map; then
   % the edge counts of periods, a failing model step, the count messages
   % and the refusal of inputs it cannot read.

src = getenv ('VELO_SOURCE_DIR');
addpath (fullfile (src, 'tests', 'reference'));

function s = settings_demo ()
  % The example's robot, sensors, controller and room.
  s.X0 = [2.0; 0.6; pi; 0; 0; 0; 0];
  s.P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
  s.T = 0.02;  s.steps = 2000;
  [s.Walls, s.Arcs] = room_map (3.0, 2.0, 0.6);
  s.RangeLimit = 1.0;  s.Spacing = 0.2;  s.Reach = 1.0;
  s.LUT = [];  s.d_set = 0.3;  s.GamaMax = 0.1;  s.TetaMax = 0.2;
  s.u_base = 3.0;  s.u_search = 0.5;  s.hold_samples = 10;
end

function args = loop_args (s)
  args = {s.X0, s.P, s.T, s.steps, s.Walls, s.Arcs, s.RangeLimit, s.Spacing, s.Reach, ...
          s.LUT, s.d_set, s.GamaMax, s.TetaMax, s.u_base, s.u_search, s.hold_samples};
end

function [log, X] = check_same (s, what)
  % Runs both loops on the settings; their logs and final states must be
  % the same doubles, bit for bit (NaN included).  Returns the log.
  args = loop_args (s);
  [log, X] = wall_loop (args{:});
  [log_ref, X_ref] = wall_loop_ref (args{:});
  if ! isequal (size (log), size (log_ref))
    error ('%s: log is %s, the Octave loop gives %s', what, mat2str (size (log)), mat2str (size (log_ref)));
  end
  differ = any (num2hex (log(:)) != num2hex (log_ref(:)), 2);
  if any (differ)
    [row, col] = ind2sub (size (log), find (differ, 1));
    error ('%s: log(%d, %d) is %.17g, the Octave loop gives %.17g', what, row, col, log(row, col), log_ref(row, col));
  end
  if ! isequal (num2hex (X), num2hex (X_ref))
    error ('%s: the final states differ', what);
  end
end

% FUZGRID's table, as the example makes it.
dir = tempname ();  mkdir (dir);
[status, text] = system (sprintf ('cd "%s" && "%s" 1 1 1', dir, getenv ('FUZGRID_BIN')));
assert (status, 0, text);
table = load ('-ascii', fullfile (dir, 'LUT1.MAT'));
confirm_recursive_rmdir (false);  rmdir (dir, 's');

% The demo: 40 s in the room with rounded corners.
s = settings_demo ();  s.LUT = table * 3.0;
log = check_same (s, 'demo');
assert (mean (log(:, 11)) > 0.9, 'the demo lost the wall');

% A wall that ends: the robot follows it to its end, loses it, holds the
% last command for hold_samples periods, then searches with u_search.
s = settings_demo ();  s.LUT = table * 3.0;
s.X0 = [0; 0; 0; 0; 0; 0; 0];  s.Walls = [-1 0.3 1.5 0.3];  s.Arcs = zeros (0, 5);  s.steps = 1500;
log = check_same (s, 'wall that ends');
lost = log(:, 11) == 0;
assert (any (lost) && any (log(lost, 14) == s.u_search), 'the wall was never lost long enough');

% A small RangeLimit: measurements beyond 0.32 m are invalid, in bursts
% shorter and longer than hold_samples = 3.
s = settings_demo ();  s.LUT = table * 3.0;  s.RangeLimit = 0.32;  s.hold_samples = 3;  s.steps = 3000;
log = check_same (s, 'small RangeLimit');
assert (any (log(:, 11) == 0) && any (log(:, 11) == 1));

% Another robot, period, controller and map: the random test's robot,
% T = 0.01, a seeded room of walls and arcs, a negative search command.
rand ('state', 23);
s = settings_demo ();
s.P = [0.05 0.05 0.3 0.02 0.03 0.03 10 0.001 1 0.01 0.002 0.001 4 0.3];
s.T = 0.01;  s.steps = 2500;  s.X0 = [0.5; 0.4; 0.3; 0.1; 0.1; 0; 0];
s.Walls = [-2, 1, 4, 1.2; 4, 1.2, 4.5, -2; 10 * rand(6, 4) - 5];
s.Arcs = [1, -0.5, 1.5, pi, 2 * pi; 10 * rand(5, 2) - 5, 0.3 + rand(5, 1), 2 * pi * rand(5, 1), 2 * pi * rand(5, 1) + 2];
s.LUT = table * 1.5;  s.d_set = 0.5;  s.GamaMax = 0.3;  s.TetaMax = 0.5;
s.u_base = 1.0;  s.u_search = -0.4;  s.hold_samples = 5;  s.RangeLimit = 2;  s.Spacing = 0.25;  s.Reach = 2;
check_same (s, 'another robot and map');

% A 5 x 5 table and hold_samples 0: the first invalid period searches.
s = settings_demo ();  s.LUT = magic (5) / 10 - 1.3;  s.hold_samples = 0;  s.RangeLimit = 0.35;  s.steps = 800;
check_same (s, 'small table, no hold');

% No period, one period; the state as a row; the final state alone.
s = settings_demo ();  s.LUT = table * 3.0;
s.steps = 0;
[log, X] = check_same (s, 'no period');
assert (size (log), [0 14]);  assert (X, s.X0);
s.steps = 1;  s.X0 = s.X0';
log = check_same (s, 'one period');
assert (log(1, 2:8), s.X0);
args = loop_args (s);
wall_loop (args{:});
assert (size (ans), [1 14]);

% A singular mass matrix (P4 = P11 = P12 = P14 = 0, P10 = 0): the call
% ends with the matrix library's report and error, as velostep's does.
s = settings_demo ();  s.LUT = table;
s.P([4 10 11 12 14]) = 0;
args = loop_args (s);
velostep_report = evalc ('try, Y = velostep (s.X0, s.P, 1, 1, s.T); catch err, disp (err.message); end');
loop_report = evalc ('try, log = wall_loop (args{:}); catch err, disp (err.message); end');
assert (! isempty (strfind (velostep_report, 'Singular matrix')), velostep_report);
assert (strrep (loop_report, 'wall_loop: ', ''), strrep (velostep_report, 'velostep: ', ''));
% Octave goes on, and the next call works.
s = settings_demo ();  s.LUT = table;  s.steps = 10;
check_same (s, 'after a failed call');

% wall_following: 'auto' runs the compiled loop where no controller is
% given, and its result equals the Octave loop's, bit for bit.
cases = {struct('horizon', 30), 'defaults';
         struct('horizon', 25, 'Walls', [0 0 1.5 0], 'Arcs', zeros (0, 5), 'X0', [0.2; 0.3; 0; 0; 0; 0; 0], ...
                'hold_samples', 4, 'u_search', 0.7), 'wall that ends';
         struct('horizon', 20, 'T', 0.01, 'd_set', 0.25, 'u_base', 2.5, 'GamaMax', 0.05, 'TetaMax', 0.4, ...
                'DeltawMax', 2, 'RangeLimit', 0.4, 'P', [0.9 1.1 0.16 0.01 0.1 18 1 0.05 1.1 1e-4 0.004 1e-5 1.2 0.1]), ...
         'other robot and settings'};
for k = 1:rows (cases)
  o = cases{k, 1};
  compiled = wall_following (o);
  assert (compiled.options.engine, 'compiled');
  o.engine = 'octave';
  octave = wall_following (o);
  assert (octave.options.engine, 'octave');
  if ! isequal (size (compiled.log), size (octave.log)) ...
     || any (num2hex (compiled.log(:)) != num2hex (octave.log(:)), 2)
    error ('wall_following, %s: the compiled and the Octave loop differ', cases{k, 2});
  end
  assert (compiled.summary, octave.summary);
end
r = wall_following (struct ('horizon', 1, 'controller', @(g, t) 0));
assert (r.options.engine, 'octave');
try
  wall_following (struct ('horizon', 1, 'controller', @(g, t) 0, 'engine', 'compiled'));
  error ('the compiled engine accepted a controller handle');
catch err
  assert (err.identifier, 'wall_following:engine');
end

% The counts, inputs first, and the inputs it cannot read.
args = loop_args (s);
expect_call_error (@wall_loop, 1, 'Sao necessarias de 16 a 20 variaves de entrada.', args{1:15});
expect_call_error (@wall_loop, 1, 'Sao necessarias de 16 a 20 variaves de entrada.', args{:}, 1, 0, -1, 0, 0);
try
  [a, b, c, d] = wall_loop (args{:});
  error ('wall_loop returned four outputs');
catch err
  assert (err.message, 'wall_loop: Sao permitidas no maximo 3 variaves de saida.');
end
bad = {  % input, value, message
  1,  s.X0(1:6),        'A entrada 1 (X0) deve ter ao menos 7 elementos.'
  2,  s.P(1:13),        'A entrada 2 (P) deve ter ao menos 14 elementos.'
  3,  [],               'A entrada 3 (T) deve ter ao menos um elemento.'
  4,  -1,               'A entrada 4 (steps) deve ser um inteiro de 0 a 2147483647.'
  4,  2.5,              'A entrada 4 (steps) deve ser um inteiro de 0 a 2147483647.'
  4,  NaN,              'A entrada 4 (steps) deve ser um inteiro de 0 a 2147483647.'
  4,  Inf,              'A entrada 4 (steps) deve ser um inteiro de 0 a 2147483647.'
  4,  2^31,             'A entrada 4 (steps) deve ser um inteiro de 0 a 2147483647.'
  4,  int32(5),        'A entrada 4 (steps) deve ser double, real e nao esparsa.'
  5,  ones(2, 3),      'A entrada 5 (Walls) deve ter ao menos 4 colunas.'
  5,  ones(21, 4),     'A entrada 5 (Walls) deve ter no maximo 20 linhas.'
  6,  ones(1, 4),      'A entrada 6 (Arcs) deve ter ao menos 5 colunas.'
  7,  single(1),       'A entrada 7 (RangeLimit) deve ser double, real e nao esparsa.'
  9,  zeros(1, 0),     'A entrada 9 (Reach) deve ter ao menos um elemento.'
  10, 1,                'A entrada 10 (LUT) deve ter ao menos 2 linhas.'
  10, ones(41, 40),    'A entrada 10 (LUT) deve ter ao menos tantas colunas quanto linhas.'
  10, sparse(eye(3)), 'A entrada 10 (LUT) deve ser double, real e nao esparsa.'
  13, complex(1, 1),   'A entrada 13 (TetaMax) deve ser double, real e nao esparsa.'
  16, [],               'A entrada 16 (hold_samples) deve ter ao menos um elemento.'
};
for k = 1:rows (bad)
  a = args;  a{bad{k, 1}} = bad{k, 2};
  expect_call_error (@wall_loop, 1, bad{k, 3}, a{:});
end
disp ('wall_loop: ok');
