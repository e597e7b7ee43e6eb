1; % rangepair in Octave against its plain reference tests/reference/rangepair_ref.m,
   % bit for bit (Range, Angle and Valid), on seeded random maps of 0 to 20
   % walls and arcs, poses, sensor spacings, reaches and range limits.

function [Walls, Arcs] = random_map (walls, arcs)
  % Walls and arcs scattered around the origin; the arcs span up to a full
  % turn and may start at a negative angle or end past 2 pi.
  Walls = zeros (walls, 4);
  for i = 1:walls
    xa = 8 * rand () - 4;  ya = 8 * rand () - 4;  l = 0.5 + 5 * rand ();  a = 2 * pi * rand ();
    Walls(i, :) = [xa, ya, xa + l * cos(a), ya + l * sin(a)];
  end
  Arcs = zeros (arcs, 5);
  for k = 1:arcs
    from = 4 * pi * rand () - pi;
    Arcs(k, :) = [8 * rand() - 4, 8 * rand() - 4, 0.2 + 2 * rand(), from, from + 2 * pi * rand()];
  end
end


addpath (fullfile (getenv ("VELO_SOURCE_DIR"), "tests", "reference"));

rand ("state", 20240613);
valid = 0;
for n = 1:600
  [Walls, Arcs] = random_map (floor (21 * rand ()), floor (21 * rand ()));
  if n <= 40
    Walls = [-10, 2, 10, 2; Walls];  % a long wall the pose always sees
    Walls = Walls(1:min (end, 20), :);
  end
  pose = {2 * rand() - 1, 2 * rand() - 1, 4 * pi * rand() - pi};
  limit = 10 * rand ();  spacing = 0.05 + rand ();  reach = 0.5 + 6 * rand ();
  got = cell (1, 3);  want = cell (1, 3);
  [got{:}] = rangepair (pose{:}, Walls, Arcs, limit, spacing, reach);
  [want{:}] = rangepair_ref (pose{:}, Walls, Arcs, limit, spacing, reach);
  names = {"Range", "Angle", "Valid"};
  for k = 1:3
    if ! same_bits (got{k}, want{k})
      error ("draw %d: %s is %s, the reference gives %s", n, names{k}, num2hex (got{k}), num2hex (want{k}));
    end
  end
  valid = valid + got{3};
end
% The draws must reach both outcomes, else the comparison proves little.
if valid < 100 || valid > 500
  error ("only %d of 600 draws were valid measurements", valid);
end
printf ("rangepair agrees bit for bit with rangepair_ref on 600 random draws (%d valid)\n", valid);
