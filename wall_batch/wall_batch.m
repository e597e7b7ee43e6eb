% WALL_BATCH  Many runs of the compiled wall-following loop at once, on threads.
%
%   [runs, stats] = wall_batch(X0, P, Settings, Walls, Arcs, Maps, Tables, threads)
%
%   The engine of wall_following_batch, which builds these inputs from
%   wall_following options; call that instead.  Run k is the run of
%   wall_loop on column k of the inputs:
%     X0        7 x N start states; P 14 x N model parameters.
%     Settings  20 x N, by row: T, steps, RangeLimit, Spacing, Reach, d_set,
%               GamaMax, TetaMax, u_base, u_search, hold_samples, log_every
%               (0: no log), settle_time, range_noise, input_noise, seed,
%               body_radius, stop_at_contact, map, table.
%     Walls, Arcs  the walls and arcs of every map, stacked (N x 4, N x 5).
%     Maps      4 x M: map m is the Maps(2, m) walls from row Maps(1, m) of
%               Walls and the Maps(4, m) arcs from row Maps(3, m) of Arcs.
%     Tables    R x (R K): K square look-up tables side by side.
%     threads   most threads to run on, a whole number from 1 to 1024.
%   runs is a 1 x N struct: log (wall_loop's log, 0 x 14 without one) and
%   report (the library's report as character codes: char (runs(k).report)).
%   stats is one struct of rows, element k run k's: X (7 x N, the final
%   states), the fields of wall_loop's stats and failed (1 when the model's
%   matrix library failed in the run: its figures are those of no period
%   and its log is empty); a few arrays return faster than a struct a run.
%
%   Each run is wall_loop's, bit for bit, whatever the number of threads
%   and the order in which the runs finish: a run's noise depends only on
%   its seed and the period, and nothing a run writes is shared.  A failing
%   run fails alone.  Ctrl-C stops every thread within milliseconds and
%   ends the call ("wall_batch:interrupted").  Logs that together would
%   take more than a quarter of the physical memory are refused before
%   anything is allocated ("wall_batch:memory").  Errors in the inputs are
%   "wall_batch:input", naming the input, the row and the column.
%
%   See also wall_following_batch, wall_loop, wall_following.

%!test
%! % Two runs, one thread each way: the same figures as wall_loop.
%! P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1]';
%! s = [0.02; 50; 1; 0.2; 1; 0.3; 0.1; 0.2; 3; 0.5; 10; 1; 0; 0; 0; 0; -1; 0; 1; 1];
%! [r, stats] = wall_batch (zeros (7, 2), [P, P], [s, s], [-10 0.3 100 0.3], zeros (0, 5), [1; 1; 1; 0], ...
%!                         zeros (41), 2);
%! [log, X, one] = wall_loop (zeros (7, 1), P, 0.02, 50, [-10 0.3 100 0.3], zeros (0, 5), 1, 0.2, 1, ...
%!                            zeros (41), 0.3, 0.1, 0.2, 3, 0.5, 10);
%! assert (r(1).log, log);
%! assert (r(2).log, log);
%! assert (stats.X, [X, X]);
%! assert (stats.steps, [50, 50]);
%! assert (stats.valid, [one.valid, one.valid]);
%! assert (stats.failed, [0, 0]);

%!error <wall_batch:input|threads> wall_batch (zeros (7, 1), zeros (14, 1), zeros (20, 1), [], [], [1; 0; 1; 0], zeros (41), 0)
