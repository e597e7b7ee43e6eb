% rangepair loaded by Octave: known measurements bit for bit, the count and
% input messages, a map over the capacity, and Octave still running after
% every refused call.  Octave puts "rangepair: " before a MEX file's error
% text, so only the text itself is matched.
1; % a script, not a function file: the helpers below are local to it




function measure_is (walls, arcs, limit, wanted, what)
  [r, a, v] = rangepair (0, 0, 0, walls, arcs, limit, 0.5, 5);
  check (same_bits (r, wanted(1)), sprintf ("%s, Range: %.17g, wanted %.17g", what, r, wanted(1)));
  check (same_bits (a, wanted(2)), sprintf ("%s, Angle: %.17g, wanted %.17g", what, a, wanted(2)));
  check (same_bits (v, wanted(3)), sprintf ("%s, Valid: %.17g, wanted %.17g", what, v, wanted(3)));
end

% The MEX file runs the call and the help file beside it gives the help.
check (! isempty (regexp (which ("rangepair"), '\.mex$', "once")), "rangepair resolves to the MEX file");
check (! isempty (strfind (evalc ("help rangepair"), "[Range, Angle, Valid] = rangepair")), "help text shown");

% Known measurements, bit for bit, the vehicle at the origin heading along X.
measure_is ([-10 2 10 2], [], 3, [2 0 1], "one wall");
measure_is ([-10 2 10 2], [], 2, [2 0 0], "RangeLimit equal to Range");
measure_is ([-10 2 10 2.5], [], 3, [2.25 0.024994793618920513 1], "sloped wall");
measure_is ([-10 2 10 2; -10 -1 10 -1], [], 3, [-1 0 1], "the wall listed later");
measure_is ([-10 -1 10 -1; -10 2 10 2], [], 3, [2 0 1], "the wall listed later, other order");
measure_is (zeros (0, 4), [0 5 2 pi 2*pi], 8, [3.0156865167015567 0 1], "near half circle");
measure_is ([], [0 7 0.5 pi 2*pi], 9, [6.5669872981077804 0 1], "arc beyond Reach");
measure_is ([-10 2 10 2 7 7], [0 5 2 pi 2*pi 9 9], 3, [2 0 1], "extra columns");
measure_is ([-10 5 10 5], [], 9, [NaN NaN 0], "a blind sensor");
measure_is ([], [], 9, [NaN NaN 0], "an empty map");

% The two count messages, inputs before outputs.
in_msg = "rangepair: Sao necessarias 8 variaves de entrada.";
out_msg = "rangepair: Sao necessarias 3 variaves de saida.";
expect_error (@rangepair, 3, "rangepair:nargin", in_msg, 0, 0, 0, [], [], 3, 0.5);        % seven inputs
expect_error (@rangepair, 3, "rangepair:nargin", in_msg, 0, 0, 0, [], [], 3, 0.5, 5, 1);  % nine inputs
expect_error (@rangepair, 2, "rangepair:nargout", out_msg, 0, 0, 0, [], [], 3, 0.5, 5);   % two outputs
expect_error (@rangepair, 2, "rangepair:nargin", in_msg, 0, 0, 0, [], {}, 3, 0.5);        % seven inputs, two outputs

% Bad inputs: each refused with its message.
not_double = "deve ser double, real e nao esparsa.";
expect_error (@rangepair, 3, "rangepair:input", ["rangepair: A entrada 5 (Arcs) " not_double], 0, 0, 0, [], {}, 3, 0.5, 5);  % cell Arcs
expect_error (@rangepair, 3, "rangepair:input", ["rangepair: A entrada 1 (x) " not_double], complex (1, 0), 0, 0, [], [], 3, 0.5, 5);  % complex x
expect_error (@rangepair, 3, "rangepair:input", ["rangepair: A entrada 4 (Walls) " not_double], 0, 0, 0, sparse ([-10 2 10 2]), [], 3, 0.5, 5);  % sparse Walls
expect_error (@rangepair, 3, "rangepair:input", ["rangepair: A entrada 2 (y) " not_double], 0, int32 (0), 0, [], [], 3, 0.5, 5);  % int32 y
expect_error (@rangepair, 3, "rangepair:input", ["rangepair: A entrada 3 (theta) " not_double], 0, 0, true, [], [], 3, 0.5, 5);  % logical theta
expect_error (@rangepair, 3, "rangepair:input", ["rangepair: A entrada 6 (RangeLimit) " not_double], 0, 0, 0, [], [], "3", 0.5, 5);  % char RangeLimit
expect_error (@rangepair, 3, "rangepair:input", ["rangepair: A entrada 7 (Spacing) " not_double], 0, 0, 0, [], [], 3, single (0.5), 5);  % single Spacing
expect_error (@rangepair, 3, "rangepair:input", ["rangepair: A entrada 8 (Reach) " not_double], 0, 0, 0, [], [], 3, 0.5, struct ("r", 5));  % struct Reach
expect_error (@rangepair, 3, "rangepair:input", "rangepair: A entrada 8 (Reach) deve ter ao menos um elemento.", 0, 0, 0, [], [], 3, 0.5, []);  % empty Reach
expect_error (@rangepair, 3, "rangepair:input", "rangepair: A entrada 4 (Walls) deve ter ao menos 4 colunas.", 0, 0, 0, [1 2 3], [], 3, 0.5, 5);  % 3 columns
expect_error (@rangepair, 3, "rangepair:input", "rangepair: A entrada 5 (Arcs) deve ter ao menos 5 colunas.", 0, 0, 0, [], [1 2 3 4], 3, 0.5, 5);  % 4 columns

% A map over the capacity of 20.
expect_error (@rangepair, 3, "rangepair:input", "rangepair: A entrada 4 (Walls) deve ter no maximo 20 linhas.", ...  % 25 walls
              0, 0, 0, repmat ([-10 2 10 2], 25, 1), [], 3, 0.5, 5);
expect_error (@rangepair, 3, "rangepair:input", "rangepair: A entrada 5 (Arcs) deve ter no maximo 20 linhas.", ...  % 25 arcs
              0, 0, 0, [], repmat ([0 5 2 pi 2*pi], 25, 1), 3, 0.5, 5);
measure_is (repmat ([-10 2 10 2], 20, 1), repmat ([0 9 1 pi 2*pi], 20, 1), 3, [2 0 1], "20 walls and 20 arcs");

% Octave is still running and rangepair still answers.
measure_is ([-10 2 10 2.5], [], 3, [2.25 0.024994793618920513 1], "after the refused calls");
printf ("test_rangepair: all checks passed\n");
