#!/bin/bash
# Ctrl-C stops a long compiled run: octave-cli runs wall_loop for 10^8
# periods (some four minutes) inside unwind_protect; once the call has
# started, SIGINT goes to the process.  It must stop well before the run
# could end (the wait is bounded at 20 s; no tighter bound is asserted,
# the time is printed), without reaching the line after the call, and with
# the cleanup of the caller run: the interrupt ended the call Octave's way.
#
#   interrupt_test.sh OCTAVE_CLI MEX_DIR
set -u
octave_cli=$1
mex_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/long_run.m" <<'OCTAVE'
P = [1 1 0.15 0.02 0.096 20 1 0.05 1 1e-4 0.005 1e-5 1.0 0.1];
unwind_protect
  disp ('call starts'); fflush (stdout);
  log = wall_loop (zeros (7, 1), P, 0.02, 1e8, [-10 0.3 100 0.3], [], 1, 0.2, 1, ...
                   zeros (41), 0.3, 0.1, 0.2, 3, 0.5, 10, 1e6);
  disp ('call returned');
unwind_protect_cleanup
  disp ('cleanup ran');
end_unwind_protect
OCTAVE

"$octave_cli" --norc --no-history --no-gui --eval "addpath ('$mex_dir'); source ('$work/long_run.m');" \
  >"$work/out" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  grep -q 'call starts' "$work/out" && break
  sleep 0.05
done
grep -q 'call starts' "$work/out" || { echo "FAIL: the run did not start"; cat "$work/out"; kill -KILL $pid; exit 1; }
sleep 1 # well inside the compiled loop
sent=$(date +%s.%N)
kill -INT $pid
stopped=
for _ in $(seq 1 2000); do
  if ! kill -0 $pid 2>/dev/null; then stopped=$(date +%s.%N); break; fi
  sleep 0.01
done
if [ -z "$stopped" ]; then
  echo "FAIL: still running 20 s after SIGINT"
  kill -KILL $pid
  exit 1
fi
wait $pid
status=$?
echo "stopped $(awk -v a="$sent" -v b="$stopped" 'BEGIN { printf "%.3f", b - a }') s after SIGINT, exit status $status"
cat "$work/out"
grep -q 'call returned' "$work/out" && { echo "FAIL: the call ran to its end"; exit 1; }
grep -q '^error:' "$work/out" && { echo "FAIL: the call ended with an error, not the interrupt"; exit 1; }
grep -q 'cleanup ran' "$work/out" || { echo "FAIL: the caller's cleanup did not run"; exit 1; }
echo "PASS"
