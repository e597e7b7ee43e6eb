% Every error of velostep, rangepair, lut_lookup and wall_loop can be caught by its identifier:
% for a table of bad calls, err.identifier and err.message (Octave puts
% "<name>: " before a MEX file's text) are checked exactly by expect_error,
% and Octave keeps running after each.  Each row: the function, the number
% of outputs asked for, identifier, message, what the row shows, inputs.

X = zeros (7, 1);
P = robot_params ('test');
singular = P;
singular([1 10]) = 0; % the first column of the mass matrix is zero
% wall_loop's inputs: ten periods in a room of one wall.
loop = {X, P, 0.01, 10, [-10 2 10 2], [], 3, 0.5, 5, ones(41), 0.3, 0.1, 0.2, 1, 0.5, 10};
nargin_v = "velostep: Sao necessarias 5 variaves de entrada.";
nargout_v = "velostep: E necessaria 1 variavel de saida.";
cases = {
  @velostep, 1, "velostep:nargin", nargin_v, "velostep, four inputs", {X, P, 1, 1}
  @velostep, 0, "velostep:nargin", nargin_v, "velostep, six inputs and no output", {X, P, 1, 1, 0.01, 2}
  @velostep, 0, "velostep:nargout", nargout_v, "velostep as a statement", {X, P, 1, 1, 0.01}
  @velostep, 2, "velostep:nargout", nargout_v, "velostep, two outputs", {X, P, 1, 1, 0.01}
  @velostep, 1, "velostep:input", "velostep: A entrada 1 (X) deve ter ao menos 7 elementos.", "velostep, a short X", {X(1:6), P, 1, 1, 0.01}
  @velostep, 1, "velostep:input", "velostep: A entrada 2 (P) deve ser double, real e nao esparsa.", "velostep, single P", {X, single(P), 1, 1, 0.01}
  @velostep, 1, "velostep:input", "velostep: A entrada 3 (u1) deve ser double, real e nao esparsa.", "velostep, complex u1", {X, P, 1i, 1, 0.01}
  @velostep, 1, "velostep:input", "velostep: A entrada 5 (T) deve ter ao menos um elemento.", "velostep, an empty T", {X, P, 1, 1, []}
  @velostep, 1, "velostep:numbra", "velostep: Aborting...", "velostep, a singular mass matrix", {X, singular, 1, 1, 0.01}
  @rangepair, 3, "rangepair:nargin", "rangepair: Sao necessarias 8 variaves de entrada.", "rangepair, seven inputs", {0, 0, 0, [], [], 3, 0.5}
  @rangepair, 1, "rangepair:nargout", "rangepair: Sao necessarias 3 variaves de saida.", "rangepair, one output", {0, 0, 0, [], [], 3, 0.5, 5}
  @rangepair, 3, "rangepair:input", "rangepair: A entrada 3 (theta) deve ser double, real e nao esparsa.", "rangepair, a char theta", {0, 0, "a", [], [], 3, 0.5, 5}
  @rangepair, 3, "rangepair:input", "rangepair: A entrada 4 (Walls) deve ter ao menos 4 colunas.", "rangepair, walls of three columns", {0, 0, 0, [0 0 1], [], 3, 0.5, 5}
  @rangepair, 3, "rangepair:input", "rangepair: A entrada 5 (Arcs) deve ter no maximo 20 linhas.", "rangepair, 21 arcs", {0, 0, 0, [], ones(21, 5), 3, 0.5, 5}
  @rangepair, 3, "rangepair:input", "rangepair: A entrada 6 (RangeLimit) deve ser double, real e nao esparsa.", "rangepair, a sparse RangeLimit", {0, 0, 0, [], [], sparse(3), 0.5, 5}
  @rangepair, 3, "rangepair:input", "rangepair: A entrada 8 (Reach) deve ter ao menos um elemento.", "rangepair, an empty Reach", {0, 0, 0, [], [], 3, 0.5, zeros(1, 0)}
  @lut_lookup, 0, "lut_lookup:nargin", "lut_lookup: Sao necessarias 5 variaves de entrada.", "lut_lookup, four inputs", {ones(3), 0, 0, 1}
  @lut_lookup, 2, "lut_lookup:nargout", "lut_lookup: E necessaria 1 variavel de saida.", "lut_lookup, two outputs", {ones(3), 0, 0, 1, 1}
  @lut_lookup, 0, "lut_lookup:input", "lut_lookup: A entrada 1 (LUT) deve ter ao menos tantas colunas quanto linhas.", "lut_lookup, a table of two columns", {ones(3, 2), 0, 0, 1, 1}
  @wall_loop, 1, "wall_loop:nargin", "wall_loop: Sao necessarias de 16 a 20 variaves de entrada.", "wall_loop, two inputs", {X, P}
  @wall_loop, 4, "wall_loop:nargout", "wall_loop: Sao permitidas no maximo 3 variaves de saida.", "wall_loop, four outputs", {loop{:}}
  @wall_loop, 1, "wall_loop:input", "wall_loop: A entrada 4 (steps) deve ser um inteiro de 0 a 2147483647.", "wall_loop, 2.5 steps", {loop{1:3}, 2.5, loop{5:end}}
  @wall_loop, 1, "wall_loop:numbra", "wall_loop: Aborting...", "wall_loop, a singular mass matrix", {X, singular, loop{3:end}}
};
for k = 1:rows (cases)
  try
    expect_error (cases{k, 1:4}, cases{k, 6}{:});
  catch err
    error ("test_error_identifiers: %s: %s", cases{k, 5}, err.message);
  end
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
