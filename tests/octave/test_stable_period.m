1; % stable_period against simulation: on a table of robots, runs a little
   % below the bound it gives stay bounded and runs a little above it grow
   % without bound, for inputs that drive and turn the robot; its texts name
   % the mode and the parameters; P it cannot use is refused.

function check (condition, what)
  if ~condition
    error ('test_stable_period: %s', what);
  end
end

function growth = growth_from_rest (P, T)
  % How much a small disturbance of the robot at rest (no input) grows: its
  % largest |X(4..7)| over the last quarter of the run over that of the
  % first, the run ending early once it has grown by 1e8.
  X = 1e-9 * [0; 0; 0; 1; -0.7; 0.3; 0.5];
  periods = 5000;
  peaks = zeros (1, periods);
  for n = 1:periods
    X = velostep (X, P, 0, 0, T);
    peaks(n) = max (abs (X(4:7)));
    if peaks(n) > 0.1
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

% robot, P, the mode and the parameters its text names, whether 3 V on
% both wheels from rest excites the limiting mode (the driving one)
robots = {'demo robot',            demo,    'driving mode decays', 'P(8) / P(9) = 0.05 s',   true;
          'demo robot, P(8) 1e-3', fast_L,  'driving mode decays', 'P(8) / P(9) = 0.001 s',  true;
          'worked example',        worked,  'driving mode decays', 'P(8) / P(9) = 0.0003 s', true;
          'ringing motor',         ringing, 'turning mode rings',  'yaw inertia',            false;
          'unequal gains',         unequal, 'mode decays',         'P(5) P(6)',              false;
          'heavy robot',           heavy,   'mode',                'P(8) / P(9) = 0.025 s',  false};
for k = 1:rows (robots)
  [name, P] = robots{k, 1:2};
  [T_max, limit] = stable_period (P);
  check (T_max > 0 && isfinite (T_max), sprintf ('%s: T_max %g', name, T_max));
  check (~isempty (strfind (limit, robots{k, 3})) && ~isempty (strfind (limit, robots{k, 4})), ...
         sprintf ('%s: the text "%s"', name, limit));
  % The linearised sub-steps: a disturbance decays 2 % below the bound and
  % grows 2 % above it.
  g = growth_from_rest (P, 0.98 * T_max);
  check (g < 1, sprintf ('%s: a disturbance grows by %g at 0.98 T_max', name, g));
  g = growth_from_rest (P, 1.02 * T_max);
  check (g > 1e4, sprintf ('%s: a disturbance grows by only %g at 1.02 T_max', name, g));
  % A whole run: 3 V on both wheels from rest, 3000 periods.
  if robots{k, 5}
    check (finite_run (P, 0.98 * T_max, 3, 3, 3000), sprintf ('%s: a run diverges at 0.98 T_max', name));
    check (~finite_run (P, 1.02 * T_max, 3, 3, 3000), sprintf ('%s: a run stays finite at 1.02 T_max', name));
  end
end

% The README's figures: the demo robot takes T up to 1.25 s (the electrical
% lag alone would allow 1 s); with P(8) = 1e-3 the default T = 0.02 s just holds.
check (abs (stable_period (demo) - 1.2499) < 1e-4, 'demo robot near 1.25 s');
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
expect_error (@stable_period, 1, 'stable_period:nargin', 'stable_period: needs 1 input: the 14 parameters P');
expect_error (@stable_period, 1, 'stable_period:input', 'stable_period: P must hold 14 finite real numbers (help velostep)', demo(1:13));
expect_error (@stable_period, 1, 'stable_period:input', 'stable_period: P must hold 14 finite real numbers (help velostep)', [demo(1:13) Inf]);
expect_error (@stable_period, 1, 'stable_period:input', 'stable_period: P must hold 14 finite real numbers (help velostep)', 'abcdefghijklmn');
disp ('test_stable_period: passed');
