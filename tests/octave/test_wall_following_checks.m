1; % wall_following's checks of a run, in both engines alike: the stability
   % warning before the run, a state that is not finite ending it, the
   % body's first contact recorded or stopping it, the map checked once per
   % call, and what the summary and verbose report.


function same_bits (a, b, what)
  check (isequal (size (a), size (b)) ...
         && all (typecast (a(:), 'uint64') == typecast (b(:), 'uint64') | (isnan (a(:)) & isnan (b(:)))), what);
end

function [r, printed] = run_capturing (o)
  % The result of wall_following (o) and what it printed, warnings included.
  printed = evalc ('r = wall_following (o);');
end

function n = occurrences (text, part)
  n = numel (strfind (text, part));
end

engines = {'octave'};
if exist ('wall_loop') == 3
  engines{end + 1} = 'compiled';
end

% --- The demo prints nothing new ------------------------------------------------
[r, printed] = run_capturing (struct ('horizon', 20));
check (isempty (printed), ['the demo printed: ', printed]);
check (~r.summary.diverged && ~r.summary.collided && isempty (r.summary.collision), 'the demo is sound');

% --- Stability: a warning exactly above stable_period, divergence there --------
P = r.options.P;
P(8) = 1e-3;                                  % 1 mH: stable up to about 0.020064 s
T_max = stable_period (P);
cases = {0.02,                      false, false, 'below the bound'
         T_max,                     false, false, 'at the bound'
         0.0201,                    true,  true,  'above the bound'};
for k = 1:rows (cases)
  [T, warned, diverges, what] = cases{k, :};
  results = {};
  for e = engines
    for every = [1 7]
      o = struct ('P', P, 'T', T, 'horizon', 12, 'engine', e{1}, 'log_every', every);
      [run, printed] = run_capturing (o);
      label = sprintf ('T = %.17g (%s), %s engine, log_every %d', T, what, e{1}, every);
      check (occurrences (printed, 'beyond the longest stable sample period') == warned, [label, ': stability warning']);
      check (run.summary.diverged == diverges, [label, ': diverged']);
      check (occurrences (printed, 'the state is not finite at') == diverges, [label, ': divergence warning']);
      check (all (isfinite (run.log(:)) | isnan (run.log(:))), [label, ': log']);
      results{end + 1} = run;
    end
  end
  if diverges
    s = results{1}.summary;
    check (s.steps == s.diverged_step - 1 && s.diverged_time == (s.diverged_step - 1) * T, [what, ': step and time']);
    check (size (results{1}.log, 1) == s.steps && all (isfinite (results{1}.log(:, 2:8)(:))), ...
           [what, ': the log stops before the first state that is not finite']);
  end
  for m = 2:numel (results)
    every = results{m}.options.log_every;
    same_bits (results{m}.log, results{1}.log(1:every:end, :), sprintf ('%s: log of run %d', what, m));
    check (isequaln (rmfield (results{m}.summary, {'valid_share', 'mean_error'}), ...
                     rmfield (results{1}.summary, {'valid_share', 'mean_error'})), sprintf ('%s: summary of run %d', what, m));
    if every == 1
      check (isequaln (results{m}.summary, results{1}.summary), sprintf ('%s: the whole summary of run %d', what, m));
    end
  end
end

% --- Collisions: an L-shaped room whose inner corner the robot cuts ------------
corners = [0 0; 3 0; 3 1; 1.5 1; 1.5 2; 0 2];
L = struct ('Walls', [corners, circshift(corners, -1)], 'Arcs', zeros (0, 5), 'horizon', 30);
reference = [];
for e = engines
  for every = [1 4]
    o = L;  o.engine = e{1};  o.log_every = every;
    [record, printed] = run_capturing (o);
    label = sprintf ('L room, %s engine, log_every %d', e{1}, every);
    c = record.summary.collision;
    check (record.summary.collided && strcmp (c.kind, 'wall'), [label, ': a contact with a wall']);
    check (occurrences (printed, sprintf ('the body touches wall %d at', c.index)) == 1, [label, ': one warning']);
    check (record.summary.steps == 1500, [label, ': record goes on']);
    [kind, index] = body_contact (c.x, c.y, record.options.body_radius, o.Walls, o.Arcs);
    check (strcmp (kind, c.kind) && index == c.index, [label, ': the contact is where body_contact finds it']);
    if every == 1
      before = record.log(1:c.step - 1, :);
      [~, index] = body_contact (before(:, 2), before(:, 3), record.options.body_radius, o.Walls, o.Arcs);
      check (all (index == 0) && record.log(c.step, 2) == c.x && record.log(c.step, 3) == c.y, ...
             [label, ': the first contact, at its log row']);
    end
    o.collision = 'off';
    off = wall_following (o);
    same_bits (record.log, off.log, [label, ': record leaves the log as the unchecked run']);
    check (~off.summary.collided, [label, ': off checks nothing']);
    o.collision = 'stop';
    stop = wall_following (o);
    check (isequaln (stop.summary.collision, c) && stop.summary.steps == c.step, [label, ': stop at the contact']);
    same_bits (stop.log, record.log(1:ceil (c.step / every), :), [label, ': stop keeps the rows up to the contact']);
    if isempty (reference)
      reference = c;
    end
    check (isequaln (c, reference), [label, ': the same contact in every engine']);
  end
end
o = L;  o.body_radius = 0;  o.horizon = 5;
check (~wall_following (o).summary.collided, 'a body of radius 0 away from every wall touches nothing');

% --- The map checked once per call, silent for sound maps -----------------------
maps = {'room_map (3, 2, 0)', false
        'room_map (2, 2, 1)', false
        'room_map (3, 2, 0.6)', false};
for k = 1:rows (maps)
  [Walls, Arcs] = eval (maps{k, 1});
  [~, printed] = run_capturing (struct ('Walls', Walls, 'Arcs', Arcs, 'horizon', 1));
  check (occurrences (printed, 'map_check') == 0, [maps{k, 1}, ': ', printed]);
end
o = struct ('horizon', 2, 'Arcs', [1 1 0.5 0 4]);
[~, printed] = run_capturing (o);
check (occurrences (printed, 'more than half a turn') == 1, ['an arc over half a turn: ', printed]);
o.map_check = false;
[~, printed] = run_capturing (o);
check (occurrences (printed, 'map_check') == 0, ['map_check false: ', printed]);

% --- Options ----------------------------------------------------------------------
bad = {'collision', 'halt'; 'collision', 1; 'body_radius', -0.1; 'body_radius', NaN; 'body_radius', [1 2];
       'map_check', 2; 'map_check', 'yes'};
for k = 1:rows (bad)
  try
    wall_following (struct (bad{k, 1}, bad{k, 2}, 'horizon', 1));
    error ('test_wall_following_checks: no error for option %s', bad{k, 1});
  catch err
    check (strcmp (err.identifier, 'wall_following:option') && ~isempty (strfind (err.message, bad{k, 1})), ...
           [bad{k, 1}, ': ', err.message]);
  end
end

% --- What the summary and verbose report ------------------------------------------
wall_end = struct ('horizon', 20, 'Walls', [0 0 1.5 0], 'Arcs', zeros (0, 5), 'X0', [0.2; 0.3; 0; 0; 0; 0; 0]);
for e = engines
  o = wall_end;  o.engine = e{1};
  full = wall_following (o);
  lost = full.log(:, 11) == 0;
  stretch = 0;  longest = 0;
  for n = 1:numel (lost)
    stretch = lost(n) * (stretch + 1);
    longest = max (longest, stretch);
  end
  check (longest > 0 && full.summary.longest_lost == longest && full.summary.longest_lost_time == longest * full.options.T, ...
         [e{1}, ': longest_lost']);
  o.log_every = 9;
  check (wall_following (o).summary.longest_lost == longest, [e{1}, ': longest_lost over every period']);
end
[~, printed] = run_capturing (struct ('horizon', 5, 'verbose', true));
check (occurrences (printed, 'distance error after 1.66667 s') == 1, ['verbose settle time: ', printed]);
check (occurrences (printed, 'diverged') == 0 && occurrences (printed, 'collided') == 0, ['verbose: ', printed]);
o = L;  o.verbose = true;  o.collision = 'stop';
[~, printed] = run_capturing (o);
check (occurrences (printed, '  collided: wall') == 1, ['verbose collision: ', printed]);
