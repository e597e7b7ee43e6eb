% WALL_FOLLOWING  A small two-wheeled robot follows the wall of a room.
%
% Every sample period the two range sensors (rangepair) measure the distance
% and the angle of the wall on the robot's left; a fuzzy controller tabulated
% by FUZGRID (LUT1.MAT) turns the distance error and the angle into a
% difference of the two drive inputs around a base value; and the vehicle's
% dynamic model (velostep) advances the robot by one sample period.
%
% Before running it, put the folder with velostep and rangepair (the MEX
% files) on the path.  Settings, all optional, are read from variables that
% may exist before the script runs:
%   horizon     simulated time in seconds (default 120)
%   out_dir     folder for LUT1.MAT, trajectory.csv and trajectory.svg
%               (default 'demo' below the current folder)
%   fuzgrid     path of the FUZGRID program, run when out_dir holds no
%               LUT1.MAT (default: the environment variable FUZGRID_BIN,
%               else 'FUZGRID' on the system path)
%   make_plot   false to skip the picture (default true)
% Results: the variables log (one row per sample, columns as in the CSV
% header) and summary, and the files in out_dir.

if ~exist ('horizon', 'var'),   horizon = 120;  end
if ~exist ('out_dir', 'var'),   out_dir = 'demo';  end
if ~exist ('make_plot', 'var'), make_plot = true;  end
if ~exist ('fuzgrid', 'var')
  fuzgrid = getenv ('FUZGRID_BIN');
  if isempty (fuzgrid), fuzgrid = 'FUZGRID';  end
end
if ~exist (out_dir, 'dir'), mkdir (out_dir);  end

% --- The robot ---------------------------------------------------------------
% The model shows P3 as the distance between the wheels (heading rate
% (X4 - X5) / P3), X4 and X5 as the wheel speeds whose mean is the forward
% speed, P13 + 2 P14 as the mass that resists forward acceleration and
% P13 P4^2 + P14 P3^2 / 2 + P11 + 2 P12 as the inertia that resists turning.
% With P1 = P2 = 1 the drive states X6 and X7 act as the forces of the two
% wheels (N); for a constant input u the wheel speed settles where the drive
% state is zero, at u * P1 / P6 (here 3 V -> 0.15 m/s), with the first-order
% drive pole P9 / P8 = 20 per second.
P = zeros (14, 1);
P(1) = 1;        P(2) = 1;       % drive gains of the right and left wheel
P(3) = 0.15;     % distance between the wheels, m
P(4) = 0.02;     % offset of the body's centre of mass from the axle, m
P(5) = 0.096;    % drive coupling (enters the back-coupling and the input gain)
P(6) = 20;       % back-coupling of wheel speed into the drive state, V s/m
P(7) = 1;        % drive divisor
P(8) = 0.05;     % drive time constant numerator (pole P9 / P8)
P(9) = 1;        % drive damping
P(10) = 1e-4;    % wheel inertia added to the mass matrix, kg
P(11) = 0.005;   % body inertia about its centre of mass, kg m^2
P(12) = 1e-5;    % wheel inertia about a diameter, kg m^2
P(13) = 1.0;     % body mass, kg
P(14) = 0.1;     % mass of one wheel, kg
T = 0.02;        % sample period, s

% --- The sensors and the room --------------------------------------------------
Spacing = 0.2;      % distance between the two sensors along the heading, m
Reach = 1.0;        % reach of each beam to either side, m
RangeLimit = 1.0;   % a mean range at or above this is not a valid measurement, m
[Walls, Arcs] = room_map (3.0, 2.0, 0.6);

% --- The controller ----------------------------------------------------------
d_set = 0.3;        % distance to keep from the wall on the left, m
GamaMax = 0.1;      % distance error at which the controller saturates, m
TetaMax = 0.2;      % wall angle at which the controller saturates, rad
DeltawMax = 3.0;    % largest difference of the drive inputs, V
u_base = 3.0;       % drive input of both wheels on a straight course, V
u_search = 0.5;     % difference used to turn towards the wall when it is lost, V
hold_samples = 10;  % an invalid measurement keeps the last command this long

lut_file = fullfile (out_dir, 'LUT1.MAT');
if ~exist (lut_file, 'file')
  % FUZGRID's table does not depend on the two input scales beyond rounding;
  % it is generated with DeltawMax = 1 and scaled here.
  cmd = sprintf ('cd "%s" && "%s" 1 1 1', out_dir, fuzgrid);
  [status, text] = system (cmd);
  if status ~= 0 || ~exist (lut_file, 'file')
    error ('wall_following: could not run FUZGRID (%s): %s', fuzgrid, text);
  end
end
LUT = load ('-ascii', lut_file) * DeltawMax;

% --- The simulation ------------------------------------------------------------
steps = round (horizon / T);
X = [2.0; 0.6; pi; 0; 0; 0; 0];     % standing, 0.6 m from the floor side, facing along it (-x)
deltaw = 0;  lost = 0;
log = zeros (steps, 14);
for n = 1:steps
  [Range, Angle, Valid] = rangepair (X(1), X(2), X(3), Walls, Arcs, RangeLimit, Spacing, Reach);
  if Valid
    deltaw = lut_lookup (LUT, Range - d_set, Angle, GamaMax, TetaMax);
    lost = 0;
  else
    lost = lost + 1;
    if lost > hold_samples, deltaw = u_search;  end
  end
  u1 = u_base + deltaw;   % right wheel: faster turns the robot left
  u2 = u_base - deltaw;
  log(n, :) = [(n - 1) * T, X', Range, Angle, Valid, u1, u2, deltaw];
  X = velostep (X, P, u1, u2, T);
end

% --- Results ---------------------------------------------------------------------
header = 'time,X1,X2,X3,X4,X5,X6,X7,Range,Angle,Valid,u1,u2,Deltaw';
csv = fullfile (out_dir, 'trajectory.csv');
fid = fopen (csv, 'w');
fprintf (fid, '%s\n', header);
fprintf (fid, [repmat('%.9g,', 1, 13), '%.9g\n'], log(:, 1:14)');
fclose (fid);

settle = log(:, 1) >= min (10, horizon / 3);
err = abs (log(settle, 9) - d_set);
err = err(log(settle, 11) == 1);
summary.steps = steps;
summary.time = steps * T;
summary.valid_share = mean (log(:, 11));
summary.mean_error = mean (err);
summary.worst_error = max (err);
printf_ = @(varargin) fprintf (1, varargin{:});
printf_ ('Wall following: %d steps, %.1f s simulated\n', summary.steps, summary.time);
printf_ ('  valid measurements: %.1f %%\n', 100 * summary.valid_share);
printf_ ('  distance error after %.0f s: mean %.4f m, worst %.4f m\n', ...
         min (10, horizon / 3), summary.mean_error, summary.worst_error);
printf_ ('  trajectory: %s\n', csv);

if make_plot
  fig = figure ('visible', 'off');
  hold on;
  for i = 1:size (Walls, 1)
    plot (Walls(i, [1 3]), Walls(i, [2 4]), 'k-', 'linewidth', 2);
  end
  for k = 1:size (Arcs, 1)
    a = linspace (Arcs(k, 4), Arcs(k, 5), 30);
    plot (Arcs(k, 1) + Arcs(k, 3) * cos (a), Arcs(k, 2) + Arcs(k, 3) * sin (a), 'k-', 'linewidth', 2);
  end
  plot (log(:, 2), log(:, 3), 'b-');
  plot (log(1, 2), log(1, 3), 'go', 'markerfacecolor', 'g');
  axis equal;  grid on;
  xlabel ('x (m)');  ylabel ('y (m)');
  title (sprintf ('Wall following at %.2f m, %.0f s', d_set, summary.time));
  svg = fullfile (out_dir, 'trajectory.svg');
  print (fig, svg, '-dsvg');
  close (fig);
  printf_ ('  picture: %s\n', svg);
end
