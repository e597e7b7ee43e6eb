function X = velostep_ref (X, P, u1, u2, T)
  % VELOSTEP_REF  The velostep model step written in plain Octave code.
  %   X = velostep_ref (X, P, u1, u2, T) gives the same new state as
  %   velostep (X, P, u1, u2, T): ten explicit Euler sub-steps of T / 10 of
  %   dX/dt = A(X) X + B u.  The one plain reference of the extension, used
  %   by the Octave tests (bit for bit) and by the benchmarks: every
  %   expression keeps the extension's order of operations and every product
  %   is summed from the first index up from 0.0, structural zeros included,
  %   so the two agree to the last bit wherever |det M| >= 1e-12 (below it
  %   the extension inverts M by elimination, which this reference does not).
  X = X(:);
  mt = P(13) + 2.0 * P(14);
  It = P(13) * P(4) * P(4) + P(14) * P(3) * P(3) / 2.0 + P(11) + 2.0 * P(12);
  q = ((mt * P(3)) * P(3)) / 4.0;
  p33 = P(3) * P(3);
  M = [(P(1) / p33) * (q + It) + P(10), (P(2) / p33) * (q - It);
       (P(1) / p33) * (q - It),         (P(2) / p33) * (q + It) + P(10)];
  Minv = inverse2 (M);
  G = [P(1), 0.0; 0.0, P(2)];
  MinvG = mul2 (Minv, G);
  h = T / 10;
  g = (P(5) / P(8)) / P(7);
  a64 = ((((-P(5)) * P(6)) / P(8)) / P(7)) / P(1);
  a75 = ((((-P(5)) * P(6)) / P(8)) / P(7)) / P(2);
  a66 = (-P(9)) / P(8);
  for s = 1:10
    d = X(4) - X(5);
    V = [0.0, (((P(2) * P(13)) * P(4)) / P(3)) * d / P(3);
         ((((-P(1)) * P(13)) * P(4)) / P(3)) * d / P(3), 0.0];
    W = mul2 (Minv, V) * -1.0;
    A = zeros (7, 7);
    A(1:3, 4:5) = [0.5 * cos(X(3)), 0.5 * cos(X(3));
                   0.5 * sin(X(3)), 0.5 * sin(X(3));
                   1.0 / P(3),      -1.0 / P(3)];
    A(4:5, 4:5) = W;
    A(4:5, 6:7) = MinvG;
    A(6, 4) = a64;  A(7, 5) = a75;  A(6, 6) = a66;  A(7, 7) = a66;
    F = zeros (7, 1);
    for r = 1:7
      acc = 0.0;              % dot product summed from the first column up
      for c = 1:7
        acc = acc + A(r, c) * X(c);
      end
      F(r) = acc;
    end
    F(6) = F(6) + g * u1;
    F(7) = F(7) + g * u2;
    X = X + F * h;
  end
end

function C = mul2 (A, B)
  C = zeros (2, 2);
  for r = 1:2
    for c = 1:2
      C(r, c) = (0.0 + A(r, 1) * B(1, c)) + A(r, 2) * B(2, c);
    end
  end
end

function B = inverse2 (A)
  % Closed form, one division per element; the extension takes Gauss-Jordan
  % elimination instead when |det| < 1e-12, which this reference does not.
  det = A(2, 2) * A(1, 1) - A(1, 2) * A(2, 1);
  B = [A(2, 2), -A(1, 2); -A(2, 1), A(1, 1)] / det;
end
