1; % The parameter sweep of examples/: the parallel run on several processes
   % equals the serial loop bit for bit, on a grid of three fields, and each
   % entry equals wall_following called on its own; the heat map is written
   % without a warning.



addpath (fullfile (getenv ('VELO_SOURCE_DIR'), 'examples'));
grid = struct ('d_set', [0.25 0.35], 'u_base', [2 3.5], 'GamaMax', [0.05 0.1]);
base = struct ('horizon', 12);
serial = sweep_wall_following (grid, base, 0, []);
parallel = sweep_wall_following (grid, base, 3, []);
check (isequal (size (serial.mean_error), [2 2 2]), 'one entry per combination');
check (same_bits (parallel.mean_error, serial.mean_error), 'mean errors equal bit for bit');
check (same_bits (parallel.worst_error, serial.worst_error), 'worst errors equal bit for bit');
check (same_bits (parallel.valid_share, serial.valid_share), 'valid shares equal bit for bit');
one = wall_following (struct ('horizon', 12, 'd_set', 0.35, 'u_base', 2, 'GamaMax', 0.1));
check (same_bits (serial.mean_error(2, 1, 2), one.summary.mean_error), 'an entry is its own run');
check (serial.settings(2, 1, 2).d_set == 0.35 && serial.settings(2, 1, 2).u_base == 2, 'settings of an entry');
check (numel (unique (serial.mean_error)) == 8, 'the settings change the result');

file = [tempname(), '.svg'];
lastwarn ('', '');
out = evalc ('sweep_wall_following (struct (''d_set'', [0.25 0.3], ''u_base'', [2 3]), base, 2, file);');
check (isempty (lastwarn ()) && isempty (out), 'the heat map is drawn silently');
check (exist (file, 'file') == 2, 'the heat map is written');
delete (file);
disp ('sweep: ok');
