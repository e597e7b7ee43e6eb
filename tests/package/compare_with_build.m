function compare_with_build (build_mex, extensions, LUT, reference)
  % compare_with_build (build_mex, extensions, LUT, reference): each of the
  % named extensions, as it resolves on the path (an installed package's,
  % build_mex.m's), against the CMake build's MEX file of the same name in
  % the folder build_mex, bit for bit on seeded inputs; an error names the
  % first call that differs.  The build's MEX files are copied into the new
  % folder reference as <name>_build.mex, so both can be called.  LUT is
  % the table lut_lookup and wall_loop read.  same_bits, of tests/octave,
  % must be on the path.

  mkdir (reference);
  for name = extensions
    copyfile (fullfile (build_mex, [name{1} ".mex"]), fullfile (reference, [name{1} "_build.mex"]));
  end
  addpath (reference);
  cleanup = onCleanup (@() rmpath (reference));
  % A diverging step whose NaN differs in sign between the two builds
  % (the operand order the compilers chose), then seeded ones.
  X = [1.8312573151258165 -1.3486953651669005 -1.4180315926455629 -1.4137919554909479 ...
       1.3839778879179905 0.76325005379047584 0.91574511592083452]';
  P = [0.049283704345564609 0.92463601599712419 0.013064206336009234 0.75404552371947764 ...
       0.97437205408221061 0.22745965697475179 0.42518294392382949 0.12664761945572667 ...
       0.50715282794841721 0.054588060833679168 0.84159339119489973 0.93211089970003014 ...
       0.59723907401747922 0.13241170293533855];
  bits (velostep (X, P, 2.669193246881556, -1.0938844290804131, 0.043246795381237386), ...
        velostep_build (X, P, 2.669193246881556, -1.0938844290804131, 0.043246795381237386), ...
        "velostep, a diverging step");
  rand ("state", 19);
  for n = 1:300
    X = 2 * rand (7, 1) - 1;
    P = 0.01 + rand (1, 14);
    u = 10 * rand (1, 2) - 5;
    T = 0.05 * rand ();
    bits (velostep (X, P, u(1), u(2), T), velostep_build (X, P, u(1), u(2), T),
          sprintf ("velostep, case %d", n));
  end
  for n = 1:500
    walls = 10 * rand (randi ([0 20]), 4) - 5;
    from = 2 * pi * rand (randi ([0 20]), 1) - pi;
    arcs = [10 * rand(numel (from), 2) - 5, 3 * rand(numel (from), 1), from, from + 2 * pi * rand(numel (from), 1)];
    if (isempty (walls)) walls = zeros (0, 4); end
    if (isempty (arcs)) arcs = zeros (0, 5); end
    inputs = {10 * rand() - 5, 10 * rand() - 5, 2 * pi * rand() - pi, walls, arcs, ...
              5 * rand(), 0.1 + rand(), 5 * rand()};
    [r, a, valid] = rangepair (inputs{:});
    [wanted_r, wanted_a, wanted_valid] = rangepair_build (inputs{:});
    bits ([r a valid], [wanted_r wanted_a wanted_valid], sprintf ("rangepair, case %d", n));
  end
  % The compiled look-up and the one-call loop, when the build has them.
  if (any (strcmp (extensions, "lut_lookup")))
    for n = 1:500
      inputs = {LUT, 3 * rand() - 1.5, 3 * rand() - 1.5, 0.1 + rand(), 0.1 + rand()};
      bits (lut_lookup (inputs{:}), lut_lookup_build (inputs{:}), sprintf ("lut_lookup, case %d", n));
    end
  end
  if (any (strcmp (extensions, "wall_loop")))
    % A room of four walls, the robot starting near the lower one.
    room = [-2 -1 2 -1; 2 -1 2 1; 2 1 -2 1; -2 1 -2 -1];
    P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
    inputs = {[0; -0.7; pi; 0; 0; 0; 0], P, 0.02, 2000, room, [0 0 0.5 0 pi], 1, 0.2, 1, ...
              LUT, 0.3, 0.1, 0.2, 3, 0.5, 10};
    [log, X] = wall_loop (inputs{:});
    [wanted_log, wanted_X] = wall_loop_build (inputs{:});
    bits (log, wanted_log, "wall_loop, log");
    bits (X, wanted_X, "wall_loop, state");
  end
end

function bits (got, wanted, what)
  % The tests' one bit comparison (same_bits: any NaN equals any NaN).
  if (! same_bits (got, wanted))
    error ("compare_with_build:bits", "%s: %s, the build tree gives %s", what, mat2str (got, 17),
           mat2str (wanted, 17));
  end
end
