#!/bin/bash
# The sweep over a cluster: an unprivileged octave-pserver without
# authentication runs in private namespaces (network with only the loopback
# device, its own host name so the pid file it leaves in the shared /tmp is
# its own, its own process numbers so nothing it starts outlives the test);
# a client in the same namespaces sweeps a grid with one failing setting
# through pconnect and netcellfun and compares it with the plain loop bit for
# bit.  Every wait is bounded.  Without root or namespaces the test says so
# and is skipped (exit 77), not passed.
#
#   cluster_sweep_test.sh OCTAVE_CLI MEX_DIR SOURCE_DIR
set -u
octave_cli=$1
mex_dir=$2
source_dir=$3
skip() { echo "SKIPPED: $*"; exit 77; }

if [ "${1:-}" != --inside ]; then
  [ "$(id -u)" = 0 ] || skip "needs root to make namespaces and to switch to nobody"
  for tool in unshare setpriv ip; do
    command -v $tool >/dev/null || skip "no $tool"
  done
  server=$("$octave_cli" --norc --no-history --eval "pkg load parallel; disp (fullfile (OCTAVE_HOME (), 'libexec', 'octave-pserver'))" 2>/dev/null)
  [ -x "$server" ] || server=/usr/libexec/octave-pserver
  [ -x "$server" ] || skip "no octave-pserver (Octave's parallel package)"
  id nobody >/dev/null 2>&1 || skip "no user nobody"
  unshare -n -u -p -f --mount-proc true 2>/dev/null || skip "cannot make network, host name and process namespaces here"
  exec timeout -k 5 280 unshare -n -u -p -f --mount-proc bash "$0" --inside "$octave_cli" "$mex_dir" "$source_dir" "$server"
fi

shift
octave_cli=$1 mex_dir=$2 source_dir=$3 server=$4
ip link set lo up || { echo "FAIL: no loopback device"; exit 1; }
host=velo-cluster-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')
hostname "$host" || { echo "FAIL: cannot set the host name"; exit 1; }
pid_file=/tmp/.octave-$host.pid
# What the server reads, in a folder every user may enter (the build tree
# may lie below one only its owner can), and a home of its own.
work=$(mktemp -d)
cleanup() {
  [ -f "$pid_file" ] && kill -KILL "$(cat "$pid_file")" 2>/dev/null
  rm -rf "$work" "$pid_file"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir "$work/path" "$work/home"
cp "$mex_dir"/* "$work/path/" 2>/dev/null
cp "$source_dir/examples/sweep_wall_following.m" "$work/path/"
chmod -R a+rX "$work/path"
chown nobody "$work/home"

setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env HOME="$work/home" OCTAVE_PATH="$work/path" "$server" --no-auth --octave-binary="$octave_cli" \
  >"$work/server.log" 2>&1 &
for _ in $(seq 1 100); do
  [ -s "$pid_file" ] && break
  sleep 0.1
done
[ -s "$pid_file" ] || { echo "FAIL: the server did not start within 10 s"; cat "$work/server.log"; exit 1; }
server_pid=$(cat "$pid_file")

cat >"$work/client.m" <<'OCTAVE'
1;
function check (condition, what)
  if ~condition
    error ('cluster sweep: %s', what);
  end
end
pkg ('load', 'parallel');
sockets = pconnect ({'localhost'}, struct ('use_tls', false));
grid = struct ('d_set', [0.25 0.35], 'u_base', [2 3], 'hold_samples', [10 2.5]);
base = struct ('horizon', 6);
lastwarn ('', '');
remote = sweep_wall_following (grid, base, sockets, []);
[text, id] = lastwarn ();
sclose (sockets);
serial = sweep_wall_following (grid, base, 0, []);
for f = {'mean_error', 'worst_error', 'valid_share'}
  a = remote.(f{1});  b = serial.(f{1});
  check (isequal (size (a), size (b)) && all (typecast (a(:), 'uint64') == typecast (b(:), 'uint64')), ...
         [f{1}, ' differs from the plain loop']);
end
check (sum (isnan (remote.mean_error(:))) == 4 && isequal ([remote.failed.index], 5:8), 'the failed runs');
check (strcmp (id, 'sweep_wall_following:failed') && ~isempty (strfind (text, ...
       'run 5 (d_set = 0.25, u_base = 2, hold_samples = 2.5): wall_following:option: wall_following: option ''hold_samples''')), ...
       ['the warning: ', text]);
disp ('cluster sweep: ok');
OCTAVE
cd "$work/path"
timeout -k 5 200 "$octave_cli" --norc --no-history --no-gui --eval "addpath ('$work/path'); run ('$work/client.m');"
status=$?

kill -TERM "$server_pid" 2>/dev/null
for _ in $(seq 1 50); do
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$server_pid" 2>/dev/null; then
  echo "FAIL: the server did not stop within 5 s of SIGTERM"
  status=1
fi
[ $status = 0 ] || { echo "== server log"; cat "$work/server.log"; }
exit $status
