function LUT = fuzgrid_table (GamaMax, TetaMax, DeltawMax)
  % FUZGRID_TABLE  Run FUZGRID in a temporary folder and return its 41 x 41 table.
  %   LUT = fuzgrid_table (GamaMax, TetaMax, DeltawMax) runs the program
  %   FUZGRID with the three scales in a fresh temporary folder, reads the
  %   LUT1.MAT it writes there and removes the folder again, so nothing is
  %   left behind.  LUT(r+1, c+1) is the controller's output at
  %   Gama = (r * 0.05 - 1) * GamaMax (distance error, m) and
  %   Teta = (c * 0.05 - 1) * TetaMax (wall angle, rad), in the unit of
  %   DeltawMax (for example volts): the same numbers as
  %   load ('-ascii', 'LUT1.MAT') after running FUZGRID by hand.
  %
  %   The table depends on GamaMax and TetaMax only through rounding (the
  %   controller sees Gama / GamaMax and Teta / TetaMax, the grid fractions),
  %   and DeltawMax scales every entry; its largest entry is about
  %   0.918 * DeltawMax.  So one table fuzgrid_table (1, 1, 1), multiplied
  %   by DeltawMax, serves every pair of input scales; lut_lookup reads it
  %   with the scales of the loop.
  %
  %   Where FUZGRID is looked for, in this order:
  %     1. the environment variable FUZGRID_BIN, the program's full path
  %        (when it is set, nothing else is tried);
  %     2. bin/ beside this file (the Octave package's own programs);
  %     3. ../bin from this file's folder (a build tree: build/bin beside
  %        build/mex);
  %     4. ../../../bin from this file's folder (an installed prefix:
  %        PREFIX/bin beside PREFIX/share/velotoolkit/mex);
  %     5. the folders of the system PATH (where pkg load puts a package's
  %        programs).
  %   When none has it the error says where it looked; set FUZGRID_BIN,
  %   for example setenv ('FUZGRID_BIN', '/usr/local/bin/FUZGRID'), to
  %   point at the program.
  %
  %   A failure of FUZGRID (a non-zero exit status) is an error that shows
  %   the program's output.  The temporary folder and whatever FUZGRID left
  %   in it are removed on every way out, Ctrl-C included.
  %
  %   Example: the table of the demo, 3 V at most.
  %     LUT = fuzgrid_table (1, 1, 1) * 3;
  %     d = lut_lookup (LUT, 0.02, -0.05, 0.1, 0.2);
  %
  %   See also lut_lookup, wall_following.
  if nargin ~= 3
    error ('fuzgrid_table:nargin', 'fuzgrid_table: needs 3 inputs: GamaMax, TetaMax, DeltawMax');
  end
  scales = {GamaMax, TetaMax, DeltawMax};
  for k = 1:3
    s = scales{k};
    if ~isnumeric (s) || ~isreal (s) || ~isscalar (s)
      error ('fuzgrid_table:input', 'fuzgrid_table: each scale must be a real numeric scalar');
    end
  end
  program = find_fuzgrid ();
  folder = tempname ();
  [made, text] = mkdir (folder);
  if ~made
    error ('fuzgrid_table:folder', 'fuzgrid_table: cannot create the folder %s: %s', folder, text);
  end
  % The folder goes on every way out: an error, Ctrl-C while FUZGRID runs,
  % or the normal return.
  cleanup = onCleanup (@() remove_folder (folder));
  LUT = run_fuzgrid (program, folder, [GamaMax, TetaMax, DeltawMax]);
end

function LUT = run_fuzgrid (program, folder, scales)
  % Each scale is written with 17 significant digits, so FUZGRID reads the
  % very double it was given; only the two paths need quoting.
  args = sprintf (' %.17g', double (scales));
  if ispc ()
    command = sprintf ('cd /d %s && %s%s', quote_arg (folder), quote_arg (program), args);
  else
    command = sprintf ('cd %s && %s%s', quote_arg (folder), quote_arg (program), args);
  end
  [status, output] = system (command);
  if status ~= 0
    error ('fuzgrid_table:failed', 'fuzgrid_table: %s failed (exit status %d): %s', ...
           program, status, strtrim (output));
  end
  file = fullfile (folder, 'LUT1.MAT');
  if exist (file, 'file') ~= 2
    error ('fuzgrid_table:failed', 'fuzgrid_table: %s wrote no LUT1.MAT: %s', program, strtrim (output));
  end
  LUT = load (file, '-ascii');
  if ~isequal (size (LUT), [41 41])
    error ('fuzgrid_table:failed', 'fuzgrid_table: %s wrote a table of %d x %d, not 41 x 41', ...
           file, size (LUT, 1), size (LUT, 2));
  end
end

function quoted = quote_arg (text)
  % One word for the system's shell, whatever the text holds: POSIX single
  % quotes (a quote inside closes, escapes and reopens), or double quotes on
  % Windows, where a file name cannot contain one.
  if ispc ()
    quoted = ['"', text, '"'];
  else
    quoted = ['''', strrep(text, '''', '''\'''''), ''''];
  end
end

function program = find_fuzgrid ()
  name = 'FUZGRID';
  if ispc (), name = 'FUZGRID.exe';  end
  from_env = getenv ('FUZGRID_BIN');
  if ~isempty (from_env)
    if exist (from_env, 'file') ~= 2
      error ('fuzgrid_table:notfound', ...
             'fuzgrid_table: FUZGRID_BIN is set to %s, which is not a file; set it to the full path of the program FUZGRID', ...
             from_env);
    end
    program = absolute (from_env);
    return;
  end
  here = fileparts (mfilename ('fullpath'));
  places = {fullfile(here, 'bin'), fullfile(fileparts (here), 'bin'), ...
            fullfile(fileparts (fileparts (fileparts (here))), 'bin')};
  places = [places, strsplit(getenv ('PATH'), pathsep ())];
  for k = 1:numel (places)
    if isempty (places{k}), continue;  end
    candidate = fullfile (places{k}, name);
    if exist (candidate, 'file') == 2
      program = absolute (candidate);
      return;
    end
  end
  error ('fuzgrid_table:notfound', ...
         ['fuzgrid_table: cannot find the program FUZGRID; looked for %s in the environment variable ', ...
          'FUZGRID_BIN (not set), in %s, %s and %s (beside this function), and in the folders of the PATH. ', ...
          'Point at it with setenv (''FUZGRID_BIN'', ''/full/path/to/FUZGRID''), or add its folder to the PATH'], ...
         name, places{1}, places{2}, places{3});
end

function file = absolute (file)
  % FUZGRID runs in the temporary folder, so a path relative to the
  % current folder (a PATH entry '.', FUZGRID_BIN=build/bin/FUZGRID) is
  % made absolute first.
  if ispc ()
    rooted = numel (file) > 1 && (file(2) == ':' || strncmp (file, '\\', 2));
  else
    rooted = strncmp (file, '/', 1);
  end
  if ~rooted
    file = fullfile (pwd (), file);
  end
end

function remove_folder (folder)
  % The folder is this call's own (a fresh tempname), so all in it is what
  % FUZGRID left, whatever that is.  Octave's recursive removal reads each
  % entry without following symbolic links, so a link inside is removed,
  % never what it points to.  A failure is a warning: it must not hide the
  % table or the error the call ends with.
  if exist ('OCTAVE_VERSION', 'builtin')
    confirm = confirm_recursive_rmdir (false);
    [removed, text] = rmdir (folder, 's');
    confirm_recursive_rmdir (confirm);
  else
    [removed, text] = rmdir (folder, 's');
  end
  if ~removed
    warning ('fuzgrid_table:cleanup', 'fuzgrid_table: cannot remove the temporary folder %s: %s', folder, text);
  end
end

%!test
%! % FUZGRID 1 1 1: the known corner entries, and a symmetric table.
%! LUT = fuzgrid_table (1, 1, 1);
%! assert (size (LUT), [41 41]);
%! assert (LUT(1, 1:3), round (1e6 * [-101/110, -187/205, -86/95]) / 1e6);
%! assert (LUT(41, 41), round (1e6 * 101/110) / 1e6);
%! assert (LUT, LUT.');

%!test
%! % DeltawMax scales the table; the input scales change it only through rounding.
%! one = fuzgrid_table (1, 1, 1);
%! other = fuzgrid_table (0.1, 0.2, 1);
%! three = fuzgrid_table (1, 1, 3);
%! assert (other, one, 1.5e-6);
%! assert (three, 3 * one, 1e-5);
%! assert (max (three(:)), 3 * 0.918, 0.001);

%!test
%! % Nothing is left in the temporary folder's parent: a parent of its own,
%! % since other programs come and go in the shared one meanwhile.
%! parent = tempname ();
%! mkdir (parent);
%! old = getenv ('TMPDIR');
%! setenv ('TMPDIR', parent);
%! unwind_protect
%!   fuzgrid_table (1, 1, 1);
%!   assert (numel (dir (parent)), 2);
%! unwind_protect_cleanup
%!   setenv ('TMPDIR', old);
%!   confirm_recursive_rmdir (false);
%!   rmdir (parent, 's');
%! end_unwind_protect

%!error <FUZGRID_BIN> 
%! old = getenv ('FUZGRID_BIN');
%! setenv ('FUZGRID_BIN', '/nonexistent/FUZGRID');
%! unwind_protect
%!   fuzgrid_table (1, 1, 1);
%! unwind_protect_cleanup
%!   setenv ('FUZGRID_BIN', old);
%! end_unwind_protect
