1; % velostep in Octave against the model written out in plain Octave code,
   % bit for bit, on seeded random states, parameters, inputs and periods.

function X = model_step (X, P, u1, u2, T)
  % One period of the model, scalar by scalar: every expression in the
  % order of the model's definition and every product summed from the first
  % index up from 0.0, structural zeros included (no matrix products, whose
  % library may sum in another order).  The closed-form 2 x 2 inverse only:
  % the caller keeps |det M| >= 1e-12.
  X = X(:);
  mt = P(13) + 2.0 * P(14);
  It = P(13) * P(4) * P(4) + P(14) * P(3) * P(3) / 2.0 + P(11) + 2.0 * P(12);
  q = ((mt * P(3)) * P(3)) / 4.0;
  M = [(P(1) / (P(3) * P(3))) * (q + It) + P(10), (P(2) / (P(3) * P(3))) * (q - It);
       (P(1) / (P(3) * P(3))) * (q - It), (P(2) / (P(3) * P(3))) * (q + It) + P(10)];
  det = M(2, 2) * M(1, 1) - M(1, 2) * M(2, 1);
  Mi = [M(2, 2) / det, -M(1, 2) / det; -M(2, 1) / det, M(1, 1) / det];
  G = [P(1), 0.0; 0.0, P(2)];
  h = T / 10;
  for step = 1:10
    d = X(4) - X(5);
    V = [0.0, (((P(2) * P(13)) * P(4)) / P(3)) * d / P(3);
         ((((-P(1)) * P(13)) * P(4)) / P(3)) * d / P(3), 0.0];
    A = zeros (7, 7);
    A(1, 4) = 0.5 * cos (X(3));  A(1, 5) = 0.5 * cos (X(3));
    A(2, 4) = 0.5 * sin (X(3));  A(2, 5) = 0.5 * sin (X(3));
    A(3, 4) = 1.0 / P(3);        A(3, 5) = -1.0 / P(3);
    for r = 1:2
      for c = 1:2
        A(3 + r, 3 + c) = ((0.0 + Mi(r, 1) * V(1, c)) + Mi(r, 2) * V(2, c)) * -1.0;
        A(3 + r, 5 + c) = (0.0 + Mi(r, 1) * G(1, c)) + Mi(r, 2) * G(2, c);
      end
    end
    A(6, 4) = ((((-P(5)) * P(6)) / P(8)) / P(7)) / P(1);
    A(7, 5) = ((((-P(5)) * P(6)) / P(8)) / P(7)) / P(2);
    A(6, 6) = (-P(9)) / P(8);
    A(7, 7) = (-P(9)) / P(8);
    F = zeros (7, 1);
    for r = 1:7
      s = 0.0;
      for k = 1:7
        s = s + A(r, k) * X(k);
      end
      F(r) = s;
    end
    g = (P(5) / P(8)) / P(7);
    F(6) = F(6) + g * u1;
    F(7) = F(7) + g * u2;
    for r = 1:7
      X(r) = X(r) + F(r) * h;
    end
  end
end

function d = mass_determinant (P)
  mt = P(13) + 2.0 * P(14);
  It = P(13) * P(4) * P(4) + P(14) * P(3) * P(3) / 2.0 + P(11) + 2.0 * P(12);
  q = ((mt * P(3)) * P(3)) / 4.0;
  a = P(1) / (P(3) * P(3));
  b = P(2) / (P(3) * P(3));
  d = (b * (q + It) + P(10)) * (a * (q + It) + P(10)) - (b * (q - It)) * (a * (q - It));
end

function same = same_bits (a, b)
  % Same bits element by element, NaN matching any NaN (payloads carry no meaning).
  same = all (strcmp (cellstr (num2hex (a)), cellstr (num2hex (b))) | (isnan (a) & isnan (b)));
end

robot = [0.05 0.05 0.3 0.02 0.03 0.03 10 0.001 1 0.01 0.002 0.001 4 0.3];
rand ("state", 20240611);
compared = 0;
for n = 1:400
  if n <= 300
    % Plausible robots: every parameter scaled on its own around the small robot.
    P = robot .* (0.5 + 1.5 * rand (1, 14));
    X = 4 * rand (7, 1) - 2;
    u = 10 * rand (1, 2) - 5;
    T = 0.001 + 0.1 * rand ();
  else
    % Wild values: magnitudes from 1e-3 to 1e3 and either sign.
    P = sign (rand (1, 14) - 0.2) .* 10 .^ (6 * rand (1, 14) - 3);
    X = sign (rand (7, 1) - 0.5) .* 10 .^ (8 * rand (7, 1) - 4);
    u = 100 * rand (1, 2) - 50;
    T = 10 ^ (4 * rand () - 4);
  end
  if abs (mass_determinant (P)) < 1e-12
    continue; % the library inverts by elimination there, the reference does not
  end
  if mod (n, 2) == 0
    X = X.'; % the state as a row gives the same column
  end
  expected = model_step (X, P, u(1), u(2), T);
  got = velostep (X, P, u(1), u(2), T);
  if ! isequal (size (got), [7 1])
    error ("draw %d: result is %d x %d, not 7 x 1", n, rows (got), columns (got));
  end
  if ! same_bits (got, expected)
    k = find (! strcmp (cellstr (num2hex (got)), cellstr (num2hex (expected))), 1);
    error ("draw %d: X%d is %s, the model gives %s", n, k, num2hex (got(k)), num2hex (expected(k)));
  end
  compared = compared + 1;
end
if compared < 350
  error ("only %d of 400 draws were compared", compared);
end
printf ("velostep agrees bit for bit with the plain model on %d random draws\n", compared);
