function fig = plot_run (result, file, varargin)
  % PLOT_RUN  Draw a wall-following run: map, path and distance error.
  %
  %   plot_run (result) draws the result of wall_following in a new figure:
  %   the upper panel shows the map (black), the wall at the set distance
  %   d_set as a dashed reference, the robot's path (x, y in metres) with its
  %   start (circle) and end (square) and arrows along it in the direction
  %   of travel; the lower panel shows the distance error Range - d_set (m)
  %   over time (s) for the valid measurements, with the settling time from
  %   which wall_following's summary counts the errors.  The title gives the
  %   mean error, or says what there is instead: no steps simulated, no
  %   valid measurement, a run that diverged ("diverged at 3.42 s"); a
  %   collision with the map is marked with a cross on the path.
  %   plot_run (result, file) draws into an invisible figure, writes it to
  %   file (SVG for a name ending in .svg, PNG for .png) and closes it.
  %   plot_run (result, file, name, value, ...) sets the picture:
  %     'size'        [width, height] in centimetres, at least [14, 12];
  %                   default [17, 15]
  %     'resolution'  dots per inch of a PNG file; default 150
  %   fig = plot_run (...) returns the figure's handle (closed when a file
  %   was written).
  %
  %   Every text uses one sans-serif font.  Headless, it draws without a
  %   warning.  A file name is never handed to the plotting back-end: any
  %   name works, the picture lands exactly there or the call ends with an
  %   error (plot_file:file, plot_file:folder, plot_file:write,
  %   plot_file:option).
  %
  %   Example:
  %     r = wall_following (struct ('horizon', 60));
  %     plot_run (r, 'run.svg');
  %     plot_run (r, 'run.png', 'size', [14, 12], 'resolution', 300);   % a narrow page
  %
  %   See also wall_following, plot_map.
  if nargin < 1 || ~isstruct (result) || ~isfield (result, 'log') || ~isfield (result, 'options')
    error ('plot_run:input', 'plot_run: needs the result of wall_following');
  end
  if nargin < 2
    file = '';
  end
  [picture, rest] = plot_file ('options', 'plot_run', [17, 15], varargin);
  if ~isempty (rest)
    error ('plot_run:input', 'plot_run: options are ''size'' and ''resolution'', given name, value');
  end
  if any (picture.size < [14, 12])
    error ('plot_file:option', 'plot_run: size must be at least [14, 12] cm, room for the map, the legend and the texts');
  end
  fig = plot_file (file, picture);
  plot_file ('draw', fig, file, @() draw (fig, result));
end

function draw (fig, result)
  k = plot_file ('scale', fig);
  font = {'fontname', 'sans-serif', 'fontsize', 9 * k};
  o = result.options;
  samples = result.log;
  if isempty (samples)
    samples = zeros (0, 14);
  end
  summary = result.summary;
  % Room kept for texts, in points: left for the y ticks and label, right
  % for the legend, top for two title lines, bottom for the x ticks and label.
  margins = [60, 190, 50, 46];
  top_box = plot_file ('inset', fig, [0, 0.4, 1, 0.6], margins);
  top = axes ('parent', fig, 'position', top_box);
  h_map = plot_map (o.Walls, o.Arcs, 'linewidth', 2 * k);
  hold on;
  handles = h_map(1:min (1, end))';
  names = repmat ({'walls'}, 1, numel (handles));
  h_ref = plot_map (reference_walls (o.Walls, samples, o.d_set), ...
                    reference_arcs (o.Arcs, samples, o.d_set), ...
                    'color', [0.55 0.55 0.55], 'linestyle', '--', 'linewidth', k);
  if ~isempty (h_ref)
    handles(end + 1) = h_ref(1);
    names{end + 1} = sprintf ('set distance %.2f m', o.d_set);
  end
  if ~isempty (samples)
    keep = thin (samples(:, 2:3), 1e-3 * map_extent (o, samples));
    handles(end + 1) = plot (samples(keep, 2), samples(keep, 3), '-', 'color', [0 0.35 0.8], 'linewidth', 1.5 * k);
    names{end + 1} = 'path';
    h_dir = draw_arrows (samples, k);
    if ~isempty (h_dir)
      handles(end + 1) = h_dir;
      names{end + 1} = 'direction of travel';
    end
    handles(end + 1) = plot (samples(1, 2), samples(1, 3), 'o', 'markersize', 6 * k, ...
                             'color', [0 0.55 0], 'markerfacecolor', [0 0.7 0]);
    names{end + 1} = 'start';
    handles(end + 1) = plot (samples(end, 2), samples(end, 3), 's', 'markersize', 6 * k, ...
                             'color', [0.75 0 0], 'markerfacecolor', [0.9 0.1 0.1]);
    names{end + 1} = 'end';
  end
  hit = collision (summary);
  if ~isempty (hit)
    handles(end + 1) = plot (hit.x, hit.y, 'x', 'markersize', 12 * k, 'linewidth', 2.5 * k, 'color', [0.85 0 0.55]);
    names{end + 1} = sprintf ('collision at %.2f s', hit.time);
  end
  hold off;
  axis equal;
  grid on;
  xlabel ('x (m)', font{:});
  ylabel ('y (m)', font{:});
  title (plot_file ('lines', fig, run_title (o, summary, samples)), font{:}, 'fontweight', 'normal');
  set (top, font{:}, 'linewidth', 0.5 * k);
  draw_key (fig, top_box, handles, names, font);

  bottom_box = plot_file ('inset', fig, [0, 0, 1, 0.4], [60, 190, 14, 46]);
  bottom = axes ('parent', fig, 'position', bottom_box);
  err = zeros (0, 1);
  if ~isempty (samples)
    err = samples(:, 9) - o.d_set;
    err(samples(:, 11) ~= 1) = NaN;
  end
  limits = [-1, 1] * max ([0.02; abs(err(isfinite (err)))]) * 1.1;
  span = [0, max([summary.time; o.settle_time; 1])];
  if size (samples, 1) > 1
    span = samples([1 end], 1)';
  end
  if any (isfinite (err))
    scaled = [samples(:, 1) / max(span(2) - span(1), eps), err / (limits(2) - limits(1))];
    keep = thin (scaled, 1e-3);
    h_err = plot (samples(keep, 1), err(keep), '-', 'color', [0 0.35 0.8], 'linewidth', 1.2 * k);
  else
    h_err = plot (span, [NaN, NaN], '-', 'color', [0 0.35 0.8], 'linewidth', 1.2 * k);
    text (mean (span), limits(2) / 2, no_error_text (samples), 'horizontalalignment', 'center', font{:});
  end
  hold on;
  h_settle = plot ([1, 1] * o.settle_time, limits, ':', 'color', [0.3 0.3 0.3], 'linewidth', k);
  plot (span, [0 0], '--', 'color', [0.55 0.55 0.55], 'linewidth', k);
  hold off;
  grid on;
  if span(2) > span(1)
    xlim (span);
  end
  ylim (limits);
  xlabel ('time (s)', font{:});
  ylabel ('distance error (m)', font{:});
  set (bottom, font{:}, 'linewidth', 0.5 * k);
  draw_key (fig, bottom_box, [h_err, h_settle], {'Range - set distance', 'settling time'}, font);
end

function draw_key (fig, box, handles, names, font)
  % The legend, drawn as a column of samples and names in axes of its own
  % beside the panel: placed the same by every graphics toolkit and at
  % every size, unlike a legend object laid out by the toolkit.  Lengths
  % in points: rows 16 apart, samples 26 long, names 8 after them.
  k = plot_file ('scale', fig);
  units = get (fig, 'units');
  set (fig, 'units', 'points');
  extent = get (fig, 'position');
  set (fig, 'units', units);
  rows = numel (handles);
  left = box(1) + box(3) + 14 * k / extent(3);
  wide = (1 - left) * extent(3);
  high = rows * 16 * k;
  key = axes ('parent', fig, 'position', [left, box(2) + box(4) - high / extent(4), 1 - left, high / extent(4)], ...
              'visible', 'off', 'xlim', [0, 1], 'ylim', [0, rows]);
  hold (key, 'on');
  sample = 26 * k / wide;
  for n = 1:rows
    y = rows - n + 0.5;
    h = handles(n);
    if strcmp (get (h, 'type'), 'hggroup')   % quiver's arrows: one arrow
      quiver (key, 0, y, sample, 0, 0, 'color', get (h, 'color'), 'linewidth', get (h, 'linewidth'), ...
              'maxheadsize', 0.8);
    elseif strcmp (get (h, 'linestyle'), 'none')
      plot (key, sample / 2, y, 'linestyle', 'none', 'marker', get (h, 'marker'), ...
            'markersize', get (h, 'markersize'), 'color', get (h, 'color'), ...
            'markerfacecolor', get (h, 'markerfacecolor'), 'linewidth', get (h, 'linewidth'));
    else
      plot (key, [0, sample], [y, y], 'linestyle', get (h, 'linestyle'), 'color', get (h, 'color'), ...
            'linewidth', get (h, 'linewidth'));
    end
    text (sample + 8 * k / wide, y, names{n}, 'parent', key, 'verticalalignment', 'middle', ...
          'interpreter', 'none', font{:});
  end
  hold (key, 'off');
end

function keep = thin (points, tolerance)
  % The points of a polyline that draw it to within tolerance: each point
  % left out lies closer than that to the chord between two kept ones
  % (Douglas-Peucker, with a stack instead of recursion), each stretch
  % between gaps (NaN) on its own, its ends kept.
  n = size (points, 1);
  keep = false (n, 1);
  finite = all (isfinite (points), 2);
  runs = find (diff ([false; finite; false]));
  for r = 1:2:numel (runs)
    stack = [runs(r), runs(r + 1) - 1];
    keep(stack) = true;
    while ~isempty (stack)
      a = stack(end, 1);  b = stack(end, 2);
      stack(end, :) = [];
      if b - a < 2
        continue;
      end
      chord = points(b, :) - points(a, :);
      rel = points(a + 1:b - 1, :) - points(a, :);
      len = norm (chord);
      if len > 0
        off = abs (rel(:, 1) * chord(2) - rel(:, 2) * chord(1)) / len;
      else
        off = sqrt (sum (rel .^ 2, 2));
      end
      [worst, at] = max (off);
      if worst > tolerance
        m = a + at;
        keep(m) = true;
        stack(end + 1:end + 2, :) = [a, m; m, b];
      end
    end
  end
end

function e = map_extent (o, samples)
  % The larger side of the box holding the map and the path, m.
  x = [reshape(o.Walls(:, [1 3]), [], 1); samples(:, 2)];
  y = [reshape(o.Walls(:, [2 4]), [], 1); samples(:, 3)];
  x = x(isfinite (x));
  y = y(isfinite (y));
  e = max ([max(x) - min(x), max(y) - min(y), 1]);
end

function text = run_title (o, summary, samples)
  % %g: a run of a few periods lasts a fraction of a second.
  head = sprintf ('Wall following at %.2f m for %g s', o.d_set, summary.time);
  if isempty (samples)
    tail = 'no steps simulated';
  elseif isfield (summary, 'diverged') && isequal (summary.diverged, true)
    tail = sprintf ('diverged at %.2f s', summary.diverged_time);
  elseif ~any (samples(:, 11) == 1)
    tail = 'no valid measurement';
  elseif isfinite (summary.mean_error)
    tail = sprintf ('mean error %.3f m', summary.mean_error);
  else
    tail = sprintf ('no valid measurement after %.2f s', o.settle_time);
  end
  text = {head, tail};
end

function text = no_error_text (samples)
  if isempty (samples)
    text = 'no steps simulated';
  else
    text = 'no valid measurement';
  end
end

function hit = collision (summary)
  % The first contact with the map, when the run recorded one.
  hit = [];
  if isfield (summary, 'collided') && isequal (summary.collided, true) && isfield (summary, 'collision') ...
     && isstruct (summary.collision) && ~isempty (summary.collision)
    hit = summary.collision(1);
  end
end

function h = draw_arrows (samples, k)
  % About ten arrows, evenly spaced along the distance travelled.
  h = [];
  steps = sqrt (diff (samples(:, 2)) .^ 2 + diff (samples(:, 3)) .^ 2);
  travelled = [0; cumsum(steps)];
  if travelled(end) <= 0
    return;
  end
  marks = zeros (0, 1);
  for s = travelled(end) * ((1:10) - 0.5) / 10
    marks(end + 1, 1) = find (travelled >= s, 1);
  end
  len = min (0.15, travelled(end) / 20);
  heading = samples(marks, 4);
  h = quiver (samples(marks, 2), samples(marks, 3), len * cos (heading), len * sin (heading), 0, ...
              'color', [0 0.2 0.5], 'linewidth', 1.5 * k, 'maxheadsize', 0.6);
end

function W = reference_walls (Walls, samples, d)
  % Each wall shifted by d towards the side the robot ran on, for the walls
  % the robot came near; the others are left out.
  W = zeros (0, 4);
  p = samples(:, 2:3);
  for i = 1:size (Walls, 1)
    a = Walls(i, 1:2);  b = Walls(i, 3:4);
    len = norm (b - a);
    if ~(len > 0), continue;  end
    t = (b - a) / len;
    n = [-t(2), t(1)];
    along = (p(:, 1) - a(1)) * t(1) + (p(:, 2) - a(2)) * t(2);
    side = (p(:, 1) - a(1)) * n(1) + (p(:, 2) - a(2)) * n(2);
    near = along >= 0 & along <= len & abs (side) < 3 * d;
    if any (near)
      shift = sign (median (side(near))) * d * n;
      W(end + 1, :) = [a + shift, b + shift];
    end
  end
end

function A = reference_arcs (Arcs, samples, d)
  % Each arc's radius moved by d towards the side the robot ran on.
  A = zeros (0, 5);
  p = samples(:, 2:3);
  for k = 1:size (Arcs, 1)
    c = Arcs(k, 1:2);  R = Arcs(k, 3);
    off = sqrt ((p(:, 1) - c(1)) .^ 2 + (p(:, 2) - c(2)) .^ 2) - R;
    psi = mod (atan2 (p(:, 2) - c(2), p(:, 1) - c(1)) - Arcs(k, 4), 2 * pi);
    near = psi <= mod (Arcs(k, 5) - Arcs(k, 4), 2 * pi) & abs (off) < 3 * d;
    if any (near)
      r = R + sign (median (off(near))) * d;
      if r > 0
        A(end + 1, :) = [c, r, Arcs(k, 4:5)];
      end
    end
  end
end

%!test
%! % Headless, into a file, without a warning.
%! r = wall_following (struct ('horizon', 2, 'controller', @(g, t) 0.2));
%! file = [tempname(), '.svg'];
%! lastwarn ('');
%! plot_run (r, file);
%! assert (lastwarn (), '');
%! assert (exist (file, 'file'), 2);
%! delete (file);

%!error <wall_following> plot_run (struct ('x', 1))

%!demo
%! % A minute of wall following in the default room.
%! r = wall_following (struct ('horizon', 60));
%! plot_run (r);
