function out_dir = build_mex (out_dir)
  % BUILD_MEX  Build the toolkit's MEX extensions with this MATLAB's or Octave's own mex.
  %   build_mex builds velostep, rangepair, lut_lookup and wall_loop into
  %   the folder mex/ beside this file, copies each extension's help file
  %   and the toolkit's functions beside them, and prints the addpath
  %   command that puts that one folder on the path.  Run it from the
  %   repository's root (any current folder works: the sources are found
  %   from this file's own folder).
  %
  %   build_mex (OUT_DIR) builds into the folder OUT_DIR instead (made
  %   when missing; any name: the compiler works in a temporary folder and
  %   the finished files are copied into OUT_DIR without a shell).
  %   OUT_DIR = build_mex (...) returns the folder's full name.
  %
  %   The sources of each extension are its section of source_lists.txt,
  %   the list the CMake build and the Octave package read too.  Every
  %   extension computes the same bits as the CMake build's, so the flags
  %   that fix the arithmetic are passed to each compiler:
  %     gcc, clang, MinGW  -std=c++17 -ffp-contract=off -fno-fast-math
  %     Microsoft C++      /std:c++17 /fp:precise (no /fp:fast, no
  %                        /fp:contract, no /arch:AVX2: nothing may fuse a
  %                        multiplication with an addition)
  %   and every call uses the R2018a API (-R2018a).  In Octave the build
  %   runs Octave's mkoctfile with the same flags.
  %
  %   FUZGRID, the program fuzgrid_table runs, is not a MEX file: build it
  %   with CMake, or with one compiler call (see the README), and name it
  %   in the environment variable FUZGRID_BIN when it is not on the PATH.
  %
  %   Errors: build_mex:input (OUT_DIR is not a text), build_mex:list (the
  %   source list is damaged), build_mex:folder (OUT_DIR cannot be made or
  %   written; in Octave also a temporary folder, under TMPDIR, whose name
  %   a shell would not read as written), build_mex:compiler (no C++
  %   compiler is set up for mex), build_mex:compile (a compile or link
  %   failed).
  %
  %   See also mex, addpath, fuzgrid_table.

  root = fileparts (mfilename ('fullpath'));
  if nargin < 1
    out_dir = fullfile (root, 'mex');
  end
  if ~ (ischar (out_dir) && (isrow (out_dir) || isempty (out_dir))) || isempty (out_dir)
    error ('build_mex:input', ...
           'build_mex: OUT_DIR must be the name of a folder, as text; got a %s.', class (out_dir));
  end
  if ~ exist (out_dir, 'dir')
    [ok, message] = mkdir (out_dir);
    if ~ ok
      error ('build_mex:folder', 'build_mex: cannot make the folder %s: %s', out_dir, message);
    end
  end
  out_dir = full_name (out_dir);

  lists = read_source_lists (fullfile (root, 'source_lists.txt'));
  names = extension_names (lists);
  octave = exist ('OCTAVE_VERSION', 'builtin') ~= 0;
  if octave
    build = @(name, sources) build_octave (root, out_dir, name, sources);
  else
    flags = matlab_exact_flags ();
    build = @(name, sources) build_matlab (root, out_dir, name, sources, flags);
  end

  for k = 1:numel (names)
    sources = extension_sources (lists, names{k});
    fprintf ('build_mex: %s from %d sources\n', names{k}, numel (sources));
    build (names{k}, sources);
    help_file = fullfile (root, names{k}, [names{k} '.m']);
    if exist (help_file, 'file')
      copy_into (help_file, out_dir);
    end
  end
  toolkit = section (lists, 'toolkit');
  for k = 1:numel (toolkit)
    copy_into (fullfile (root, toolkit{k}), out_dir);
  end
  % The helpers the toolkit's functions share, where only they see them.
  helpers = section (lists, 'toolkit_private');
  private_dir = fullfile (out_dir, 'private');
  if ~isempty (helpers) && ~exist (private_dir, 'dir')
    [made, message] = mkdir (private_dir);
    if ~made
      error ('build_mex:folder', 'build_mex: cannot create %s: %s', private_dir, message);
    end
  end
  for k = 1:numel (helpers)
    copy_into (fullfile (root, helpers{k}), private_dir);
  end

  fprintf ('build_mex: %d extensions and %d functions in %s\n', numel (names), numel (toolkit), out_dir);
  fprintf ('Put the folder on the path with:\n  addpath (%s)\n', text_literal (out_dir));
  fprintf ('(savepath keeps it there for later sessions.)\n');
  if nargout == 0
    clear out_dir;
  end
end

function literal = text_literal (text)
  % TEXT as an expression that gives it back when pasted on one line: a
  % quoted text, quotes doubled, with each control character (a newline in
  % a folder's name) as char (N) between the quoted pieces.
  control = find (text < 32);
  if isempty (control)
    literal = ['''' strrep(text, '''', '''''') ''''];
    return;
  end
  pieces = {};
  start = 1;
  for k = control
    pieces{end + 1} = ['''' strrep(text(start:k - 1), '''', '''''') ''''];
    pieces{end + 1} = sprintf ('char(%d)', double (text(k)));
    start = k + 1;
  end
  pieces{end + 1} = ['''' strrep(text(start:end), '''', '''''') ''''];
  literal = ['[' strjoin(pieces, ' ') ']'];
end

function lists = read_source_lists (file)
  % The sections of the source list: lists.names{k} and its entries lists.entries{k}.
  text = fileread (file);
  lines = regexp (text, '\r?\n', 'split');
  lists = struct ('names', {{}}, 'entries', {{}});
  for k = 1:numel (lines)
    line = strtrim (lines{k});
    if isempty (line) || line(1) == '#'
      continue;
    end
    header = regexp (line, '^\[([^]]+)\]$', 'tokens', 'once');
    if ~ isempty (header)
      lists.names{end + 1} = header{1};
      lists.entries{end + 1} = {};
    elseif isempty (lists.names) || any (isspace (line))
      error ('build_mex:list', 'build_mex: %s, line %d: ''%s'' is not an entry of a section.', ...
             file, k, line);
    else
      lists.entries{end}{end + 1} = line;
    end
  end
end

function entries = section (lists, name)
  found = strcmp (lists.names, name);
  if ~ any (found)
    error ('build_mex:list', 'build_mex: source_lists.txt has no section [%s].', name);
  end
  entries = lists.entries{find (found, 1)};
end

function names = extension_names (lists)
  names = {};
  for k = 1:numel (lists.names)
    token = regexp (lists.names{k}, '^extension (\S+)$', 'tokens', 'once');
    if ~ isempty (token)
      names{end + 1} = token{1};
    end
  end
end

function sources = extension_sources (lists, name)
  % Every source of the extension: its own and those of each module it
  % names.  The one include folder is the repository's root: every header
  % is included by its module's path ("rangepair/geometry.h").
  sources = {};
  entries = section (lists, ['extension ' name]);
  for k = 1:numel (entries)
    if any (entries{k} == '/')
      sources{end + 1} = entries{k};
    else
      module = section (lists, entries{k});
      sources = [sources, module];
    end
  end
end

function flags = matlab_exact_flags ()
  % The flags that fix the arithmetic, for the compiler mex is set up with.
  try
    compiler = mex.getCompilerConfigurations ('C++', 'Selected');
  catch
    compiler = [];
  end
  if isempty (compiler)
    error ('build_mex:compiler', ...
           'build_mex: no C++ compiler is set up for mex; run mex -setup C++ first.');
  end
  if ~ isempty (strfind (lower (compiler(1).Manufacturer), 'microsoft'))
    flags = {'COMPFLAGS=$COMPFLAGS /std:c++17 /fp:precise'};
  else
    flags = {'CXXFLAGS=$CXXFLAGS -std=c++17 -ffp-contract=off -fno-fast-math'};
  end
end

function build_matlab (root, out_dir, name, sources, flags)
  % One mex call: it compiles every source and links them into a fresh
  % temporary folder, from where the extension is copied into OUT_DIR, so
  % the compiler's command line never holds OUT_DIR's name.
  staging = fresh_folder ();
  remove = onCleanup (@() rmdir (staging, 's'));
  files = fullfile (root, sources);
  args = [{'-R2018a', '-silent', ['-I' root]}, flags, {'-outdir', staging, '-output', name}, files];
  try
    mex (args{:});
  catch failure
    error ('build_mex:compile', 'build_mex: building %s failed: %s', name, failure.message);
  end
  copy_into (fullfile (staging, [name '.' mexext()]), out_dir);
end

function build_octave (root, out_dir, name, sources)
  % Octave's mkoctfile, one source at a time into a fresh temporary folder
  % (two modules may hold sources of the same name), then the link there.
  % mkoctfile hands its names to the shell as they are, so every name it
  % sees is a plain one: the sources relative to ROOT (the current folder
  % during the build), the objects under safe names in the temporary
  % folder; OUT_DIR never reaches it.  The flags go through CXXFLAGS,
  % after Octave's own, so they win; the environment and the current
  % folder are restored on the way out, failure or not.
  exact = '-std=c++17 -ffp-contract=off -fno-fast-math';
  saved = getenv ('CXXFLAGS');
  restore = onCleanup (@() setenv ('CXXFLAGS', saved));
  setenv ('CXXFLAGS', [mkoctfile('-p', 'CXXFLAGS') ' ' exact]);
  objects_dir = fresh_folder ();
  remove = onCleanup (@() rmdir (objects_dir, 's'));
  here = pwd ();
  back = onCleanup (@() cd (here));
  cd (root);
  objects = cell (1, numel (sources));
  for k = 1:numel (sources)
    object_name = sprintf ('%02d_%s.o', k, regexprep (sources{k}, '[/\\.]', '_'));
    objects{k} = fullfile (objects_dir, object_name);
    [output, status] = mkoctfile ('--mex', '-R2018a', '-DMEXHOST_REAL_HOST', '-I.', ...
                                  '-c', sources{k}, '-o', objects{k});
    if status ~= 0
      error ('build_mex:compile', 'build_mex: compiling %s for %s failed:\n%s', sources{k}, name, output);
    end
  end
  linked = fullfile (objects_dir, [name '.mex']);
  [output, status] = mkoctfile ('--mex', '-o', linked, objects{:});
  if status ~= 0
    error ('build_mex:compile', 'build_mex: linking %s failed:\n%s', name, output);
  end
  copy_into (linked, out_dir);
end

function folder = fresh_folder ()
  % A new temporary folder.  In Octave its name must be one a shell reads
  % as it is written: mkoctfile's command lines name it unquoted.
  folder = tempname ();
  if exist ('OCTAVE_VERSION', 'builtin') && isempty (regexp (folder, '^[A-Za-z0-9_./:\\+-]+$', 'once'))
    error ('build_mex:folder', ['build_mex: the temporary folder %s has a name a shell would ' ...
           'read otherwise; set TMPDIR to a folder whose name holds only letters, digits and ./_+-'], folder);
  end
  [made, message] = mkdir (folder);
  if ~ made
    error ('build_mex:folder', 'build_mex: cannot make the temporary folder %s: %s', folder, message);
  end
end

function copy_into (file, folder)
  % FILE into FOLDER under its own name.  Octave's copyfile runs a shell
  % on the names, so Octave copies the bytes itself; MATLAB's does not.
  [~, base, ext] = fileparts (file);
  target = fullfile (folder, [base ext]);
  if exist ('OCTAVE_VERSION', 'builtin')
    [ok, message] = copy_bytes (file, target);
  else
    [ok, message] = copyfile (file, target);
  end
  if ~ ok
    error ('build_mex:folder', 'build_mex: cannot copy %s into %s: %s', file, folder, message);
  end
end

function [ok, message] = copy_bytes (source, target)
  ok = false;
  [from, message] = fopen (source, 'rb');
  if from < 0
    return;
  end
  close_from = onCleanup (@() fclose (from));
  bytes = fread (from, Inf, '*uint8');
  [to, message] = fopen (target, 'wb');
  if to < 0
    return;
  end
  written = fwrite (to, bytes, 'uint8');
  closed = fclose (to);
  ok = written == numel (bytes) && closed == 0;
  if ~ ok
    message = 'the write was cut short';
  end
end

function name = full_name (folder)
  % The folder's absolute name, for the addpath line.
  here = pwd ();
  back = onCleanup (@() cd (here));
  cd (folder);
  name = pwd ();
end

%!error <OUT_DIR must be the name of a folder> build_mex (42)
%!error <OUT_DIR must be the name of a folder> build_mex ('')
