1; % Ctrl-C during a batch (tests/octave/interrupt_call.sh): eight runs of
   % 10^6 s each on four threads, summaries only, minutes of work; the
   % function that calls the batch holds an onCleanup.

function batch_in_a_caller ()
  cleanup = onCleanup (@() disp_flushed ('cleanup ran'));
  runs = struct ('horizon', num2cell (1e6 * ones (1, 8)));
  disp_flushed ('call starts');
  results = wall_following_batch (runs, 'threads', 4);
  disp_flushed ('call returned');
end

function disp_flushed (text)
  disp (text);
  fflush (stdout);
end

batch_in_a_caller ();
