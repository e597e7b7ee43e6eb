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

confirm_recursive_rmdir (false);
rmdir (work, 's');
disp ('fuzgrid_table: ok');
