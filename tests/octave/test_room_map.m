1; % room_map over a table of rooms, its edge cases included (sharp corners,
   % a corner radius of half the shorter side): each map is sound for
   % map_check, its outline is closed, and rangepair sees each side at the
   % distance the room has there; the cases it refuses say why.


function p = piece_ends (piece)
  % Start and end point of a wall (4 numbers) or an arc (5 numbers).
  if numel (piece) == 4
    p = [piece(1:2); piece(3:4)];
  else
    p = [piece(1:2) + piece(3) * [cos(piece(4)), sin(piece(4))];
         piece(1:2) + piece(3) * [cos(piece(5)), sin(piece(5))]];
  end
end

function depth = outline_depth (u, L, c)
  % How far the room's outline lies inside the straight side of length L,
  % at u from the side's middle: 0 along the wall, the corner circle beyond.
  along = abs (u) - (L / 2 - c);
  depth = 0;
  if along > 0
    depth = c - sqrt (c^2 - along^2);
  end
end

% width, height, corner radius, walls expected
rooms = {3, 2, 0.6,   4;      % the demo's room
         3, 2, 0,     4;      % sharp corners
         1, 1, 0,     4;
         3, 2, 1,     2;      % half the height: a stadium
         2, 3, 1,     2;      % half the width
         2, 2, 1,     0;      % a circle
         5, 0.5, 0.25, 2;
         4, 1, 0.25,  4;
         3, 2, 1e-3,  4;
         0.1 * 3, 1, 0.15, 2;  % half the width up to rounding
         1, 0.1 * 3, 0.15, 2;
         0.3, 1, 0.1 * 1.5, 2;
         0.1 * 3, 0.1 * 3, 0.15, 0};
for k = 1:rows (rooms)
  [w, h, c, wall_count] = rooms{k, :};
  name = sprintf ('room_map (%g, %g, %g)', w, h, c);
  [Walls, Arcs] = room_map (w, h, c);
  check (size (Walls, 1) == wall_count && size (Walls, 2) == 4, sprintf ('%s: %d walls', name, size (Walls, 1)));
  check (size (Arcs, 2) == 5 && size (Arcs, 1) == 4 * (c > 0), sprintf ('%s: %d arcs', name, size (Arcs, 1)));
  lastwarn ('');
  f = map_check (Walls, Arcs);
  check (isempty (f) && isempty (lastwarn ()), sprintf ('%s: map_check finds %s', name, strjoin ({f.identifier}, ' ')));

  % The outline, floor side first and counter-clockwise: each piece ends
  % where the next begins.
  pieces = {};
  lengths = [w, h, w, h];
  wall = 0;
  for s = 1:4
    if lengths(s) - 2 * c > 1e-9
      wall = wall + 1;
      pieces{end + 1} = Walls(wall, :);
    end
    if c > 0
      pieces{end + 1} = Arcs(s, :);
    end
  end
  for p = 1:numel (pieces)
    here = piece_ends (pieces{p});
    next = piece_ends (pieces{mod (p, numel (pieces)) + 1});
    check (norm (here(2, :) - next(1, :)) < 1e-12, sprintf ('%s: piece %d does not meet the next', name, p));
  end

  % rangepair at the middle of each side, d inside, the side on the left.
  d = min (w, h) / 4;
  spacing = min (w, h) / 5;
  poses = [w / 2, d, pi;  w - d, h / 2, 3 * pi / 2;  w / 2, h - d, 0;  d, h / 2, pi / 2];
  for s = 1:4
    [Range, Angle, Valid] = rangepair (poses(s, 1), poses(s, 2), poses(s, 3), Walls, Arcs, 2 * d, spacing, 1.5 * d);
    expected = d - outline_depth (spacing / 2, lengths(s), c);
    check (Valid == 1 && abs (Range - expected) < 1e-12 && abs (Angle) < 1e-9, ...
           sprintf ('%s, side %d: Range %.15g (wanted %.15g), Angle %g, Valid %d', name, s, Range, expected, Angle, Valid));
  end
end

% Rooms it refuses, and why.
expect_error (@room_map, 2, 'room_map:input', 'room_map: needs width > 0, height > 0 and 0 <= corner_radius <= min (width, height) / 2', 3, 2, 1.0000001);
expect_error (@room_map, 2, 'room_map:input', 'room_map: needs width > 0, height > 0 and 0 <= corner_radius <= min (width, height) / 2', 3, 2, -0.1);
expect_error (@room_map, 2, 'room_map:input', 'room_map: needs width > 0, height > 0 and 0 <= corner_radius <= min (width, height) / 2', 0, 2, 0);
expect_error (@room_map, 2, 'room_map:input', 'room_map: width, height and corner_radius must be finite real scalars', 3, Inf, 0.5);
expect_error (@room_map, 2, 'room_map:input', 'room_map: width, height and corner_radius must be finite real scalars', [3 4], 2, 0.5);
expect_error (@room_map, 2, 'room_map:nargin', 'room_map: needs 3 inputs: width, height, corner_radius', 3, 2);
disp ('test_room_map: passed');
