function [log, X] = wall_loop_ref (X, P, T, steps, Walls, Arcs, RangeLimit, Spacing, Reach, ...
                                   LUT, d_set, GamaMax, TetaMax, u_base, u_search, hold_samples, lookup)
  % WALL_LOOP_REF  The wall-following loop in plain Octave code, call by call.
  %   [log, X] = wall_loop_ref (X0, P, T, steps, Walls, Arcs, RangeLimit,
  %   Spacing, Reach, LUT, d_set, GamaMax, TetaMax, u_base, u_search,
  %   hold_samples) runs the loop of the first wall-following example
  %   script (since replaced by the toolkit's wall_following), transcribed
  %   on its own, with the MEX files rangepair, lut_lookup and velostep: the reference the
  %   one-call wall_loop must equal to the last bit.  An optional 17th
  %   argument 'octave' reads the table with the Octave code
  %   lut_lookup_ref instead of the MEX file; a function handle there,
  %   deltaw = lookup (gama, teta), stands where the table look-up was (a
  %   user's own controller).  The look-up stays a direct call in the
  %   loop, as a user writes it: the benchmarks time this loop.
  use_handle = nargin > 16 && isa (lookup, 'function_handle');
  use_ref = nargin > 16 && ~use_handle && strcmp (lookup, 'octave');
  X = X(:);
  deltaw = 0;  lost = 0;
  log = zeros (steps, 14);
  for n = 1:steps
    [Range, Angle, Valid] = rangepair (X(1), X(2), X(3), Walls, Arcs, RangeLimit, Spacing, Reach);
    if Valid
      if use_handle
        deltaw = lookup (Range - d_set, Angle);
      elseif use_ref
        deltaw = lut_lookup_ref (LUT, Range - d_set, Angle, GamaMax, TetaMax);
      else
        deltaw = lut_lookup (LUT, Range - d_set, Angle, GamaMax, TetaMax);
      end
      lost = 0;
    else
      lost = lost + 1;
      if lost > hold_samples, deltaw = u_search;  end
    end
    u1 = u_base + deltaw;   % right wheel: faster turns the robot left
    u2 = u_base - deltaw;
    log(n, :) = [(n - 1) * T, X', Range, Angle, Valid, u1, u2, deltaw];
    X = velostep (X, P, u1, u2, T);
  end
end
