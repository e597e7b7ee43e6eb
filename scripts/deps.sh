#!/usr/bin/env bash
# deps.sh -- makes sure the Debian packages a target needs are installed.
#
#   scripts/deps.sh build     compiler, CMake, GoogleTest, Google Benchmark, Octave with its
#                             parallel package, gnuplot and a font (the sweep and plot tests
#                             draw headless), valgrind, the two fuzzy toolboxes the
#                             controller's exports are read by, the counter-based generator's
#                             headers, and Debian's Python 3 with NumPy, pybind11, pytest and
#                             Dask (the Python package and its tests)
#   scripts/deps.sh demo      what make demo needs: compiler, CMake, Octave with its headers,
#                             gnuplot and the font the picture is drawn with
#   scripts/deps.sh bench     build, plus the libraries we compare against (Eigen, LAPACK)
#   scripts/deps.sh sanitize  build, plus clang and its sanitizer run-time (make test-sanitize,
#                             make fuzz)
#   scripts/deps.sh windows   build, plus the mingw-w64 cross compilers, icoutils and wine64
#                             (make windows)
#
# Missing packages are installed with apt-get when running as root (after one
# apt-get update); otherwise the exact command to run is printed and the
# script stops with status 1.  On a machine without Debian's package tools
# nothing can be checked: the script says so, names the packages of the set,
# and ends with status 0, so that the build goes on with the tools present.
set -euo pipefail

build=(cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev octave liboctave-dev octave-parallel gnuplot-nox fonts-freefont-otf valgrind
       octave-fuzzy-logic-toolkit libfuzzylite-dev librandom123-dev
       python3 python3-dev python3-venv python3-pip python3-numpy python3-pybind11 pybind11-dev python3-pytest
       python3-distributed)
demo=(cmake make g++ octave liboctave-dev gnuplot-nox fonts-freefont-otf)
case "${1:-build}" in
  build) wanted=("${build[@]}") ;;
  demo) wanted=("${demo[@]}") ;;
  bench) wanted=("${build[@]}" libeigen3-dev liblapack-dev) ;;
  sanitize) wanted=("${build[@]}" clang libclang-rt-14-dev) ;;
  windows) wanted=("${build[@]}" mingw-w64 icoutils wine64) ;;
  *) echo "deps.sh: unknown set '$1' (build, demo, bench, sanitize, windows)" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "deps.sh: no dpkg-query here (not a Debian system): could not check the packages of set" \
       "'${1:-build}': ${wanted[*]}; going on with the tools that are present" >&2
  exit 0
fi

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
