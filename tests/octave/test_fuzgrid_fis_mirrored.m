1; % fuzgrid_fis's .fis file, read by the fuzzy-logic-toolkit, reproduces
   % FUZGRID's table at all 1681 grid points within 1e-6 of its six printed
   % decimals for negative input and output scales (mirrored sets) and for
   % a zero DeltawMax (a table of zeros); the positive scales are in
   % test_fuzgrid_fis.m.

pkg load fuzzy-logic-toolkit
table_scales = [-0.7, 2.5, -1.5;
                4, -0.3, 0];
for k = 1:rows (table_scales)
  s = table_scales(k, :);
  [out, LUT] = fis_grid_outputs (s);
  worst = max (abs (out - LUT));
  if ~(worst < 1e-6)
    error ("test_fuzgrid_fis_mirrored: scales %g %g %g: the table differs by %g", s, worst);
  end
  fprintf ("scales %g %g %g: 1681 grid points, largest difference %.3g\n", s, worst);
end
disp ("fuzgrid_fis with mirrored and zero scales: ok");
