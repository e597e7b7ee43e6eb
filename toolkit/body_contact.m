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
  %   x and y may also be arrays of one size (the positions of a whole run):
  %   index and clearance are then arrays of that size and kind a cell
  %   array of it, each element the same, bit for bit, as a call with that
  %   position alone; radius stays a scalar.
  %
  %   The distance to a wall is that to its nearest point (a wall of length
  %   zero is a point).  An arc runs counter-clockwise from AngleFrom over
  %   AngleTo - AngleFrom modulo 2*pi (a non-zero multiple of 2*pi is the
  %   whole circle); the distance to it is |distance to the centre - Radius|
  %   when the direction from the centre lies within that span, else that
  %   to the nearer end point (an arc of radius 0 is its centre).  The
  %   compiled test (CONTACT_FIRST of contact/contact.h) makes the same
  %   operations in the same order, so both find the same contact to the
  %   last bit.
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
  check_points (x, y, radius);
  check_map (Walls, 4, 'Walls');
  check_map (Arcs, 5, 'Arcs');
  x = double (x);  y = double (y);
  hit = zeros (size (x));          % 0 none, 1 a wall, 2 an arc
  index = zeros (size (x));
  clearance = Inf (size (x));
  for i = 1:size (Walls, 1)
    [hit, index, clearance] = note (hit, index, clearance, wall_distance (Walls(i, :), x, y), radius, 1, i);
  end
  for k = 1:size (Arcs, 1)
    [hit, index, clearance] = note (hit, index, clearance, arc_distance (Arcs(k, :), x, y), radius, 2, k);
  end
  names = {'', 'wall', 'arc'};
  if isscalar (x)
    kind = names{hit + 1};
  else
    kind = reshape (names(hit + 1), size (x));
  end
end

function [hit, index, clearance] = note (hit, index, clearance, d, radius, kind, row)
  % The clearance (a NaN, once kept, stays), and the contact where it is the first.
  nearer = d < clearance | isnan (d);
  clearance(nearer) = d(nearer);
  first = index == 0 & d <= radius;
  hit(first) = kind;
  index(first) = row;
end

% The distances repeat contact/distance.cpp operation for operation, element
% by element: each expression is one rounding step of both, so both give
% the same bits, for one point or many.

function d = point_distance (x, y, px, py)
  dx = x - px;
  dy = y - py;
  d = sqrt (dx .* dx + dy .* dy);
end

function a = turns_off (angle)
  % The angle brought into [0, 2*pi) by whole turns.
  a = angle - 2 * pi * floor (angle / (2 * pi));
end

function d = wall_distance (w, x, y)
  ex = w(3) - w(1);
  ey = w(4) - w(2);
  length2 = ex * ex + ey * ey;
  t = zeros (size (x));
  if length2 > 0
    t = ((x - w(1)) * ex + (y - w(2)) * ey) / length2;
  end
  % The nearest point's place along the wall, 0 at A and 1 at B; outside
  % that range the stored end point itself.
  d = point_distance (x, y, w(1) + t * ex, w(2) + t * ey);
  at_a = t <= 0;
  d(at_a) = point_distance (x(at_a), y(at_a), w(1), w(2));
  at_b = t >= 1;
  d(at_b) = point_distance (x(at_b), y(at_b), w(3), w(4));
end

function best = arc_distance (a, x, y)
  dx = x - a(1);
  dy = y - a(2);
  rho = sqrt (dx .* dx + dy .* dy);
  span = a(5) - a(4);
  turn = turns_off (span);
  if turn == 0 && span ~= 0
    turn = 2 * pi;
  end
  offset = turns_off (atan2 (dy, dx) - a(4));
  best = Inf (size (x));
  within = offset <= turn;
  best(within) = abs (rho(within) - a(3));
  best = nearer (best, point_distance (x, y, a(1) + a(3) * cos (a(4)), a(2) + a(3) * sin (a(4))));
  best = nearer (best, point_distance (x, y, a(1) + a(3) * cos (a(5)), a(2) + a(3) * sin (a(5))));
end

function best = nearer (best, candidate)
  % The smaller of two distances; a NaN, once kept, stays.
  take = candidate < best | isnan (candidate);
  best(take) = candidate(take);
end

function check_points (x, y, radius)
  names = {'x', 'y', 'radius'};
  values = {x, y, radius};
  for k = 1:3
    if ~isnumeric (values{k}) || ~isreal (values{k})
      error ('body_contact:input', 'body_contact: %s must be real numbers', names{k});
    end
  end
  if ~isequal (size (x), size (y)) || ~isscalar (radius)
    error ('body_contact:input', 'body_contact: x and y must have the same size and radius must be a scalar');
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
%!error <radius must be a scalar> body_contact (0, 0, [1 2], [], [])

%!test
%! % Many positions at once: the same as one at a time.
%! [Walls, Arcs] = room_map (3, 2, 0.6);
%! x = [2; 0.05; 2.9; NaN];  y = [0.1; 1; 1.9; 1];
%! [kind, index, clearance] = body_contact (x, y, 0.15, Walls, Arcs);
%! for k = 1:4
%!   [kind1, index1, clearance1] = body_contact (x(k), y(k), 0.15, Walls, Arcs);
%!   assert ({kind{k}, index(k), num2hex(clearance(k))}, {kind1, index1, num2hex(clearance1)});
%! end
%! assert (index', [1 4 2 0]);
