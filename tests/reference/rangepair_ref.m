function [Range, Angle, Valid] = rangepair_ref (x, y, theta, Walls, Arcs, RangeLimit, Spacing, Reach)
  % RANGEPAIR_REF  The rangepair measurement written in plain Octave code.
  %   Same call and results as rangepair (without its input checks), to the
  %   last bit: the one plain reference of the extension, used by the Octave
  %   tests and by the benchmarks.  Every expression keeps the extension's
  %   order of operations; squares are products (x * x), since Octave's x^2
  %   may differ from them in the last bit.
  h = (-Spacing) / 2;
  beam{1} = seg_to_world (seg_from_points (h, Reach, h, -Reach), x, y, theta);
  beam{2} = seg_to_world (seg_from_points (Spacing / 2, Reach, Spacing / 2, -Reach), x, y, theta);
  S = [x - (Spacing / 2) * cos(theta), y - (Spacing / 2) * sin(theta);
       x + (Spacing / 2) * cos(theta), y + (Spacing / 2) * sin(theta)];
  beta = theta + pi / 2;
  if beta > 2 * pi
    beta = beta - 2 * pi;
  end
  walls = cell (1, rows (Walls));
  for i = 1:rows (Walls)
    walls{i} = seg_from_points (Walls(i, 1), Walls(i, 2), Walls(i, 3), Walls(i, 4));
  end
  r = [10.0, 10.0];
  seen = [0, 0];
  for p = 1:2
    for i = 1:numel (walls)
      [hit, X, Y] = seg_intersect (beam{p}, walls{i});
      if hit
        seen(p) = 1;
        r(p) = -sin(theta) * (X - x) + cos(theta) * (Y - y);
      end
    end
    Sx = S(p, 1);  Sy = S(p, 2);
    for k = 1:rows (Arcs)
      Xc = Arcs(k, 1);  Yc = Arcs(k, 2);  R = Arcs(k, 3);
      b = 2 * ((Sx - Xc) * cos(beta) + (Sy - Yc) * sin(beta));
      c = (Sx - Xc) * (Sx - Xc) + (Sy - Yc) * (Sy - Yc) - R * R;
      disc = b * b - 4 * 1 * c;
      if disc < 0
        continue;
      end
      for t = [(-b + sqrt(disc)) / (2 * 1), (-b - sqrt(disc)) / (2 * 1)]
        Px = Sx + t * cos(beta);  Py = Sy + t * sin(beta);
        psi = atan2 (Py - Yc, Px - Xc);
        if psi < 0
          psi = psi + 2 * pi;
        end
        dFrom = wrap (psi - Arcs(k, 4));
        dTo = wrap (psi - Arcs(k, 5));
        if dFrom >= -1e-4 && dTo <= 1e-4 && abs (t) < abs (r(p))
          seen(p) = 1;
          r(p) = t;
        end
      end
    end
  end
  Range = NaN;  Angle = NaN;  Valid = 0;
  if all (seen)
    Range = 0.5 * (r(1) + r(2));
    Angle = atan ((r(2) - r(1)) / Spacing);
    Valid = double (RangeLimit > abs (Range) && abs (Angle) <= abs (atan (2 * ((Reach - abs (Range)) / Spacing))));
  end
end

function v = wrap (v)
  v = atan2 (sin (v), cos (v));
end

function s = seg_from_points (xa, ya, xb, yb)
  xm = 0.5 * (xa + xb);  ym = 0.5 * (ya + yb);
  Sxx = (xa - xm) * (xa - xm) + (xb - xm) * (xb - xm);
  Syy = (ya - ym) * (ya - ym) + (yb - ym) * (yb - ym);
  Sxy = (xa - xm) * (ya - ym) + (xb - xm) * (yb - ym);
  s.Phi = 0.5 * atan2 (-2 * Sxy, Syy - Sxx);
  s.Rho = xm * cos (s.Phi) + ym * sin (s.Phi);
  s.Length = sqrt ((xa - xb) * (xa - xb) + (ya - yb) * (ya - yb));
  s = normalize (s);
  s.Xa = xa;  s.Ya = ya;  s.Xb = xb;  s.Yb = yb;
end

function s = normalize (s)
  if s.Rho < 0
    s.Rho = -s.Rho;
    s.Phi = s.Phi + pi;
  end
  if !(s.Phi < 2 * pi)
    s.Phi = rem (s.Phi, 2 * pi);
  end
  if s.Phi < 0
    s.Phi = rem (s.Phi, 2 * pi) + 2 * pi;
  end
end

function o = seg_to_world (s, tx, ty, th)
  o.Rho = s.Rho + tx * cos (s.Phi + th) + ty * sin (s.Phi + th);
  o.Phi = s.Phi + th;
  o = normalize (o);
  o.Length = s.Length;
  o.Xa = (cos (th) * s.Xa - sin (th) * s.Ya) + tx;
  o.Ya = (sin (th) * s.Xa + cos (th) * s.Ya) + ty;
  o.Xb = (cos (th) * s.Xb - sin (th) * s.Yb) + tx;
  o.Yb = (sin (th) * s.Xb + cos (th) * s.Yb) + ty;
  if !(s.Length != 0)
    o.Length = sqrt ((o.Xa - o.Xb) * (o.Xa - o.Xb) + (o.Ya - o.Yb) * (o.Ya - o.Yb));
  end
end

function [hit, X, Y] = seg_intersect (beam, wall)
  hit = 0;  X = NaN;  Y = NaN;
  sA = beam.Rho - wall.Xa * cos (beam.Phi) - wall.Ya * sin (beam.Phi);
  sB = beam.Rho - wall.Xb * cos (beam.Phi) - wall.Yb * sin (beam.Phi);
  if !(sA * sB <= 0)
    return;
  end
  if abs (sin (beam.Phi - wall.Phi)) <= 1e-12
    return;
  end
  X = (wall.Rho * sin (beam.Phi) - beam.Rho * sin (wall.Phi)) / sin (beam.Phi - wall.Phi);
  Y = (wall.Rho * cos (beam.Phi) - beam.Rho * cos (wall.Phi)) / sin (wall.Phi - beam.Phi);
  hit = (X - beam.Xa) * (X - beam.Xb) + (Y - beam.Ya) * (Y - beam.Yb) < 0;
end
