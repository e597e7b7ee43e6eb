1; % body_contact, the Octave twin of the compiled contact test: its verdicts
   % on the written touching cases (tests/contact/touching.cases: exact
   % touching distances on walls, arc interiors and arc ends), and the same
   % verdicts and clearances to the last bit as the compiled CONTACT_FIRST
   % (the program contact_cases) over those cases and a seeded set, many of
   % them with the radius set exactly at, or just below, the clearance.


function cases = read_cases (path)
  % The cases of a case file: name, x, y, radius, Walls, Arcs, expected.
  lines = strsplit (fileread (path), "\n");
  cases = cell (0, 7);
  for k = 1:numel (lines)
    line = lines{k};
    if isempty (line) || line(1) == '#'
      continue;
    end
    f = strsplit (line, '|');
    point = sscanf (f{2}, '%f')';
    walls = sscanf (f{3}, '%f');
    arcs = sscanf (f{4}, '%f');
    cases(end + 1, :) = {strtrim(f{1}), point(1), point(2), point(3), reshape(walls, 4, [])', ...
                         reshape(arcs, 5, [])', strtrim(f{5})};
  end
end

function write_cases (path, cases)
  fid = fopen (path, 'w');
  for k = 1:rows (cases)
    [name, x, y, r, Walls, Arcs, expected] = cases{k, :};
    fprintf (fid, '%s | %.17g %.17g %.17g | %s | %s | %s\n', name, x, y, r, ...
             sprintf ('%.17g ', Walls'), sprintf ('%.17g ', Arcs'), expected);
  end
  fclose (fid);
end

function text = verdict (kind, index)
  if isempty (kind)
    text = 'none';
  else
    text = sprintf ('%s %d', kind, index);
  end
end

% --- The written touching cases --------------------------------------------------
touching = read_cases (fullfile (getenv ('VELO_SOURCE_DIR'), 'tests', 'contact', 'touching.cases'));
check (rows (touching) > 0, 'no touching cases read');
for k = 1:rows (touching)
  [name, x, y, r, Walls, Arcs, expected] = touching{k, :};
  [kind, index] = body_contact (x, y, r, Walls, Arcs);
  check (strcmp (verdict (kind, index), expected), sprintf ('%s: %s, wanted %s', name, verdict (kind, index), expected));
end

% --- A seeded set --------------------------------------------------------------
% Walls and arcs of every kind (spans of zero, under and over half a turn,
% whole turns, more than a turn, below AngleFrom; radius zero), points
% anywhere, at centres and on the directions of arc ends; each with the
% radius at the clearance, just below it, and at random.
rand ('state', 20240607);
seeded = cell (0, 7);
spans = [0, 0.3, pi / 2, pi, 1.5 * pi, 2 * pi, 4 * pi, 2.5 * pi, -0.7, -pi / 2];
for n = 1:400
  Walls = zeros (0, 4);
  Arcs = zeros (0, 5);
  for e = 1:1 + floor (3 * rand ())
    if rand () < 0.4
      Walls(end + 1, :) = 6 * rand (1, 4) - 3;
      if rand () < 0.1
        Walls(end, 3:4) = Walls(end, 1:2);
      end
    else
      from = 6 * pi * rand () - 2 * pi;
      radius = 2 * rand () * (rand () > 0.1);
      Arcs(end + 1, :) = [6 * rand(1, 2) - 3, radius, from, from + spans(1 + floor (numel (spans) * rand ()))];
    end
  end
  switch floor (4 * rand ())
    case 0      % at an arc's centre, or anywhere when there is none
      if isempty (Arcs)
        p = 8 * rand (1, 2) - 4;
      else
        p = Arcs(1, 1:2);
      end
    case 1      % on the direction of an arc's end
      if isempty (Arcs)
        p = Walls(1, 1:2);
      else
        a = Arcs(1, :);
        angle = a(4 + (rand () < 0.5));
        p = a(1:2) + 4 * rand () * [cos(angle), sin(angle)];
      end
    otherwise
      p = 8 * rand (1, 2) - 4;
  end
  [~, ~, clearance] = body_contact (p(1), p(2), 0, Walls, Arcs);
  for r = [clearance, clearance - eps(clearance), 2 * rand()]
    [kind, index] = body_contact (p(1), p(2), r, Walls, Arcs);
    seeded(end + 1, :) = {sprintf('seeded %d', n), p(1), p(2), r, Walls, Arcs, verdict(kind, index)};
  end
end

% --- The compiled contact test over both -----------------------------------------
cases = [touching; seeded];
work = tempname ();
mkdir (work);
unwind_protect
  file = fullfile (work, 'cases.txt');
  write_cases (file, cases);
  program = fullfile (getenv ('VELO_BUILD_DIR'), 'bin', 'contact_cases');
  [status, out] = system ([sh_quote(program), ' ', sh_quote(file)]);
  check (status == 0, sprintf ('contact_cases failed (%d): %s', status, out));
  results = strsplit (strtrim (out), "\n");
  check (numel (results) == rows (cases), sprintf ('%d results for %d cases', numel (results), rows (cases)));
  touched = 0;
  for k = 1:rows (cases)
    [name, x, y, r, Walls, Arcs] = cases{k, 1:6};
    [kind, index, clearance] = body_contact (x, y, r, Walls, Arcs);
    if isempty (kind)
      kind = 'none';
    end
    mine = sprintf ('%s %d %s', kind, index, num2hex (clearance));
    check (strcmp (mine, results{k}), sprintf ('%s: body_contact gives %s, the compiled test %s', ...
                                              name, mine, results{k}));
    touched = touched + (index > 0);
  end
  % Both verdicts occur often: the set tests the threshold, not one side of it.
  check (touched > rows (cases) / 4 && touched < 3 * rows (cases) / 4, sprintf ('%d contacts', touched));
unwind_protect_cleanup
  confirm_recursive_rmdir (false, 'local');
  rmdir (work, 's');
end_unwind_protect

% --- Many positions in one call, as a loop checks a whole run ------------------
% Seeded positions against seeded maps in one call: element by
% element the same bits as a call with that position alone.
x = [seeded{1:300, 2}]';  y = [seeded{1:300, 3}]';
for k = 1:100:rows (seeded)
  [Walls, Arcs] = seeded{k, 5:6};
  [kinds, index, clearance] = body_contact (x, y, 0.5, Walls, Arcs);
  for p = 1:numel (x)
    [kind1, index1, clearance1] = body_contact (x(p), y(p), 0.5, Walls, Arcs);
    check (strcmp (kinds{p}, kind1) && index(p) == index1 && strcmp (num2hex (clearance(p)), num2hex (clearance1)), ...
           sprintf ('%s, position %d: many at once differ from one', seeded{k, 1}, p));
  end
end

% --- Input errors ----------------------------------------------------------------
expect_error (@body_contact, 1, 'body_contact:nargin', 'body_contact: needs 5 inputs: x, y, radius, Walls, Arcs', 0, 0, 1, []);
expect_error (@body_contact, 1, 'body_contact:input', 'body_contact: Walls must be a real matrix of at least 4 columns, or []', 0, 0, 1, [0 0 1], []);
expect_error (@body_contact, 1, 'body_contact:input', 'body_contact: x must be real numbers', 'a', 0, 1, [], []);
expect_error (@body_contact, 1, 'body_contact:input', 'body_contact: x and y must have the same size and radius must be a scalar', [0 1], 0, 1, [], []);
disp ('test_body_contact: passed');
