% WALL_LOOP  The whole wall-following loop of the two-wheeled robot in one call.
%
%   [log, X, stats] = wall_loop(X0, P, T, steps, Walls, Arcs, RangeLimit, ...
%                               Spacing, Reach, LUT, d_set, GamaMax, TetaMax, ...
%                               u_base, u_search, hold_samples, log_every, ...
%                               settle_time, body_radius, stop_at_contact)
%
%   Runs steps sample periods of the closed loop that wall_following runs
%   in Octave code, and returns the same log to the last bit, some twenty
%   times faster.  In every period n = 1 .. steps, with X the state at its
%   start:
%     [Range, Angle, Valid] = rangepair(X(1), X(2), X(3), Walls, Arcs, ...
%                                       RangeLimit, Spacing, Reach);
%     if Valid
%       deltaw = lut_lookup(LUT, Range - d_set, Angle, GamaMax, TetaMax);
%       lost = 0;
%     else
%       lost = lost + 1;
%       if lost > hold_samples, deltaw = u_search; end
%     end
%     u1 = u_base + deltaw;  u2 = u_base - deltaw;
%     log(n, :) = [(n - 1) * T, X', Range, Angle, Valid, u1, u2, deltaw];
%     X = velostep(X, P, u1, u2, T);
%   with deltaw = 0 and lost = 0 at the start.  While the wall is lost for
%   at most hold_samples periods, deltaw keeps its last value.
%
%   Inputs (all real, non-sparse double arrays; scalars are read as their
%   first element):
%     X0          the state at the start, 7 elements (see velostep).
%     P           the 14 parameters of the model (see velostep).
%     T           sample period, s.
%     steps       number of sample periods, a whole number from 0 to
%                 2147483647.
%     Walls, Arcs the map, as rangepair takes it (at most 20 of each).
%     RangeLimit, Spacing, Reach
%                 the sensor pair, as rangepair takes it (m).
%     LUT         the controller table, as lut_lookup takes it (FUZGRID's
%                 table scaled to volts).
%     d_set       distance to keep from the wall on the left, m.
%     GamaMax     distance error at which the table saturates, m.
%     TetaMax     wall angle at which the table saturates, rad.
%     u_base      drive input of both wheels on a straight course, V.
%     u_search    difference of the drive inputs once the wall is lost, V.
%     hold_samples  periods an invalid measurement keeps the last command.
%     log_every   optional, a whole number from 1 to 2147483647 (default 1):
%                 the log keeps the rows of periods n = 1, 1 + log_every,
%                 1 + 2 log_every, ..., ceil(steps / log_every) rows.
%     settle_time optional, s (default 0): stats counts the errors of the
%                 periods whose time (n - 1) T is at least settle_time.
%     body_radius optional (default -1): radius of the robot's body, a disc
%                 around X(1), X(2); negative turns the contact check off.
%     stop_at_contact optional, 0 or 1 (default 0): 1 ends the run with
%                 the first period in contact, after its log row.
%
%   Before the measurement of every period, the state at its start is
%   checked: one that is not finite ends the run before that period (the
%   state after the last period is checked too); then the body against the
%   map, the first contact being recorded.  The log keeps its size; the
%   rows of the periods a run that ended early did not simulate are NaN.
%
%   Outputs (all optional):
%     log   steps x 14 (ceil(steps / log_every) x 14), one row per logged
%           period: time, X1 .. X7 (the state at the period's start),
%           Range, Angle (NaN when a sensor saw nothing), Valid, u1, u2,
%           deltaw.
%     X     the state after the last period simulated, 7 x 1.
%     stats a struct over every period simulated, logged or not: steps,
%           valid (periods with a valid measurement), settled (valid
%           periods from settle_time on), error_sum (the sum of
%           |Range - d_set| over those, in period order) and worst_error
%           (their largest, NaN when settled is 0); error_sum / settled is
%           the mean error.  Then longest_lost (most consecutive periods
%           without a valid measurement), diverged_step (the period, from 1,
%           whose starting state was not finite, steps + 1 for the state
%           after the last one; NaN when none), collision_step (the first
%           period in contact; NaN when none), collision_kind (1 a wall, 2
%           an arc), collision_index (its row), collision_x, collision_y
%           (NaN without a contact).
%
%   Memory: before anything is allocated, a log of more bytes than a
%   quarter of the machine's physical memory (rows x 14 x 8 bytes) is
%   refused; a larger log_every or fewer steps ask for less.  Octave
%   copies the log once when the call returns, so a call needs twice it.
%
%   Ctrl-C stops the loop within a few milliseconds; the call then ends as
%   an interrupted command does, and no log is returned.
%
%   Errors (messages in Portuguese): a call needs 16 to 20 inputs
%   ("Sao necessarias de 16 a 20 variaves de entrada.") and at most 3
%   outputs ("Sao permitidas no maximo 3 variaves de saida.").  Every input is
%   checked as velostep, rangepair and lut_lookup check theirs, and steps
%   must be a whole number, for example
%   "A entrada 4 (steps) deve ser um inteiro de 0 a 2147483647.".  A model
%   step that fails (an exactly singular mass matrix) ends the call with the
%   matrix library's error, as velostep does; no log is returned then.
%   A log beyond the memory rule, or one the process cannot allocate, ends
%   the call with a message naming the bytes.  In MATLAB, Ctrl-C ends the
%   call with "Interrompido pelo usuario (Ctrl-C).".  Their identifiers,
%   for try/catch and err.identifier: wall_loop:nargin, wall_loop:nargout,
%   wall_loop:input, wall_loop:memory, wall_loop:interrupted (MATLAB), and
%   velostep:numbra for the library's error.
%
%   Example: 60 s of the demo's robot in the demo's room.
%     [Walls, Arcs] = room_map(3.0, 2.0, 0.6);
%     LUT = load('-ascii', 'LUT1.MAT') * 3.0;
%     P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
%     log = wall_loop([2; 0.6; pi; 0; 0; 0; 0], P, 0.02, 3000, Walls, Arcs, ...
%                     1.0, 0.2, 1.0, LUT, 0.3, 0.1, 0.2, 3.0, 0.5, 10);
%     plot(log(:, 2), log(:, 3));
%
%   The computation is done by the MEX file wall_loop.mex beside this file;
%   this file holds its help text only.
%
%   See also wall_following, velostep, rangepair, lut_lookup.

%!test
%! % Straight along a wall 0.3 m to the left, on the table's zero.
%! P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
%! [log, X] = wall_loop (zeros (7, 1), P, 0.02, 50, [-10 0.3 100 0.3], [], 1, 0.2, 1, ...
%!                       zeros (41), 0.3, 0.1, 0.2, 3, 0.5, 10);
%! assert (size (log), [50 14]);
%! assert (log(:, 1), 0.02 * (0:49)');
%! assert (all (log(:, 11) == 1) && all (log(:, 12) == 3) && all (log(:, 14) == 0));
%! assert (X(2), 0, 1e-12);
%! assert (X(1) > 0);
%!test
%! % No wall in sight: the command turns to u_search after hold_samples.
%! P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
%! log = wall_loop (zeros (7, 1), P, 0.02, 20, [], [], 1, 0.2, 1, zeros (41), 0.3, 0.1, 0.2, 3, 0.5, 4);
%! assert (log(:, 14)', [zeros(1, 4), 0.5 * ones(1, 16)]);
%! assert (all (isnan (log(:, 9))));
%!test
%! % Every third row, and the stats over all 20 periods.
%! P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
%! args = {zeros(7, 1), P, 0.02, 20, [-10 0.3 100 0.3], [], 1, 0.2, 1, zeros(41), 0.3, 0.1, 0.2, 3, 0.5, 4};
%! full = wall_loop (args{:});
%! [log, X, stats] = wall_loop (args{:}, 3, 0.1);
%! assert (isequal (log, full(1:3:20, :)));
%! assert ([stats.steps, stats.valid, stats.settled], [20, 20, 15]);
%! assert (stats.error_sum, sum (abs (full(6:20, 9) - 0.3)));
%!error <Sao necessarias de 16 a 20 variaves de entrada.> wall_loop (zeros (7, 1))
%!error <A entrada 4 \(steps\) deve ser um inteiro de 0 a 2147483647.> wall_loop (zeros (7, 1), ones (14, 1), 0.02, 1.5, [], [], 1, 0.2, 1, zeros (41), 0.3, 0.1, 0.2, 3, 0.5, 4)
