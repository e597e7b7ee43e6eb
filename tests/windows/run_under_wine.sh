#!/usr/bin/env bash
# run_under_wine.sh -- runs a 64-bit Windows program under wine, headless.
#
#   run_under_wine.sh <wine prefix folder> <program.exe> [arguments...]
#
# The prefix folder is wine's whole Windows installation for the run; it is
# made on the first run (about 10 s) and reused after that, so nothing outside
# it is touched.  No display is used, wine's own messages are silenced, and the
# .NET and HTML engines it would offer to download are turned off.  The exit
# status is the program's.  Status 77 when no 64-bit wine is installed.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: run_under_wine.sh <wine prefix folder> <program.exe> [arguments...]" >&2
  exit 2
fi
prefix=$1
shift

# Debian's wine64 package installs the loader off the PATH.
wine=$(command -v wine64 || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
fi
if [ -z "$wine" ]; then
  echo "run_under_wine.sh: no 64-bit wine installed (Debian package wine64)" >&2
  exit 77
fi

mkdir -p "$prefix"
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=$(cd "$prefix" && pwd) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Made apart from the run, so that wine's notes on making it do not mix with
# the program's output.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
