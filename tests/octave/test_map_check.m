1; % map_check on a table of pitfalls, each with its warning identifier and
   % each shown to be a real pitfall by what rangepair then sees; silent on
   % sound maps; the findings it returns; its input errors.


function f = findings_of (Walls, Arcs)
  % map_check's findings, its warnings not shown.
  state = warning ();
  warning ('off', 'all');
  f = map_check (Walls, Arcs);
  warning (state);
end

function [Range, Valid] = seen (x, y, theta, Walls, Arcs)
  [Range, ~, Valid] = rangepair (x, y, theta, Walls, Arcs, 5, 0.2, 1);
end

% --- Pitfalls: map, identifier ----------------------------------------------------
pitfalls = {zeros(0, 4), [0 0 1 0 2 * pi],         'map_check:fullturn',     'whole turn from 0';
            zeros(0, 4), [0 0 1 -pi pi],           'map_check:fullturn',     'whole turn from -pi';
            zeros(0, 4), [0 0 1 1 1 + 4 * pi],     'map_check:fullturn',     'two whole turns';
            zeros(0, 4), [0 0 1 2 * pi 0],         'map_check:fullturn',     'whole turn clockwise';
            zeros(0, 4), [0 0 1 0 1.5 * pi],       'map_check:overhalfturn', 'three quarters';
            zeros(0, 4), [0 0 1 pi / 2 0],         'map_check:overhalfturn', 'AngleTo below AngleFrom';
            zeros(0, 4), [0 0 1 0 2 * pi - 0.01],  'map_check:overhalfturn', 'almost a whole turn';
            zeros(0, 4), [0 0 1 0 2 * pi + 0.5],   'map_check:overhalfturn', 'more than a whole turn';
            zeros(0, 4), [0 0 1 -pi / 2 pi],       'map_check:overhalfturn', 'three quarters from below zero';
            [1 1 1 1],   zeros(0, 5),              'map_check:zerolength',   'zero-length wall';
            [0 0 NaN 1], zeros(0, 5),              'map_check:nonfinite',    'NaN in a wall';
            zeros(0, 4), [0 0 Inf 0 1],            'map_check:nonfinite',    'Inf radius';
            zeros(0, 4), [0 0 0 0 1],              'map_check:radius',       'zero radius';
            zeros(0, 4), [0 0 1 1 1],              'map_check:zerospan',     'zero span';
            repmat([0 0 1 0], 21, 1), zeros(0, 5), 'map_check:toomany',      '21 walls';
            zeros(0, 4), repmat([0 0 1 0 1], 21, 1), 'map_check:toomany',    '21 arcs'};
for k = 1:rows (pitfalls)
  f = findings_of (pitfalls{k, 1}, pitfalls{k, 2});
  check (isequal ({f.identifier}, pitfalls(k, 3)), ...
         sprintf ('%s: findings %s, wanted %s', pitfalls{k, 4}, strjoin ({f.identifier}, ' '), pitfalls{k, 3}));
  % The warning is issued with its identifier.
  lastwarn ('', '');
  warning ('off', 'backtrace');
  evalc ('map_check (pitfalls{k, 1}, pitfalls{k, 2});');
  [~, id] = lastwarn ();
  check (strcmp (id, pitfalls{k, 3}), sprintf ('%s: warning %s', pitfalls{k, 4}, id));
end

% Several at once, with their rows.
f = findings_of ([0 0 1 0; 2 2 2 2; 0 NaN 1 1], [0 0 1 0 2 * pi; 1 1 0.5 0 pi / 2; 0 0 1 0 4]);
check (isequal ({f.identifier}, {'map_check:zerolength', 'map_check:nonfinite', 'map_check:fullturn', ...
                                 'map_check:overhalfturn'}), 'several findings, in order');
check (isequal ([f.row], [2 3 1 3]) && isequal ({f.kind}, {'wall', 'wall', 'arc', 'arc'}), 'rows and kinds');

% --- The pitfalls are real: what rangepair sees -----------------------------------
% A circle of radius 1 around (0, 1.5), the sensors at the origin looking left
% (heading 0): the whole turn is not seen, its two halves are.
[~, v_full] = seen (0, 0, 0, zeros (0, 4), [0 1.5 1 0 2 * pi]);
[r_split, v_split] = seen (0, 0, 0, zeros (0, 4), [0 1.5 1 0 pi; 0 1.5 1 pi 2 * pi]);
check (v_full == 0 && v_split == 1 && abs (r_split - (1.5 - sqrt (1 - 0.01))) < 1e-12, ...
       'a whole turn is not seen where its halves are');
% Three quarters from 0 to 3 pi / 2, the sensors below its lower left part
% (around 5 pi / 4): that part is not seen, the beams reach the far side;
% split in two, the near side is seen.
r_over = seen (-0.7, 0.3, 0, zeros (0, 4), [0 1.5 1 0 1.5 * pi]);
r_parts = seen (-0.7, 0.3, 0, zeros (0, 4), [0 1.5 1 0 pi; 0 1.5 1 pi 1.5 * pi]);
check (abs (r_over - 1.9) < 1e-12 && abs (r_parts - 0.5) < 1e-12, ...
       sprintf ('an arc over half a turn is seen only in part (%.17g, %.17g)', r_over, r_parts));
% A zero-length wall is never seen.
[~, v_zero] = seen (0, 0, 0, [0 0.5 0 0.5], zeros (0, 5));
check (v_zero == 0, 'a zero-length wall is not seen');

% --- Sound maps: silent -------------------------------------------------------------
[Walls, Arcs] = room_map (3, 2, 0.6);
sound = {Walls, Arcs, 'the demo room';
         room_map(5, 5, 0), zeros(0, 5), 'a square room, walls only';
         zeros(0, 4), [0 0 1 3 * pi / 2 0], 'a quarter turn given past 2 pi';
         zeros(0, 4), [0 0 1 pi 2 * pi; 0 0 1 0 pi], 'a circle as two halves';
         repmat([0 0 1 0], 20, 1), repmat([0 0 1 0 1], 20, 1), '20 walls and 20 arcs';
         [], [], 'an empty map';
         [0 0 1 0 7 7], [0 0 1 0 1 9], 'extra columns'};
for k = 1:rows (sound)
  lastwarn ('', '');
  out = evalc ('f = map_check (sound{k, 1}, sound{k, 2});');
  check (isempty (f) && isempty (lastwarn ()) && isempty (out), [sound{k, 3} ': silent']);
end

% --- Input errors -----------------------------------------------------------------
bad = {{[0 0 1], []}, {[], [0 0 1 1]}, {'walls', []}, {[]}};
for k = 1:numel (bad)
  try
    map_check (bad{k}{:});
    error ('test_map_check: no error for bad input %d', k);
  catch err
    check (strncmp (err.identifier, 'map_check:', 10), sprintf ('bad input %d: %s', k, err.message));
  end
end
disp ('map_check: ok');
