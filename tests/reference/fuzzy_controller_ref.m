function Deltaw = fuzzy_controller_ref (Gama, Teta, GamaMax, TetaMax, DeltawMax)
  % FUZZY_CONTROLLER_REF  FUZGRID's controller written in plain Octave code.
  %   Same arguments and result as FuzzyController of fuzgrid/fuzzy.cpp, to
  %   the last bit: the plain reference the Octave tests evaluate the
  %   controller with at points off FUZGRID's grid.  Every expression keeps
  %   the engine's order of operations and the strictness of its tests.
  x1 = Gama / GamaMax;
  x2 = Teta / TetaMax;
  y = zeros (1, 21);
  y(1) = -1.0;
  for k = 2:21
    y(k) = y(k - 1) + 0.1;       % repeated addition, as the engine samples
  end
  agg = zeros (1, 21);
  for i = 0:48
    gama = -3 + floor (i / 7);
    teta = -3 + mod (i, 7);
    w1 = membership (x1, gama);
    w2 = membership (x2, teta);
    if w1 > 0 && w2 > 0
      deltaw = round ((gama + teta) / 2);
      for k = 1:21
        clip = min_of (w1, min_of (w2, membership (y(k), deltaw)));
        agg(k) = max_of (agg(k), clip);
      end
    end
  end
  num = 0;
  den = 0;
  for k = 1:21
    num = agg(k) * y(k) + num;
    den = agg(k) + den;
  end
  Deltaw = num / den * DeltawMax;
end

function g = membership (x, label)
  switch label
    case -3
      g = right_shoulder (x);
    case -2
      g = triangle (x, 1 / 3, 2 / 3, 1.0);
    case -1
      g = triangle (x, 0.0, 1 / 3, 2 / 3);
    case 0
      g = triangle (x, -1 / 3, 0.0, 1 / 3);
    case 1
      g = triangle (x, -2 / 3, -1 / 3, 0.0);
    case 2
      g = triangle (x, -1.0, -2 / 3, -1 / 3);
    otherwise
      g = left_shoulder (x);
  end
end

function g = triangle (x, a, b, c)
  if a <= x && x <= b
    g = (x - a) * 3;
  elseif b <= x && x <= c
    g = (c - x) * 3;
  else
    g = 0.0;
  end
end

function g = right_shoulder (x)
  g = 0.0;
  if x > 2 / 3
    if x >= 1.0
      g = 1.0;
    else
      g = x * 3 - 2.0;
    end
  end
end

function g = left_shoulder (x)
  if x >= -2 / 3
    g = 0.0;
  elseif x > -1.0
    g = x * (-3) - 2.0;
  else
    g = 1.0;
  end
end

function m = max_of (a, b)
  if a >= b
    m = a;
  else
    m = b;
  end
end

function m = min_of (a, b)
  if a >= b
    m = b;
  else
    m = a;
  end
end
