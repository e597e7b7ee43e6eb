1; % The README's worked example of a robot's parameters: P made from the
   % robot's data gives the top speed and time constant the formulas
   % promise, the sub-step rule on T holds (stable below twice L / R,
   % diverging above), a raised inductance keeps the response, and the
   % conventions hold: u1 drives the right wheel, u1 > u2 turns left.


function v = speeds (P, u1, u2, T, seconds)
  % Forward speed and turn rate after each period, from rest.
  X = zeros (7, 1);
  n = round (seconds / T);
  v = zeros (2, n);
  for k = 1:n
    X = velostep (X, P, u1, u2, T);
    v(:, k) = [(X(4) + X(5)) / 2; (X(4) - X(5)) / P(3)];
  end
end

b = 0.16;  r = 0.03;  n = 30;  m_w = 0.05;  m_body = 1.5;  a = 0.02;  J_body = 0.006;
Kt = 0.0075;  Ke = 0.0075;  R = 5;  L = 1.5e-3;  J_rotor = 1e-7;
J_spin = m_w * r^2 / 2 + n^2 * J_rotor;
P = [1, 1, b, a, Kt, Ke * n / r, r / n, L, R, J_spin / r^2, J_body, m_w * r^2 / 4, m_body, m_w];
check (max (abs (P - [1 1 0.16 0.02 0.0075 7.5 0.001 0.0015 5 0.125 0.006 1.125e-05 1.5 0.05])) < 1e-15, ...
       'P as the README prints it');
v_top = 6 * P(1) / P(6);
tau = (P(13) + 2 * P(14) + 2 * P(10)) * P(9) * P(7) * P(1) / (2 * P(5) * P(6));
check (abs (v_top - 0.8) < 1e-12 && abs (tau - 0.0822) < 1e-4, 'top speed and time constant');

% 6 V on both wheels from rest, T = 1 ms: first order with tau behind the
% electrical lag L / R.
v = speeds (P, 6, 6, 0.001, 0.5);
check (abs (v(1, end) - v_top * (1 - exp (-0.5 / tau))) < 2e-3, sprintf ('speed after 0.5 s: %.4f', v(1, end)));
t63 = find (v(1, :) >= 0.632 * v(1, end), 1) * 0.001;
check (abs (t63 - tau) < 0.002, sprintf ('63 %% after %.4f s', t63));
check (all (abs (v(2, :)) < 1e-12), 'equal inputs drive straight');

% The sub-step rule: T / 10 below twice L / R (0.6 ms) is stable, above not.
for T = [0.002 0.005]
  v = speeds (P, 6, 6, T, 0.5);
  check (abs (v(1, end) - 0.7982) < 1e-3, sprintf ('T = %g stays stable', T));
end
v = speeds (P, 6, 6, 0.01, 0.5);
check (~(abs (v(1, end)) < 10), 'T = 0.01 diverges, as the README warns');
% A larger L (L / R = 2 ms) allows T = 0.02 with nearly the same response.
P_slow = P;  P_slow(8) = 0.01;
v = speeds (P_slow, 6, 6, 0.02, 0.5);
check (abs (v(1, end) - 0.7985) < 1e-3, 'raised L at T = 0.02: same top speed');
t63 = find (v(1, :) >= 0.632 * v(1, end), 1) * 0.02;
check (t63 <= 0.1, sprintf ('raised L at T = 0.02: 63 %% after %.3f s', t63));

% Turning on the spot at +-3 V: 2 u P(1) / (P(6) P(3)) = 5 rad/s,
% counter-clockwise (left) when u1, the right wheel, is the larger.
v = speeds (P, 3, -3, 0.001, 1);
check (abs (v(2, end) - 4.966) < 0.005, sprintf ('turn rate %.4f', v(2, end)));
X = zeros (7, 1);
for k = 1:200
  X = velostep (X, robot_params ('demo'), 3, 2, 0.02);
end
check (X(3) > 1 && X(2) > 0.2 && X(1) > 0.3, 'u1 > u2: a left-hand arc, as help velostep shows');
disp ('robot parameters: ok');
