function fig = plot_run (result, file)
  % PLOT_RUN  Draw a wall-following run: map, path and distance error.
  %
  %   plot_run (result) draws the result of wall_following in a new figure:
  %   the upper panel shows the map (black), the wall at the set distance
  %   d_set as a dashed reference, the robot's path (x, y in metres) with its
  %   start (circle) and end (square) and arrows along it in the direction
  %   of travel; the lower panel shows the distance error Range - d_set (m)
  %   over time (s) for the valid measurements, with the settling time from
  %   which wall_following's summary counts the errors.
  %   plot_run (result, file) draws into an invisible figure, writes it to
  %   file (SVG for a name ending in .svg, PNG for .png) and closes it.
  %   fig = plot_run (...) returns the figure's handle (closed when a file
  %   was written).
  %
  %   Every text uses one sans-serif font.  Headless, it draws without a
  %   warning (see plot_file).
  %
  %   Example:
  %     r = wall_following (struct ('horizon', 60));
  %     plot_run (r, 'run.svg');
  %
  %   See also wall_following, plot_map, plot_file.
  if nargin < 1 || ~isstruct (result) || ~isfield (result, 'log') || ~isfield (result, 'options')
    error ('plot_run:input', 'plot_run: needs the result of wall_following');
  end
  if nargin < 2
    file = '';
  end
  fig = plot_file (file);
  draw (fig, result);
  if ~isempty (file)
    plot_file (fig, file);
  end
end

function draw (fig, result)
  font = {'fontname', 'sans-serif', 'fontsize', 11};
  o = result.options;
  samples = result.log;
  set (fig, 'position', [100, 100, 720, 680], 'paperunits', 'inches', ...
       'paperposition', [0, 0, 7.2, 6.8], 'color', 'w');
  top = subplot (3, 1, [1 2]);
  h_map = plot_map (o.Walls, o.Arcs);
  hold on;
  h_ref = plot_map (reference_walls (o.Walls, samples, o.d_set), ...
                    reference_arcs (o.Arcs, samples, o.d_set), ...
                    'color', [0.55 0.55 0.55], 'linestyle', '--', 'linewidth', 1);
  h_path = plot (samples(:, 2), samples(:, 3), '-', 'color', [0 0.35 0.8], 'linewidth', 1.5);
  h_dir = draw_arrows (samples);
  h_start = plot (samples(1, 2), samples(1, 3), 'o', 'markersize', 6, ...
                  'color', [0 0.55 0], 'markerfacecolor', [0 0.7 0]);
  h_end = plot (samples(end, 2), samples(end, 3), 's', 'markersize', 6, ...
                'color', [0.75 0 0], 'markerfacecolor', [0.9 0.1 0.1]);
  hold off;
  axis equal;
  grid on;
  handles = [h_map(1), h_path, h_start, h_end];
  names = {'walls', 'path', 'start', 'end'};
  if ~isempty (h_ref)
    handles = [handles, h_ref(1)];
    names{end + 1} = sprintf ('set distance %.2f m', o.d_set);
  end
  if ~isempty (h_dir)
    handles = [handles, h_dir];
    names{end + 1} = 'direction of travel';
  end
  legend (handles, names, 'location', 'eastoutside', font{:});
  xlabel ('x (m)', font{:});
  ylabel ('y (m)', font{:});
  title (sprintf ('Wall following at %.2f m for %.0f s, mean error %.3f m', o.d_set, ...
                 result.summary.time, result.summary.mean_error), font{:}, 'fontweight', 'normal');
  set (top, font{:});

  bottom = subplot (3, 1, 3);
  err = samples(:, 9) - o.d_set;
  err(samples(:, 11) ~= 1) = NaN;
  plot (samples(:, 1), err, '-', 'color', [0 0.35 0.8], 'linewidth', 1.2);
  hold on;
  limits = [-1, 1] * max ([0.02; abs(err(isfinite (err)))]) * 1.1;
  plot ([1, 1] * o.settle_time, limits, ':', 'color', [0.3 0.3 0.3], 'linewidth', 1);
  plot (samples([1 end], 1), [0 0], '--', 'color', [0.55 0.55 0.55], 'linewidth', 1);
  hold off;
  grid on;
  if size (samples, 1) > 1
    xlim (samples([1 end], 1)');
  end
  ylim (limits);
  legend ({'Range - set distance', 'settling time'}, 'location', 'eastoutside', font{:});
  xlabel ('time (s)', font{:});
  ylabel ('distance error (m)', font{:});
  set (bottom, font{:});
end

function h = draw_arrows (samples)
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
              'color', [0 0.2 0.5], 'linewidth', 1.5, 'maxheadsize', 0.6);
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
