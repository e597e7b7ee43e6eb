function d = lut_lookup_ref (LUT, Gama, Teta, GamaMax, TetaMax)
  % LUT_LOOKUP_REF  Bilinear interpolation in a FUZGRID look-up table, in plain Octave code.
  %   d = lut_lookup_ref (LUT, Gama, Teta, GamaMax, TetaMax) reads the 41 x 41
  %   table LUT (row r for Gama = (r * 0.05 - 1) * GamaMax, column c for
  %   Teta = (c * 0.05 - 1) * TetaMax, r and c counted from 0) at the point
  %   (Gama, Teta).  Inputs outside the grid are clamped to its edge, where
  %   the controller saturates anyway.  The compiled lut_lookup gives the
  %   same double to the last bit; tests and benchmarks compare it with this code.
  n = size (LUT, 1) - 1;                       % 40 intervals per axis
  fr = min (max ((Gama / GamaMax + 1) * n / 2, 0), n);
  fc = min (max ((Teta / TetaMax + 1) * n / 2, 0), n);
  r0 = min (floor (fr), n - 1);  c0 = min (floor (fc), n - 1);
  a = fr - r0;  b = fc - c0;
  T = LUT(r0 + 1:r0 + 2, c0 + 1:c0 + 2);
  d = (1 - a) * ((1 - b) * T(1, 1) + b * T(1, 2)) + a * ((1 - b) * T(2, 1) + b * T(2, 2));
end
