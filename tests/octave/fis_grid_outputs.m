function [out, LUT, Gama, Teta] = fis_grid_outputs (scales)
  % FIS_GRID_OUTPUTS  evalfis of fuzgrid_fis's file at FUZGRID's grid, beside FUZGRID's table.
  %   [out, LUT, Gama, Teta] = fis_grid_outputs ([GamaMax, TetaMax, DeltawMax])
  %   writes the .fis file for the scales, reads it with readfis and
  %   evaluates it with evalfis at 23 points (as fuzgrid_fis's help says) at
  %   all 41 x 41 grid points; LUT is fuzgrid_table's table for the same
  %   scales.  All four are columns in the order of FUZGRID's file (row r of
  %   the table first, Teta fastest); the grid values are made in FUZGRID's
  %   order of operations.  Needs the fuzzy-logic-toolkit loaded.
  g = ((0:40) * 0.05 - 1) * scales(1);
  t = ((0:40) * 0.05 - 1) * scales(2);
  [T, G] = meshgrid (t, g);
  Gama = reshape (G', [], 1);
  Teta = reshape (T', [], 1);
  file = [tempname() ".fis"];
  fuzgrid_fis (file, scales(1), scales(2), scales(3));
  fis = readfis (file);
  delete (file);
  out = evalfis ([Gama, Teta], fis, 23);
  LUT = reshape (fuzgrid_table (scales(1), scales(2), scales(3))', [], 1);
end
