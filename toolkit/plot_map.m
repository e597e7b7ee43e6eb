function [h, unseen] = plot_map (Walls, Arcs, varargin)
  % PLOT_MAP  Draw a map of walls and arcs, as rangepair takes it.
  %
  %   plot_map (Walls, Arcs) draws each wall (Walls: N x 4, Xa, Ya, Xb, Yb)
  %   as a straight line and each arc (Arcs: M x 5, Xc, Yc, Radius,
  %   AngleFrom, AngleTo, radians) counter-clockwise from AngleFrom to
  %   AngleTo, into the current axes, which keep what they held; an arc of
  %   a whole turn is drawn as the full circle.  The axes get equal scales.
  %   The part of an arc that rangepair's sensors do not see (an arc over
  %   half a turn is seen only from AngleTo - pi to AngleFrom + pi, a whole
  %   turn only at AngleFrom; see map_check) is overdrawn with a light
  %   core, so that it reads as a hollow line.
  %   plot_map (Walls, Arcs, property, value, ...) passes line properties
  %   on (the default is a black line of width 2), except for
  %     'file'        a picture file to write (SVG for a name ending in .svg,
  %                   PNG for .png): the map is drawn into an invisible
  %                   figure of its own, written and closed; any name works
  %                   (it never reaches the plotting back-end), one that
  %                   cannot be written is an error (plot_file:file,
  %                   plot_file:folder, plot_file:write)
  %     'size', 'resolution'   of that file: [width, height] in centimetres
  %                   (default [12, 9]) and dots per inch of a PNG (150)
  %   [h, unseen] = plot_map (...) returns the handles of the lines drawn,
  %   one per wall and arc, and those of the light cores.
  %
  %   Example:
  %     [Walls, Arcs] = room_map (3, 2, 0.6);
  %     plot_map (Walls, Arcs);
  %     plot_map (Walls, [Arcs; 1.5 1 0.3 0 1.5 * pi], 'file', 'map.svg');
  %
  %   See also room_map, map_check, plot_run.
  if nargin < 2
    error ('plot_map:nargin', 'plot_map: needs 2 inputs: Walls and Arcs');
  end
  [picture, rest] = plot_file ('options', 'plot_map', [12, 9], varargin);
  file = '';
  keep = true (size (rest));
  for n = 1:2:numel (rest) - 1
    if ischar (rest{n}) && strcmpi (rest{n}, 'file')
      file = rest{n + 1};
      if ~ischar (file) || isempty (file)
        error ('plot_map:input', 'plot_map: file must be a non-empty text');
      end
      keep(n:n + 1) = false;
    end
  end
  rest = rest(keep);
  if isempty (file)
    [h, unseen] = draw (Walls, Arcs, rest);
    return;
  end
  fig = plot_file (file, picture);
  [h, unseen] = plot_file ('draw', fig, file, @() draw_file (fig, Walls, Arcs, rest));
end

function [h, unseen] = draw_file (fig, Walls, Arcs, rest)
  k = plot_file ('scale', fig);
  font = {'fontname', 'sans-serif', 'fontsize', 9 * k};
  ax = axes ('parent', fig, 'position', plot_file ('inset', fig, [0, 0, 1, 1], [50, 16, 20, 48]));
  [h, unseen] = draw (Walls, Arcs, [{'linewidth', 2 * k}, rest]);
  set (ax, font{:}, 'linewidth', 0.5 * k);
  xlabel (ax, 'x (m)', font{:});
  ylabel (ax, 'y (m)', font{:});
  grid (ax, 'on');
end

function [h, unseen] = draw (Walls, Arcs, properties)
  style = [{'color', 'k', 'linewidth', 2}, properties];
  held = ishold ();
  hold on;
  h = [];
  unseen = [];
  for i = 1:size (Walls, 1)
    h(end + 1, 1) = plot (Walls(i, [1 3]), Walls(i, [2 4]), style{:});
  end
  for k = 1:size (Arcs, 1)
    [x, y, a] = arc_points (Arcs(k, :));
    h(end + 1, 1) = plot (x, y, style{:});
    hidden = ~seen (Arcs(k, :), a);
    if any (hidden)
      % The core runs on to the next point on each side, to where the
      % hidden stretch ends between two points.
      core = hidden | [hidden(2:end), false] | [false, hidden(1:end - 1)];
      x(~core) = NaN;
      y(~core) = NaN;
      width = get (h(end), 'linewidth');
      unseen(end + 1, 1) = plot (x, y, 'color', [0.85 0.85 0.85], 'linestyle', '-', ...
                                 'linewidth', width * 0.45, 'marker', 'none');
    end
  end
  if ~held
    hold off;
  end
  axis equal;
end

function on = seen (arc, a)
  % rangepair's test of a point at the direction a from the arc's centre:
  % no earlier than AngleFrom and no later than AngleTo, each difference
  % wrapped into (-pi, pi], within 1e-4 rad.
  wrap = @(v) atan2 (sin (v), cos (v));
  psi = mod (a, 2 * pi);
  on = wrap (psi - arc(4)) >= -1e-4 & wrap (psi - arc(5)) <= 1e-4;
end

function [x, y, a] = arc_points (arc)
  % Counter-clockwise from AngleFrom, over the span modulo a whole turn;
  % a non-zero multiple of a whole turn is the full circle.  a holds the
  % points' directions from the centre.
  span = arc(5) - arc(4);
  ccw = mod (span, 2 * pi);
  if span ~= 0 && (ccw < 1e-9 || 2 * pi - ccw < 1e-9)
    ccw = 2 * pi;
  end
  a = linspace (arc(4), arc(4) + ccw, max (2, ceil (ccw / (2 * pi) * 180)));
  x = arc(1) + arc(3) * cos (a);
  y = arc(2) + arc(3) * sin (a);
end

%!test
%! warning ('off', 'Octave:gnuplot-graphics', 'local');
%! f = figure ('visible', 'off');
%! [Walls, Arcs] = room_map (3, 2, 0.6);
%! h = plot_map (Walls, Arcs);
%! assert (numel (h), 8);
%! y = get (h(5), 'ydata');
%! assert (min (y), 0, 1e-12);
%! close (f);

%!demo
%! % The room, and an arc over half a turn whose hidden part shows hollow.
%! [Walls, Arcs] = room_map (3, 2, 0.6);
%! figure ();
%! plot_map (Walls, [Arcs; 1.5 1 0.4 0 1.5 * pi]);
