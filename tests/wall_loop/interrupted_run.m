% Ctrl-C during a long compiled run (tests/octave/interrupt_call.sh):
% wall_loop for 10^8 periods (some four minutes) inside unwind_protect.
P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
unwind_protect
  disp ('call starts'); fflush (stdout);
  log = wall_loop (zeros (7, 1), P, 0.02, 1e8, [-10 0.3 100 0.3], [], 1, 0.2, 1, ...
                   zeros (41), 0.3, 0.1, 0.2, 3, 0.5, 10, 1e6);
  disp ('call returned');
unwind_protect_cleanup
  disp ('cleanup ran');
end_unwind_protect
