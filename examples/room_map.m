function [Walls, Arcs] = room_map (width, height, corner)
  % ROOM_MAP  A rectangular room with rounded corners, as rangepair maps it.
  %   [Walls, Arcs] = room_map (width, height, corner) gives the room
  %   [0, width] x [0, height] (metres) whose four corners are quarter
  %   circles of radius corner.  Walls is 4 x 4, one straight wall per row
  %   (Xa, Ya, Xb, Yb); Arcs is 4 x 5, one arc per row (Xc, Yc, Radius,
  %   AngleFrom, AngleTo), each running counter-clockwise from AngleFrom to
  %   AngleTo (radians).
  w = width;  h = height;  c = corner;
  Walls = [c, 0, w - c, 0;          % floor side (y = 0)
           w, c, w, h - c;          % right side (x = width)
           w - c, h, c, h;          % top side (y = height)
           0, h - c, 0, c];         % left side (x = 0)
  Arcs = [w - c, c,     c, 3 * pi / 2, 2 * pi;       % lower right
          w - c, h - c, c, 0,          pi / 2;       % upper right
          c,     h - c, c, pi / 2,     pi;           % upper left
          c,     c,     c, pi,         3 * pi / 2];  % lower left
end
