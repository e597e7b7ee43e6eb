#!/usr/bin/env bash
# compare_calls.sh -- makes one call of an extension twice, natively and as the
# 64-bit Windows DLL under wine, and passes when both print the same outputs,
# bit for bit, and end with the same status.
#
#   compare_calls.sh <native program> <wine prefix folder> <mex_loader.exe> \
#                    <dll> <export name> <outputs> <input>...
#
# The native program is mex_loader.c linked with the extension's sources and
# the stand-in host; under wine, mex_loader.exe loads the DLL, which imports
# the host functions from the stand-in libmx.dll and libmex.dll beside it.
set -uo pipefail

if [ $# -lt 6 ]; then
  echo "usage: compare_calls.sh <native program> <wine prefix> <mex_loader.exe> <dll> <export name> <outputs> <input>..." >&2
  exit 2
fi
native=$1 prefix=$2 loader=$3 dll=$4 export_name=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)

native_out=$("$native" "$@")
native_status=$?
# Wine's drive Z: is the root of the build machine; the loader's text-mode
# output ends its lines with CR LF.
windows_out=$("$here/run_under_wine.sh" "$prefix" "$loader" "Z:$(cd "$(dirname "$dll")" && pwd)/$(basename "$dll")" \
  "$export_name" "$@" | tr -d '\r')
windows_status=$?

echo "native (status $native_status):"
echo "$native_out"
echo "Windows DLL under wine (status $windows_status):"
echo "$windows_out"
if [ "$native_status" -ne "$windows_status" ] || [ "$native_out" != "$windows_out" ]; then
  echo "FAIL: the two calls differ"
  exit 1
fi
echo "OK: identical"
