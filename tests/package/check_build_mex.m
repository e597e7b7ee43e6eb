1; % build_mex.m as a user of Octave runs it: from the repository's root,
   % into a temporary folder given as its argument; then the folder holds
   % the four extensions with their help files and the toolkit's functions
   % (the sections of source_lists.txt), it prints the addpath line for that
   % folder, and each extension gives the CMake build's bits on seeded
   % inputs.  Run by CTest with the source folder and the build's MEX folder
   % in VELO_SOURCE_DIR and VELO_BUILD_MEX_DIR.

function check (condition, varargin)
  if (! condition)
    error ("check_build_mex: %s", sprintf (varargin{:}));
  end
end

function names = listing (folder)
  % readdir takes a name as it is; dir would read it as a pattern.
  names = readdir (folder)';
  names = sort (names(! ismember (names, {".", ".."})));
end

source_dir = getenv ("VELO_SOURCE_DIR");
build_mex_dir = getenv ("VELO_BUILD_MEX_DIR");
check (! isempty (source_dir) && ! isempty (build_mex_dir), "VELO_SOURCE_DIR and VELO_BUILD_MEX_DIR must be set");
addpath (fullfile (source_dir, "tests", "package"), fullfile (source_dir, "tests", "octave"));

work = tempname ();
mkdir (work);
cleanup = onCleanup (@() confirm_recursive_rmdir (false) || rmdir (work, "s"));
% A folder under every hostile name at once, one inside the other, and a
% space and a quote at the end: nothing runs, nothing lands beside any of
% them, and the printed addpath line still gives the folder back.
hostile = hostile_names ();
levels = [hostile, {"mex folder's"}];
out_dir = fullfile (work, levels{:});

start = pwd ();
cd (source_dir);
printed = evalc ("returned = build_mex (out_dir);");
cd (start);
check (strcmp (returned, out_dir), "build_mex returned %s, not %s", returned, out_dir);
for place = {work, source_dir, start}
  check (! exist (fullfile (place{1}, "MARK"), "file"), "a command in the folder's name ran in %s", place{1});
end
level = work;
for k = 1:numel (levels)
  check (isequal (listing (level), levels(k)), "%s holds %s; expected only %s", level,
         strjoin (listing (level), ", "), levels{k});
  level = fullfile (level, levels{k});
end

% The printed addpath line, run as a user would paste it, adds the folder.
line = regexp (printed, '^ *(addpath \(.*\)) *$', "tokens", "once", "lineanchors", "dotexceptnewline");
check (! isempty (line), "build_mex printed no addpath line:\n%s", printed);
eval ([line{1} ";"]);
check (any (strcmp (strsplit (path (), pathsep ()), out_dir)), "the printed line adds another folder: %s", line{1});

% What the folder holds: every extension of the list with its help file,
% every toolkit function, nothing else.
text = fileread (fullfile (source_dir, "source_lists.txt"));
extensions = regexp (text, '^\[extension (\S+)\]', "tokens", "lineanchors");
extensions = [extensions{:}];
toolkit = regexp (text, '^\[toolkit\]\s*\n((?:toolkit/\S+\s*\n)+)', "tokens", "once", "lineanchors");
toolkit = regexp (toolkit{1}, 'toolkit/(\S+)', "tokens");
toolkit = [toolkit{:}];
wanted = sort ([strcat(extensions, ".mex"), strcat(extensions, ".m"), toolkit]);
held = listing (out_dir);
held = held(cellfun (@(name) ! isfolder (fullfile (out_dir, name)), held));
check (isequal (held, wanted), "build_mex's folder holds %s; expected %s", strjoin (held, " "), strjoin (wanted, " "));
for name = extensions
  check (strcmp (which (name{1}), fullfile (out_dir, [name{1} ".mex"])), "%s resolves to %s", name{1}, which (name{1}));
end

% The same bits as the CMake build, on a seeded table as well: the
% extensions in the hostile folder work.
rand ("state", 7);
LUT = 6 * rand (41, 41) - 3;
compare_with_build (build_mex_dir, extensions, LUT, fullfile (work, "reference"));
rmpath (out_dir);

% A wrong argument is refused in the user's terms.
cd (source_dir);
for bad = {42, "", {"a"}}
  try
    build_mex (bad{1});
    check (false, "build_mex accepted a %s", class (bad{1}));
  catch failure
    check (strcmp (failure.identifier, "build_mex:input"), "build_mex (%s): %s %s", class (bad{1}),
           failure.identifier, failure.message);
  end
end
cd (start);
disp ("check_build_mex: all checks passed");
