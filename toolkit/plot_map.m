function h = plot_map (Walls, Arcs, varargin)
  % PLOT_MAP  Draw a map of walls and arcs, as rangepair takes it.
  %
  %   plot_map (Walls, Arcs) draws each wall (Walls: N x 4, Xa, Ya, Xb, Yb)
  %   as a straight line and each arc (Arcs: M x 5, Xc, Yc, Radius,
  %   AngleFrom, AngleTo, radians) counter-clockwise from AngleFrom to
  %   AngleTo, into the current axes, which keep what they held; an arc of
  %   a whole turn is drawn as the full circle.  The axes get equal scales.
  %   plot_map (Walls, Arcs, property, value, ...) passes line properties
  %   on (the default is a black line of width 2).
  %   h = plot_map (...) returns the handles of the lines drawn.
  %
  %   Example:
  %     [Walls, Arcs] = room_map (3, 2, 0.6);
  %     plot_map (Walls, Arcs);
  %
  %   See also room_map, map_check, plot_run.
  if nargin < 2
    error ('plot_map:nargin', 'plot_map: needs 2 inputs: Walls and Arcs');
  end
  style = [{'color', 'k', 'linewidth', 2}, varargin];
  held = ishold ();
  hold on;
  h = [];
  for i = 1:size (Walls, 1)
    h(end + 1, 1) = plot (Walls(i, [1 3]), Walls(i, [2 4]), style{:});
  end
  for k = 1:size (Arcs, 1)
    [x, y] = arc_points (Arcs(k, :));
    h(end + 1, 1) = plot (x, y, style{:});
  end
  if ~held
    hold off;
  end
  axis equal;
end

function [x, y] = arc_points (arc)
  % Counter-clockwise from AngleFrom, over the span modulo a whole turn;
  % a non-zero multiple of a whole turn is the full circle.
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
