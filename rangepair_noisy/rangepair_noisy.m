% RANGEPAIR_NOISY  rangepair with errors added to the two sensors' readings.
%
%   [Range, Angle, Valid] = rangepair_noisy(x, y, theta, Walls, Arcs, ...
%                                           RangeLimit, Spacing, Reach, ...
%                                           e_rear, e_front)
%
%   Measures as rangepair does, with e_rear (m) added to the reading of the
%   rear sensor (Spacing / 2 behind the point (x, y)) and e_front to the
%   front one's, once both have seen a wall or an arc and before anything
%   else: Range is the mean of the two sums, Angle = atan((r2 - r1) /
%   Spacing) of them, and the validity rules (RangeLimit > |Range|, the
%   angle within the beams' reach) apply to that Range and Angle.  A sensor
%   that saw nothing still gives NaN, NaN, 0, whatever the errors.
%
%   wall_following's Octave loop measures through it when range_noise is
%   not 0, with e_rear = range_noise * d(1) and e_front = range_noise * d(2)
%   from seeded_normals (seed, n), so that it gives the compiled loop's
%   noisy log to the last bit; with both errors 0 the results are
%   rangepair's except that a reading of -0 becomes +0.
%
%   The inputs are checked as rangepair checks its own (the same messages);
%   e_rear and e_front are real double scalars.  The map is the call's own:
%   nothing outlives a call.
%
%   See also rangepair, wall_following, seeded_normals.

%!test
%! % Zero errors: rangepair's measurement; errors move Range by their mean.
%! W = [-10 0.3 100 0.3];
%! [R0, A0, V0] = rangepair (0, 0, 0, W, [], 1, 0.2, 1);
%! [R, A, V] = rangepair_noisy (0, 0, 0, W, [], 1, 0.2, 1, 0, 0);
%! assert ([R, A, V], [R0, A0, V0]);
%! [R, A, V] = rangepair_noisy (0, 0, 0, W, [], 1, 0.2, 1, 0.01, 0.03);
%! % Parallel to the wall, both sensors read R0 (A0 = 0).
%! assert (A0, 0);
%! assert (R, 0.5 * ((R0 + 0.01) + (R0 + 0.03)));
%! assert (A, atan (((R0 + 0.03) - (R0 + 0.01)) / 0.2));

%!test
%! % Noise that pushes |Range| to RangeLimit makes the measurement invalid.
%! [R, A, V] = rangepair_noisy (0, 0, 0, [-10 0.9 100 0.9], [], 1, 0.2, 1, 0.2, 0.2);
%! assert (V, 0);

%!error <rangepair_noisy> rangepair_noisy (0, 0, 0, [], [], 1, 0.2, 1)
