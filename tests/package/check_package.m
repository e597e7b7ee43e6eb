1; % The Octave package as a user gets it, run by check_package.sh in a
   % throwaway folder: pkg install of the tarball, pkg load, the package's
   % own tests, every extension bit for bit against the build tree's MEX
   % files on seeded inputs, help, lookfor, the table of contents, pkg
   % describe, ver, citation and news, FUZGRID through system, the demos,
   % and pkg uninstall leaving the prefixes empty.

function check (condition, varargin)
  if (! condition)
    error ("check_package: %s", sprintf (varargin{:}));
  end
end

function files = files_below (folder)
  % Every file below folder, recursively, as full names.
  files = {};
  entries = dir (folder);
  for k = 1:numel (entries)
    name = entries(k).name;
    if (any (strcmp (name, {".", ".."})))
      continue;
    end
    full = fullfile (folder, name);
    if (entries(k).isdir)
      files = [files, files_below(full)];
    else
      files{end + 1} = full;
    end
  end
end

function check_first_sentence (name)
  % lookfor shows a function's first sentence: it must end at the H1 line,
  % whole (Octave cuts one of more than 80 characters short with "...").
  sentence = get_first_help_sentence (name);
  check (isempty (strfind (sentence, "\n")) && sentence(end) == "."
         && ! (numel (sentence) > 3 && strcmp (sentence(end-2:end), "...")),
         "lookfor shows a first sentence of %s that is cut or runs on: \"%s\"", name, sentence);
end

function check_paths_restored (before, when)
  % The program path and PATH are exactly what they were before pkg load.
  for name = {"EXEC_PATH", "PATH"}
    if (strcmp (name{1}, "EXEC_PATH"))
      value = EXEC_PATH ();
    else
      value = getenv ("PATH");
    end
    check (strcmp (value, before.(name{1})), "%s: %s is\n  %s\nafter pkg unload; before pkg load it was\n  %s",
           when, name{1}, value, before.(name{1}));
  end
end

work = getenv ("VELO_CHECK_DIR");
tarball = getenv ("VELO_PACKAGE_TARBALL");
version = getenv ("VELO_PACKAGE_VERSION");
build_mex = getenv ("VELO_BUILD_MEX_DIR");
check (! isempty (work) && ! isempty (tarball) && ! isempty (version) && ! isempty (build_mex),
       "run through check_package.sh");
% The helpers beside this script (compare_with_build) and the tests' bit
% comparison (same_bits), behind everything the package puts on the path.
addpath (fileparts (getenv ("VELO_CHECK_SCRIPT")));
addpath (fullfile (getenv ("VELO_SOURCE_DIR"), "tests", "octave"), "-end");
% run () works in the script's own folder; everything the checks write
% (pkg test's log, the tables of FUZGRID) goes to the throwaway folder.
cd (fullfile (work, "run"));

% --- pkg install into the throwaway prefixes -----------------------------------
% Separate prefixes for the .m files and the compiled files, as Octave's own
% global layout has them; root installs globally and others locally, and
% both lists are ours.  The global list starts as a copy of the system's,
% so the packages installed there can still be loaded, and the system's
% list is never written.
share = fullfile (work, "share");
lib = fullfile (work, "lib");
mkdir (share); mkdir (lib);
system_list = pkg ("global_list");
if (exist (system_list, "file"))
  copyfile (system_list, fullfile (work, "global_list"));
end
pkg ("prefix", share, lib);
pkg ("local_list", fullfile (work, "local_list"));
pkg ("global_list", fullfile (work, "global_list"));
pkg ("install", tarball);
installed = pkg ("list");
ours = cellfun (@(p) strcmp (p.name, "velotoolkit"), installed);
check (nnz (ours) == 1 && strcmp (installed{ours}.version, version),
       "pkg list after install does not show velotoolkit %s", version);
installed = installed{ours};
% What pkg unload must give back: the program path and the environment's
% PATH (Octave appends to PATH whenever the program path is set).
before_load = struct ("EXEC_PATH", EXEC_PATH (), "PATH", getenv ("PATH"));
pkg load velotoolkit
check (any (strcmp (ostrsplit (EXEC_PATH (), pathsep ()), fullfile (installed.dir, "bin"))),
       "pkg load did not put the package's bin folder on the program path: %s", EXEC_PATH ());

% The extensions are the build tree's: every MEX file with its help file.
built = dir (fullfile (build_mex, "*.mex"));
extensions = {};
for k = 1:numel (built)
  [~, name] = fileparts (built(k).name);
  if (exist (fullfile (build_mex, [name ".m"]), "file"))
    extensions{end + 1} = name;
  end
end
check (all (ismember ({"velostep", "rangepair"}, extensions)), "the build tree lacks an extension");

% --- Each extension: the installed MEX file, its help, its first sentence ------
for k = 1:numel (extensions)
  name = extensions{k};
  where = which (name);
  check (strncmp (where, lib, numel (lib)) && ! isempty (regexp (where, '\.mex$', "once")),
         "%s resolves to %s, not to the installed MEX file", name, where);
  [text, format] = get_help_text (name);
  [wanted, wanted_format] = get_help_text_from_file (fullfile (getenv ("VELO_SOURCE_DIR"), name, [name ".m"]));
  check (strcmp (format, wanted_format) && strcmp (text, wanted), "help %s differs from its help file", name);
  check_first_sentence (name);
end

% --- The toolkit functions: installed, on the path, documented ------------------
functions = setdiff ({dir(fullfile (installed.dir, "*.m")).name}, {"velotoolkit.m"});
functions = regexprep (functions, '\.m$', "");
for k = 1:numel (functions)
  check (exist (functions{k}, "file") == 2, "%s is not on the path", functions{k});
  check (! isempty (get_help_text (functions{k})), "%s has no help text", functions{k});
  check_first_sentence (functions{k});
end

% --- help velotoolkit, pkg describe, ver, citation, news ----------------------
contents = help ("velotoolkit");
for name = [extensions, functions]
  check (! isempty (regexp (contents, ['^ +' name{1} ' +- \S'], "once", "lineanchors")),
         "help velotoolkit does not list %s", name{1});
end
check (! isempty (strfind (contents, "FUZGRID")), "help velotoolkit does not mention FUZGRID");
described = evalc ("pkg describe velotoolkit");
check (! isempty (strfind (described, "velotoolkit")) && ! isempty (strfind (described, version)),
       "pkg describe: %s", described);
v = ver ("velotoolkit");
check (numel (v) == 1 && strcmp (v.Version, version), "ver does not show velotoolkit %s", version);
cited = evalc ("citation velotoolkit");
check (! isempty (strfind (cited, ["version " version])), "citation velotoolkit: %s", cited);
history = evalc ("news velotoolkit");
check (! isempty (strfind (history, ["velotoolkit-" version])), "news velotoolkit lacks %s", version);

% --- The package's own tests ---------------------------------------------------
report = evalc ("pkg test velotoolkit");
passed = str2double (regexp (report, 'PASS\s+(\d+)', "tokens", "once"));
failed = str2double (regexp (report, 'FAIL\s+(\d+)', "tokens", "once"));
if (isnan (failed) || failed != 0 || isnan (passed) || passed == 0)
  disp (report);
  check (false, "pkg test velotoolkit: %d passed, %d failed", passed, failed);
end
% Every .m file pkg test looks at carries tests, the examples included.
untested = regexp (report, '^[1-9]\d* \(of \d+\) \.m files have no tests\.', "match", "once", "lineanchors");
check (isempty (untested), "pkg test velotoolkit: %s", untested);
printf ("pkg test velotoolkit: %d passed, 0 failed\n", passed);
% Where the fuzzy-logic-toolkit is not installed (package lists that name
% nothing), the test that needs it is the runner's run-time skip and
% prints nothing of its own.
lists = {pkg("local_list"), pkg("global_list")};
pkg ("local_list", fullfile (work, "no-local-packages"));
pkg ("global_list", fullfile (work, "no-global-packages"));
printed = evalc ("[fis_passed, fis_tests, ~, ~, ~, fis_skipped] = test ('fuzgrid_fis', 'quiet');");
pkg ("local_list", lists{1});
pkg ("global_list", lists{2});
check (fis_skipped == 1 && fis_passed == fis_tests && isempty (strtrim (printed)),
       "test fuzgrid_fis without the fuzzy-logic-toolkit: %d of %d passed, %d skipped, printed:\n%s",
       fis_passed, fis_tests, fis_skipped, printed);

% --- FUZGRID through system: the package's own program --------------------------
runs = fullfile (work, "fuzgrid");
mkdir (fullfile (runs, "package")); mkdir (fullfile (runs, "build"));
[status, found] = system ("command -v FUZGRID");
check (status == 0 && strncmp (strtrim (found), work, numel (work)),
       "FUZGRID on the program path is not the package's: %s", found);
start = pwd ();
cd (fullfile (runs, "package"));
[status, output] = system ("FUZGRID 1 1 1");
check (status == 0 && ! isempty (strfind (output, "Ok!")), "FUZGRID 1 1 1: status %d, %s", status, output);
cd (fullfile (runs, "build"));
[status, output] = system ('"$VELO_BUILD_FUZGRID" 1 1 1');
check (status == 0, "the build tree's FUZGRID: status %d, %s", status, output);
cd (start);
table = fileread (fullfile (runs, "package", "LUT1.MAT"));
check (strcmp (table, fileread (fullfile (runs, "build", "LUT1.MAT"))),
       "the package's FUZGRID writes another LUT1.MAT than the build tree's");
check (isequal (size (load ("-ascii", fullfile (runs, "package", "LUT1.MAT"))), [41 41]), "LUT1.MAT is not 41 x 41");

% --- Bit for bit against the build tree, on seeded inputs ----------------------
LUT = load ("-ascii", fullfile (runs, "package", "LUT1.MAT"));
compare_with_build (build_mex, extensions, LUT, fullfile (work, "reference"));

% --- The demos, where a graphics toolkit can draw without a screen -------------
if (! isempty (getenv ("DISPLAY")) || system ("command -v gnuplot >/dev/null") == 0)
  if (isempty (getenv ("DISPLAY")))
    warning ("off", "Octave:gnuplot-graphics");
    graphics_toolkit ("gnuplot");
  end
  set (0, "defaultfigurevisible", "off");
  % Every function whose use a picture shows has a demo, and every demo
  % draws, off-screen.
  pictured = {"velostep", "rangepair", "wall_following", "map_check", "room_map", ...
              "plot_map", "plot_run", "plot_table", "plot_sweep"};
  for name = pictured
    check (exist (name{1}) > 0, "%s is not installed", name{1});
  end
  drawn = {};
  for name = [extensions, functions]
    file = which (name{1});
    if (exist (name{1}) == 3)
      file = fullfile (fileparts (file), [name{1} ".m"]);
    end
    has_demo = ! isempty (regexp (fileread (file), '^%!demo', "once", "lineanchors"));
    check (has_demo || ! any (strcmp (name{1}, pictured)), "demo %s: no demo available", name{1});
    if (has_demo)
      close all;
      evalc ("demo (name{1}, 1)");
      check (! isempty (findobj (0, "type", "line")) || ! isempty (findobj (0, "type", "surface"))
             || ! isempty (findobj (0, "type", "image")), "demo %s draws nothing", name{1});
      drawn{end + 1} = name{1};
    end
  end
  printf ("demos drawn off-screen: %s\n", strjoin (drawn, ", "));
  close all;
  % The example, from the package's doc/examples, writing below the
  % current folder.
  example_run = fullfile (work, "example");
  mkdir (example_run);
  addpath (fullfile (installed.dir, "doc", "examples"));
  cd (example_run);
  evalc ("demo_wall_following");
  cd (start);
  rmpath (fullfile (installed.dir, "doc", "examples"));
  close all;
  check (exist (fullfile (example_run, "demo", "trajectory.csv"), "file") == 2,
         "demo_wall_following wrote no demo/trajectory.csv");
else
  disp ("no graphics toolkit without a screen: the demos are not run");
end

% --- pkg unload gives the program path and PATH back -----------------------------
% After everything above (pkg test sets the whole load path anew on its way
% out, which runs the package's PKG_ADD again while it is loaded), and again
% after a second load, the same resetting of the path, and unload.
pkg unload velotoolkit
check_paths_restored (before_load, "after the checks above");
pkg load velotoolkit
path (path ());
pkg unload velotoolkit
check_paths_restored (before_load, "after a second load and unload");
% A folder the user adds to the program path while the package is loaded
% stays; only the package's bin folder leaves both paths.
pkg load velotoolkit
user_folder = fullfile (work, "user-bin");
EXEC_PATH ([EXEC_PATH() pathsep() user_folder]);
pkg unload velotoolkit
bin = fullfile (installed.dir, "bin");
check (strcmp (EXEC_PATH (), [before_load.EXEC_PATH pathsep() user_folder]),
       "a program path set while loaded: after pkg unload it is %s", EXEC_PATH ());
check (! any (strcmp (ostrsplit (getenv ("PATH"), pathsep ()), bin)),
       "a program path set while loaded: PATH keeps %s after pkg unload", bin);
EXEC_PATH (before_load.EXEC_PATH);
setenv ("PATH", before_load.PATH);
% A folder the user adds to PATH itself while the package is loaded stays
% where it was put, and only the package's bin folder leaves.
pkg load velotoolkit
setenv ("PATH", [getenv("PATH") pathsep() user_folder]);
pkg unload velotoolkit
check (strcmp (getenv ("PATH"), [before_load.PATH pathsep() user_folder]),
       "a folder added to PATH while loaded: after pkg unload PATH is\n  %s\nexpected\n  %s",
       getenv ("PATH"), [before_load.PATH pathsep() user_folder]);
check (strcmp (EXEC_PATH (), before_load.EXEC_PATH),
       "a folder added to PATH while loaded: after pkg unload EXEC_PATH is %s", EXEC_PATH ());
setenv ("PATH", before_load.PATH);

% --- pkg uninstall removes everything -------------------------------------------
pkg ("uninstall", "velotoolkit");
check (! any (cellfun (@(p) strcmp (p.name, "velotoolkit"), pkg ("list"))),
       "pkg list still shows velotoolkit after uninstall");
left = [files_below(share), files_below(lib)];
check (isempty (left), "pkg uninstall left %s", strjoin (left, ", "));
check (isempty (strfind (path (), work)), "the package's folders are still on the path");
check (isempty (strfind (EXEC_PATH (), work)), "the package's bin folder is still on the program path");
disp ("check_package: all checks passed");
