function findings = map_check (Walls, Arcs)
  % MAP_CHECK  Warn about map entries that rangepair sees otherwise than meant.
  %
  %   map_check (Walls, Arcs) looks at a map in rangepair's form (Walls
  %   N x 4: Xa, Ya, Xb, Yb; Arcs M x 5: Xc, Yc, Radius, AngleFrom, AngleTo,
  %   angles in radians, counter-clockwise from AngleFrom to AngleTo) and
  %   issues one warning for each pitfall it finds, with these identifiers:
  %     map_check:toomany     more than 20 walls or more than 20 arcs:
  %                           rangepair refuses the map
  %     map_check:nonfinite   a row with an Inf or NaN entry
  %     map_check:zerolength  a wall whose two end points are equal: never seen
  %     map_check:radius      an arc whose radius is not positive
  %     map_check:zerospan    an arc with AngleTo equal to AngleFrom: seen only
  %                           within 1e-4 rad of that angle
  %     map_check:fullturn    an arc of a whole turn (AngleTo - AngleFrom a
  %                           non-zero multiple of 2*pi): seen only within
  %                           1e-4 rad of AngleFrom; split it into arcs of at
  %                           most half a turn
  %     map_check:overhalfturn an arc whose counter-clockwise span from
  %                           AngleFrom to AngleTo exceeds half a turn: only
  %                           the part from AngleTo - pi to AngleFrom + pi is
  %                           seen; or AngleTo beyond AngleFrom + 2*pi (more
  %                           than a whole turn), seen modulo 2*pi; split it
  %   A sound map gives no warning.  Angles count modulo 2*pi, as rangepair
  %   counts them: an arc from 3*pi/2 to 0 is the same quarter turn as one
  %   from 3*pi/2 to 2*pi.
  %
  %   findings = map_check (Walls, Arcs) also returns the findings, a struct
  %   array (empty for a sound map) with the fields identifier, message,
  %   kind ('wall', 'arc' or 'map') and row (0 for the whole map).
  %
  %   Not a pitfall, but worth knowing when drawing a map: when a beam
  %   crosses several walls the wall latest in Walls gives the reading, not
  %   the nearest one, and arcs are seen beyond Reach (see help rangepair).
  %
  %   Example:
  %     [Walls, Arcs] = room_map (3, 2, 0.6);
  %     map_check (Walls, Arcs)                  % silent
  %     map_check (Walls, [1 1 0.5 0 2 * pi])    % warns: map_check:fullturn
  %
  %   See also room_map, plot_map, rangepair.
  if nargin ~= 2
    error ('map_check:nargin', 'map_check: needs 2 inputs: Walls and Arcs');
  end
  check_shape (Walls, 4, 'Walls');
  check_shape (Arcs, 5, 'Arcs');
  found = struct ('identifier', {}, 'message', {}, 'kind', {}, 'row', {});
  if size (Walls, 1) > 20
    found = add (found, 'toomany', 'map', 0, ...
                 sprintf ('%d walls: rangepair takes at most 20', size (Walls, 1)));
  end
  if size (Arcs, 1) > 20
    found = add (found, 'toomany', 'map', 0, ...
                 sprintf ('%d arcs: rangepair takes at most 20', size (Arcs, 1)));
  end
  for i = 1:size (Walls, 1)
    w = Walls(i, 1:4);
    if any (~isfinite (w))
      found = add (found, 'nonfinite', 'wall', i, sprintf ('wall %d has an Inf or NaN entry', i));
    elseif w(1) == w(3) && w(2) == w(4)
      found = add (found, 'zerolength', 'wall', i, ...
                   sprintf ('wall %d has length zero (both ends at (%g, %g)): it is never seen', i, w(1), w(2)));
    end
  end
  for k = 1:size (Arcs, 1)
    found = check_arc (found, k, Arcs(k, 1:5));
  end
  for f = 1:numel (found)
    warning (found(f).identifier, '%s', found(f).message);
  end
  % Left unset without an output, so a call without one prints nothing.
  if nargout > 0
    findings = found;
  end
end

function findings = check_arc (findings, k, a)
  if any (~isfinite (a))
    findings = add (findings, 'nonfinite', 'arc', k, sprintf ('arc %d has an Inf or NaN entry', k));
    return;
  end
  if a(3) <= 0
    findings = add (findings, 'radius', 'arc', k, ...
                    sprintf ('arc %d has radius %g: give a positive radius', k, a(3)));
  end
  span = a(5) - a(4);
  ccw = mod (span, 2 * pi);        % the span as rangepair measures it
  tol = 1e-9 * max (1, abs (span));
  if span == 0
    findings = add (findings, 'zerospan', 'arc', k, ...
                    sprintf ('arc %d has AngleTo equal to AngleFrom: it is seen only within 1e-4 rad of %g', k, a(4)));
  elseif abs (span) > pi && (ccw < tol || 2 * pi - ccw < tol)
    findings = add (findings, 'fullturn', 'arc', k, ...
                    sprintf (['arc %d is a whole turn (from %g to %g rad): it is seen only within ', ...
                              '1e-4 rad of AngleFrom; split it into arcs of at most half a turn'], k, a(4), a(5)));
  elseif span > 2 * pi
    findings = add (findings, 'overhalfturn', 'arc', k, ...
                    sprintf (['arc %d spans %.4g rad from %g to %g, more than a whole turn: rangepair ', ...
                              'counts angles modulo 2*pi and sees at most %.4g rad of it; split it'], ...
                             k, span, a(4), a(5), min (ccw, 2 * pi - ccw)));
  elseif ccw > pi + tol
    findings = add (findings, 'overhalfturn', 'arc', k, ...
                    sprintf (['arc %d spans %.4g rad counter-clockwise from %g to %g, more than half a turn: ', ...
                              'only its part from AngleTo - pi to AngleFrom + pi is seen; split it'], ...
                             k, ccw, a(4), a(5)));
  end
end

function check_shape (M, columns, name)
  if ~isnumeric (M) || ~isreal (M) || ndims (M) ~= 2 || (~isempty (M) && size (M, 2) < columns)
    error ('map_check:input', 'map_check: %s must be a real matrix of at least %d columns, or []', name, columns);
  end
end

function findings = add (findings, what, kind, row, message)
  findings(end + 1) = struct ('identifier', ['map_check:', what], ...
                              'message', ['map_check: ', message], 'kind', kind, 'row', row);
end

%!test
%! % A sound map: no warning, no finding.
%! [Walls, Arcs] = room_map (3, 2, 0.6);
%! lastwarn ('');
%! f = map_check (Walls, Arcs);
%! assert (isempty (f));
%! assert (lastwarn (), '');

%!test
%! % One pitfall per row; each gives its identifier.
%! cases = {[0 0 1 1], [1 1 0.5 0 2 * pi], 'map_check:fullturn';
%!          [0 0 1 1], [1 1 0.5 0 1.5 * pi], 'map_check:overhalfturn';
%!          [0 0 1 1], [1 1 0.5 0 2 * pi + 0.5], 'map_check:overhalfturn';
%!          [1 1 1 1], [], 'map_check:zerolength';
%!          [0 0 1 NaN], [], 'map_check:nonfinite';
%!          repmat([0 0 1 1], 21, 1), [], 'map_check:toomany'};
%! warning ('off', 'all');
%! for k = 1:rows (cases)
%!   f = map_check (cases{k, 1}, cases{k, 2});
%!   assert (unique ({f.identifier}), cases(k, 3));
%! end

%!warning <whole turn> map_check ([], [0 0 1 -pi pi]);
%!error <at least 5 columns> map_check ([], [0 0 1 0])

%!demo
%! % A room with one arc over half a turn: map_check warns, and plot_map
%! % draws hollow the part of that arc the sensors do not see.
%! [Walls, Arcs] = room_map (3, 2, 0.6);
%! Arcs = [Arcs; 1.5 1 0.4 0 1.5 * pi];
%! findings = map_check (Walls, Arcs);
%! figure ();
%! plot_map (Walls, Arcs);
%! title (findings(1).identifier, 'interpreter', 'none');
