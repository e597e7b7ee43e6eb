function P = robot_params (which)
  % ROBOT_PARAMS  The tests' robots: the 14 parameters P of velostep.
  %   P = robot_params ('test') is the small robot of the extensions' own
  %   tests (wheel-sized gains, a 0.3 wheel base, light body; the C++ tests
  %   use the same numbers).  P = robot_params ('demo') is the demo's robot,
  %   the one wall_following uses by default, taken from there.
  switch which
    case 'test'
      P = [0.05 0.05 0.3 0.02 0.03 0.03 10 0.001 1 0.01 0.002 0.001 4 0.3];
    case 'demo'
      P = reshape (wall_following ('defaults').P, 1, []);
    otherwise
      error ('robot_params: no robot "%s"', which);
  end
end
