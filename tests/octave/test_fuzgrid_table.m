1; % fuzgrid_table with only build/mex on the path: equal to the LUT1.MAT
   % that FUZGRID itself writes, nothing left behind, FUZGRID found through
   % FUZGRID_BIN, the build tree and the PATH, paths with quotes and shell
   % characters taken as they are, and the errors when FUZGRID is missing or
   % fails.


function copy_program (from, to)
  % Octave's copyfile hands its paths to a shell: copied by hand here, the
  % execute bit set with a quoted path.
  fid = fopen (from, 'r');
  bytes = fread (fid, Inf, 'uint8=>uint8');
  fclose (fid);
  fid = fopen (to, 'w');
  fwrite (fid, bytes, 'uint8');
  fclose (fid);
  [status, ~] = system (['chmod +x ', sh_quote(to)]);
  check (status == 0, 'chmod');
end

function text = expect_error (id, varargin)
  try
    fuzgrid_table (varargin{:});
  catch err
    check (strcmp (err.identifier, id), sprintf ('identifier %s, wanted %s: %s', err.identifier, id, err.message));
    text = err.message;
    return;
  end
  error ('test_fuzgrid_table: no error, wanted %s', id);
end

function with_env (name, value, body)
  % Runs body () with the environment variable set to value, then restores it.
  old = getenv (name);
  setenv (name, value);
  unwind_protect
    body ();
  unwind_protect_cleanup
    setenv (name, old);
  end_unwind_protect
end

program = getenv ('FUZGRID_BIN');
check (exist (program, 'file') == 2, 'FUZGRID_BIN names the built FUZGRID');

% --- Equal to FUZGRID's own file ---------------------------------------------
work = tempname ();
mkdir (work);
scales = [1 1 1; 0.1 0.2 3; -0.5 2 -1.5; 1e-3 7 0.25; 0 1 1];
for k = 1:rows (scales)
  command = sprintf ('cd %s && %s %.17g %.17g %.17g', sh_quote (work), sh_quote (program), scales(k, :));
  [status, ~] = system (command);
  check (status == 0, 'FUZGRID ran');
  own = load ('-ascii', fullfile (work, 'LUT1.MAT'));
  got = fuzgrid_table (scales(k, 1), scales(k, 2), scales(k, 3));
  check (isequal (size (got), [41 41]), '41 x 41');
  check (isequal (typecast (got(:), 'uint64'), typecast (own(:), 'uint64')), ...
         sprintf ('scales %g %g %g: the table equals FUZGRID''s file', scales(k, :)));
end
delete (fullfile (work, 'LUT1.MAT'));

% --- Nothing left behind: not in the temporary folder, not here ---------------
here = pwd ();
before_here = dir (here);
with_env ('TMPDIR', work, @() fuzgrid_table (1, 1, 1));
check (numel (dir (work)) == 2, 'the temporary folder is removed');
check (numel (dir (here)) == numel (before_here), 'nothing written into the current folder');

% --- Paths that a shell would misread ------------------------------------------
odd = fullfile (work, 'it''s a "dir"; $(touch pwned) `touch pwned2` & x');
mkdir (odd);
copy_program (program, fullfile (odd, 'FUZGRID'));
with_env ('FUZGRID_BIN', fullfile (odd, 'FUZGRID'), @() ...
          with_env ('TMPDIR', odd, @() check (isequal (fuzgrid_table (1, 1, 1), fuzgrid_table (1, 1, 1)), 'odd paths')));
for place = {here, odd, work}
  check (~isfile (fullfile (place{1}, 'pwned')) && ~isfile (fullfile (place{1}, 'pwned2')), ...
         'no shell command was run from a path');
end
left = dir (odd);
check (isequal (sort ({left.name}), {'.', '..', 'FUZGRID'}), 'only the copied program is left in the odd folder');

% --- Where FUZGRID is looked for -----------------------------------------------
% The build tree: build/bin beside build/mex, with FUZGRID_BIN unset and a
% PATH without FUZGRID.
with_env ('FUZGRID_BIN', '', @() with_env ('PATH', '/usr/bin:/bin', ...
          @() check (isequal (size (fuzgrid_table (1, 1, 1)), [41 41]), 'found in the build tree')));
% The PATH: a copy of fuzgrid_table in a folder of its own, FUZGRID on the PATH.
alone = fullfile (work, 'alone');
mkdir (alone);
copy_program (which ('fuzgrid_table'), fullfile (alone, 'fuzgrid_table.m'));
addpath (alone);
unwind_protect
  check (strcmp (fileparts (which ('fuzgrid_table')), alone), 'the lone copy is used');
  with_env ('FUZGRID_BIN', '', @() with_env ('PATH', [odd, pathsep(), '/usr/bin:/bin'], ...
            @() check (isequal (size (fuzgrid_table (1, 1, 1)), [41 41]), 'found on the PATH')));
  % Nowhere: the error says where it looked and how to point at FUZGRID.
  with_env ('FUZGRID_BIN', '', @() with_env ('PATH', '/usr/bin:/bin', @() ...
            setappdata (0, 'notfound', expect_error ('fuzgrid_table:notfound', 1, 1, 1))));
  text = getappdata (0, 'notfound');
  for want = {'FUZGRID_BIN', fullfile(alone, 'bin'), fullfile(work, 'bin'), 'PATH', 'setenv'}
    check (~isempty (strfind (text, want{1})), sprintf ('the error mentions %s: %s', want{1}, text));
  end
unwind_protect_cleanup
  rmpath (alone);
end_unwind_protect

% A relative FUZGRID_BIN, and a relative PATH entry, are taken from the
% current folder, not from the temporary one FUZGRID runs in.
cd (odd);
unwind_protect
  with_env ('FUZGRID_BIN', 'FUZGRID', @() check (isequal (size (fuzgrid_table (1, 1, 1)), [41 41]), ...
                                                 'a relative FUZGRID_BIN'));
  addpath (alone);
  with_env ('FUZGRID_BIN', '', @() with_env ('PATH', ['.', pathsep(), '/usr/bin:/bin'], ...
            @() check (isequal (size (fuzgrid_table (1, 1, 1)), [41 41]), 'a relative PATH entry')));
unwind_protect_cleanup
  rmpath (alone);
  cd (here);
end_unwind_protect

% FUZGRID_BIN naming no file is an error of its own, not a silent search.
text = '';
with_env ('FUZGRID_BIN', fullfile (work, 'missing', 'FUZGRID'), @() ...
          setappdata (0, 'missing', expect_error ('fuzgrid_table:notfound', 1, 1, 1)));
check (~isempty (strfind (getappdata (0, 'missing'), 'FUZGRID_BIN is set to')), 'FUZGRID_BIN named in the error');

% --- A failing program: its status and output are reported ---------------------
failing = fullfile (work, 'failing');
fid = fopen (failing, 'w');
fprintf (fid, '#!/bin/sh\necho "disk on fire"\nexit 3\n');
fclose (fid);
system (sprintf ('chmod +x %s', sh_quote (failing)));
with_env ('FUZGRID_BIN', failing, @() setappdata (0, 'failed', expect_error ('fuzgrid_table:failed', 1, 1, 1)));
text = getappdata (0, 'failed');
check (~isempty (strfind (text, 'exit status 3')) && ~isempty (strfind (text, 'disk on fire')), ...
       ['the failure shows status and output: ', text]);
expect_error ('fuzgrid_table:nargin', 1, 1);
expect_error ('fuzgrid_table:input', 1, 'x', 1);

% --- The temporary folder goes on every way out ---------------------------------
% Stand-ins for FUZGRID that leave a subfolder, a file in it and symbolic
% links to a folder outside behind, then run the real program (or fail);
% TMPDIR is a parent of their own, which must end empty, and what the links
% point to must survive.
outside = fullfile (work, 'outside');
mkdir (outside);
fid = fopen (fullfile (outside, 'keep'), 'w');
fclose (fid);
litter = 'mkdir -p sub/deeper && : > sub/deeper/file && ln -s "$OUTSIDE" link && ln -s "$OUTSIDE" sub/link';
stand_ins = {'leaves litter', sprintf('%s && exec "$REAL_FUZGRID" "$@"', litter), '';
             'leaves litter and fails', sprintf('%s; exit 4', litter), 'fuzgrid_table:failed'};
setenv ('OUTSIDE', outside);
setenv ('REAL_FUZGRID', program);
parent = fullfile (work, 'parent');
mkdir (parent);
for k = 1:rows (stand_ins)
  stand_in = fullfile (work, sprintf ('stand_in_%d', k));
  fid = fopen (stand_in, 'w');
  fprintf (fid, '#!/bin/sh\n%s\n', stand_ins{k, 2});
  fclose (fid);
  system (sprintf ('chmod +x %s', sh_quote (stand_in)));
  lastwarn ('', '');
  if isempty (stand_ins{k, 3})
    with_env ('FUZGRID_BIN', stand_in, @() with_env ('TMPDIR', parent, ...
              @() check (isequal (size (fuzgrid_table (1, 1, 1)), [41 41]), 'the table despite the litter')));
  else
    with_env ('FUZGRID_BIN', stand_in, @() with_env ('TMPDIR', parent, ...
              @() expect_error (stand_ins{k, 3}, 1, 1, 1)));
  end
  [~, warning_id] = lastwarn ();
  check (isempty (warning_id), [stand_ins{k, 1}, ': a warning ', warning_id]);
  check (numel (dir (parent)) == 2, [stand_ins{k, 1}, ': the temporary folder is left']);
  check (exist (fullfile (outside, 'keep'), 'file') == 2, [stand_ins{k, 1}, ': a link was followed']);
end

% Ctrl-C while FUZGRID runs: a stand-in that litters, says it started and
% waits; SIGINT to the process group of an Octave running fuzgrid_table
% (what a terminal's Ctrl-C sends), then every wait bounded.
slow = fullfile (work, 'slow');
fid = fopen (slow, 'w');
fprintf (fid, '#!/bin/sh\nmkdir sub\n: > sub/file\n: > started\nsleep 60\n');
fclose (fid);
system (sprintf ('chmod +x %s', sh_quote (slow)));
octave = fullfile (OCTAVE_HOME (), 'bin', 'octave-cli');
code = sprintf ('addpath (''%s''); fuzgrid_table (1, 1, 1);', strrep (fileparts (which ('fuzgrid_table')), '''', ''''''));
[status, pid] = system (sprintf ('TMPDIR=%s FUZGRID_BIN=%s setsid %s --norc --no-history --eval %s >/dev/null 2>&1 & echo $!', ...
                                 sh_quote (parent), sh_quote (slow), sh_quote (octave), sh_quote (code)));
pid = str2double (pid);
check (status == 0 && pid > 1, 'the interrupted Octave started');
alive = @() kill (pid, 0) == 0;
started = false;
for wait = 1:300
  if ~isempty (dir (fullfile (parent, '*', 'started'))), started = true;  break;  end
  pause (0.1);
end
if ~started
  kill (-pid, SIG ().KILL);
  error ('test_fuzgrid_table: the stand-in did not start within 30 s');
end
kill (-pid, SIG ().INT);
for wait = 1:200
  if ~alive (), break;  end
  pause (0.1);
end
if alive ()
  kill (-pid, SIG ().KILL);
  error ('test_fuzgrid_table: Octave did not stop within 20 s of SIGINT');
end
left = dir (parent);
check (numel (left) == 2, sprintf ('Ctrl-C: the temporary folder is left (%s)', strjoin ({left.name}, ' ')));

confirm_recursive_rmdir (false);
rmdir (work, 's');
disp ('fuzgrid_table: ok');
