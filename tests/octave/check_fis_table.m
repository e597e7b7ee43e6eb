function check_fis_table (scales, test)
  % CHECK_FIS_TABLE  fuzgrid_fis's file against FUZGRID's table at all 1681 grid points.
  %   check_fis_table ([GamaMax, TetaMax, DeltawMax], test) stops with an
  %   error naming the test when evalfis of the .fis file (fis_grid_outputs)
  %   differs from FUZGRID's table by 1e-6 or more anywhere (the table has
  %   six decimals), and prints the largest difference otherwise.
  pkg load fuzzy-logic-toolkit
  [out, LUT] = fis_grid_outputs (scales);
  worst = max (abs (out - LUT));
  if ~(worst < 1e-6)
    error ("%s: scales %g %g %g: the table differs by %g", test, scales, worst);
  end
  fprintf ("%s: scales %g %g %g: 1681 grid points, largest difference %.3g\n", test, scales, worst);
end
