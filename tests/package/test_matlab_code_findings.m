1; % matlab_code_findings on small pieces of code: what MATLAB would not run
   % is found on its line, and what it runs (Octave-only calls behind the
   % Octave test, names in strings, comments and fields, variables that
   % share a name with an Octave function) is not.

function check (condition, varargin)
  if ~condition
    error ('test_matlab_code_findings: %s', sprintf (varargin{:}));
  end
end

addpath (fileparts (mfilename ('fullpath')));
nl = @(varargin) strjoin (varargin, "\n");
guard = 'if exist (''OCTAVE_VERSION'', ''builtin'')';
% name, code, the findings expected as {line, text in what; ...}
cases = {
  'unguarded call', nl('function f ()', '  n = nproc ();', 'end'), {2, 'nproc'}
  'command syntax', nl('pkg load parallel'), {1, 'pkg'}
  'handle of a call', nl('x = cellfun (@rows, c);'), {1, 'rows'}
  'internal name', nl('a = __octave_config_info__ (''api_version'');'), {1, '__octave_config_info__'}
  'call in the Octave branch', nl(guard, '  n = nproc ();', 'else', '  n = 1;', 'end'), {}
  'call in the MATLAB branch', nl(guard, '  n = 1;', 'else', '  n = nproc ();', 'end'), {4, 'nproc'}
  'negated test, later branches', nl('if ~exist (''OCTAVE_VERSION'', ''builtin'') || w == 0', '  r = 1;', ...
                                      'elseif w > 1', '  pkg (''load'', ''parallel'');', 'else', ...
                                      '  r = parcellfun (w, f, c);', 'end'), {}
  'negated test, own branch', nl('if ~exist (''OCTAVE_VERSION'', ''builtin'')', '  n = nproc ();', 'end'), {2, 'nproc'}
  'after the test in a conjunction', nl('if ok && exist (''OCTAVE_VERSION'', ''builtin'') && strcmp (graphics_toolkit (), ''gnuplot'')', ...
                                         '  x = 1;', 'end'), {}
  'before the test in a conjunction', nl('if strcmp (graphics_toolkit (), ''gnuplot'') && exist (''OCTAVE_VERSION'', ''builtin'')', ...
                                          '  x = 1;', 'end'), {1, 'graphics_toolkit'}
  'test in a disjunction', nl('if ok || exist (''OCTAVE_VERSION'', ''builtin'')', '  n = nproc ();', 'end'), {2, 'nproc'}
  'variable holding the test', nl('octave = exist (''OCTAVE_VERSION'', ''builtin'') ~= 0;', 'if octave', ...
                                   '  n = nproc ();', 'end'), {}
  'one-line branch', nl([guard ', n = nproc (); else, n = 1; end'], 'm = nproc ();'), {2, 'nproc'}
  'nested block in the branch', nl(guard, '  for k = 1:2', '    printf (''%d'', k);', '  end', 'end', ...
                                    'printf (''done'');'), {6, 'printf'}
  'local function named only in the branch', nl('function f ()', guard, '  g = @helper;', 'end', 'end', ...
                                                 'function helper ()', '  pkg load parallel', 'end'), {}
  'local function named outside it too', nl('function f ()', guard, '  helper ();', 'end', 'helper ();', 'end', ...
                                             'function helper ()', '  pkg load parallel', 'end'), {8, 'pkg'}
  'names in strings and comments', nl('x = ''nproc''; % nproc ()', 'y = "pkg";  z = x'';', '%{', 'nproc ()', '%}'), {}
  'test blocks', nl('function f ()', 'end', '%!test', '%! assert (nproc () > 0)'), {}
  'fields and variables', nl('function f (rows)', '  s.nproc = 1;', '  columns = 3;', '  x = rows + columns + s.nproc;', 'end'), {}
  'continued line', nl('x = max (1, ...', '        nproc ());'), {1, 'nproc'}
  'Octave syntax', nl('if a != b', '  x += 1;', 'endif'), {1, '!='; 2, 'assignment operator'; 3, 'endif'}
  'more Octave syntax', nl('# a comment', 'x = !y;', 'z = x ** 2;', 'k++;', 'unwind_protect', '  y = f (x)(1);', ...
                            'unwind_protect_cleanup', 'end_unwind_protect'), ...
                        {1, '#'; 2, '!'; 3, '**'; 4, '++'; 5, 'unwind_protect'; 6, 'indexing'; 7, 'unwind_protect_cleanup';
                         8, 'end_unwind_protect'}
  'Octave syntax in the Octave branch', nl(guard, '  x != 1;', 'end'), {2, '!='}
  'Octave syntax in an Octave-only function', nl('function f ()', guard, '  helper ();', 'end', 'end', ...
                                                 'function helper ()', '  x += 1;', 'end'), {7, 'assignment operator'}
  'default parameter', nl('function f (x = 1)', 'end'), {1, 'default value'}
  'escape in a double-quoted string', nl('disp ("a\tb");'), {1, 'backslash'}
  'script code after a local function', nl('1;', 'function g ()', 'end', 'g ();'), {4, 'script code'}
  'transposes and strings', nl('a = [x'' ''nproc''];', 'b = x.'';', 'c = {''pkg'', y''};'), {}
};
for k = 1:rows (cases)
  [name, code, expected] = cases{k, :};
  found = matlab_code_findings (code);
  got = arrayfun (@(f) sprintf ('%d: %s', f.line, f.what), found, 'UniformOutput', false);
  check (numel (found) == rows (expected), '%s: found\n  %s\nexpected %d findings', name, strjoin (got, "\n  "), rows (expected));
  for e = 1:rows (expected)
    check (found(e).line == expected{e, 1} && ~isempty (strfind (found(e).what, expected{e, 2})), ...
           '%s: finding %d is "%d: %s", expected "%d: ...%s..."', name, e, found(e).line, found(e).what, ...
           expected{e, 1}, expected{e, 2});
  end
end
disp ('test_matlab_code_findings: all cases passed');
