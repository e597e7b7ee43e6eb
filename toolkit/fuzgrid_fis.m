function fuzgrid_fis (filename, GamaMax, TetaMax, DeltawMax, varargin)
% FUZGRID_FIS  Write FUZGRID's controller as a .fis or .fll fuzzy toolbox file.
%
%   fuzgrid_fis (FILENAME, GamaMax, TetaMax, DeltawMax)
%   fuzgrid_fis (FILENAME, GamaMax, TetaMax, DeltawMax, 'format', 'fll')
%
%   Writes the controller that 'FUZGRID GamaMax TetaMax DeltawMax' tabulates
%   into LUT1.MAT, with the same three scales, as a text file that a fuzzy
%   toolbox reads: a .fis file (Octave's fuzzy-logic-toolkit and MATLAB's
%   fuzzy toolbox, readfis and evalfis), or with 'format', 'fll' a file in
%   fuzzylite's language (fl::FllImporter).  Without the option the format
%   follows FILENAME: .fll (in any case) for fuzzylite's, any other name
%   for .fis.  An existing file is replaced.
%
%   Variables and units (each value in the unit of its scale):
%     Gama    input 1, range [-|GamaMax|, |GamaMax|]; in the wall-following
%             example the distance error Range - d_set, metres
%     Teta    input 2, range [-|TetaMax|, |TetaMax|]; in the example the
%             angle of the wall to the heading, radians
%     Deltaw  output, FUZGRID's centroid times DeltawMax; in the example the
%             drive difference u1 - u_base = u_base - u2, volts
%
%   Each variable carries FUZGRID's seven sets, named by their place in the
%   variable's own units from the most negative: NB NM NS ZE PS PM PB.  With
%   a scale S their break points are the multiples of |S|/3 (the thirds are
%   the doubles 1/3 and 2/3 times |S|):
%     NB          shoulder, grade 1 up to -|S|, falling to 0 at -2|S|/3
%     NM .. PM    triangles one third of |S| wide on each side, so each
%                 rises and falls with slope 3/|S|, peak at -2|S|/3 .. 2|S|/3
%     PB          shoulder, rising from 0 at 2|S|/3 to 1 at |S|
%   FUZGRID names the same sets by labels 3 .. -3: with a positive scale
%   label 3 is NB, label 0 is ZE and label -3 is PB; a negative scale
%   mirrors the sets, so label 3 is PB.  The input shoulders stay at grade 1
%   beyond the range (.fis: trapmf parameters -Inf -realmax and realmax Inf;
%   .fll: Ramp terms), as FUZGRID's do, so an input outside the range gives
%   the output at the nearest end of the range.  Octave's evalfis refuses
%   inputs outside the range: clamp them first, for example
%   min (max (Gama, -abs (GamaMax)), abs (GamaMax)), which gives FUZGRID's
%   output; MATLAB's evalfis clamps them itself; fuzzylite takes them as
%   they are.
%
%   Rules: all 49 pairs of input sets, 'if Gama is A and Teta is B then
%   Deltaw is C', with FUZGRID's rule grid (its consequent label is the mean
%   of the two antecedent labels rounded half away from zero).  Minimum for
%   'and' and for implication, maximum for aggregation, centroid.
%
%   The centroid of FUZGRID samples its output universe at 21 points, from
%   -|DeltawMax| to |DeltawMax| in steps of |DeltawMax|/10.
%     .fis: the output range is widened by one step on each side, to
%       [-1.1 |DeltawMax|, 1.1 |DeltawMax|], and the output shoulders fall
%       to 0 at these ends.  Give evalfis 23 points:
%         fis = readfis (FILENAME);
%         Deltaw = evalfis ([Gama Teta], fis, 23);
%       Its 23 samples are then the 21 points plus the two ends, where every
%       output set has grade 0, so the trapezoid rule the toolboxes
%       integrate with gives FUZGRID's centroid.  Any other number of points
%       gives a different controller.
%     .fll: the output range is [-1.05 |DeltawMax|, 1.05 |DeltawMax|] with
%       'defuzzifier: Centroid 21'; fuzzylite's midpoint rule then samples
%       exactly the 21 points.  fuzzylite compares numbers to within its
%       machine epsilon (1e-6 by default): for scales below about 1e-4 call
%       fl::fuzzylite::setMachEps with a smaller value.
%   A zero DeltawMax, for which FUZGRID's table is all zeros, gives an
%   output over the range [-1.1, 1.1] (.fll [-1.05, 1.05]) in which every
%   set is the triangle [-1 0 1]; every input then gives 0, to within
%   rounding.
%
%   A zero GamaMax (or TetaMax) makes every Gama of FUZGRID's grid 0 and
%   its normalised value not-a-number, which FUZGRID grades 1 in its label
%   3 and 0 in every other set.  The input's range is then [0, 0]; its set
%   NB has grade 1 at 0 and the other six grade 0 there (nominal triangles
%   beyond the range, at 1 .. 6).  Octave's evalfis refuses any other input,
%   MATLAB's clamps it to 0, and the .fll file locks the range, so fuzzylite
%   clamps it too; FUZGRID itself would grade a non-zero input with a zero
%   scale as an infinity.
%
%   The scales must be finite real numbers.  Not-a-number inputs are not
%   reproduced: FUZGRID grades them as its label 3, the toolboxes do not.
%   Numbers are written with 17 significant digits, so they read back as
%   the same doubles.
%
%   Example:
%     fuzgrid_fis ('fuzgrid.fis', 1, 1, 1);
%     fis = readfis ('fuzgrid.fis');      % pkg load fuzzy-logic-toolkit first
%     evalfis ([0 -1], fis, 23)           % -73/110, as FUZGRID's table
%
%   See also plot_table.

  if nargin < 4
    error ('fuzgrid_fis:nargin', 'fuzgrid_fis: needs FILENAME, GamaMax, TetaMax and DeltawMax');
  end
  format = output_format (filename, varargin);
  check_input (filename, GamaMax, TetaMax, DeltawMax);
  names = {'NB', 'NM', 'NS', 'ZE', 'PS', 'PM', 'PB'};
  rules = rule_sets (GamaMax, TetaMax, DeltawMax);

  [fid, msg] = fopen (filename, 'w');
  if fid < 0
    error ('fuzgrid_fis:open', 'fuzgrid_fis: cannot open %s for writing: %s', filename, msg);
  end
  vars = variables (GamaMax, TetaMax, DeltawMax, format);
  try
    if strcmp (format, 'fis')
      write_fis (fid, names, vars, rules);
    else
      write_fll (fid, names, vars, rules);
    end
  catch err
    fclose (fid);
    rethrow (err);
  end
  if fclose (fid) ~= 0
    error ('fuzgrid_fis:write', 'fuzgrid_fis: cannot write %s', filename);
  end
end

function format = output_format (filename, options)
  % The value of the one option, 'format': 'fis' or 'fll'; by default 'fll'
  % for a FILENAME ending in .fll, else 'fis'.
  format = 'fis';
  if ischar (filename) && numel (filename) >= 4 && strcmpi (filename(end - 3:end), '.fll')
    format = 'fll';
  end
  if mod (numel (options), 2) ~= 0
    error ('fuzgrid_fis:input', 'fuzgrid_fis: options come in name, value pairs');
  end
  for k = 1:2:numel (options)
    if ~ischar (options{k}) || ~strcmpi (options{k}, 'format')
      error ('fuzgrid_fis:input', 'fuzgrid_fis: the only option is ''format''');
    end
    value = options{k + 1};
    if ~ischar (value) || ~any (strcmpi (value, {'fis', 'fll'}))
      error ('fuzgrid_fis:input', 'fuzgrid_fis: format must be ''fis'' or ''fll''');
    end
    format = lower (value);
  end
end

function check_input (filename, GamaMax, TetaMax, DeltawMax)
  if ~ischar (filename) || isempty (filename) || size (filename, 1) ~= 1
    error ('fuzgrid_fis:input', 'fuzgrid_fis: FILENAME must be a non-empty character row');
  end
  if ~is_finite_scalar (GamaMax) || ~is_finite_scalar (TetaMax) || ~is_finite_scalar (DeltawMax)
    error ('fuzgrid_fis:input', 'fuzgrid_fis: GamaMax, TetaMax and DeltawMax must be finite real scalars');
  end
end

function ok = is_finite_scalar (x)
  ok = isnumeric (x) && isreal (x) && isscalar (x) && isfinite (x);
end

function rules = rule_sets (GamaMax, TetaMax, DeltawMax)
  % One row per rule, FUZGRID's order (Teta label fastest): the indices
  % (1 = NB .. 7 = PB) of the Gama set, the Teta set and the Deltaw set.
  rules = zeros (49, 3);
  for i = 0:48
    gama = -3 + floor (i / 7);
    teta = -3 + mod (i, 7);
    deltaw = round ((gama + teta) / 2);       % half away from zero
    rules(i + 1, :) = [set_of_label(gama, GamaMax), set_of_label(teta, TetaMax), ...
                       set_of_label(deltaw, DeltawMax)];
  end
end

function m = set_of_label (label, scale)
  % FUZGRID's label L sits at -L/3 of the scale, so at -L/3 * scale in the
  % variable's units: a positive scale puts label 3 first (NB), a negative
  % one last.  With a zero scale every set is the same.
  if scale < 0
    m = 4 + label;
  else
    m = 4 - label;
  end
end

function P = knots (scale)
  % The seven break points -|S|, -2|S|/3 .. 2|S|/3, |S|, with FUZGRID's
  % thirds (the doubles 1/3 and 2/3) multiplied by the scale.
  P = [-1, -2 / 3, -1 / 3, 0, 1 / 3, 2 / 3, 1] * abs (scale);
end

function write_fis (fid, names, vars, rules)
  fprintf (fid, '[System]\n');
  fprintf (fid, 'Name=''FUZGRID''\n');
  fprintf (fid, 'Type=''mamdani''\n');
  fprintf (fid, 'Version=2.0\n');
  fprintf (fid, 'NumInputs=2\n');
  fprintf (fid, 'NumOutputs=1\n');
  fprintf (fid, 'NumRules=49\n');
  fprintf (fid, 'AndMethod=''min''\n');
  fprintf (fid, 'OrMethod=''max''\n');
  fprintf (fid, 'ImpMethod=''min''\n');
  fprintf (fid, 'AggMethod=''max''\n');
  fprintf (fid, 'DefuzzMethod=''centroid''\n');
  headers = {'[Input1]', '[Input2]', '[Output1]'};
  for k = 1:3
    write_fis_variable (fid, headers{k}, vars(k), names);
  end
  fprintf (fid, '\n[Rules]\n');
  fprintf (fid, '%d %d, %d (1) : 1\n', rules');
end

function vars = variables (GamaMax, TetaMax, DeltawMax, format)
  % The two inputs and the output in the file's order: name, range, and the
  % type and parameters of each of the seven sets (NB .. PB).
  % lock: the .fll input clamps its values to the range (a zero scale).
  vars = struct ('name', {'Gama', 'Teta', 'Deltaw'}, 'range', [], 'types', [], 'params', [], ...
                 'lock', {GamaMax == 0, TetaMax == 0, false});
  [vars(1).range, vars(1).types, vars(1).params] = input_sets (GamaMax, format);
  [vars(2).range, vars(2).types, vars(2).params] = input_sets (TetaMax, format);
  [vars(3).range, vars(3).types, vars(3).params] = output_sets (DeltawMax, format);
end

function types = set_types (format)
  % The shoulders' and the triangles' type names of the format.
  if strcmp (format, 'fis')
    types = [{'trapmf'}, repmat({'trimf'}, 1, 5), {'trapmf'}];
  else
    types = [{'Ramp'}, repmat({'Triangle'}, 1, 5), {'Ramp'}];
  end
end

function [range, types, params] = input_sets (scale, format)
  % The input shoulders keep grade 1 beyond the range, as FUZGRID's do.
  types = set_types (format);
  if scale == 0
    [range, types, params] = zero_scale_input_sets (format);
    return;
  end
  P = knots (scale);
  range = [P(1), P(7)];
  params = triangles (P);
  if strcmp (format, 'fis')
    params{1} = [-Inf, -realmax, P(1), P(2)];
    params{7} = [P(6), P(7), realmax, Inf];
  else
    params{1} = [P(2), P(1)];
    params{7} = [P(6), P(7)];
  end
end

function [range, types, params] = zero_scale_input_sets (format)
  % The only input is 0, where FUZGRID's normalised input is not-a-number:
  % grade 1 in NB (its label 3) and 0 in the others, triangles at 1 .. 6.
  range = [0, 0];
  types = set_types (format);
  types(2:7) = types(2);
  params = triangles (0:6);
  params{7} = [5, 6, 7];
  if strcmp (format, 'fis')
    params{1} = [-2, -1, 0, 1];
  else
    params{1} = [1, 0];
  end
end

function [range, types, params] = output_sets (scale, format)
  % .fis: the range reaches one sample step (a tenth of the scale) beyond
  % the output universe and the shoulders fall to 0 at its ends, so the
  % trapezoid rule's halved end samples weigh nothing.  .fll: half a step
  % beyond on each side, so the midpoints of 21 equal divisions of the range
  % are the 21 sample points.  A zero scale makes every set the same
  % triangle about 0 over a nominal range: the centroid is 0 whatever fires.
  if strcmp (format, 'fis')
    reach = 1.1;
  else
    reach = 1.05;
  end
  types = set_types (format);
  if scale == 0
    range = [-reach, reach];
    types(:) = types(2);
    params = repmat ({[-1, 0, 1]}, 1, 7);
    return;
  end
  P = knots (scale);
  range = [-reach, reach] * abs (scale);
  params = triangles (P);
  if strcmp (format, 'fis')
    params{1} = [range(1), P(1), P(1), P(2)];
    params{7} = [P(6), P(7), P(7), range(2)];
  else
    params{1} = [P(2), P(1)];
    params{7} = [P(6), P(7)];
  end
end

function params = triangles (P)
  % The triangle of each break point with its two neighbours (the first and
  % last entries are left for the shoulders).
  params = cell (1, 7);
  for m = 2:6
    params{m} = P(m - 1:m + 1);
  end
end

function write_fis_variable (fid, header, var, names)
  fprintf (fid, '\n%s\n', header);
  fprintf (fid, 'Name=''%s''\n', var.name);
  fprintf (fid, 'Range=[%s]\n', number_list (var.range));
  fprintf (fid, 'NumMFs=7\n');
  for m = 1:7
    fprintf (fid, 'MF%d=''%s'':''%s'',[%s]\n', m, names{m}, var.types{m}, number_list (var.params{m}));
  end
end

function write_fll (fid, names, vars, rules)
  fprintf (fid, 'Engine: FUZGRID\n');
  kinds = {'InputVariable', 'InputVariable', 'OutputVariable'};
  for k = 1:3
    write_fll_variable (fid, kinds{k}, vars(k), names);
  end
  fprintf (fid, 'RuleBlock: rules\n');
  fprintf (fid, '  enabled: true\n');
  fprintf (fid, '  conjunction: Minimum\n');
  fprintf (fid, '  disjunction: Maximum\n');
  fprintf (fid, '  implication: Minimum\n');
  fprintf (fid, '  activation: General\n');
  for i = 1:size (rules, 1)
    fprintf (fid, '  rule: if Gama is %s and Teta is %s then Deltaw is %s\n', ...
             names{rules(i, 1)}, names{rules(i, 2)}, names{rules(i, 3)});
  end
end

function write_fll_variable (fid, kind, var, names)
  fprintf (fid, '%s: %s\n', kind, var.name);
  fprintf (fid, '  enabled: true\n');
  fprintf (fid, '  range: %s\n', number_list (var.range));
  fprintf (fid, '  lock-range: %s\n', mat2str (var.lock));
  if strcmp (kind, 'OutputVariable')
    fprintf (fid, '  aggregation: Maximum\n');
    fprintf (fid, '  defuzzifier: Centroid 21\n');
    fprintf (fid, '  default: nan\n');
    fprintf (fid, '  lock-previous: false\n');
  end
  for m = 1:7
    fprintf (fid, '  term: %s %s %s\n', names{m}, var.types{m}, number_list (var.params{m}));
  end
end

function text = number_list (values)
  % 17 significant digits: every double reads back as itself.
  text = strtrim (sprintf ('%.17g ', values));
end

%!testif ; ~isempty (pkg ('list', 'fuzzy-logic-toolkit'))
%! % FUZGRID's documented values at the scales 1 1 1, and mirrored by a
%! % negative DeltawMax (the input scales do not matter beyond rounding).
%! % Without the fuzzy-logic-toolkit the test runner counts it as skipped;
%! % the project's own tests of the .fis file need the toolkit.
%! pkg load fuzzy-logic-toolkit
%! cases = {[1, 1, 1], [-1 -1; 0 -1; -0.5 -0.5; 1 1], [-101/110; -73/110; -0.5; 101/110];
%!          [-0.2, 0.5, -3], [0.2 -0.5; 0 -0.5], 3 * [101/110; 73/110]};
%! for k = 1:size (cases, 1)
%!   file = [tempname() '.fis'];
%!   scales = cases{k, 1};
%!   fuzgrid_fis (file, scales(1), scales(2), scales(3));
%!   fis = readfis (file);
%!   delete (file);
%!   assert (evalfis (cases{k, 2}, fis, 23), cases{k, 3}, 1e-12);
%! end
%!test
%! % The .fll text: three variables, the 21-point centroid, 49 rules; the
%! % same text when the file's name asks for it.
%! file = [tempname() '.txt'];
%! fuzgrid_fis (file, 1, 1, 2, 'format', 'fll');
%! text = fileread (file);
%! delete (file);
%! file = [tempname() '.FLL'];
%! fuzgrid_fis (file, 1, 1, 2);
%! assert (fileread (file), text);
%! delete (file);
%! assert (numel (strfind (text, 'Variable: ')), 3);
%! assert (numel (strfind (text, 'defuzzifier: Centroid 21')), 1);
%! assert (numel (strfind (text, '  rule: if Gama is ')), 49);
%! assert (~isempty (strfind (text, 'range: -2.1000000000000001 2.1000000000000001')));
%!error <must be finite real scalars> fuzgrid_fis (tempname (), Inf, 1, 1)
%!error <needs FILENAME> fuzgrid_fis ('x.fis', 1, 1)
%!error <format must be> fuzgrid_fis (tempname (), 1, 1, 1, 'format', 'xml')
