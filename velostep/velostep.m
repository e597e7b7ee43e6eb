%VELOSTEP Advance the two-wheeled vehicle's dynamic model by one sample period.
%   Xnew = velostep(X, P, u1, u2, T)
%
%   The vehicle has two driven wheels on one axle.  The call integrates its
%   model dX/dt = A(X) X + B u over one sample period T, with the drive
%   inputs u1 and u2 held constant, and returns the new state as a 7 x 1
%   column.  The period is done as exactly ten explicit Euler sub-steps of
%   T / 10, each evaluating the right-hand side at the state it starts
%   from; the step length is never adapted.  A(X) is rebuilt from the state
%   in every sub-step; the 2 x 2 mass matrix M (from the parameters alone)
%   and its inverse are formed once per call.
%
%   Units and conventions: the model has no units of its own.  Read in SI
%   units as below, it is a differential-drive robot with one DC motor per
%   wheel.  The position is in the world's x-y plane; the heading X(3) is
%   measured from the x axis, counter-clockwise positive, so at heading 0
%   the robot drives along +x and its left side faces +y.  u1 drives the
%   right wheel and u2 the left one: u1 > u2 turns the robot left
%   (counter-clockwise, X(3) grows).
%
%   Inputs (all real, non-sparse double arrays):
%     X   the state, 7 elements, as a row or a column (only the order of
%         the elements counts); elements after the 7th are ignored:
%           X(1), X(2)  position of the midpoint of the axle, m
%           X(3)        heading, rad
%           X(4), X(5)  ground speeds of the right and the left wheel, m/s:
%                       (X(4) + X(5)) / 2 is the forward speed and
%                       (X(4) - X(5)) / P(3) the turn rate, rad/s
%           X(6), X(7)  drive states of the right and the left wheel: with
%                       P(1) = P(2) = 1, the force of each wheel on the
%                       ground, N
%     P   the 14 parameters (below); elements after the 14th are ignored.
%     u1  drive input of the right wheel (into X(6)): the motor voltage, V.
%     u2  drive input of the left wheel (into X(7)), V.
%     T   sample period, s; T = 0 returns X unchanged.
%   Of u1, u2 and T the first element of each array is used.
%
%   Output:
%     Xnew  the state after T, 7 x 1; Xnew(k) is the same component as X(k).
%
%   The model, with d = X(4) - X(5) and g = P(5) / P(8) / P(7):
%     dX(1)/dt = 0.5 cos(X(3)) (X(4) + X(5))
%     dX(2)/dt = 0.5 sin(X(3)) (X(4) + X(5))
%     dX(3)/dt = (X(4) - X(5)) / P(3)
%     d[X(4); X(5)]/dt = -M^-1 V [X(4); X(5)] + M^-1 G [X(6); X(7)]
%     dX(6)/dt = -P(5) P(6) / (P(8) P(7) P(1)) X(4) - P(9) / P(8) X(6) + g u1
%     dX(7)/dt = -P(5) P(6) / (P(8) P(7) P(2)) X(5) - P(9) / P(8) X(7) + g u2
%   where G = diag(P(1), P(2)),
%     V = [0,                       P(2) P(13) P(4) d / P(3)^2;
%          -P(1) P(13) P(4) d / P(3)^2,  0]
%   and, with mt = P(13) + 2 P(14), q = mt P(3)^2 / 4 and
%   It = P(13) P(4)^2 + P(14) P(3)^2 / 2 + P(11) + 2 P(12),
%     M = [P(1) / P(3)^2 (q + It) + P(10),  P(2) / P(3)^2 (q - It);
%          P(1) / P(3)^2 (q - It),          P(2) / P(3)^2 (q + It) + P(10)].
%   With P(1) = P(2) = 1 these are Newton's laws of the robot: the total
%   mass mt + 2 P(10) accelerates under the sum of the wheel forces, the yaw
%   inertia It + P(10) P(3)^2 / 2 about the axle's midpoint under their
%   moment, V couples turning and driving through the centre of mass's
%   offset, and rows 6 and 7 are the armature circuits of the motors
%   (L di/dt = u - R i - back-EMF), written for the wheel force.
%
%   The parameters, what each means in that reading, its unit, and where
%   it enters the model (r: wheel radius, n: gear ratio, motor to wheel):
%     P(1)   gain of the right drive, 1 (no unit): scales column 1 of M,
%            G(1,1), V(2,1), and divides the X(4) term of dX(6)/dt.  Keep
%            P(1) = P(2) = 1; other values only rescale X(6) and X(7).
%     P(2)   gain of the left drive, 1: column 2 of M, G(2,2), V(1,2), and
%            divides the X(5) term of dX(7)/dt.
%     P(3)   wheel base b, m: the distance between the wheels' contact
%            points; M, V and the heading rate.
%     P(4)   offset a of the body's centre of mass ahead of the axle, m
%            (negative behind it): It (as P(13) a^2) and V.
%     P(5)   motor torque constant Kt, N m/A: the wheel-speed terms of
%            dX(6)/dt and dX(7)/dt, and g.
%     P(6)   back-EMF per wheel ground speed, Ke n / r, V s/m (Ke: the
%            motor's back-EMF constant, V s/rad; Ke = Kt in SI units): the
%            wheel-speed terms of dX(6)/dt and dX(7)/dt.
%     P(7)   wheel radius over gear ratio, r / n, m, so that P(5) / P(7) is
%            the wheel force per ampere: divides those terms and g.
%     P(8)   armature inductance L, H: divides those terms, the X(6) and
%            X(7) terms, and g.
%     P(9)   armature resistance R, ohm: the X(6) term of dX(6)/dt and the
%            X(7) term of dX(7)/dt.
%     P(10)  spin inertia of one wheel with its motor, as a mass at the
%            rim, (J_wheel + n^2 J_rotor) / r^2, kg (J about the axle,
%            kg m^2): added to both diagonal elements of M.
%     P(11)  yaw inertia of the body (without wheels) about the vertical
%            axis through its centre of mass, kg m^2: It.
%     P(12)  inertia of one wheel about its vertical diameter, kg m^2
%            (m_w r^2 / 4 for a disc): It (as 2 P(12)).
%     P(13)  body mass without the wheels, kg: mt, It (as P(13) P(4)^2)
%            and V.
%     P(14)  mass of one wheel, kg: mt (as 2 P(14)) and It (as
%            P(14) P(3)^2 / 2).
%   The values are not checked: a zero P(1), P(2), P(3), P(7) or P(8)
%   divides by zero and gives Inf or NaN in the result, and an exactly
%   singular M ends the call with the matrix library's error.
%
%   What follows for a real robot: with u on both wheels it settles at the
%   top speed u P(1) / P(6) (the model has no friction), with the time
%   constant (mt + 2 P(10)) P(9) P(7) P(1) / (2 P(5) P(6)) seconds, behind
%   the electrical lag P(8) / P(9).
%
%   Choosing T: stable_period (P) gives the longest T whose sub-steps are
%   stable, and names the parameters that set it.  At rest, driving
%   straight and turning on the spot are each an armature against an
%   inertia, with rates lambda solving lambda^2 + a lambda + k mu = 0
%   (a = P(9) / P(8), k = P(5) P(6) / (P(8) P(7)), mu = 1 / (mt / 2 + P(10))
%   for driving and 1 / (2 It / P(3)^2 + P(10)) for turning); a sub-step
%   h = T / 10 is stable when |1 + h lambda| <= 1 for each: h <= 2 / |lambda|
%   for real rates (a little more than twice P(8) / P(9)), h <= a / (k mu)
%   for a motor that rings (a^2 < 4 k mu).  In straight motion at speed v
%   the term V couples turning and driving (through P(13) P(4)) and moves
%   these rates, most for a ringing motor; stable_period (P, U) takes the
%   smallest bound over rest and every straight speed inputs up to U reach
%   (|v| <= U P(1) / P(6)).  Beyond that the state grows to
%   Inf and NaN, or settles on wrong values while the robot turns.  A
%   motor's L / R is often well below a millisecond; then either take a
%   short T or raise P(8) until P(8) / P(9) is a few milliseconds, still
%   far below the mechanical time constant, which leaves the response
%   almost unchanged.  The README works one robot through, from its data to
%   P, and checks top speed and time constant by simulation.
%
%   Errors (messages in Portuguese): a call needs exactly 5 inputs
%   ("Sao necessarias 5 variaves de entrada.") and exactly one output
%   variable ("E necessaria 1 variavel de saida."), so velostep cannot be
%   called as a statement.  An input that is not a real, non-sparse double
%   array, an X with fewer than 7 or a P with fewer than 14 elements, and an
%   empty u1, u2 or T are rejected too, for example
%   "A entrada 1 (X) deve ter ao menos 7 elementos.".
%
%   Example: the robot of the demo (0.15 m wheel base, 1.2 kg) with 3 V on
%   the right wheel and 2 V on the left for 4 s drives a left-hand arc: it
%   ends near x = 0.37 m, y = 0.23 m, heading 1.12 rad.
%     P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
%     T = 0.02;
%     X = zeros(7, 1);
%     xy = zeros(2, 200);
%     for n = 1:200
%       X = velostep(X, P, 3, 2, T);
%       xy(:, n) = X(1:2);
%     end
%     plot(xy(1, :), xy(2, :)); axis equal; xlabel('x, m'); ylabel('y, m');
%
%   Error identifiers: each error carries one, so that a script can catch
%   it with try/catch and test err.identifier:
%     velostep:nargin   not exactly 5 inputs
%     velostep:nargout  not exactly 1 output
%     velostep:input    an input that cannot be read (its message names it)
%     velostep:numbra   the matrix library refused the step, for example an
%                       exactly singular M (message "Aborting...")
%
%   The computation is done by the MEX file velostep.mex beside this file;
%   this file holds its help text only.

%!shared P, X0
%! P = [0.05 0.05 0.3 0.02 0.03 0.03 10 0.001 1 0.01 0.002 0.001 4 0.3];
%! X0 = [0.5; -0.2; 0.3; 1.2; 0.8; 0.05; 0.02];

%!test
%! % One period from a moving, turning state, bit for bit.
%! X = velostep (X0, P, 1.1, 0.8, 0.01);
%! assert (size (X), [7 1]);
%! assert (num2hex (X), ['3fe04e20410b1888'; 'bfc936e35f91f888'; '3fd40ae643a8b1c4'; ...
%!                       '3ff31d7b2a1232b2'; '3fe9c9df7a0d9209'; '3f52d18e4282607c'; ...
%!                       '3f4f24e1d13965be']);

%!test
%! % A row state, longer inputs and arrays for the scalars read the same
%! % elements; T = 0 returns the state unchanged.
%! X = velostep (X0, P, 1.1, 0.8, 0.01);
%! assert (num2hex (velostep ([X0' 9], [P 9 9], [1.1 5], 0.8, [0.01 3])), num2hex (X));
%! assert (velostep (X0, P, 1, 1, 0), X0);

%!test
%! % Ten seconds straight ahead at 3 V on both wheels: 0.15 m/s, bit for bit.
%! P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
%! X = zeros (7, 1);
%! for k = 1:500
%!   X = velostep (X, P, 3, 3, 0.02);
%! end
%! assert (num2hex (X), ['3ff73ff7ced915f1'; '0000000000000000'; '0000000000000000'; ...
%!                       '3fc33333333332ff'; '3fc33333333332ff'; '3ce963ae3304497e'; ...
%!                       '3ce963ae3304497e']);

%!test
%! % Bad calls, each with its identifier and its message: the counts
%! % (inputs checked first), inputs that cannot be read (too short, empty,
%! % not real double), and an exactly singular mass matrix M (no rotor or
%! % wheel inertia), which the matrix library refuses.
%! X = zeros (7, 1);
%! P = ones (1, 14);
%! calls = {
%!   'Y = velostep (X, P, 1, 1);',                'velostep:nargin',  'Sao necessarias 5 variaves de entrada.'
%!   'velostep (X, P, 1, 1, 0.01, 2);',           'velostep:nargin',  'Sao necessarias 5 variaves de entrada.'
%!   'velostep (X, P, 1, 1, 0.01);',              'velostep:nargout', 'E necessaria 1 variavel de saida.'
%!   '[Y, Z] = velostep (X, P, 1, 1, 0.01);',     'velostep:nargout', 'E necessaria 1 variavel de saida.'
%!   'Y = velostep (X(1:6), P, 1, 1, 0.01);',     'velostep:input',   'A entrada 1 (X) deve ter ao menos 7 elementos.'
%!   'Y = velostep (X, P(1:13), 1, 1, 0.01);',    'velostep:input',   'A entrada 2 (P) deve ter ao menos 14 elementos.'
%!   'Y = velostep (X, P, 1, 1, []);',            'velostep:input',   'A entrada 5 (T) deve ter ao menos um elemento.'
%!   'Y = velostep (single (X), P, 1, 1, 0.01);', 'velostep:input',   'A entrada 1 (X) deve ser double, real e nao esparsa.'
%!   'Y = velostep (X, P, 1i, 1, 0.01);',         'velostep:input',   'A entrada 3 (u1) deve ser double, real e nao esparsa.'
%!   'Y = velostep (X, sparse (P), 1, 1, 0.01);', 'velostep:input',   'A entrada 2 (P) deve ser double, real e nao esparsa.'
%!   'Y = velostep (X, [1 1 1 0 1 1 1 1 1 0 0 0 1 0], 1, 1, 0.1);', 'velostep:numbra', 'Aborting...'};
%! for k = 1:size (calls, 1)
%!   err = [];
%!   try
%!     evalc (calls{k, 1});
%!   catch err
%!   end
%!   assert (~isempty (err), 'no error from %s', calls{k, 1});
%!   assert ({err.identifier, err.message}, {calls{k, 2}, ['velostep: ' calls{k, 3}]});
%! end

%!demo
%! % The robot drives a circle: 3 V on the right drive, 2 V on the left,
%! % for one full turn of its heading.
%! P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
%! T = 0.05;
%! X = zeros (7, 1);
%! xy = zeros (2, 0);
%! while X(3) < 2 * pi
%!   X = velostep (X, P, 3, 2, T);
%!   xy(:, end + 1) = X(1:2);
%! end
%! plot (xy(1, :), xy(2, :), '-', xy(1, 1), xy(2, 1), 'o');
%! axis equal; grid on;
%! xlabel ('X(1), m'); ylabel ('X(2), m');
%! title (sprintf ('velostep: one turn in %d periods of %g s', size (xy, 2), T));
