% DEMO_WALL_FOLLOWING  The robot follows the wall of a room for two minutes.
%
% Put the toolkit's folder (build/mex, or the installed one) on the path and
% call demo_wall_following; make demo does that from the repository's root
% folder.  It writes into the folder demo/ below the current folder:
%   LUT1.MAT         FUZGRID's controller table for the scales 1 1 1
%   trajectory.csv   one row per sample period (time, X1..X7, Range, Angle,
%                    Valid, u1, u2, Deltaw)
%   trajectory.svg   the map, the path and the distance error (plot_run)
% and prints a summary.  help wall_following lists every option.

out_dir = 'demo';
if ~exist (out_dir, 'dir')
  mkdir (out_dir);
end

% The room: 3 m x 2 m with corners rounded to 0.6 m; map_check stays silent
% on a map that the sensors see as drawn.
[Walls, Arcs] = room_map (3.0, 2.0, 0.6);
map_check (Walls, Arcs);

% The controller's table from FUZGRID, kept as FUZGRID writes it ("%f ").
% Its input scales only matter through rounding; scaled by DeltawMax it
% gives the drive difference in volts.
LUT1 = fuzgrid_table (1, 1, 1);
fid = fopen (fullfile (out_dir, 'LUT1.MAT'), 'w');
fprintf (fid, [repmat('%f ', 1, 41), '\n'], LUT1');
fclose (fid);

options = struct ('horizon', 120, 'Walls', Walls, 'Arcs', Arcs, ...
                  'd_set', 0.3, 'DeltawMax', 3.0, 'LUT', 3.0 * LUT1, ...
                  'out_dir', out_dir, 'plot', true, 'verbose', true);
result = wall_following (options);

%!test
%! % The demo in a fresh folder: the table, the log of 120 s and the picture.
%! script = which ('demo_wall_following');
%! start = pwd ();
%! folder = tempname ();
%! mkdir (folder);
%! unwind_protect
%!   cd (folder);
%!   evalc ('source (script)');
%!   assert (size (load ('-ascii', fullfile ('demo', 'LUT1.MAT'))), [41 41]);
%!   log = dlmread (fullfile ('demo', 'trajectory.csv'), ',', 1, 0);
%!   assert (size (log), [6000 14]);
%!   assert (log(end, 1), 119.98, 1e-9);
%!   assert (exist (fullfile ('demo', 'trajectory.svg'), 'file'), 2);
%! unwind_protect_cleanup
%!   cd (start);
%!   confirm_recursive_rmdir (false, 'local');
%!   rmdir (folder, 's');
%! end_unwind_protect
