1; % velostep in Octave against its plain reference tests/reference/velostep_ref.m,
   % bit for bit, on seeded random states, parameters, inputs and periods.

function d = mass_determinant (P)
  mt = P(13) + 2.0 * P(14);
  It = P(13) * P(4) * P(4) + P(14) * P(3) * P(3) / 2.0 + P(11) + 2.0 * P(12);
  q = ((mt * P(3)) * P(3)) / 4.0;
  a = P(1) / (P(3) * P(3));
  b = P(2) / (P(3) * P(3));
  d = (b * (q + It) + P(10)) * (a * (q + It) + P(10)) - (b * (q - It)) * (a * (q - It));
end


addpath (fullfile (getenv ("VELO_SOURCE_DIR"), "tests", "reference"));

robot = robot_params ('test');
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
  expected = velostep_ref (X, P, u(1), u(2), T);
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
printf ("velostep agrees bit for bit with velostep_ref on %d random draws\n", compared);
