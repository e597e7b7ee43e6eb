function [kind, index, clearance] = body_contact (x, y, radius, Walls, Arcs)
  % BODY_CONTACT  First wall or arc of a map that the robot's body touches.
  %
  %   [kind, index] = body_contact (x, y, radius, Walls, Arcs) takes the
  %   robot's body as the disc of the given radius around (x, y) (the
  %   midpoint of its axle, X(1) and X(2) of velostep) and returns the first
  %   wall or arc of the map (rangepair's form: Walls N x 4, Arcs M x 5) at
  %   a distance of at most radius from (x, y): touching counts as contact.
  %   kind is 'wall' or 'arc' and index its row; walls are looked at before
  %   arcs, each in row order.  With no contact kind is '' and index 0.
  %
  %   [kind, index, clearance] = body_contact (...) also returns the
  %   smallest distance from (x, y) to any wall or arc (Inf for an empty
  %   map, NaN when x or y is not a number, which touches nothing).
  %
  %   The distance to a wall is that to its nearest point (a wall of length
  %   zero is a point).  An arc runs counter-clockwise from AngleFrom over
  %   AngleTo - AngleFrom modulo 2*pi (a non-zero multiple of 2*pi is the
  %   whole circle); the distance to it is |distance to the centre - Radius|
  %   when the direction from the centre lies within that span, else that
  %   to the nearer end point (an arc of radius 0 is its centre).  The
  %   compiled loop (wall_loop) computes the same numbers with the same
  %   operations, so both find the same contact to the last bit.
  %
  %   Example:
  %     [Walls, Arcs] = room_map (3, 2, 0.6);
  %     [kind, index, clearance] = body_contact (2, 0.1, body_radius ([]), Walls, Arcs)
  %     % kind 'wall', index 1 (the floor side), clearance 0.1
  %
  %   See also body_radius, room_map, map_check, rangepair.
  if nargin ~= 5
    error ('body_contact:nargin', 'body_contact: needs 5 inputs: x, y, radius, Walls, Arcs');
  end
  check_scalar (x, 'x');
  check_scalar (y, 'y');
  check_scalar (radius, 'radius');
  check_map (Walls, 4, 'Walls');
  check_map (Arcs, 5, 'Arcs');
  kind = '';
  index = 0;
  clearance = Inf;
  for i = 1:size (Walls, 1)
    d = wall_distance (Walls(i, :), x, y);
    if d < clearance || isnan (d)
      clearance = d;
    end
    if index == 0 && d <= radius
      kind = 'wall';
      index = i;
    end
  end
  for k = 1:size (Arcs, 1)
    d = arc_distance (Arcs(k, :), x, y);
    if d < clearance || isnan (d)
      clearance = d;
    end
    if index == 0 && d <= radius
      kind = 'arc';
      index = k;
    end
  end
end

% The distances repeat contact/distance.cpp operation for operation: each
% expression is one rounding step of both, so both give the same bits.

function d = point_distance (x, y, px, py)
  dx = x - px;
  dy = y - py;
  d = sqrt (dx * dx + dy * dy);
end

function a = turns_off (angle)
  % The angle brought into [0, 2*pi) by whole turns.
  a = angle - 2 * pi * floor (angle / (2 * pi));
end

function d = wall_distance (w, x, y)
  ex = w(3) - w(1);
  ey = w(4) - w(2);
  length2 = ex * ex + ey * ey;
  t = 0;
  if length2 > 0
    t = ((x - w(1)) * ex + (y - w(2)) * ey) / length2;
  end
  if t <= 0
    d = point_distance (x, y, w(1), w(2));
  elseif t >= 1
    d = point_distance (x, y, w(3), w(4));
  else
    d = point_distance (x, y, w(1) + t * ex, w(2) + t * ey);
  end
end

function best = arc_distance (a, x, y)
  dx = x - a(1);
  dy = y - a(2);
  rho = sqrt (dx * dx + dy * dy);
  span = a(5) - a(4);
  turn = turns_off (span);
  if turn == 0 && span ~= 0
    turn = 2 * pi;
  end
  offset = turns_off (atan2 (dy, dx) - a(4));
  best = Inf;
  if offset <= turn
    best = abs (rho - a(3));
  end
  best = nearer (best, point_distance (x, y, a(1) + a(3) * cos (a(4)), a(2) + a(3) * sin (a(4))));
  best = nearer (best, point_distance (x, y, a(1) + a(3) * cos (a(5)), a(2) + a(3) * sin (a(5))));
end

function best = nearer (best, candidate)
  % The smaller of two distances; a NaN, once kept, stays.
  if candidate < best || isnan (candidate)
    best = candidate;
  end
end

function check_scalar (v, name)
  if ~isnumeric (v) || ~isreal (v) || ~isscalar (v)
    error ('body_contact:input', 'body_contact: %s must be a real scalar', name);
  end
end

function check_map (M, columns, name)
  if ~isnumeric (M) || ~isreal (M) || ndims (M) ~= 2 || (~isempty (M) && size (M, 2) < columns)
    error ('body_contact:input', 'body_contact: %s must be a real matrix of at least %d columns, or []', ...
           name, columns);
  end
end

%!test
%! % Touching counts: the floor side at exactly the radius, then just apart.
%! [kind, index, clearance] = body_contact (1, 0.25, 0.25, [0 0 2 0; 0 3 2 3], []);
%! assert ({kind, index, clearance}, {'wall', 1, 0.25});
%! [kind, index] = body_contact (1, 0.25, 0.25 - eps (0.25), [0 0 2 0; 0 3 2 3], []);
%! assert ({kind, index}, {'', 0});

%!test
%! % Beside an arc but off its span: only its end counts.
%! Arcs = [0 0 2 0 pi / 2];
%! assert (body_contact (0, -2.5, 0.5, [], Arcs), '');
%! [kind, index] = body_contact (2, -0.5, 0.5, [], Arcs);
%! assert ({kind, index}, {'arc', 1});

%!test
%! [kind, index, clearance] = body_contact (NaN, 0, 1, [0 0 1 0], []);
%! assert ({kind, index}, {'', 0});
%! assert (isnan (clearance));
%! [~, ~, clearance] = body_contact (0, 0, 1, [], []);
%! assert (clearance, Inf);

%!error <at least 5 columns> body_contact (0, 0, 1, [], [0 0 1 0])
%!error <radius must be a real scalar> body_contact (0, 0, [1 2], [], [])
