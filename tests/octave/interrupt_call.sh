#!/bin/bash
# Ctrl-C stops a long compiled call in Octave.  octave-cli runs SCRIPT with
# MEX_DIR on the path; SCRIPT prints "call starts" just before the call,
# "call returned" after it, and "cleanup ran" from its caller's cleanup.
# Once the call has started (and a second more, well inside the compiled
# loop), SIGINT goes to the process.  It must end within BOUND seconds of
# the signal, without reaching the line after the call, without an error,
# and with the caller's cleanup run: the interrupt ended the call Octave's
# way.  Every wait is bounded (30 s for the start, 20 s for the end), so
# a hang fails instead of blocking; the stop time is printed.
#
#   interrupt_call.sh OCTAVE_CLI MEX_DIR SCRIPT BOUND
set -u
octave_cli=$1
mex_dir=$2
script=$3
bound=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$octave_cli" --norc --no-history --no-gui --eval "addpath ('$mex_dir'); source ('$script');" \
  >"$work/out" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  grep -q 'call starts' "$work/out" && break
  sleep 0.05
done
grep -q 'call starts' "$work/out" || { echo "FAIL: the call did not start"; cat "$work/out"; kill -KILL $pid; exit 1; }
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
took=$(awk -v a="$sent" -v b="$stopped" 'BEGIN { printf "%.3f", b - a }')
echo "stopped $took s after SIGINT, exit status $status"
cat "$work/out"
grep -q 'call returned' "$work/out" && { echo "FAIL: the call ran to its end"; exit 1; }
grep -q '^error:' "$work/out" && { echo "FAIL: the call ended with an error, not the interrupt"; exit 1; }
grep -q 'cleanup ran' "$work/out" || { echo "FAIL: the caller's cleanup did not run"; exit 1; }
awk -v t="$took" -v b="$bound" 'BEGIN { exit !(t <= b) }' || { echo "FAIL: the stop took more than $bound s"; exit 1; }
echo "PASS"
