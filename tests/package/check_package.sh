#!/usr/bin/env bash
# check_package.sh TARBALL VERSION BUILD_MEX_DIR BUILD_FUZGRID
#
# The Octave package as a user gets it: check_package.m installs TARBALL
# with pkg and checks the installed copy against the build tree's MEX files
# (in BUILD_MEX_DIR) and FUZGRID.  Everything happens in a throwaway folder:
# HOME and the XDG folders point into it, and so do pkg's prefixes and
# package lists, so nothing of the user's own Octave set-up is read or
# changed; the folder is removed at the end, whatever the outcome.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 TARBALL VERSION BUILD_MEX_DIR BUILD_FUZGRID" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velotoolkit-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run" "$work/tmp"

export HOME="$work/home"
# Octave's tempdir and tempname too, so tests that look at the temporary
# folder see only what the package's own code puts there.
export TMPDIR="$work/tmp"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
# The paths travel to Octave as environment variables, never inside the
# command text, so no file name can change what the command does.
export VELO_PACKAGE_TARBALL VELO_PACKAGE_VERSION VELO_BUILD_MEX_DIR VELO_BUILD_FUZGRID
VELO_PACKAGE_TARBALL=$(realpath "$1")
VELO_PACKAGE_VERSION=$2
VELO_BUILD_MEX_DIR=$(realpath "$3")
VELO_BUILD_FUZGRID=$(realpath "$4")
export VELO_CHECK_DIR="$work"
export VELO_CHECK_SCRIPT VELO_SOURCE_DIR
VELO_CHECK_SCRIPT="$(cd "$(dirname "$0")" && pwd)/check_package.m"
VELO_SOURCE_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
# pkg install runs make with one job per core unless OMP_NUM_THREADS says
# otherwise; the machine is shared with the other tests.
export OMP_NUM_THREADS="${OMP_NUM_THREADS:-4}"

cd "$work/run"
octave-cli --norc --no-history --no-gui --eval "run (getenv ('VELO_CHECK_SCRIPT'))"
