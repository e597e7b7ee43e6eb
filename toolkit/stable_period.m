function [T_max, limit] = stable_period (P)
  % STABLE_PERIOD  Longest sample period velostep integrates stably for a robot.
  %
  %   T_max = stable_period (P) is the largest sample period (s) for which
  %   velostep's ten explicit Euler sub-steps of T / 10 do not amplify any
  %   mode of the robot with the 14 parameters P.  A run with T <= T_max
  %   stays bounded; with T above it the drive states grow without bound
  %   (to Inf and NaN within a few hundred periods when T is a few per cent
  %   too long).  T_max is Inf when no mode restricts T and 0 when no T is
  %   stable (a mode that grows by itself, or a zero divisor in P).
  %
  %   [T_max, limit] = stable_period (P) also returns a text naming the
  %   mode and the parameters that set the bound.
  %
  %   The rule: at rest the model is linear in the wheel speeds X(4), X(5)
  %   and the drive states X(6), X(7) (position and heading only follow).
  %   With a = P(9) / P(8) (one over the electrical lag), k = P(5) P(6) /
  %   (P(8) P(7)) (the back-EMF coupling) and mu each eigenvalue of M^-1
  %   (M the mass matrix of help velostep: mu = 1 / (mt / 2 + P(10)) for
  %   driving straight, 1 / (2 It / P(3)^2 + P(10)) for turning on the
  %   spot, with P(1) = P(2) = 1), the rates lambda of the drive solve
  %     lambda^2 + a lambda + k mu = 0,
  %   and a forward Euler sub-step of length h is stable when
  %   |1 + h lambda| <= 1 for each, that is h <= -2 real (lambda) /
  %   |lambda|^2.  A real lambda (a^2 >= 4 k mu) gives h <= 2 / |lambda|,
  %   a little longer than twice the electrical lag P(8) / P(9); a complex
  %   pair (a^2 < 4 k mu, the motor rings) gives h <= a / (k mu).
  %   T_max is ten times the smallest such h.  While the robot moves, the
  %   coupling of turning and driving (P(4)) moves the bound by far less
  %   than a per cent at the speeds a robot reaches.
  %
  %   Example:
  %     P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
  %     [T_max, limit] = stable_period (P)        % 1.25 s
  %     P(8) = 1e-3;  stable_period (P)           % 0.02006 s: T = 0.02 just holds
  %
  %   See also velostep, wall_following.
  if nargin ~= 1
    error ('stable_period:nargin', 'stable_period: needs 1 input: the 14 parameters P');
  end
  if ~isnumeric (P) || ~isreal (P) || numel (P) < 14 || any (~isfinite (P(1:14)))
    error ('stable_period:input', 'stable_period: P must hold 14 finite real numbers (help velostep)');
  end
  P = double (P(:)');
  for divisor = [1 2 3 7 8]
    if P(divisor) == 0
      T_max = 0;
      limit = sprintf ('P(%d) is 0: the model divides by it, so no sample period is stable', divisor);
      return;
    end
  end
  M = mass_matrix (P);
  if det (M) == 0
    T_max = 0;
    limit = 'the mass matrix M (P(1) to P(4), P(10) to P(14)) is singular: velostep refuses the step';
    return;
  end
  a = P(9) / P(8);
  k = P(5) * P(6) / (P(8) * P(7));
  [V, E] = eig (M);
  h_max = Inf;
  limit = 'no mode of the drive limits T: nothing decays or grows at rest';
  for mode = 1:2
    mu = 1 / E(mode, mode);
    root = sqrt (a^2 - 4 * k * mu);
    for lambda = [(-a - root) / 2, (-a + root) / 2]
      h = euler_limit (lambda);
      if h < h_max
        h_max = h;
        limit = describe (lambda, h, mode_name (V(:, mode)), a, P);
      end
    end
  end
  T_max = 10 * h_max;
end

function M = mass_matrix (P)
  % M as velostep forms it (help velostep).
  mt = P(13) + 2 * P(14);
  It = P(13) * P(4)^2 + P(14) * P(3)^2 / 2 + P(11) + 2 * P(12);
  q = mt * P(3)^2 / 4;
  M = [P(1) / P(3)^2 * (q + It) + P(10), P(2) / P(3)^2 * (q - It);
       P(1) / P(3)^2 * (q - It),         P(2) / P(3)^2 * (q + It) + P(10)];
end

function h = euler_limit (lambda)
  % Longest explicit Euler step with |1 + h lambda| <= 1.
  if lambda == 0
    h = Inf;
  elseif real (lambda) < 0
    h = -2 * real (lambda) / abs (lambda)^2;
  else
    h = 0;
  end
end

function name = mode_name (v)
  % Both wheels the same way: driving; against each other: turning.
  if real (v(1) * v(2)) > 0
    name = 'driving';
  else
    name = 'turning';
  end
end

function text = describe (lambda, h, name, a, P)
  if strcmp (name, 'driving')
    inertia = 'the mass P(10), P(13), P(14)';
  else
    inertia = 'the yaw inertia P(3), P(4), P(10) to P(14)';
  end
  setting = sprintf (['the electrical lag P(8) / P(9) = %.4g s and the back-EMF coupling ', ...
                      'P(5) P(6) / (P(8) P(7)) against %s'], 1 / a, inertia);
  if h == 0
    text = sprintf (['the %s mode grows by itself (rate %.4g%+.4gi 1/s, from %s): ', ...
                     'no sample period is stable'], name, real (lambda), imag (lambda), setting);
  elseif imag (lambda) == 0
    text = sprintf ('the %s mode decays at %.4g 1/s, set by %s: T / 10 <= 2 / %.4g s', ...
                    name, -lambda, setting, -lambda);
  else
    text = sprintf (['the %s mode rings at %.4g rad/s, decaying at %.4g 1/s, set by %s: ', ...
                     'T / 10 <= %.4g s'], name, abs (imag (lambda)), -real (lambda), setting, h);
  end
end

%!test
%! % The demo robot: the driving mode's decay at 16 1/s (a = 20, k mu = 64).
%! [T_max, limit] = stable_period ([1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1]);
%! assert (T_max, 10 * 2 / ((20 + sqrt (400 - 4 * 38.4 / 0.6001)) / 2), 1e-12);
%! assert (~isempty (strfind (limit, 'driving')) && ~isempty (strfind (limit, 'P(8) / P(9)')));

%!test
%! % A ringing motor (small P(9)): h = a / (k mu), set by the turning mode,
%! % whose inertia 2 It / P(3)^2 + P(10) is the smaller one.
%! P = [1 1 0.15 0.02 0.096 20 1 0.05 0.1 1e-4 0.005 1e-5 1.0 0.1];
%! It = 1.0 * 0.02^2 + 0.1 * 0.15^2 / 2 + 0.005 + 2e-5;
%! [T_max, limit] = stable_period (P);
%! assert (T_max, 10 * 2 / (38.4 / (2 * It / 0.15^2 + 1e-4)), 1e-12);
%! assert (~isempty (strfind (limit, 'turning mode rings')));

%!test
%! % No damping at all, and a zero divisor: no period is stable.
%! assert (stable_period ([1 1 0.15 0.02 0.096 20 1 0.05 0 1e-4 0.005 1e-5 1.0 0.1]), 0);
%! [T_max, limit] = stable_period ([1 1 0.15 0.02 0.096 20 1 0 1 1e-4 0.005 1e-5 1.0 0.1]);
%! assert (T_max, 0);
%! assert (~isempty (strfind (limit, 'P(8) is 0')));

%!error <14 finite> stable_period (ones (1, 13))
%!error <14 finite> stable_period ([1 1 0.15 0.02 0.096 20 1 NaN 1 1e-4 0.005 1e-5 1.0 0.1])
