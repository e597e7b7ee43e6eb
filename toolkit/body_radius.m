function r = body_radius (P)
  % BODY_RADIUS  Radius of the disc that holds a robot's body.
  %
  %   r = body_radius (P) estimates, from velostep's 14 parameters P, the
  %   radius (m) of the disc around the midpoint of the axle (X(1), X(2))
  %   that holds the robot: the body, read as a box of mass P(13) whose yaw
  %   inertia about its centre of mass is P(11) = P(13) (l^2 + w^2) / 12 (the
  %   README's rule for a box of length l and width w), reaches
  %   sqrt (l^2 + w^2) / 2 = sqrt (3 P(11) / P(13)) from its centre of mass,
  %   whatever its proportions, and that centre lies |P(4)| ahead of or
  %   behind the axle; the wheels reach P(3) / 2 to either side.  So
  %     r = max (P(3) / 2, abs (P(4)) + sqrt (3 P(11) / P(13))).
  %   r = body_radius ([]) is that of the demo robot: 0.1425 m (P(3) = 0.15,
  %   P(4) = 0.02, P(11) = 0.005, P(13) = 1.0).
  %
  %   Example:
  %     r = body_radius ([1 1 0.16 0.02 0.0075 7.5 0.001 0.0015 5 0.125 0.006 1.125e-05 1.5 0.05])
  %     % 0.1295 m: the README's worked example
  %
  %   See also body_contact, wall_following, velostep.
  if nargin ~= 1
    error ('body_radius:nargin', 'body_radius: needs 1 input: the 14 parameters P, or []');
  end
  if isempty (P)
    P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
  end
  if ~isnumeric (P) || ~isreal (P) || numel (P) < 14 || any (~isfinite (P(1:14)))
    error ('body_radius:input', 'body_radius: P must hold 14 finite real numbers (help velostep)');
  end
  if P(13) <= 0 || P(11) < 0
    error ('body_radius:input', 'body_radius: needs a body mass P(13) > 0 and a yaw inertia P(11) >= 0');
  end
  r = max (abs (P(3)) / 2, abs (P(4)) + sqrt (3 * P(11) / P(13)));
end

%!test
%! assert (body_radius ([]), 0.02 + sqrt (0.015), 1e-15);
%! assert (abs (body_radius ([]) - 0.1425) < 1e-4);

%!test
%! % A wide, light body: the wheels set the radius.
%! assert (body_radius ([1 1 0.5 0 0.096 20 1 0.05 1 1e-4 0.001 1e-5 1.0 0.1]), 0.25);

%!error <P\(13\) > 0> body_radius ([1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 0 0.1])
