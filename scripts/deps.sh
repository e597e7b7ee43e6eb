#!/usr/bin/env bash
# deps.sh -- makes sure the Debian packages a target needs are installed.
#
#   scripts/deps.sh build   compiler, CMake, GoogleTest, Google Benchmark, Octave with its
#                           parallel package and gnuplot (the sweep and plot tests), valgrind,
#                           and the two fuzzy toolboxes the controller's exports are read by
#   scripts/deps.sh demo    build, plus the plotting Octave needs headless
#   scripts/deps.sh bench   build, plus the libraries we compare against
#
# Missing packages are installed with apt-get when running as root (after one
# apt-get update); otherwise the exact command to run is printed and the
# script stops with status 1.
set -euo pipefail

build=(cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev octave liboctave-dev octave-parallel gnuplot-nox valgrind
       octave-fuzzy-logic-toolkit libfuzzylite-dev)
case "${1:-build}" in
  build) wanted=("${build[@]}") ;;
  demo) wanted=("${build[@]}" gnuplot-nox fonts-freefont-otf) ;;
  bench) wanted=("${build[@]}" libeigen3-dev liblapack-dev) ;;
  sanitize) wanted=("${build[@]}" clang libclang-rt-14-dev) ;;
  windows) wanted=("${build[@]}" mingw-w64 icoutils wine64) ;;
  *) echo "deps.sh: unknown set '$1' (build, demo, bench, sanitize, windows)" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
