% fuzgrid_fis's .fis file for a zero DeltawMax (every output set the same
% triangle about 0), read by the fuzzy-logic-toolkit, reproduces FUZGRID's
% table of zeros at all 1681 grid points, here with a negative TetaMax.
check_fis_table ([4, -0.3, 0], "test_fuzgrid_fis_zero");
