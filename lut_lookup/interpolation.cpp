/*
** interpolation.cpp -- bilinear interpolation in a FUZGRID table.
**
** Every expression is the Octave code's, in its order of evaluation, and
** Octave's min and max of two scalars are written out as that code meets
** them, since their handling of NaN and of equal arguments decides the
** result: max (v, 0) is v only when v > 0 (a NaN v gives 0), min (v, n) is
** v only when v < n.
*/
#include "lut_lookup/interpolation.h"

#include <cmath>

namespace {

/*
** grid_position: where value lies on an axis of n intervals, in intervals
** from its first grid point, clamped to 0 .. n:
** min (max ((value / scale + 1) * n / 2, 0), n).
*/
double grid_position(double value, double scale, double n) {
  /* Evaluated from left to right: ((value / scale + 1) * n) / 2. */
  const double position = (value / scale + 1.0) * n / 2.0;
  const double above = position > 0.0 ? position : 0.0;
  return above < n ? above : n;
}

/* cell_start: the first grid point of the interval that holds position
** (0 .. n): min (floor (position), n - 1), so that n falls in the last one. */
double cell_start(double position, double n) {
  const double start = std::floor(position);
  const double last = n - 1.0;
  return start < last ? start : last;
}

} // namespace

double LUT_LOOKUP_INTERPOLATE(const double *Table, size_t Rows, double Gama, double Teta, double GamaMax,
                  double TetaMax) {
  const double n = double(Rows - 1);
  const double fr = grid_position(Gama, GamaMax, n);
  const double fc = grid_position(Teta, TetaMax, n);
  const double r0 = cell_start(fr, n);
  const double c0 = cell_start(fc, n);
  const double a = fr - r0;
  const double b = fc - c0;

  /* The four grid points around the point: T11 at (r0, c0), T21 one row
  ** down, T12 one column right. */
  const double *corner = Table + size_t(r0) + size_t(c0) * Rows;
  const double T11 = corner[0], T21 = corner[1];
  const double T12 = corner[Rows], T22 = corner[Rows + 1];
  return (1.0 - a) * ((1.0 - b) * T11 + b * T12) + a * ((1.0 - b) * T21 + b * T22);
}
