% Every error of velostep, rangepair, lut_lookup and wall_loop can be caught by its identifier:
% for a table of bad calls, err.identifier and err.message (Octave puts
% "<name>: " before a MEX file's text) are checked exactly, and Octave keeps
% running after each.  Each call goes through a helper that asks for the
% number of outputs its name ends in.
1; % a script, not a function file: the helpers below are local to it

function check_error (call, identifier, message, what)
  try
    call ();
  catch err
    if (! strcmp (err.identifier, identifier))
      error ("test_error_identifiers: %s: identifier \"%s\", wanted \"%s\"", what, err.identifier, identifier);
    end
    if (! strcmp (err.message, message))
      error ("test_error_identifiers: %s: message \"%s\", wanted \"%s\"", what, err.message, message);
    end
    return;
  end
  error ("test_error_identifiers: %s: no error", what);
end

function velostep_0 (varargin)
  velostep (varargin{:});
end

function velostep_1 (varargin)
  x = velostep (varargin{:});
end

function velostep_2 (varargin)
  [a, b] = velostep (varargin{:});
end

function lut_lookup_2 (varargin)
  [a, b] = lut_lookup (varargin{:});
end

function wall_loop_1 (varargin)
  log = wall_loop (varargin{:});
end

function wall_loop_4 (varargin)
  [a, b, c, d] = wall_loop (varargin{:});
end

function rangepair_1 (varargin)
  r = rangepair (varargin{:});
end

function rangepair_3 (varargin)
  [r, a, v] = rangepair (varargin{:});
end

X = zeros (7, 1);
P = [0.05 0.05 0.3 0.02 0.03 0.03 10 0.001 1 0.01 0.002 0.001 4 0.3];
singular = P;
singular([1 10]) = 0; % the first column of the mass matrix is zero
% wall_loop's inputs: ten periods in a room of one wall.
loop = {X, P, 0.01, 10, [-10 2 10 2], [], 3, 0.5, 5, ones(41), 0.3, 0.1, 0.2, 1, 0.5, 10};
nargin_v = "velostep: Sao necessarias 5 variaves de entrada.";
nargout_v = "velostep: E necessaria 1 variavel de saida.";
cases = {
  @() velostep_1 (X, P, 1, 1),                 "velostep:nargin",  nargin_v,                                 "velostep, four inputs"
  @() velostep_0 (X, P, 1, 1, 0.01, 2),      "velostep:nargin",  nargin_v,                                 "velostep, six inputs and no output"
  @() velostep_0 (X, P, 1, 1, 0.01),         "velostep:nargout", nargout_v,                                "velostep as a statement"
  @() velostep_2 (X, P, 1, 1, 0.01),         "velostep:nargout", nargout_v,                                "velostep, two outputs"
  @() velostep_1 (X(1:6), P, 1, 1, 0.01),      "velostep:input",   "velostep: A entrada 1 (X) deve ter ao menos 7 elementos.", "velostep, a short X"
  @() velostep_1 (X, single (P), 1, 1, 0.01),  "velostep:input",   "velostep: A entrada 2 (P) deve ser double, real e nao esparsa.", "velostep, single P"
  @() velostep_1 (X, P, 1i, 1, 0.01),          "velostep:input",   "velostep: A entrada 3 (u1) deve ser double, real e nao esparsa.", "velostep, complex u1"
  @() velostep_1 (X, P, 1, 1, []),             "velostep:input",   "velostep: A entrada 5 (T) deve ter ao menos um elemento.", "velostep, an empty T"
  @() velostep_1 (X, singular, 1, 1, 0.01),    "velostep:numbra",  "velostep: Aborting...",                  "velostep, a singular mass matrix"
  @() rangepair_3 (0, 0, 0, [], [], 3, 0.5), "rangepair:nargin", "rangepair: Sao necessarias 8 variaves de entrada.", "rangepair, seven inputs"
  @() rangepair_1 (0, 0, 0, [], [], 3, 0.5, 5), "rangepair:nargout", "rangepair: Sao necessarias 3 variaves de saida.", "rangepair, one output"
  @() rangepair_3 (0, 0, "a", [], [], 3, 0.5, 5), "rangepair:input", "rangepair: A entrada 3 (theta) deve ser double, real e nao esparsa.", "rangepair, a char theta"
  @() rangepair_3 (0, 0, 0, [0 0 1], [], 3, 0.5, 5), "rangepair:input", "rangepair: A entrada 4 (Walls) deve ter ao menos 4 colunas.", "rangepair, walls of three columns"
  @() rangepair_3 (0, 0, 0, [], ones (21, 5), 3, 0.5, 5), "rangepair:input", "rangepair: A entrada 5 (Arcs) deve ter no maximo 20 linhas.", "rangepair, 21 arcs"
  @() rangepair_3 (0, 0, 0, [], [], sparse (3), 0.5, 5), "rangepair:input", "rangepair: A entrada 6 (RangeLimit) deve ser double, real e nao esparsa.", "rangepair, a sparse RangeLimit"
  @() rangepair_3 (0, 0, 0, [], [], 3, 0.5, zeros (1, 0)), "rangepair:input", "rangepair: A entrada 8 (Reach) deve ter ao menos um elemento.", "rangepair, an empty Reach"
  @() lut_lookup (ones (3), 0, 0, 1),       "lut_lookup:nargin", "lut_lookup: Sao necessarias 5 variaves de entrada.", "lut_lookup, four inputs"
  @() lut_lookup_2 (ones (3), 0, 0, 1, 1),  "lut_lookup:nargout", "lut_lookup: E necessaria 1 variavel de saida.", "lut_lookup, two outputs"
  @() lut_lookup (ones (3, 2), 0, 0, 1, 1), "lut_lookup:input", "lut_lookup: A entrada 1 (LUT) deve ter ao menos tantas colunas quanto linhas.", "lut_lookup, a table of two columns"
  @() wall_loop_1 (X, P),                   "wall_loop:nargin", "wall_loop: Sao necessarias de 16 a 20 variaves de entrada.", "wall_loop, two inputs"
  @() wall_loop_4 (loop{:}),                "wall_loop:nargout", "wall_loop: Sao permitidas no maximo 3 variaves de saida.", "wall_loop, four outputs"
  @() wall_loop_1 (loop{1:3}, 2.5, loop{5:end}), "wall_loop:input", "wall_loop: A entrada 4 (steps) deve ser um inteiro de 0 a 2147483647.", "wall_loop, 2.5 steps"
  @() wall_loop_1 (X, singular, loop{3:end}), "velostep:numbra", "wall_loop: Aborting...", "wall_loop, a singular mass matrix"
};
for k = 1:rows (cases)
  check_error (cases{k, :});
end

% Octave is still running, and both functions still work.
[r, a, v] = rangepair (0, 0, 0, [-10 2 10 2], [], 3, 0.5, 5);
if (! isequal ([r a v], [2 0 1]))
  error ("test_error_identifiers: rangepair after the errors");
end
if (! isequal (velostep (X, P, 0, 0, 0), X))
  error ("test_error_identifiers: velostep after the errors");
end
printf ("test_error_identifiers: %d bad calls, each with its identifier and message\n", rows (cases));
