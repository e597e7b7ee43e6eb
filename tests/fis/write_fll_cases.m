% The fixture of the fuzzylite test: fuzgrid_fis writes the controller as a
% .fll file for each scale of the table below into the folder fll_dir (set
% before this script runs), and the file cases.txt lists them, one line a
% case: GamaMax TetaMax DeltawMax and the file's name, numbers with 17
% significant digits.  The table has negative input and output scales, a
% zero DeltawMax, zero input scales and scales far from 1.
scales = [1, 1, 1;
          0.1, 0.2, 3;             % the wall-following example's
          -0.7, 2.5, -1.5;
          4, -0.3, 0;
          250, 0.01, 40;
          0, 0.5, 2;               % zero input scales: the inputs' range is [0, 0]
          0.3, 0, -1];
if ~exist (fll_dir, 'dir'), mkdir (fll_dir);  end
cases = fopen (fullfile (fll_dir, 'cases.txt'), 'w');
if cases < 0
  error ('write_fll_cases: cannot write %s', fullfile (fll_dir, 'cases.txt'));
end
for k = 1:rows (scales)
  name = sprintf ('case%d.fll', k);
  fuzgrid_fis (fullfile (fll_dir, name), scales(k, 1), scales(k, 2), scales(k, 3), 'format', 'fll');
  fprintf (cases, '%.17g %.17g %.17g %s\n', scales(k, :), name);
end
if fclose (cases) ~= 0
  error ('write_fll_cases: cannot write %s', fullfile (fll_dir, 'cases.txt'));
end
fprintf ('write_fll_cases: %d files in %s\n', rows (scales), fll_dir);
