function findings = matlab_code_findings (text)
  % MATLAB_CODE_FINDINGS  What in an .m file's text MATLAB would not run.
  %   findings = matlab_code_findings (text) reads text as MATLAB reads it
  %   (comments, '...' continuations, quotes versus transposes, strings
  %   taken out) and returns a struct array with the fields line (of the
  %   statement) and what, one entry for each
  %     - piece of Octave-only syntax: # comments, !, !=, **, ++, +=, -=, ...,
  %       endif, endfor, endwhile, endfunction, endswitch, end_try_catch,
  %       unwind_protect, do ... until, default values of parameters,
  %       indexing of a call's result (f (x)(k)), local functions of a
  %       script before the script's own code;
  %     - call of an Octave-only function (octave_only_names below, and
  %       every __name__) outside an Octave branch.
  %   An Octave branch is the code an if on exist ('OCTAVE_VERSION',
  %   'builtin') runs only in Octave: the if's own branch when its
  %   condition is that test, or a conjunction (&&) holding it (and the
  %   rest of that condition after it); the later branches when one
  %   disjunct (||) of the condition is its negation.  A variable assigned
  %   from the test counts as the test.  A local function that is named only
  %   in Octave branches (or in other such functions) is Octave-only as a
  %   whole.  Lines of Octave's test and demo blocks (%!) are comments to
  %   MATLAB and are not read.
  guard = 'VELO_IS_OCTAVE_';
  statements = split_statements (text, guard);
  names = octave_only_names ();
  findings = struct ('line', {}, 'what', {});
  stack = struct ('kind', {}, 'guarded', {}, 'later_guarded', {}, 'fn', {});
  guard_vars = {};
  functions = struct ('name', {}, 'octave_only', {});
  raw = struct ('line', {}, 'what', {}, 'guarded', {}, 'fn', {});
  refs = struct ('name', {}, 'guarded', {}, 'fn', {});
  variables = {{}};   % the names each function (1 + its index; 1: the script) assigns
  is_script = true;
  seen_function_end = false;
  for s = 1:numel (statements)
    st = statements(s);
    fn = 0;
    if ~isempty (stack)
      fn = stack(end).fn;
    end
    % MATLAB reads the whole file: Octave's syntax counts in every branch.
    for f = st.syntax
      raw(end + 1) = struct ('line', st.line, 'what', f{1}, 'guarded', false, 'fn', 0);
    end
    code = strtrim (st.code);
    if isempty (code)
      continue;
    end
    for k = 1:numel (guard_vars)
      code = regexprep (code, ['(?<![\w.])' guard_vars{k} '(?!\w)'], guard);
    end
    word = regexp (code, '^[A-Za-z_]\w*', 'match', 'once');
    rest = strtrim (code(numel (word)+1:end));
    inside_guard = any ([stack.guarded]);
    if any (strcmp (word, {'elseif', 'else'})) && ~isempty (stack)
      % Reached only when the branches before it were not taken.
      inside_guard = any ([stack(1:end-1).guarded]) || stack(end).later_guarded;
    end
    scanned = code;
    scanned_guarded = '';
    switch word
      case 'function'
        if s == 1 || all (cellfun (@isempty, {statements(1:s-1).code}))
          is_script = false;
        end
        header = regexp (rest, '^(?:(?:\[[^]]*\]|\w+)\s*=\s*)?(\w+)\s*(\(.*\))?$', 'tokens', 'once');
        if ~isempty (header) && ~isempty (strfind (header{2}, '='))
          raw(end + 1) = struct ('line', st.line, 'what', 'default value of a parameter', 'guarded', false, 'fn', 0);
        end
        name = '';
        if ~isempty (header)
          name = header{1};
        end
        functions(end + 1) = struct ('name', name, 'octave_only', false);
        parameters = {};
        if ~isempty (header) && ~isempty (header{2})
          parameters = regexp (header{2}, '\w+', 'match');
        end
        variables{end + 1} = parameters;
        stack(end + 1) = struct ('kind', 'function', 'guarded', false, 'later_guarded', false, ...
                                 'fn', numel (functions));
        scanned = '';
      case {'if', 'elseif'}
        [this, later, before, after] = condition_guard (rest, guard);
        if strcmp (word, 'if')
          stack(end + 1) = struct ('kind', 'if', 'guarded', this, 'later_guarded', later, 'fn', fn);
        elseif ~isempty (stack)
          stack(end).guarded = stack(end).later_guarded || this;
          stack(end).later_guarded = stack(end).later_guarded || later;
        end
        scanned = before;
        scanned_guarded = after;
      case 'else'
        if ~isempty (stack)
          stack(end).guarded = stack(end).later_guarded;
        end
        scanned = rest;
      case {'for', 'while', 'switch', 'try', 'parfor'}
        stack(end + 1) = struct ('kind', word, 'guarded', false, 'later_guarded', false, 'fn', fn);
        scanned = rest;
      case 'do'
        raw(end + 1) = struct ('line', st.line, 'what', 'do ... until', 'guarded', false, 'fn', 0);
        stack(end + 1) = struct ('kind', word, 'guarded', false, 'later_guarded', false, 'fn', fn);
      case 'unwind_protect'
        raw(end + 1) = struct ('line', st.line, 'what', 'unwind_protect', 'guarded', false, 'fn', 0);
        stack(end + 1) = struct ('kind', word, 'guarded', false, 'later_guarded', false, 'fn', fn);
      case {'end', 'endif', 'endfor', 'endwhile', 'endfunction', 'endswitch', 'end_try_catch', ...
            'end_unwind_protect', 'until'}
        if ~strcmp (word, 'end')
          raw(end + 1) = struct ('line', st.line, 'what', word, 'guarded', false, 'fn', 0);
        end
        if ~isempty (stack)
          if strcmp (stack(end).kind, 'function')
            seen_function_end = true;
          end
          stack(end) = [];
        end
        scanned = '';
      case {'case', 'otherwise', 'catch'}
        scanned = rest;
      case 'unwind_protect_cleanup'
        raw(end + 1) = struct ('line', st.line, 'what', word, 'guarded', false, 'fn', 0);
        scanned = '';
    end
    if isempty (stack) && is_script && seen_function_end && ~strcmp (word, 'function') ...
        && ~any (strcmp (word, {'end', 'endfunction'}))
      raw(end + 1) = struct ('line', st.line, 'what', 'script code after a local function', ...
                             'guarded', false, 'fn', 0);
    end
    % A variable that holds the test.
    assigned = regexp (code, ['^(\w+)\s*=\s*(.*' guard '.*)$'], 'tokens', 'once');
    if ~isempty (assigned) && isempty (strfind (assigned{2}, '||')) ...
        && isempty (regexp (assigned{2}, ['[~!]\s*' guard], 'once'))
      guard_vars{end + 1} = assigned{1};
    end
    % Names the statement assigns are variables of its function from here on.
    targets = regexp (code, '^(?:for\s+)?(\w+)\s*(?:\([^=]*\))?\s*=(?!=)', 'tokens', 'once');
    outputs = regexp (code, '^\[([^]]*)\]\s*=(?!=)', 'tokens', 'once');
    if ~isempty (outputs)
      targets = regexp (outputs{1}, '\w+', 'match');
    end
    variables{fn + 1} = [variables{fn + 1}, targets];
    for part = {scanned, scanned_guarded; inside_guard, true}
      [syntax, calls, used] = code_findings (part{1}, setdiff (names, variables{fn + 1}));
      for f = syntax
        raw(end + 1) = struct ('line', st.line, 'what', f{1}, 'guarded', false, 'fn', 0);
      end
      for f = calls
        raw(end + 1) = struct ('line', st.line, 'what', f{1}, 'guarded', inside_guard || part{2}, 'fn', fn);
      end
      for u = used
        refs(end + 1) = struct ('name', u{1}, 'guarded', inside_guard || part{2}, 'fn', fn);
      end
    end
  end

  % Local functions named only where Octave runs are Octave-only whole;
  % the file's first function never is.
  changed = true;
  while changed
    changed = false;
    for f = 2:numel (functions)
      if functions(f).octave_only || isempty (functions(f).name)
        continue;
      end
      mine = refs(strcmp ({refs.name}, functions(f).name) & [refs.fn] ~= f);
      outside = ~[mine.guarded] & ~arrayfun (@(r) r.fn > 0 && functions(r.fn).octave_only, mine);
      if ~isempty (mine) && ~any (outside)
        functions(f).octave_only = true;
        changed = true;
      end
    end
  end
  for k = 1:numel (raw)
    r = raw(k);
    if ~r.guarded && ~(r.fn > 0 && functions(r.fn).octave_only)
      findings(end + 1) = struct ('line', r.line, 'what', r.what);
    end
  end
end

function [syntax, calls, used] = code_findings (code, names)
  % Octave-only operators and calls in one statement's code (strings and
  % comments taken out), and every name it uses.
  syntax = {};
  calls = {};
  used = regexp (code, '(?<![\w.])[A-Za-z_]\w*', 'match');
  operators = {'!=', '!=';  '(?<![=~<>!])!(?!=)', '! for not'; '\*\*', '**'; '\+\+|--', '++ or --';
               '(?<![=~<>!])[-+*/^|&]=(?!=)', 'an assignment operator (+=, -=, ...)';
               '\)[({]', 'indexing of a call''s result'};
  for k = 1:rows (operators)
    if ~isempty (regexp (code, operators{k, 1}, 'once'))
      syntax{end + 1} = operators{k, 2};
    end
  end
  for u = unique (used)
    if any (strcmp (u{1}, names)) || ~isempty (regexp (u{1}, '^__\w+__$', 'once'))
      calls{end + 1} = ['Octave-only ' u{1}];
    end
  end
end

function [this, later, before, after] = condition_guard (condition, guard)
  % this: the condition holds only in Octave (a conjunction holding the
  % test); later: the branches after it run only in Octave (a disjunct is
  % the negated test).  before and after: the condition's text up to the
  % test and after it, the latter evaluated only in Octave when this.
  disjuncts = strtrim (strsplit (condition, '||'));
  negated = ['^\(?\s*[~!]\s*\(?\s*' guard '\s*\)?\s*\)?$'];
  later = any (~cellfun (@isempty, regexp (disjuncts, negated, 'once')));
  at = [];
  for start = strfind (condition, guard)
    if isempty (regexp (condition(1:start-1), '[~!]\s*$', 'once'))
      at = start;
      break;
    end
  end
  this = numel (disjuncts) == 1 && ~isempty (at);
  before = condition;
  after = '';
  if this
    before = condition(1:at-1);
    after = condition(at+numel (guard):end);
  end
end

function statements = split_statements (text, guard)
  % The statements of text, each with its line, its code (strings
  % replaced by '', comments and continuations dropped, the Octave test
  % replaced by guard) and the Octave-only syntax the reading met.
  lines = regexp (text, '\r?\n', 'split');
  test = 'exist\s*\(\s*([''"])OCTAVE_VERSION\1\s*,\s*([''"])builtin\2\s*\)';
  statements = struct ('line', {}, 'code', {}, 'syntax', {});
  code = '';
  syntax = {};
  first = 0;
  depth = 0;
  in_block_comment = false;
  for n = 1:numel (lines)
    line = lines{n};
    if ~isempty (regexp (line, '^%!', 'once'))
      continue;
    end
    if ~isempty (regexp (line, '^\s*%\{\s*$', 'once'))
      in_block_comment = true;
      continue;
    end
    if in_block_comment
      in_block_comment = isempty (regexp (line, '^\s*%\}\s*$', 'once'));
      continue;
    end
    line = regexprep (line, test, guard);
    if first == 0
      first = n;
    end
    [text_of_line, continued, met] = read_line (line);
    syntax = [syntax, met];
    % Statements end at ; and , outside brackets, and at the line's end.
    k = 1;
    while k <= numel (text_of_line)
      c = text_of_line(k);
      if any (c == '([{')
        depth = depth + 1;
      elseif any (c == ')]}')
        depth = max (depth - 1, 0);
      end
      if depth == 0 && any (c == ',;')
        statements(end + 1) = struct ('line', first, 'code', code, 'syntax', {syntax});
        code = '';
        syntax = {};
      else
        code(end + 1) = c;
      end
      k = k + 1;
    end
    if continued
      code(end + 1) = ' ';
    else
      statements(end + 1) = struct ('line', first, 'code', code, 'syntax', {syntax});
      code = '';
      syntax = {};
      first = 0;
      depth = 0;
    end
  end
end

function [out, continued, met] = read_line (line)
  % One line as code: strings become '', a comment or continuation ends it.
  out = '';
  continued = false;
  met = {};
  k = 1;
  while k <= numel (line)
    c = line(k);
    if c == '%'
      break;
    elseif c == '#'
      met{end + 1} = '# comment';
      break;
    elseif k + 2 <= numel (line) && strcmp (line(k:k+2), '...')
      continued = true;
      break;
    elseif c == '"' || (c == '''' && starts_string (out))
      closing = k + 1;
      while closing <= numel (line)
        if line(closing) == c
          if closing < numel (line) && line(closing + 1) == c
            closing = closing + 2;
            continue;
          end
          break;
        end
        if c == '"' && line(closing) == '\'
          met{end + 1} = 'a backslash escape in a double-quoted string';
        end
        closing = closing + 1;
      end
      out = [out ''''''];
      k = closing + 1;
      continue;
    end
    out(end + 1) = c;
    k = k + 1;
  end
end

function yes = starts_string (before)
  % A quote right after a name, a closing bracket, a dot or another quote
  % is a transpose; anywhere else it opens a string.
  yes = isempty (before) || isempty (regexp (before(end), '[\w)\]}.'']', 'once'));
end

function names = octave_only_names ()
  % Functions and variables of Octave that MATLAB does not have.
  names = {'nproc', 'pkg', 'parcellfun', 'pararrayfun', 'parcellfun_set_nproc', 'netcellfun', ...
           'pconnect', 'pserver', 'graphics_toolkit', 'available_graphics_toolkits', ...
           'octave_config_info', 'ostrsplit', 'EXEC_PATH', 'OCTAVE_HOME', 'OCTAVE_VERSION', ...
           'mkoctfile', 'printf', 'puts', 'fputs', 'fdisp', 'fflush', 'stdout', 'stderr', ...
           'rows', 'columns', 'is_function_handle', 'isargout', 'print_usage', 'nthargout', ...
           'confirm_recursive_rmdir', 'canonicalize_file_name', 'make_absolute_filename', ...
           'is_absolute_filename', 'file_in_loadpath', 'file_in_path', 'unlink', 'glob', ...
           'cstrcat', 'postpad', 'prepad', 'merge', 'ifelse', 'lookup', 'waitpid', 'fork', ...
           'popen', 'pclose', 'dup2', 'getpid', 'putenv', 'unsetenv', 'argv', 'program_name', ...
           'time', 'usleep', 'kbhit', 'sizeof', 'fskipl', 'isfigure', 'isaxes', 'viridis', ...
           'cubehelix', 'page_screen_output', 'page_output_immediately', 'P_tmpdir'};
end
