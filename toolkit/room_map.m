function [Walls, Arcs] = room_map (width, height, corner_radius)
  % ROOM_MAP  A rectangular room with rounded corners, as rangepair maps it.
  %
  %   [Walls, Arcs] = room_map (width, height, corner_radius) gives the room
  %   [0, width] x [0, height] (metres, or any length unit) whose four
  %   corners are quarter circles of radius corner_radius.
  %
  %   Walls has one straight wall per row (Xa, Ya, Xb, Yb), in the order
  %   floor side (y = 0), right side (x = width), top side (y = height),
  %   left side (x = 0).  Arcs has one arc per row (Xc, Yc, Radius,
  %   AngleFrom, AngleTo), each running counter-clockwise from AngleFrom to
  %   AngleTo (radians), in the order lower right, upper right, upper left,
  %   lower left.  Each arc spans a quarter turn, so rangepair sees all of
  %   it (see map_check).  corner_radius must lie in
  %   [0, min(width, height) / 2], and every such room is a sound map
  %   (map_check is silent):
  %     corner_radius 0       sharp corners: the four walls meet at the
  %                           corners and Arcs is empty (0 x 5);
  %     min(width, height) / 2  the sides of the shorter extent shrink to
  %                           nothing and are left out: two walls and four
  %                           arcs (a stadium), or four arcs and no wall
  %                           (Walls 0 x 4) for a square room, a circle;
  %     between               four walls and four arcs.
  %   Walls keep the order above with the left-out sides skipped.  The
  %   comparisons allow for rounding: a side shorter than 1e-12 times the
  %   room's larger side counts as nothing (room_map (0.1 * 3, 1, 0.15) is
  %   a stadium), and corner_radius may exceed min(width, height) / 2 by
  %   as much.
  %
  %   Example:
  %     [Walls, Arcs] = room_map (3, 2, 0.6);
  %     plot_map (Walls, Arcs);
  %
  %   See also map_check, plot_map, rangepair, wall_following.
  if nargin ~= 3
    error ('room_map:nargin', 'room_map: needs 3 inputs: width, height, corner_radius');
  end
  sizes = [width, height, corner_radius];
  if ~isnumeric (sizes) || ~isreal (sizes) || numel (sizes) ~= 3 || any (~isfinite (sizes))
    error ('room_map:input', 'room_map: width, height and corner_radius must be finite real scalars');
  end
  w = width;  h = height;  c = corner_radius;
  % Lengths below this are rounding: the room's sides and the corner
  % radius are given in decimal and rarely add up exactly in binary.
  tiny = 1e-12 * max (w, h);
  if w <= 0 || h <= 0 || c < 0 || 2 * c > min (w, h) + tiny
    error ('room_map:input', ...
           'room_map: needs width > 0, height > 0 and 0 <= corner_radius <= min (width, height) / 2');
  end
  Walls = [c, 0, w - c, 0;          % floor side (y = 0)
           w, c, w, h - c;          % right side (x = width)
           w - c, h, c, h;          % top side (y = height)
           0, h - c, 0, c];         % left side (x = 0)
  % A side of length zero, up to rounding, is no wall: the sensors never
  % see it.
  Walls = Walls([w, h, w, h] - 2 * c > tiny, :);
  Arcs = [w - c, c,     c, 3 * pi / 2, 2 * pi;       % lower right
          w - c, h - c, c, 0,          pi / 2;       % upper right
          c,     h - c, c, pi / 2,     pi;           % upper left
          c,     c,     c, pi,         3 * pi / 2];  % lower left
  % Sharp corners have no arcs: an arc of radius 0 is a point.
  if c == 0
    Arcs = zeros (0, 5);
  end
end

%!test
%! [Walls, Arcs] = room_map (3, 2, 0.6);
%! assert (size (Walls), [4 4]);
%! assert (size (Arcs), [4 5]);
%! assert (Walls(1, :), [0.6 0 2.4 0]);
%! assert (Arcs(1, :), [2.4 0.6 0.6 3 * pi / 2 2 * pi]);

%!test
%! % Each wall ends where the next arc begins: the outline is closed.
%! [Walls, Arcs] = room_map (4, 3, 0.5);
%! for k = 1:4
%!   e = Walls(k, 3:4);
%!   a = Arcs(k, :);
%!   assert (a(1:2) + a(3) * [cos(a(4)), sin(a(4))], e, 1e-12);
%!   next = Walls(mod (k, 4) + 1, 1:2);
%!   assert (a(1:2) + a(3) * [cos(a(5)), sin(a(5))], next, 1e-12);
%! end

%!test
%! % The edge cases: sharp corners, and a corner radius of half the shorter side.
%! [Walls, Arcs] = room_map (3, 2, 0);
%! assert (Walls, [0 0 3 0; 3 0 3 2; 3 2 0 2; 0 2 0 0]);
%! assert (size (Arcs), [0 5]);
%! [Walls, Arcs] = room_map (3, 2, 1);
%! assert (Walls, [1 0 2 0; 2 2 1 2]);
%! assert (size (Arcs), [4 5]);
%! [Walls, Arcs] = room_map (2, 2, 1);
%! assert (size (Walls), [0 4]);
%! assert (Arcs(:, 3), ones (4, 1));

%!error <corner_radius> room_map (3, 2, 1.5)
%!error <finite> room_map (3, NaN, 0.5)

%!demo
%! % The three kinds of room: sharp corners, rounded corners, a stadium.
%! figure ();
%! radii = [0, 0.6, 1];
%! for k = 1:numel (radii)
%!   subplot (1, 3, k);
%!   [Walls, Arcs] = room_map (3, 2, radii(k));
%!   plot_map (Walls, Arcs);
%!   title (sprintf ('corner radius %g m', radii(k)));
%! end
