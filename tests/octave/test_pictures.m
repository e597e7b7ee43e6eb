1; % Every writer of a picture: hostile file and folder names, failed writes,
   % the words of every picture in both formats and nothing cut at the edges,
   % runs with nothing to show, and the part of an arc the sensors see.


function names = listing (folder)
  % readdir and stat take a name as it is; dir would read it as a pattern.
  names = readdir (folder)';
  names = sort (names(~ismember (names, {'.', '..'})));
end

function ink = ink_mask (file)
  % Pixels that differ from the white background.
  picture = double (imread (file));
  ink = any (picture < 235, 3);
end

function check_png (file, label)
  % Nothing touches the border, and each band where a text stands (title
  % above the top axes, labels left and below) holds ink.
  ink = ink_mask (file);
  [rows, cols] = size (ink);
  border = 3;
  check (~any (any (ink([1:border, end - border + 1:end], :))) && ...
         ~any (any (ink(:, [1:border, end - border + 1:end]))), [label, ': ink touches the border']);
  top = ink(1:round (0.1 * rows), :);
  check (nnz (top) > 40, [label, ': no title in the top band']);
  left = ink(:, 1:round (0.07 * cols));
  check (nnz (left) > 40, [label, ': no label in the left band']);
  bottom = ink(round (0.8 * rows):end, :);
  check (nnz (bottom) > 40, [label, ': no label in the bottom band']);
end

function check_svg (file, words, label)
  text = fileread (file);
  for w = words
    check (~isempty (strfind (text, ['>', w{1}, '<'])), [label, ': shows ', w{1}]);
  end
  box = sscanf (regexp (text, 'viewBox="([^"]*)"', 'tokens', 'once'){1}, '%f');
  % Each text's anchor lies a font size inside the canvas, and a text
  % centred on its anchor fits across it.
  places = regexp (text, ['translate\(([-0-9.]+),([-0-9.]+)\)((?: rotate\([-0-9.]+\))?)"[^>]*font-size="([0-9.]+)"', ...
                          '[^>]*text-anchor="(\w+)"[^>]*>\s*<text>(.*?)</text>'], 'tokens');
  for n = 1:numel (places)
    p = places{n};
    x = str2double (p{1});  y = str2double (p{2});  s = str2double (p{4});
    shown = regexprep (p{6}, '<[^>]*>', '');
    half = 0.3 * s * numel (shown);
    if isempty (p{3})
      across = [x, box(3)];  down = [y, box(4)];
    else   % turned a quarter: its length runs up the canvas
      across = [y, box(4)];  down = [x + s, box(3)];
    end
    check (down(1) - s >= 0 && down(1) + 0.35 * s <= down(2), sprintf ('%s: "%s" cut at an edge', label, shown));
    if strcmp (p{5}, 'middle')
      check (across(1) - half >= 0 && across(1) + half <= across(2), sprintf ('%s: "%s" cut at an edge', label, shown));
    end
  end
end

work = tempname ();
mkdir (work);
here = pwd ();
cd (work);
r = wall_following (struct ('horizon', 20));
LUT = fuzgrid_table (1, 1, 1) * 3;
[Walls, Arcs] = room_map (3, 2, 0.6);
sweep = struct ('names', {{'d_set', 'u_base'}}, 'values', {{[0.2 0.3], [2 3 4]}}, ...
                'mean_error', [0.01 0.02 0.03; 0.02 0.03 0.04]);
writers = {
  'plot_run',        @(f, varargin) plot_run(r, f, varargin{:}), {'walls', 'path', 'x (m)', 'y (m)', 'time (s)', 'distance error (m)'}
  'plot_table map',  @(f, varargin) plot_table(LUT, 0.1, 0.2, 'style', 'map', 'file', f, varargin{:}), {'Teta (rad)', 'Gama (m)', 'Deltaw (V)', 'FUZGRID table'}
  'plot_table surf', @(f, varargin) plot_table(LUT, 0.1, 0.2, 'file', f, varargin{:}), {'Teta (rad)', 'Gama (m)', 'Deltaw (V)', 'FUZGRID table'}
  'plot_map',        @(f, varargin) plot_map(Walls, Arcs, 'file', f, varargin{:}), {'x (m)', 'y (m)'}
  'plot_sweep',      @(f, varargin) plot_sweep(sweep, 'file', f, varargin{:}), {'u_base', 'd_set', 'mean error (m)'}};

% Hostile names, in the file name and in the folder name: nothing runs,
% nothing lands outside the folder, the picture is where it was asked.
hostile = hostile_names ();
for w = 1:size (writers, 1)
  for n = 1:numel (hostile)
    for ext = {'.svg', '.png'}
      folder = fullfile (work, sprintf ('%d-%d%s', w, n, ext{1}), hostile{n});
      mkdir (folder);
      file = fullfile (folder, [hostile{n}, ext{1}]);
      evalc ('writers{w, 2} (file);');
      label = sprintf ('%s, name %d', writers{w, 1}, n);
      [info, status] = stat (file);
      check (status == 0 && S_ISREG (info.mode) && info.size > 0, [label, ': the picture is where it was asked']);
      check (isequal (listing (folder), {[hostile{n}, ext{1}]}), [label, ': nothing else in the folder']);
      check (isequal (listing (fileparts (folder)), hostile(n)), [label, ': nothing beside the folder']);
      check (~exist (fullfile (work, 'MARK'), 'file') && ~exist (fullfile (here, 'MARK'), 'file'), ...
             [label, ': a command ran']);
      check (isempty (get (0, 'children')), [label, ': a figure stayed open']);
    end
  end
end

% Each writer and format: its words, nothing cut at the edges, at the
% default size and at a narrow page's size and a print resolution.
sizes = {{}, {'size', [14, 12], 'resolution', 300}};
for w = 1:size (writers, 1)
  for s = 1:numel (sizes)
    svg = fullfile (work, sprintf ('words-%d-%d.svg', w, s));
    png = fullfile (work, sprintf ('words-%d-%d.png', w, s));
    writers{w, 2} (svg, sizes{s}{:});
    writers{w, 2} (png, sizes{s}{:});
    label = sprintf ('%s (size %d)', writers{w, 1}, s);
    check_svg (svg, writers{w, 3}, label);
    check_png (png, label);
  end
end
info = imfinfo (fullfile (work, 'words-1-2.png'));
check (abs (info.Width - round (14 / 2.54 * 300)) <= 2, 'the resolution sets the PNG width');

% Failed writes: an error with an identifier, no figure open, nothing left.
mkdir (fullfile (work, 'taken.svg'));
failures = {
  @() plot_run(r, fullfile(work, 'taken.svg')),                      'plot_file:write'
  @() plot_table(LUT, 0.1, 0.2, 'file', fullfile(work, 'no', 'x.png')), 'plot_file:folder'
  @() plot_sweep(sweep, 'file', fullfile(work, 'x.pdf')),            'plot_file:file'
  @() plot_map(Walls, Arcs, 'file', fullfile(work, 'x.svg'), 'size', [1 1]), 'plot_file:option'
  @() plot_run(r, fullfile(work, 'x.png'), 'resolution', NaN),       'plot_file:option'};
before = listing (work);
for n = 1:size (failures, 1)
  try
    failures{n, 1} ();
    error ('test_pictures: failure %d returned', n);
  catch err
    check (strcmp (err.identifier, failures{n, 2}), sprintf ('failure %d: %s', n, err.message));
  end
  check (isempty (get (0, 'children')), sprintf ('failure %d left a figure open', n));
  check (isequal (listing (work), before), sprintf ('failure %d left a file', n));
  check (isempty (listing (fullfile (work, 'taken.svg'))), 'the folder in the way is untouched');
end

% Runs with nothing to show say so; divergence and collision fields, when
% a result carries them, reach the title and the map.
empty = wall_following (struct ('horizon', 0));
blind = wall_following (struct ('horizon', 2, 'Walls', zeros (0, 4), 'Arcs', zeros (0, 5)));
diverged = r;
diverged.summary.diverged = true;
diverged.summary.diverged_step = 172;
diverged.summary.diverged_time = 3.42;
diverged.summary.mean_error = NaN;
short = diverged;
short.summary.time = 15 * 0.021;
short.summary.diverged_time = 15 * 0.021;
collided = r;
collided.summary.collided = true;
collided.summary.collision = struct ('step', 300, 'time', 5.98, 'x', 0.3, 'y', 0.4, 'kind', 'wall', 'index', 1);
cases = {
  empty,    {'no steps simulated'},                     {'NaN'}
  blind,    {'no valid measurement'},                   {'NaN'}
  diverged, {'diverged at 3.42 s'},                     {'NaN', 'mean error'}
  short,    {'for 0.315 s', 'diverged at 0.32 s'},     {'for 0 s'}
  collided, {'collision at 5.98 s', 'mean error 0.018 m'}, {}};
for n = 1:size (cases, 1)
  file = fullfile (work, sprintf ('case-%d.svg', n));
  plot_run (cases{n, 1}, file);
  text = fileread (file);
  for w = cases{n, 2}
    check (~isempty (strfind (text, w{1})), sprintf ('case %d shows "%s"', n, w{1}));
  end
  for w = cases{n, 3}
    check (isempty (strfind (text, w{1})), sprintf ('case %d does not show "%s"', n, w{1}));
  end
end

% The arc's hidden core: directions the sensors do not see, checked against
% rangepair itself from the arc's centre (a seen point reads as a left range).
arcs = [0 0 1 0 1.5 * pi; 0 0 1 -pi / 2 3 * pi / 4; 0 0 1 0.3 0.3 + 2 * pi; 0 0 1 0 pi / 2];
f = figure ('visible', 'off');
for k = 1:size (arcs, 1)
  [h, unseen] = plot_map (zeros (0, 4), arcs(k, :));
  drawn = [];
  if ~isempty (unseen)
    drawn = atan2 (get (unseen, 'ydata'), get (unseen, 'xdata'));
    drawn = drawn(isfinite (drawn));
  end
  for phi = (5:10:355) * pi / 180
    [range, ~, valid] = rangepair (0, 0, phi - pi / 2, zeros (0, 4), arcs(k, :), 2, 1e-3, 0.5);
    sees = valid == 1 && range > 0;
    near = ~isempty (drawn) && min (abs (atan2 (sin (drawn - phi), cos (drawn - phi)))) < 1.5 * pi / 180;
    if abs (atan2 (sin (phi - arcs(k, 4)), cos (phi - arcs(k, 4)))) < 1e-3
      continue;
    end
    in_span = arcs(k, 5) - arcs(k, 4) >= 2 * pi - 1e-9 || ...
              mod (phi - arcs(k, 4), 2 * pi) <= mod (arcs(k, 5) - arcs(k, 4), 2 * pi);
    if in_span
      check (sees ~= near, sprintf ('arc %d at %.0f deg: hidden core %d, rangepair sees %d', ...
                                    k, phi * 180 / pi, near, sees));
    end
  end
end
close (f);

cd (here);
confirm_recursive_rmdir (false);
rmdir (work, 's');
disp ('pictures: ok');
