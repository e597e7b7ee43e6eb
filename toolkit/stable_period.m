function [T_max, limit] = stable_period (P, U)
  % STABLE_PERIOD  Longest sample period velostep integrates stably for a robot.
  %
  %   T_max = stable_period (P, U) is the largest sample period (s) for
  %   which velostep's ten explicit Euler sub-steps of T / 10 do not
  %   amplify any mode of the robot with the 14 parameters P, at rest or
  %   in steady straight motion at any speed drive inputs of magnitude up
  %   to U (V) reach, forwards or backwards.  For wall_following, U is
  %   |u_base| plus the larger of |DeltawMax| and |u_search|; without U,
  %   the demo's 6 V (u_base 3 V + DeltawMax 3 V).  U = 0 gives the bound
  %   at rest alone.  T_max is Inf when no mode restricts T and 0 when no
  %   T is stable (a mode that grows by itself, or a zero divisor in P).
  %
  %   [T_max, limit] = stable_period (...) also returns a text naming the
  %   mode, the parameters and, where motion sets the bound, the speed.
  %
  %   How close the bound is: at the speed that sets it, a disturbance
  %   decays 2 % below T_max and grows 2 % above it (checked by simulation
  %   on a table of robots).  Runs that never reach that speed (a robot
  %   that only drives forwards, when backward motion sets the bound) may
  %   stay bounded beyond T_max; with T above the bound at the speed a run
  %   reaches, its drive states grow without bound.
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
  %   In straight motion at speed v (both wheels at v, X(6) = X(7) = 0,
  %   inputs v P(6) / P(1) and v P(6) / P(2), so |v| <= U min (P(1), P(2))
  %   / P(6)) the speed-dependent matrix V adds c v [P(2) -P(2); -P(1)
  %   P(1)], c = P(13) P(4) / P(3)^2, to the linearised wheel equations:
  %   the rates are the eigenvalues of
  %     [-M^-1 c v [P(2) -P(2); -P(1) P(1)],  M^-1 G;  -K,  -a I]
  %   (K = k diag (1 / P(1), 1 / P(2))), taken at 41 speeds evenly from
  %   -v_max to v_max.  T_max is ten times the smallest h over all of them.
  %   A ringing motor with a large P(13) P(4) has its bound moved most.
  %
  %   Example:
  %     P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
  %     [T_max, limit] = stable_period (P)        % 1.240 s, driving at 0.3 m/s
  %     stable_period (P, 0)                      % 1.250 s at rest
  %     P(8) = 1e-3;  stable_period (P)           % 0.02006 s: T = 0.02 just holds
  %
  %   See also velostep, wall_following.
  if nargin < 1 || nargin > 2
    error ('stable_period:nargin', ...
           'stable_period: needs 1 or 2 inputs: the 14 parameters P and the largest input magnitude U');
  end
  if ~isnumeric (P) || ~isreal (P) || numel (P) < 14 || any (~isfinite (P(1:14)))
    error ('stable_period:input', 'stable_period: P must hold 14 finite real numbers (help velostep)');
  end
  if nargin < 2
    U = 6;
  elseif ~isnumeric (U) || ~isreal (U) || ~isscalar (U) || ~isfinite (U) || U < 0
    error ('stable_period:input', ...
           'stable_period: U must be a finite real number >= 0 (the largest drive input magnitude, V)');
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
  [h_moving, v, lambda, name] = moving_limit (P, M, U, a, k);
  % Only a bound clearly below the one at rest is motion's: at the speeds
  % where the coupling leaves a mode alone the two agree up to rounding.
  if h_moving < h_max * (1 - 1e-9)
    h_max = h_moving;
    limit = sprintf ('in straight motion at %.3g m/s (inputs up to %g V), %s; the coupling P(13) P(4) of turning and driving moves it', ...
                     v, U, describe (lambda, h_moving, name, a, P));
  end
  T_max = 10 * h_max;
end

function [h_max, v_max_at, lambda_at, name_at] = moving_limit (P, M, U, a, k)
  % The smallest Euler limit of the drive linearised about straight
  % motion, over the speeds inputs up to U reach (none without back-EMF:
  % then no speed is steady).
  h_max = Inf;  v_max_at = 0;  lambda_at = 0;  name_at = '';
  if U == 0 || P(6) == 0
    return;
  end
  reach = U * min (abs (P(1:2))) / abs (P(6));
  c = P(13) * P(4) / P(3)^2;
  K = k * diag (1 ./ P(1:2));
  for v = linspace (-reach, reach, 41)
    coupling = c * v * [P(2), -P(2); -P(1), P(1)];
    A = [-(M \ coupling), M \ diag(P(1:2)); -K, -a * eye(2)];
    [vectors, rates] = eig (A);
    rates = diag (rates);
    for m = 1:4
      h = euler_limit (rates(m));
      if h < h_max
        h_max = h;  v_max_at = v;  lambda_at = rates(m);
        name_at = 'coupled driving and turning';
      end
    end
  end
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
  elseif strcmp (name, 'turning')
    inertia = 'the yaw inertia P(3), P(4), P(10) to P(14)';
  else
    inertia = 'the mass and the yaw inertia P(3), P(4), P(10) to P(14)';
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
%! [T_max, limit] = stable_period ([1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1], 0);
%! assert (T_max, 10 * 2 / ((20 + sqrt (400 - 4 * 38.4 / 0.6001)) / 2), 1e-12);
%! assert (~isempty (strfind (limit, 'driving')) && ~isempty (strfind (limit, 'P(8) / P(9)')));

%!test
%! % A ringing motor (small P(9)): at rest h = a / (k mu), set by the
%! % turning mode, whose inertia 2 It / P(3)^2 + P(10) is the smaller one;
%! % in motion its bound drops to well under that.
%! P = [1 1 0.15 0.02 0.096 20 1 0.05 0.1 1e-4 0.005 1e-5 1.0 0.1];
%! It = 1.0 * 0.02^2 + 0.1 * 0.15^2 / 2 + 0.005 + 2e-5;
%! [T_max, limit] = stable_period (P, 0);
%! assert (T_max, 10 * 2 / (38.4 / (2 * It / 0.15^2 + 1e-4)), 1e-12);
%! assert (~isempty (strfind (limit, 'turning mode rings')));
%! [T_moving, limit] = stable_period (P, 6);
%! assert (T_moving < 0.6 * T_max);
%! assert (~isempty (strfind (limit, 'in straight motion at')) && ~isempty (strfind (limit, 'P(13) P(4)')));

%!test
%! % No damping at all, and a zero divisor: no period is stable.
%! assert (stable_period ([1 1 0.15 0.02 0.096 20 1 0.05 0 1e-4 0.005 1e-5 1.0 0.1]), 0);
%! [T_max, limit] = stable_period ([1 1 0.15 0.02 0.096 20 1 0 1 1e-4 0.005 1e-5 1.0 0.1]);
%! assert (T_max, 0);
%! assert (~isempty (strfind (limit, 'P(8) is 0')));

%!error <14 finite> stable_period (ones (1, 13))
%!error <U must be> stable_period ([1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1], -1)
%!error <14 finite> stable_period ([1 1 0.15 0.02 0.096 20 1 NaN 1 1e-4 0.005 1e-5 1.0 0.1])
