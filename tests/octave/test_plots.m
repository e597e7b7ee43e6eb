1; % The plotting functions headless, as make demo and a batch job run them:
   % no warning and no other console output, the SVG written with one
   % sans-serif font, the figures closed again, the map drawn where it is.


function text = svg_text (file)
  fid = fopen (file, 'r');
  text = fread (fid, Inf, 'char=>char')';
  fclose (fid);
end

work = tempname ();
mkdir (work);
r = wall_following (struct ('horizon', 20));

% plot_run into a file: silent, one font, nothing left open.
file = fullfile (work, 'run.svg');
lastwarn ('', '');
out = evalc ('plot_run (r, file);');
check (isempty (out), ['plot_run printed: ', out]);
check (isempty (lastwarn ()), ['plot_run warned: ', lastwarn()]);
check (isempty (get (0, 'children')), 'plot_run closed its figure');
text = svg_text (file);
fonts = unique (regexp (text, 'font-family="([^"]*)"', 'tokens', 'once'));
families = regexp (text, 'font-family="([^"]*)"', 'tokens');
families = unique (cellfun (@(c) c{1}, families, 'UniformOutput', false));
check (isequal (families, {'sans-serif'}), ['fonts: ', strjoin(families, ', ')]);
for label = {'walls', 'path', 'start', 'end', 'set distance 0.30 m', 'direction of travel', ...
             'distance error (m)', 'time (s)'}
  check (~isempty (strfind (text, label{1})), ['the picture shows ', label{1}]);
end

% The PNG form too, and a file name plot_file does not know.
png = fullfile (work, 'run.png');
evalc ('plot_run (r, png);');
fid = fopen (png, 'r');
magic_bytes = fread (fid, 4, 'uint8')';
fclose (fid);
check (isequal (magic_bytes, [137 80 78 71]), 'a PNG file');
try
  plot_run (r, fullfile (work, 'run.pdf'));
  error ('test_plots: no error for a .pdf name');
catch err
  check (strcmp (err.identifier, 'plot_file:file'), err.message);
end
check (isempty (get (0, 'children')), 'no figure left open after the refused name');

% plot_map: one line per wall and arc, arcs where the map puts them, the
% whole turn as the full circle.
f = figure ('visible', 'off');
h = plot_map ([0 0 1 0], [0 0 1 pi 1.5 * pi; 2 2 0.5 0 2 * pi]);
check (numel (h) == 3, 'three lines');
x = get (h(2), 'xdata');  y = get (h(2), 'ydata');
check (abs (x(1) + 1) < 1e-12 && abs (y(end) + 1) < 1e-12 && all (x <= 1e-12 & y <= 1e-12), ...
       'the quarter turn from pi to 3 pi / 2');
x = get (h(3), 'xdata');  y = get (h(3), 'ydata');
check (max (x) - min (x) > 0.99 && max (y) - min (y) > 0.99, 'the whole turn as a circle');
close (f);

% A warning state is as it was after the call.
warning ('on', 'print:nogs');
evalc ('plot_run (r, file);');
s = warning ('query', 'print:nogs');
check (strcmp (s.state, 'on'), 'print:nogs is on again');

confirm_recursive_rmdir (false);
rmdir (work, 's');
disp ('plots: ok');
