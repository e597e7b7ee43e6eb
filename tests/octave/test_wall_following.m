1; % wall_following as a user calls it, with only build/mex on the path: the
   % default run equal bit for bit to the original example script (its log's
   % fingerprint was taken from that script before it became a function),
   % the compiled loop equal to that script's loop (the reference
   % wall_loop_ref) on maps that reach every branch (lost wall, hold,
   % search), and the Octave loop where only it runs (a controller
   % handle; tests/octave/test_wall_loop.m compares the two loops), the options and
   % their errors, the result's contents, the files written only where
   % asked, and the caller's workspace left as it was.



function fingerprint = log_fingerprint (log_)
  fingerprint = hash ('md5', char (typecast (log_(:), 'uint8')'));
end

function log_ = original_loop (o, LUT, controller)
  % The loop of the first example script (wall_loop_ref) on
  % the settings o; controller, when not empty, stands where the table
  % look-up was.
  args = {o.X0, o.P, o.T, round(o.horizon / o.T), o.Walls, o.Arcs, o.RangeLimit, o.Spacing, ...
          o.Reach, LUT, o.d_set, o.GamaMax, o.TetaMax, o.u_base, o.u_search, o.hold_samples};
  if ~isempty (controller)
    args{end + 1} = controller;
  end
  log_ = wall_loop_ref (args{:});
end


mex_dir = fullfile (getenv ('VELO_BUILD_DIR'), 'mex');
addpath (fullfile (getenv ('VELO_SOURCE_DIR'), 'tests', 'reference'));   % wall_loop_ref
check (strcmp (fileparts (which ('wall_following')), mex_dir), 'wall_following comes from build/mex');

% --- The default run: 6000 steps, bit for bit the original script's log ------
% Both loops: the Octave one, and the compiled one that 'auto' picks.
engines = {'octave'};
if exist ('wall_loop') == 3
  engines{end + 1} = 'compiled';
end
for e = engines
  r = wall_following (struct ('engine', e{1}));
  check (strcmp (r.options.engine, e{1}), ['the ', e{1}, ' loop ran']);
  check (strcmp (log_fingerprint (r.log), 'bdc16bb99eb660e3df19f7e2369711a8'), ...
         ['the ', e{1}, ' loop''s default log differs from the original example script''s']);
end
r = wall_following ();
check (isequal (size (r.log), [6000 14]), 'default log is 6000 x 14');
check (isequal (r.columns, {'time', 'X1', 'X2', 'X3', 'X4', 'X5', 'X6', 'X7', 'Range', 'Angle', ...
                            'Valid', 'u1', 'u2', 'Deltaw'}), 'column names');
check (isempty (r.files), 'no file written without out_dir');
s = r.summary;
check (s.steps == 6000 && s.time == 120 && s.settle_time == 10, 'summary: steps, time, settle_time');
late = r.log(:, 1) >= 10 & r.log(:, 11) == 1;
check (s.mean_error == mean (abs (r.log(late, 9) - 0.3)), 'summary: mean error');
check (s.worst_error == max (abs (r.log(late, 9) - 0.3)), 'summary: worst error');
check (s.valid_share == mean (r.log(:, 11)), 'summary: valid share');
check (s.worst_error < 0.05, sprintf ('the robot keeps to the wall (worst error %.3f m)', s.worst_error));
check (isequal (r.options.LUT, fuzgrid_table (1, 1, 1) * 3), 'the table used is FUZGRID 1 1 1 times DeltawMax');

% --- The loops against the original loop, every branch reached ---------------
% The compiled loop where a table steers; the Octave loop for the handle.
% An open map: one wall that ends, so the robot loses it, holds, then searches.
cases = {struct('horizon', 20, 'Walls', [0 0 1.5 0], 'Arcs', zeros (0, 5), ...
                'X0', [0.2; 0.3; 0; 0; 0; 0; 0]), [], 'wall that ends';
         struct('horizon', 15, 'd_set', 0.25, 'u_base', 2.5, 'GamaMax', 0.05, 'TetaMax', 0.4, ...
                'DeltawMax', 2, 'hold_samples', 3, 'u_search', 0.8), [], 'other settings';
         struct('horizon', 15, 'Walls', [0 0 1.5 0], 'Arcs', zeros (0, 5), ...
                'X0', [0.2; 0.3; 0; 0; 0; 0; 0]), @(g, t) 4 * g + 2 * t, 'a controller handle'};
for k = 1:rows (cases)
  o = cases{k, 1};
  if ~isempty (cases{k, 2})
    o.controller = cases{k, 2};
  end
  if isempty (cases{k, 2}) && exist ('wall_loop') == 3
    o.engine = 'compiled';
  else
    o.engine = 'octave';
  end
  got = wall_following (o);
  full = got.options;
  [same, where] = same_bits (got.log, original_loop (full, full.LUT, cases{k, 2}));
  check (same, sprintf ('%s: log element %d differs', cases{k, 3}, where));
  if k == 1
    check (any (got.log(:, 11) == 0) && any (got.log(:, 14) == 0.5), ...
           'the open map loses the wall and searches');
  end
end
check (isempty (got.options.LUT), 'a controller handle needs no table');

% --- Options: unknown names, wrong values, the engines ---------------------------
wf = @wall_following;
% The message lists every option, in the order of the defaults.
expect_error (wf, 0, 'wall_following:option', ['wall_following: unknown option ''dset'' (the options are: ' ...
              strjoin(fieldnames (wall_following ('defaults'))', ', '), ')'], struct ('dset', 0.3));
expect_error (wf, 0, 'wall_following:option', ...
              'wall_following: option ''horizon'' must be a finite real double scalar >= 0 (s); given ''long''', ...
              struct ('horizon', 'long'));
expect_error (wf, 0, 'wall_following:option', ['wall_following: option ''controller'' must be [] or a function ' ...
              'handle deltaw = controller (gama, teta); given double 3'], struct ('controller', 3));
expect_error (wf, 0, 'wall_following:option', ['wall_following: option ''LUT'' must be [] or a 41 x 41 table of ' ...
              'finite real doubles (V); given a 3 x 3 double'], struct ('LUT', ones (3)));
expect_error (wf, 0, 'wall_following:option', ...
              'wall_following: the options must be one struct or ''defaults''; given double 42', 42);
expect_error (wf, 0, 'wall_following:option', ...
              'wall_following: option ''engine'' must be ''auto'', ''octave'' or ''compiled''; given ''fast''', ...
              struct ('engine', 'fast'));
if exist ('wall_loop') ~= 3
  % Without the MEX file the message names it; its full text depends on the path.
  try
    wall_following (struct ('engine', 'compiled', 'horizon', 1));
    error ('test_wall_following: engine ''compiled'' ran without wall_loop');
  catch err
    check (strcmp (err.identifier, 'wall_following:engine') && ~isempty (strfind (err.message, 'wall_loop')), ...
           err.message);
  end
end
expect_error (wf, 0, 'wall_following:controller', ['wall_following: the controller returned a 1 x 2 double ' ...
              'at step 1 (t = 0 s, gama = 0.3 m, teta = 0 rad); it must return a finite real scalar'], ...
              struct ('horizon', 1, 'controller', @(g, t) [1 2]));
defaults = wall_following ('defaults');
check (isequal (sort (fieldnames (defaults)), sort (fieldnames (r.options))), 'defaults hold every option');
o = wall_following (struct ('horizon', 3, 'X0', [2 0.6 pi 0 0 0 0])).options;
check (isequal (size (o.X0), [7 1]), 'a row X0 becomes a column');

% --- Files only where asked ----------------------------------------------------
here = pwd ();
work = tempname ();
mkdir (work);
cd (work);
unwind_protect
  wall_following (struct ('horizon', 2));
  check (numel (dir (work)) == 2, 'nothing written into the current folder');
  out = fullfile (work, 'out', 'deeper');
  r2 = wall_following (struct ('horizon', 2, 'out_dir', out, 'plot', true));
  check (isequal (r2.files, {fullfile(out, 'trajectory.csv'), fullfile(out, 'trajectory.svg')}), 'files listed');
  fid = fopen (r2.files{1});
  header = fgetl (fid);
  fclose (fid);
  check (strcmp (header, 'time,X1,X2,X3,X4,X5,X6,X7,Range,Angle,Valid,u1,u2,Deltaw'), 'CSV header');
  csv = dlmread (r2.files{1}, ',', 1, 0);
  check (isequal (size (csv), [100 14]), 'CSV size');
  check (max (abs (csv(:) - r2.log(:)) ./ max (1, abs (r2.log(:)))) < 1e-8, 'CSV holds the log to 9 digits');
  check (numel (dir (work)) == 3, 'only out_dir was written');
unwind_protect_cleanup
  cd (here);
  confirm_recursive_rmdir (false);
  rmdir (work, 's');
end_unwind_protect

% --- The caller's workspace: from this script and from a script of its own -----
before = who ();
result_of_call = wall_following (struct ('horizon', 1));
after = who ();
d = setdiff (after, before);
check (isequal (d(:), {'before'; 'result_of_call'}), 'a call adds only its output');
clear result_of_call;
script_dir = tempname ();
mkdir (script_dir);
fid = fopen (fullfile (script_dir, 'calls_wall_following.m'), 'w');
fprintf (fid, 'names_before = who ();\nres = wall_following (struct (''horizon'', 1));\nnames_after = who ();\n');
fclose (fid);
addpath (script_dir);
calls_wall_following;
rmpath (script_dir);
delete (fullfile (script_dir, 'calls_wall_following.m'));
rmdir (script_dir);
d = setdiff (names_after, names_before);
check (isequal (d(:), {'names_before'; 'res'}), ...
       'a script''s call adds only its output');
disp ('wall following: ok');
