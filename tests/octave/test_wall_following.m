% The closed-loop example with a short horizon: the robot keeps to the wall
% and inside the room, and its measurements are valid.
src = getenv ('VELO_SOURCE_DIR');
addpath (fullfile (src, 'examples'));
horizon = 30;
out_dir = tempname ();
make_plot = false;
run (fullfile (src, 'examples', 'wall_following.m'));

assert (size (log, 1), round (horizon / T));
assert (all (isfinite (log(:))), 'the log holds NaN or Inf');
x = log(:, 2);  y = log(:, 3);
assert (all (x > 0 & x < 3 & y > 0 & y < 2), 'the robot left the room');
assert (mean (log(:, 11)) > 0.9, 'too few valid measurements');
err = abs (log(:, 9) - d_set);
early = err(log(:, 1) < 5);
late = err(log(:, 1) >= 10);
assert (max (late) < 0.1, sprintf ('distance error %.3f m after 10 s', max (late)));
assert (mean (late) < mean (early) + 0.02, 'the distance error did not settle');
assert (exist (fullfile (out_dir, 'trajectory.csv'), 'file') == 2);
csv = dlmread (fullfile (out_dir, 'trajectory.csv'), ',', 1, 0);
assert (size (csv), [size(log, 1), 14]);
confirm_recursive_rmdir (false);
rmdir (out_dir, 's');
disp ('wall following: ok');
