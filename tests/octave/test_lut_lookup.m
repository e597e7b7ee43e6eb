1; % The compiled lut_lookup against the plain Octave code of the same
   % interpolation (tests/reference/lut_lookup_ref.m), bit for bit, on
   % seeded random points and tables and on the edge values that decide a
   % branch: NaN, infinities, signed zeros, zero and negative scales, grid
   % points and the grid's edge, tables holding NaN and Inf; then the count
   % messages and the refusal of tables it cannot read.

addpath (fullfile (getenv ('VELO_SOURCE_DIR'), 'tests', 'reference'));

function check_same (LUT, Gama, Teta, GamaMax, TetaMax, what)
  % Every combination of the given values: the compiled look-up must give
  % the reference's double, bit for bit by same_bits (a NaN must be a NaN,
  % of any sign).
  for g = Gama
    for t = Teta
      for gm = GamaMax
        for tm = TetaMax
          d = lut_lookup (LUT, g, t, gm, tm);
          e = lut_lookup_ref (LUT, g, t, gm, tm);
          if ! same_bits (d, e)
            error ('%s: lut_lookup (LUT, %.17g, %.17g, %.17g, %.17g) is %s (%.17g), the Octave code gives %s (%.17g)', ...
                   what, g, t, gm, tm, num2hex (d), d, num2hex (e), e);
          end
        end
      end
    end
  end
end

rand ('state', 17);  randn ('state', 17);

% Seeded random points over FUZGRID-shaped and other tables: most inside
% the grid, some beyond its edges, scales of either sign.
for rows = [41, 2, 3, 7]
  LUT = 3 * randn (rows, rows + (rows == 7) * 3);   % the 7-row table has three extra columns
  for k = 1:400
    gm = 10 ^ (4 * rand () - 3) * sign (rand () - 0.1);
    tm = 10 ^ (4 * rand () - 3) * sign (rand () - 0.1);
    check_same (LUT, gm * (3 * rand () - 1.5), tm * (3 * rand () - 1.5), gm, tm, ...
                sprintf ('%d-row table, random draw %d', rows, k));
  end
end

% Edge values of the inputs, every combination, on a random 41 x 41 table.
LUT = 3 * randn (41);
edges = [NaN, -NaN, Inf, -Inf, 0, -0, 1, -1, 0.05, -0.05, 0.1, -0.1, 0.0999999999999, ...
         1e-300, -1e-300, 5e-324, 1e300, -1e300, 0.0125, 0.025 * (1:3)];
scales = [0.1, -0.1, 0, -0, Inf, NaN, 1e-310, 1];
check_same (LUT, edges, edges, scales, scales, 'edge values');

% Every grid point and every cell centre of the table, and a point just
% below and above each grid line.
grid = (-20:20) / 20;
near = [grid, grid + eps (grid + 2), grid - eps (grid + 2), grid(1:end-1) + 0.025];
check_same (LUT, 0.1 * near, 0.2 * near(1:5:end), 0.1, 0.2, 'grid points');

% A table holding NaN and infinities: the weights multiply them as the
% Octave code does (0 * Inf is NaN there too).
LUT(1, 1) = NaN;  LUT(41, 41) = Inf;  LUT(2, 1) = -Inf;  LUT(20, 21) = NaN;
check_same (LUT, [-0.1, -0.095, 0, 0.1, NaN, Inf], [-0.2, -0.19, 0, 0.2, NaN, -Inf], 0.1, 0.2, 'table with NaN and Inf');

% The upper edges: a point at GamaMax (TetaMax) is read from the cell that
% ends on the last row (column), with weight 1 on it.  An Inf just past
% that cell (the next column's first row; a sixth column) shows a read of
% one row or column too far, as 0 * Inf is NaN.
edge = ones (5, 6);  edge(1, 2) = Inf;  edge(:, 6) = Inf;
check_same (edge, 0.1, -0.2, 0.1, 0.2, 'Gama at its upper edge');
check_same (edge, -0.1, 0.2, 0.1, 0.2, 'Teta at its upper edge');
% A table of -0: every weighted sum of -0 is -0, and stays so.
check_same (-zeros (5), [-0.1, 0, 0.03, 0.1], [-0.2, 0, 0.2], 0.1, 0.2, 'a table of -0');

% FUZGRID's own table, as the wall-following loop reads it.
fuzgrid = getenv ('FUZGRID_BIN');
if ! isempty (fuzgrid)
  dir = tempname ();  mkdir (dir);
  [status, text] = system (sprintf ('cd "%s" && "%s" 1 1 1', dir, fuzgrid));
  assert (status, 0, text);
  LUT = load ('-ascii', fullfile (dir, 'LUT1.MAT')) * 3;
  confirm_recursive_rmdir (false);  rmdir (dir, 's');
  for k = 1:2000
    check_same (LUT, 0.3 * randn (), 0.4 * randn (), 0.1, 0.2, sprintf ('FUZGRID table, draw %d', k));
  end
end

% The result is a real 1 x 1 double; a statement call gives ans.
d = lut_lookup (eye (2), 0, 0, 1, 1);
assert (isa (d, 'double') && isreal (d) && isequal (size (d), [1 1]));
lut_lookup (eye (2), 0, 0, 1, 1);
assert (ans, 0.5);
% Scalars are read as their first element, as the other extensions read them.
assert (lut_lookup (eye (2), [1 5], [-1 7], [1 9], [1 9]), 0);

% The counts, inputs first, and the inputs it cannot read.
expect_error (@lut_lookup, 1, 'lut_lookup:nargin', 'lut_lookup: Sao necessarias 5 variaves de entrada.', eye (2), 0, 0, 1);
expect_error (@lut_lookup, 2, 'lut_lookup:nargin', 'lut_lookup: Sao necessarias 5 variaves de entrada.', eye (2), 0, 0, 1, 1, 1);
expect_error (@lut_lookup, 2, 'lut_lookup:nargout', 'lut_lookup: E necessaria 1 variavel de saida.', eye (2), 0, 0, 1, 1);
expect_error (@lut_lookup, 1, 'lut_lookup:input', 'lut_lookup: A entrada 1 (LUT) deve ter ao menos 2 linhas.', 1, 0, 0, 1, 1);
expect_error (@lut_lookup, 1, 'lut_lookup:input', 'lut_lookup: A entrada 1 (LUT) deve ter ao menos 2 linhas.', [], 0, 0, 1, 1);
expect_error (@lut_lookup, 1, 'lut_lookup:input', 'lut_lookup: A entrada 1 (LUT) deve ter ao menos 2 linhas.', ones (1, 5), 0, 0, 1, 1);
expect_error (@lut_lookup, 1, 'lut_lookup:input', 'lut_lookup: A entrada 1 (LUT) deve ter ao menos tantas colunas quanto linhas.', ones (41, 40), 0, 0, 1, 1);
expect_error (@lut_lookup, 1, 'lut_lookup:input', 'lut_lookup: A entrada 1 (LUT) deve ser double, real e nao esparsa.', single (eye (2)), 0, 0, 1, 1);
expect_error (@lut_lookup, 1, 'lut_lookup:input', 'lut_lookup: A entrada 1 (LUT) deve ser double, real e nao esparsa.', sparse (eye (2)), 0, 0, 1, 1);
expect_error (@lut_lookup, 1, 'lut_lookup:input', 'lut_lookup: A entrada 1 (LUT) deve ser double, real e nao esparsa.', complex (eye (2)), 0, 0, 1, 1);
expect_error (@lut_lookup, 1, 'lut_lookup:input', 'lut_lookup: A entrada 2 (Gama) deve ter ao menos um elemento.', eye (2), [], 0, 1, 1);
expect_error (@lut_lookup, 1, 'lut_lookup:input', 'lut_lookup: A entrada 3 (Teta) deve ser double, real e nao esparsa.', eye (2), 0, int8 (0), 1, 1);
expect_error (@lut_lookup, 1, 'lut_lookup:input', 'lut_lookup: A entrada 4 (GamaMax) deve ser double, real e nao esparsa.', eye (2), 0, 0, true, 1);
expect_error (@lut_lookup, 1, 'lut_lookup:input', 'lut_lookup: A entrada 5 (TetaMax) deve ter ao menos um elemento.', eye (2), 0, 0, 1, zeros (0, 3));
disp ('lut_lookup: ok');
