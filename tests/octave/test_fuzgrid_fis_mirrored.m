% fuzgrid_fis's .fis file, read by the fuzzy-logic-toolkit, reproduces
% FUZGRID's table at all 1681 grid points for negative input and output
% scales (the sets mirrored).  Positive scales: test_fuzgrid_fis.m; a zero
% DeltawMax: test_fuzgrid_fis_zero.m (apart, so that they run side by side).
check_fis_table ([-0.7, 2.5, -1.5], "test_fuzgrid_fis_mirrored");
