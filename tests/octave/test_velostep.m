1; % velostep in Octave: a short simulation loop against known states, the
   % two count messages, the refusal of inputs it cannot read, and Octave
   % still running afterwards.


P = robot_params ('test');
X0 = [0.5; -0.2; 0.3; 1.2; 0.8; 0.05; 0.02];

% Five periods of 10 ms with a rising first input.  The states after the
% first and the fifth period, bit for bit (about
% 0.50954 -0.19699 0.31317 1.19470 0.80589 0.0011486 0.00095044 and
% 0.54731 -0.18373 0.36223 1.17475 0.82782 0.0023846 0.00091086).
after_first = hex2num ({"3fe04e20410b1888"; "bfc936e35f91f888"; "3fd40ae643a8b1c4";
                        "3ff31d7b2a1232b2"; "3fe9c9df7a0d9209"; "3f52d18e4282607c";
                        "3f4f24e1d13965be"});
after_fifth = hex2num ({"3fe1838748ba0fd2"; "bfc78480b6fb091a"; "3fd72ec83a4a30b9";
                        "3ff2cbc19a16b452"; "3fea7d7c6bca75aa"; "3f6388e2bed113e3";
                        "3f4dd8d42a31c537"});
X = X0;
for n = 1:5
  X = velostep (X, P, 1.0 + 0.1 * n, 0.8, 0.01);
  if n == 1 && ! isequal (num2hex (X), num2hex (after_first))
    error ("state after the first period differs: %s", mat2str (X', 17));
  end
end
if ! isequal (size (X), [7 1]) || ! isequal (num2hex (X), num2hex (after_fifth))
  error ("state after five periods differs: %s", mat2str (X', 17));
end

% A row state gives the same column; the inputs are not changed.
Xrow = X0';
Y = velostep (Xrow, P', 1.1, 0.8, 0.01);
if ! isequal (num2hex (Y), num2hex (after_first)) || ! isequal (Xrow, X0')
  error ("a row state does not give the column result");
end

% T = 0 returns the state unchanged.
if ! isequal (velostep (X0, P, 1, 1, 0), X0)
  error ("T = 0 changed the state");
end

% The counts, inputs first.
expect_error (@velostep, 1, "velostep:nargin", "velostep: Sao necessarias 5 variaves de entrada.", X0, P, 1, 1);
expect_error (@velostep, 1, "velostep:nargin", "velostep: Sao necessarias 5 variaves de entrada.", X0, P, 1, 1, 0.01, 2);
expect_error (@velostep, 0, "velostep:nargin", "velostep: Sao necessarias 5 variaves de entrada.", X0, P, 1, 1);
expect_error (@velostep, 0, "velostep:nargout", "velostep: E necessaria 1 variavel de saida.", X0, P, 1, 1, 0.01); % as a statement
expect_error (@velostep, 2, "velostep:nargout", "velostep: E necessaria 1 variavel de saida.", X0, P, 1, 1, 0.01);

% Inputs it cannot read safely.
not_real_double = @(n) sprintf ("A entrada %d (%s) deve ser double, real e nao esparsa.", n, {"X", "P", "u1", "u2", "T"}{n});
expect_error (@velostep, 1, "velostep:input", "velostep: A entrada 1 (X) deve ter ao menos 7 elementos.", X0(1:6), P, 1, 1, 0.01);
expect_error (@velostep, 1, "velostep:input", "velostep: A entrada 1 (X) deve ter ao menos 7 elementos.", [], P, 1, 1, 0.01);
expect_error (@velostep, 1, "velostep:input", "velostep: A entrada 2 (P) deve ter ao menos 14 elementos.", X0, P(1:13), 1, 1, 0.01);
expect_error (@velostep, 1, "velostep:input", "velostep: A entrada 3 (u1) deve ter ao menos um elemento.", X0, P, [], 1, 0.01);
expect_error (@velostep, 1, "velostep:input", "velostep: A entrada 4 (u2) deve ter ao menos um elemento.", X0, P, 1, zeros (1, 0), 0.01);
expect_error (@velostep, 1, "velostep:input", "velostep: A entrada 5 (T) deve ter ao menos um elemento.", X0, P, 1, 1, []);
expect_error (@velostep, 1, "velostep:input", ["velostep: " not_real_double(1)], single (X0), P, 1, 1, 0.01);
expect_error (@velostep, 1, "velostep:input", ["velostep: " not_real_double(1)], complex (X0), P, 1, 1, 0.01);
expect_error (@velostep, 1, "velostep:input", ["velostep: " not_real_double(1)], int32 (X0), P, 1, 1, 0.01);
expect_error (@velostep, 1, "velostep:input", ["velostep: " not_real_double(1)], "abcdefgh", P, 1, 1, 0.01);
expect_error (@velostep, 1, "velostep:input", ["velostep: " not_real_double(1)], num2cell (X0), P, 1, 1, 0.01);
expect_error (@velostep, 1, "velostep:input", ["velostep: " not_real_double(2)], X0, sparse (P), 1, 1, 0.01);
expect_error (@velostep, 1, "velostep:input", ["velostep: " not_real_double(2)], X0, P > 0, 1, 1, 0.01);
expect_error (@velostep, 1, "velostep:input", ["velostep: " not_real_double(2)], X0, struct ("P", P), 1, 1, 0.01);
expect_error (@velostep, 1, "velostep:input", ["velostep: " not_real_double(3)], X0, P, true, 1, 0.01);
expect_error (@velostep, 1, "velostep:input", ["velostep: " not_real_double(4)], X0, P, 1, 1i, 0.01);
expect_error (@velostep, 1, "velostep:input", ["velostep: " not_real_double(5)], X0, P, 1, 1, "T");

% An exactly singular mass matrix ends the call with the library's report.
Psingular = P;
Psingular([1 10]) = 0;
expect_error (@velostep, 1, "velostep:numbra", "velostep: Aborting...", X0, Psingular, 1, 1, 0.01);

% Octave is still running and velostep still answers.
if ! isequal (num2hex (velostep (X0, P, 1.1, 0.8, 0.01)), num2hex (after_first))
  error ("velostep gives another result after the errors");
end
printf ("velostep: known states, counts and bad inputs as expected\n");
