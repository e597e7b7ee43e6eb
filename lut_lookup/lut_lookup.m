% LUT_LOOKUP  Bilinear interpolation in a FUZGRID look-up table.
%
%   d = lut_lookup(LUT, Gama, Teta, GamaMax, TetaMax)
%
%   Reads the controller table LUT at the point (Gama, Teta) by bilinear
%   interpolation between the four grid points around it.  LUT is the
%   table FUZGRID writes to LUT1.MAT (load it with
%   LUT = load('-ascii', 'LUT1.MAT'), and scale it by the largest drive
%   difference DeltawMax when FUZGRID made it with DeltawMax = 1).
%
%   Inputs (all real, non-sparse double arrays; the scalars are read as
%   their first element):
%     LUT      the table, n+1 x n+1 for a grid of n intervals per axis
%              (41 x 41 from FUZGRID): row r+1 holds
%              Gama = (r * 2/n - 1) * GamaMax, column c+1 holds
%              Teta = (c * 2/n - 1) * TetaMax, r and c counted from 0.
%              Columns after the (n+1)th are ignored.
%     Gama     distance error of the controller, in the unit of GamaMax
%              (for the wall-following robot: Range - d_set, metres).
%     Teta     wall angle, in the unit of TetaMax (radians).
%     GamaMax, TetaMax
%              the scales the table spans: -GamaMax .. GamaMax and
%              -TetaMax .. TetaMax (FUZGRID's first two arguments).
%
%   Output:
%     d        the interpolated value, in the unit of LUT (volts for a
%              table scaled by DeltawMax).
%
%   A point outside the grid is clamped to its edge, where the controller
%   saturates anyway.  A coordinate that is not a number (a NaN Gama or
%   Teta, or 0/0 from a zero scale) reads the grid's first row or column,
%   since Octave's max(NaN, 0) is 0; an infinite one reads the edge on its
%   side.  The result equals, to the last bit, that of the plain Octave
%   code of the same interpolation (fr = min(max((Gama / GamaMax + 1) * n
%   / 2, 0), n), likewise fc, and weights fr - r0, fc - c0 with
%   r0 = min(floor(fr), n - 1)).
%
%   Errors (messages in Portuguese): a call needs exactly 5 inputs
%   ("Sao necessarias 5 variaves de entrada.") and at most one output
%   ("E necessaria 1 variavel de saida.").  An input that is not a real,
%   non-sparse double array, an empty scalar, and a table with fewer than
%   2 rows or fewer columns than rows are rejected, for example
%   "A entrada 1 (LUT) deve ter ao menos 2 linhas.".  Their identifiers,
%   for try/catch and err.identifier: lut_lookup:nargin, lut_lookup:nargout
%   and lut_lookup:input.
%
%   Example: the controller's output at a distance error of 2 cm and a
%   wall angle of 0.05 rad.
%     LUT = load('-ascii', 'LUT1.MAT') * 3.0;
%     d = lut_lookup(LUT, 0.02, 0.05, 0.1, 0.2)
%
%   The computation is done by the MEX file lut_lookup.mex beside this
%   file; this file holds its help text only.
%
%   See also velostep, rangepair, wall_loop.

%!test
%! % The grid points themselves, and the centre of a cell.
%! LUT = reshape (1:9, 3, 3);
%! assert (lut_lookup (LUT, -1, -1, 1, 1), 1);
%! assert (lut_lookup (LUT, 1, 1, 1, 1), 9);
%! assert (lut_lookup (LUT, 0, 1, 1, 1), 8);
%! assert (lut_lookup (LUT, -0.5, -0.5, 1, 1), 3);
%!test
%! % Clamped to the edge; NaN reads the first row and column.
%! LUT = reshape (1:9, 3, 3);
%! assert (lut_lookup (LUT, 5, -Inf, 1, 1), 3);
%! assert (lut_lookup (LUT, NaN, NaN, 1, 1), 1);
%! assert (lut_lookup (LUT, 0, 0, 0, 0), 1);
%!error <Sao necessarias 5 variaves de entrada.> lut_lookup (eye (2), 0, 0, 1)
%!error <A entrada 1 \(LUT\) deve ter ao menos 2 linhas.> lut_lookup (1, 0, 0, 1, 1)
%!error <A entrada 1 \(LUT\) deve ter ao menos tantas colunas quanto linhas.> lut_lookup (ones (3, 2), 0, 0, 1, 1)
