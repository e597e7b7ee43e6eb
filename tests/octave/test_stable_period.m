1; % stable_period against simulation: on a table of robots, runs a little
   % below the bound it gives stay bounded and runs a little above it grow
   % without bound, for inputs that drive and turn the robot; its texts name
   % the mode and the parameters; P it cannot use is refused.


function growth = growth_in_motion (P, T, v)
  % How much a small disturbance of steady straight motion at speed v (0:
  % at rest) grows: its largest |X(4..7)| off the steady state over the
  % last quarter of the run over that of the first, the run ending early
  % once it has grown by 1e8.
  steady = [v; v; 0; 0];
  X = [0; 0; 0; steady] + 1e-9 * [0; 0; 0; 1; -0.7; 0.3; 0.5];
  periods = 5000;
  peaks = zeros (1, periods);
  for n = 1:periods
    X = velostep (X, P, v * P(6) / P(1), v * P(6) / P(2), T);
    peaks(n) = max (abs (X(4:7) - steady));
    if ~(peaks(n) <= 0.1)
      peaks = peaks(1:n);
      break;
    end
  end
  quarter = ceil (numel (peaks) / 4);
  growth = max (peaks(end - quarter + 1:end)) / max (peaks(1:quarter));
end

function finite = finite_run (P, T, u1, u2, periods)
  % Whether a run from rest with constant inputs stays finite.
  X = zeros (7, 1);
  for n = 1:periods
    X = velostep (X, P, u1, u2, T);
  end
  finite = all (isfinite (X));
end

demo = robot_params ('demo');
worked = [1 1 0.16 0.02 0.0075 7.5 0.001 0.0015 5 0.125 0.006 1.125e-05 1.5 0.05];
fast_L = demo;  fast_L(8) = 1e-3;
ringing = demo;  ringing(9) = 0.1;
unequal = demo;  unequal(1:2) = [1.2 0.8];
heavy = [1 1 0.4 -0.05 0.2 12 0.5 0.02 0.8 0.5 0.3 2e-3 12 0.8];

% Two ringing motors on the demo robot (fast_L and ringing together, and
% a slower one), where straight motion moves the bound.
ringing_fast = demo;  ringing_fast(8:9) = [1e-3 0.1];
ringing_slow = demo;  ringing_slow(8:9) = [1e-2 0.05];

% robot, P, the mode and the parameters its text names at rest, what it
% names with the demo's inputs (up to 6 V), whether 3 V on both wheels
% from rest excites the limiting mode (the driving one)
robots = {'demo robot',            demo,    'driving mode decays', 'P(8) / P(9) = 0.05 s',   'straight motion at -0.3 m/s', true;
          'demo robot, P(8) 1e-3', fast_L,  'driving mode decays', 'P(8) / P(9) = 0.001 s',  'driving mode decays',        true;
          'worked example',        worked,  'driving mode decays', 'P(8) / P(9) = 0.0003 s', 'driving mode decays',        true;
          'ringing motor',         ringing, 'turning mode rings',  'yaw inertia',            'straight motion at -0.3 m/s', false;
          'unequal gains',         unequal, 'mode decays',         'P(5) P(6)',              'straight motion at',         false;
          'heavy robot',           heavy,   'mode',                'P(8) / P(9) = 0.025 s',  'P(8) / P(9) = 0.025 s',      false;
          'fast ringing motor',    ringing_fast, 'mode rings',     'P(8) / P(9) = 0.01 s',   'straight motion at 0.3 m/s', false;
          'slow ringing motor',    ringing_slow, 'mode rings',     'P(8) / P(9) = 0.2 s',    'straight motion at -0.3 m/s', false};
U = 6;
for k = 1:rows (robots)
  [name, P] = robots{k, 1:2};
  [T_rest, limit] = stable_period (P, 0);
  check (T_rest > 0 && isfinite (T_rest), sprintf ('%s: T_max at rest %g', name, T_rest));
  check (~isempty (strfind (limit, robots{k, 3})) && ~isempty (strfind (limit, robots{k, 4})), ...
         sprintf ('%s: the text at rest "%s"', name, limit));
  [T_max, limit] = stable_period (P);
  check (T_max == stable_period (P, U) && T_max <= T_rest, sprintf ('%s: T_max %g, at rest %g', name, T_max, T_rest));
  check (~isempty (strfind (limit, robots{k, 5})), sprintf ('%s: the text "%s"', name, limit));
  % The linearised sub-steps at rest and at the fastest speeds forwards
  % and backwards: a disturbance decays 2 % below the bound everywhere
  % and grows 2 % above it somewhere.
  reach = U * min (P(1:2)) / P(6);
  speeds = [-reach, 0, reach];
  below = arrayfun (@(v) growth_in_motion (P, 0.98 * T_max, v), speeds);
  check (all (below < 1), sprintf ('%s: a disturbance grows by %s at 0.98 T_max', name, mat2str (below, 3)));
  above = arrayfun (@(v) growth_in_motion (P, 1.02 * T_max, v), speeds);
  check (max (above) > 100, sprintf ('%s: a disturbance grows by only %s at 1.02 T_max', name, mat2str (above, 3)));
  % A whole run: 3 V on both wheels from rest, 3000 periods.
  if robots{k, 6}
    check (finite_run (P, 0.98 * T_max, 3, 3, 3000), sprintf ('%s: a run diverges at 0.98 T_max', name));
    check (~finite_run (P, 1.02 * T_max, 3, 3, 3000), sprintf ('%s: a run stays finite at 1.02 T_max', name));
  end
end

% The README's figures: the demo robot takes T up to 1.25 s at rest (the
% electrical lag alone would allow 1 s), 1.24 s in motion; with P(8) = 1e-3
% the default T = 0.02 s just holds.
check (abs (stable_period (demo, 0) - 1.2499) < 1e-4, 'demo robot near 1.25 s at rest');
check (abs (stable_period (demo) - 1.2401) < 1e-4, 'demo robot near 1.24 s in motion');
check (stable_period (fast_L) > 0.02 && stable_period (fast_L) < 0.0201, 'P(8) = 1e-3 just above 0.02 s');

% P that leaves no stable period, and P that cannot be used.
unstable = {'no resistance', [demo(1:8) 0 demo(10:14)],  'grows by itself';
            'negative L',    [demo(1:7) -0.05 demo(9:14)], 'grows by itself';
            'zero P(7)',     [demo(1:6) 0 demo(8:14)],   'P(7) is 0';
            'zero wheel base', [demo(1:2) 0 demo(4:14)], 'P(3) is 0';
            'singular M',    [1 1 1 0 1 1 1 1 1 0 0 0 1 0], 'singular'};
for k = 1:rows (unstable)
  [T_max, limit] = stable_period (unstable{k, 2});
  check (T_max == 0 && ~isempty (strfind (limit, unstable{k, 3})), ...
         sprintf ('%s: %g, "%s"', unstable{k, 1}, T_max, limit));
end
expect_error (@stable_period, 1, 'stable_period:nargin', 'stable_period: needs 1 or 2 inputs: the 14 parameters P and the largest input magnitude U');
expect_error (@stable_period, 1, 'stable_period:input', 'stable_period: U must be a finite real number >= 0 (the largest drive input magnitude, V)', demo, -1);
expect_error (@stable_period, 1, 'stable_period:input', 'stable_period: U must be a finite real number >= 0 (the largest drive input magnitude, V)', demo, [3 3]);
expect_error (@stable_period, 1, 'stable_period:input', 'stable_period: P must hold 14 finite real numbers (help velostep)', demo(1:13));
expect_error (@stable_period, 1, 'stable_period:input', 'stable_period: P must hold 14 finite real numbers (help velostep)', [demo(1:13) Inf]);
expect_error (@stable_period, 1, 'stable_period:input', 'stable_period: P must hold 14 finite real numbers (help velostep)', 'abcdefghijklmn');
disp ('test_stable_period: passed');
