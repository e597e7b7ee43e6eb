%RANGEPAIR Simulate a pair of range sensors beside a vehicle against a map.
%
%   [Range, Angle, Valid] = rangepair(x, y, theta, Walls, Arcs, ...
%                                     RangeLimit, Spacing, Reach)
%
%   Two range sensors sit on the line through the vehicle's reference point
%   along its heading, Spacing apart: sensor 1 Spacing/2 behind the point,
%   sensor 2 Spacing/2 ahead of it.  Each sensor's beam runs perpendicular
%   to the heading, Reach to the left and Reach to the right.  The call
%   intersects both beams with the map and returns one measurement of the
%   surface beside the vehicle.
%
%   Inputs (all real double; scalars are read as their first element):
%     x, y        position of the vehicle's reference point in the world
%                 (length unit of the map, for example metres).
%     theta       heading of the vehicle, radians, counter-clockwise from
%                 the world X axis.
%     Walls       N x 4 matrix, one straight wall per row: Xa, Ya, Xb, Yb,
%                 the two end points (length unit).  Columns after the 4th
%                 are ignored.  [] or zeros(0, 4) for a map without walls.
%     Arcs        M x 5 matrix, one circular arc per row: Xc, Yc (centre,
%                 length unit), Radius (length unit), AngleFrom, AngleTo
%                 (radians, measured at the centre from the X axis; the arc
%                 runs counter-clockwise from AngleFrom to AngleTo).
%                 Columns after the 5th are ignored.  [] or zeros(0, 5)
%                 for a map without arcs.
%     RangeLimit  largest |Range| (exclusive) of a valid measurement
%                 (length unit).
%     Spacing     distance between the two sensors (length unit).
%     Reach       how far each beam reaches to either side (length unit).
%
%   Outputs (each 1 x 1):
%     Range       mean of the two sensors' signed readings (length unit):
%                 each reading is the distance along the beam from its
%                 sensor to the surface seen, positive to the left of the
%                 heading, negative to the right.
%     Angle       angle of the sensed surface relative to the heading,
%                 atan((r2 - r1) / Spacing), radians in [-pi/2, pi/2].
%     Valid       1 for a valid measurement, 0 otherwise.
%
%   Conventions: x, y and the map share one length unit (metres in the
%   toolkit); angles are radians, counter-clockwise from the x axis.  With
%   velostep, (x, y, theta) is (X(1), X(2), X(3)): the sensors sit around
%   the midpoint of the axle.  Left is the side theta + pi/2.
%
%   Map rules: what a sensor sees (map_check warns about the pitfalls).
%     1. A wall is seen only where the beam crosses it strictly within
%        Reach.  When a beam crosses several walls, the wall LATEST in
%        Walls gives the reading, not the nearest one: list an inner wall
%        after the outer walls that could hide it.
%     2. An arc replaces the reading when it is strictly nearer along the
%        beam's line, and it is NOT limited by Reach: a sensor that has
%        seen no wall sees arcs up to 10 length units away, on either side.
%     3. A point of the circle counts as on the arc when it lies at most
%        half a turn counter-clockwise from AngleFrom and at most half a
%        turn clockwise from AngleTo, with a tolerance of 1e-4 rad at both
%        ends; angles count modulo 2*pi.  So an arc spanning more than half
%        a turn is seen only in part (from AngleTo - pi to AngleFrom + pi),
%        and a whole turn (AngleTo = AngleFrom + 2*pi, a full circle) only
%        within 1e-4 rad of AngleFrom: split such arcs into pieces of at
%        most half a turn.
%     4. Range is measured along the beams, that is perpendicular to the
%        heading, not perpendicular to the surface: a straight wall at the
%        angle Angle lies Range * cos(Angle) from (x, y).
%     5. At most 20 walls and 20 arcs (see Map capacity below).
%
%   Validity: Valid is 1 when both sensors saw something, |Range| is below
%   RangeLimit, and |Angle| <= |atan(2 * (Reach - |Range|) / Spacing)|, the
%   largest angle at which a straight surface at distance |Range| still
%   lies within Reach of both sensors.
%
%   A blind sensor: when either sensor saw nothing, Range and Angle are NaN
%   and Valid is 0.
%
%   Map capacity: at most 20 walls and at most 20 arcs.  A map with more
%   rows is rejected with an error, and so is any other bad input: wrong
%   numbers of inputs or outputs (exactly 8 and 3 are needed), an input
%   that is not a real, non-sparse double array, a scalar with no element,
%   a Walls matrix with rows but fewer than 4 columns, an Arcs matrix with
%   rows but fewer than 5 columns.  The messages are in Portuguese, for
%   example "Sao necessarias 8 variaves de entrada." or
%   "A entrada 4 (Walls) deve ter no maximo 20 linhas.".
%
%   Example: a straight wall 2 to the left, parallel to the heading.
%     Walls = [-10 2 10 2];
%     [Range, Angle, Valid] = rangepair(0, 0, 0, Walls, [], 3, 0.5, 5)
%     % Range = 2, Angle = 0, Valid = 1
%
%   Error identifiers: each error carries one, so that a script can catch
%   it with try/catch and test err.identifier:
%     rangepair:nargin   not exactly 8 inputs
%     rangepair:nargout  not exactly 3 outputs
%     rangepair:input    an input that cannot be read, or a map with too
%                        many rows or too few columns (its message names it)
%
%   The computation is done by the MEX file rangepair.mex beside this
%   file; this file holds its help text only.

%!test
%! % A sloped wall to the left, bit for bit: Range 2.25, Angle atan(0.025).
%! [Range, Angle, Valid] = rangepair (0, 0, 0, [-10 2 10 2.5], [], 3, 0.5, 5);
%! assert (num2hex ([Range; Angle; Valid]), ['4002000000000000'; '3f99983c34a77538'; ...
%!                                          '3ff0000000000000']);

%!test
%! % An arc seen beyond Reach (a map of arcs only), bit for bit.
%! [Range, Angle, Valid] = rangepair (0, 0, 0, zeros (0, 4), [0 5 2 pi 2*pi], 8, 0.5, 5);
%! assert (num2hex ([Range; Angle; Valid]), ['4008202040a1c550'; '0000000000000000'; ...
%!                                          '3ff0000000000000']);

%!test
%! % The wall given last gives the reading, whichever is nearer; extra
%! % columns are ignored; a blind sensor gives NaN, NaN and 0.
%! [Range, Angle, Valid] = rangepair (0, 0, 0, [-10 2 10 2; -10 -1 10 -1], [], 3, 0.5, 5);
%! assert ([Range, Angle, Valid], [-1 0 1]);
%! [Range, Angle, Valid] = rangepair (0, 0, 0, [-10 -1 10 -1 7; -10 2 10 2 7], [], 3, 0.5, 5);
%! assert ([Range, Angle, Valid], [2 0 1]);
%! [Range, Angle, Valid] = rangepair (0, 0, 0, [-10 5 10 5], [], 9, 0.5, 5);
%! assert ([Range, Angle, Valid], [NaN NaN 0]);

%!test
%! % A map of exactly 20 walls and 20 arcs is accepted.
%! Walls = [-10 2 10 2] + [zeros(20, 1) (0:19)' / 100 zeros(20, 1) (0:19)' / 100];
%! Arcs = repmat ([0 50 1 0 pi], 20, 1);
%! [Range, Angle, Valid] = rangepair (0, 0, 0, Walls, Arcs, 3, 0.5, 5);
%! assert ([Range, Angle, Valid], [2.19 0 1], 4 * eps);

%!test
%! % Bad calls, each with its identifier and its message: 21 rows of either
%! % kind, the counts (inputs checked first), inputs that cannot be read
%! % (not real double, empty, too few columns).
%! calls = {
%!   '[R, A, V] = rangepair (0, 0, 0, repmat ([-10 2 10 2], 21, 1), [], 3, 0.5, 5);', 'rangepair:input', 'A entrada 4 (Walls) deve ter no maximo 20 linhas.'
%!   '[R, A, V] = rangepair (0, 0, 0, [], repmat ([0 50 1 0 pi], 21, 1), 3, 0.5, 5);', 'rangepair:input', 'A entrada 5 (Arcs) deve ter no maximo 20 linhas.'
%!   '[R, A, V] = rangepair (0, 0, 0, [], [], 3, 0.5);',                 'rangepair:nargin',  'Sao necessarias 8 variaves de entrada.'
%!   'rangepair (0, 0, 0, [], [], 3, 0.5, 5, 1);',                       'rangepair:nargin',  'Sao necessarias 8 variaves de entrada.'
%!   '[R, A] = rangepair (0, 0, 0, [], [], 3, 0.5, 5);',                 'rangepair:nargout', 'Sao necessarias 3 variaves de saida.'
%!   'rangepair (0, 0, 0, [], [], 3, 0.5, 5);',                          'rangepair:nargout', 'Sao necessarias 3 variaves de saida.'
%!   '[R, A, V] = rangepair (int32 (0), 0, 0, [], [], 3, 0.5, 5);',      'rangepair:input',   'A entrada 1 (x) deve ser double, real e nao esparsa.'
%!   '[R, A, V] = rangepair (0, 0, 0, sparse ([-10 2 10 2]), [], 3, 0.5, 5);', 'rangepair:input', 'A entrada 4 (Walls) deve ser double, real e nao esparsa.'
%!   '[R, A, V] = rangepair (0, 0, 0, [], [], [], 0.5, 5);',             'rangepair:input',   'A entrada 6 (RangeLimit) deve ter ao menos um elemento.'
%!   '[R, A, V] = rangepair (0, 0, 0, [-10 2 10], [], 3, 0.5, 5);',      'rangepair:input',   'A entrada 4 (Walls) deve ter ao menos 4 colunas.'
%!   '[R, A, V] = rangepair (0, 0, 0, [], [0 5 2 pi], 3, 0.5, 5);',      'rangepair:input',   'A entrada 5 (Arcs) deve ter ao menos 5 colunas.'};
%! for k = 1:size (calls, 1)
%!   err = [];
%!   try
%!     eval (calls{k, 1});
%!   catch err
%!   end
%!   assert (~isempty (err), 'no error from %s', calls{k, 1});
%!   assert ({err.identifier, err.message}, {calls{k, 2}, ['rangepair: ' calls{k, 3}]});
%! end

%!demo
%! % The sensor pair swept along a wall that bends upwards at x = 0, then
%! % past its end at x = 4: Range follows the wall, Angle shows the bend,
%! % and beyond the end the far sensor goes blind (Valid 0).
%! Walls = [-5 1 0 1; 0 1 4 2];
%! x = -4:0.05:5;
%! Range = zeros (size (x)); Angle = Range; Valid = Range;
%! for k = 1:numel (x)
%!   [Range(k), Angle(k), Valid(k)] = rangepair (x(k), 0, 0, Walls, [], 3, 0.5, 3);
%! end
%! subplot (2, 1, 1);
%! plot (Walls(:, [1 3])', Walls(:, [2 4])', 'k-', x, zeros (size (x)), 'b--');
%! axis equal; grid on; ylabel ('y'); title ('The wall and the path of the sensors');
%! subplot (2, 1, 2);
%! plot (x, Range, '-', x, Angle, '-', x, Valid, ':');
%! grid on; xlabel ('x'); legend ('Range', 'Angle, rad', 'Valid', 'location', 'northwest');
