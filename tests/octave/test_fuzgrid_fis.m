1; % FUZGRID's controller as Octave's fuzzy-logic-toolkit sees it: the .fis
   % file of toolkit/fuzgrid_fis.m read with readfis and evaluated with
   % evalfis at 23 points (as its help says) reproduces FUZGRID's own table
   % at all 1681 grid points (fis_grid_outputs.m), and the engine at the
   % sets' break points, the grid's corners and, clamped, outside the
   % inputs' ranges, and part of the table for zero input scales.  The
   % engine off the grid is its plain reference
   % tests/reference/fuzzy_controller_ref.m, checked here first against the
   % text FUZGRID writes.


function fis = written_fis (scales)
  file = [tempname() ".fis"];
  fuzgrid_fis (file, scales(1), scales(2), scales(3));
  fis = readfis (file);
  delete (file);
end

addpath (fullfile (getenv ("VELO_SOURCE_DIR"), "tests", "reference"));
pkg load fuzzy-logic-toolkit

% The reference prints FUZGRID's table to the last printed digit (the
% table's numbers, read from its six decimals, print as FUZGRID wrote them);
% on the example's scales it is then also the table in full precision.
% Negative and zero scales: test_fuzgrid_fis_mirrored.m and
% test_fuzgrid_fis_zero.m; the scales 1 1 1: fuzgrid_fis.m's own tests.
example = [0.1, 0.2, 3];
[out, LUT, Gama, Teta] = fis_grid_outputs (example);
example_ref = arrayfun (@(g, t) fuzzy_controller_ref (g, t, example(1), example(2), example(3)), Gama, Teta);
check (strcmp (sprintf ("%f ", example_ref), sprintf ("%f ", LUT)), ...
       "the reference does not print FUZGRID's table");
worst = max (abs (out - example_ref));
check (worst < 1e-12, sprintf ("the example's table differs by %g", worst));
fprintf ("scales %g %g %g: 1681 grid points, largest difference %.3g\n", example, worst);

% Edge inputs against the reference: every pair of break points k/3 of the
% scales (the sets' peaks and ends; the grid's corners among them), points
% just beside break points, and points outside the ranges, which evalfis
% refuses and which clamped to the range give the engine's saturated value.
edge_scales = [0.3, -2, 1.7;
               1, 1, -1];
for k = 1:rows (edge_scales)
  s = edge_scales(k, :);
  fis = written_fis (s);
  [J, I] = meshgrid (-3:3, -3:3);
  inside = [I(:) / 3 * s(1), J(:) / 3 * s(2);
            (1/3 + 1e-9) * s(1), (-2/3 - 1e-9) * s(2);
            (1 - 1e-3) * s(1), (1e-3) * s(2)];
  outside = [1.5, 0; -4, 0.4; 0, 10; 2, -2; -1e6, 1e6] .* s(1:2);
  for n = 1:rows (outside)
    try
      evalfis (outside(n, :), fis, 23);
      refused = false;
    catch
      refused = true;
    end
    check (refused, sprintf ("evalfis took (%g, %g), outside the range", outside(n, :)));
  end
  reach = abs (s(1:2));
  clamped = min (max (outside, -reach), reach);
  out = evalfis ([inside; clamped], fis, 23);
  points = [inside; outside];
  want = arrayfun (@(g, t) fuzzy_controller_ref (g, t, s(1), s(2), s(3)), points(:, 1), points(:, 2));
  worst = max (abs (out - want));
  check (worst < 1e-12, sprintf ("scales %g %g %g: edge inputs differ by %g", s, worst));
  fprintf ("scales %g %g %g: %d edge inputs, largest difference %.3g\n", s, rows (points), worst);
end

% A zero input scale: FUZGRID's grid has only the input 0 there, and the
% file's range is [0, 0].  A row and a column of the table (each row of
% FUZGRID's table is the same for a zero GamaMax), and a non-zero input
% refused.
for scales = {[0, 0.5, 2], [0.3, 0, -1]}
  s = scales{1};
  fis = written_fis (s);
  LUT = fuzgrid_table (s(1), s(2), s(3));
  g = ((0:40) * 0.05 - 1) * s(1);
  t = ((0:40) * 0.05 - 1) * s(2);
  out = evalfis ([repmat(g(7), 41, 1), t'; g', repmat(t(30), 41, 1)], fis, 23);
  worst = max (abs (out - [LUT(7, :)'; LUT(:, 30)]));
  check (worst < 1e-6, sprintf ("scales %g %g %g: the table differs by %g", s, worst));
  try
    evalfis ([1, 1], fis, 23);
    refused = false;
  catch
    refused = true;
  end
  check (refused, sprintf ("scales %g %g %g: evalfis took (1, 1)", s));
  fprintf ("scales %g %g %g: a row and a column, largest difference %.3g\n", s, worst);
end

disp ("fuzgrid_fis read by the fuzzy-logic-toolkit: ok");
