/*
** interpolation.h -- bilinear interpolation in a FUZGRID table.
**
** A table is the controller tabulated on an n x n grid of intervals: Rows =
** n + 1 rows, one per Gama = (r / n * 2 - 1) * GamaMax for r = 0 .. n (the
** most negative first), and at least Rows columns, column c for Teta =
** (c / n * 2 - 1) * TetaMax; columns beyond Rows are not read.  FUZGRID's
** table is 41 x 41 (n = 40).  Elements are column-major: element (r, c),
** counted from 0, is Table[r + c * Rows].
**
** The look-up reproduces the toolkit's Octave code operation for operation,
** so both give the same double to the last bit for every input, NaN and
** infinities and zero scales included.
*/
#ifndef LUT_LOOKUP_INTERPOLATION_H
#define LUT_LOOKUP_INTERPOLATION_H

#include <cstddef>

/* The inputs of a call (mexhost/input_checks.h); only the table check,
** built per host, needs more than the name. */
struct MEX_INPUTS;

/* Fewest rows (and columns) a table may have: one grid interval. */
const size_t LUT_LOOKUP_MIN_ROWS = 2;

/*
** LUT_LOOKUP_INTERPOLATE reads the table at the point (Gama, Teta) by bilinear
** interpolation between the four grid points around it.
**   Table     column-major elements, Rows x (at least Rows).
**   Rows      number of rows, at least LUT_LOOKUP_MIN_ROWS (not checked).
**   Gama, Teta       the point, in the units of GamaMax and TetaMax.
**   GamaMax, TetaMax the scales the table was made with: the grid spans
**             -GamaMax .. GamaMax and -TetaMax .. TetaMax.
** A point outside the grid is clamped to its edge, and a coordinate that
** is not a number (NaN, or 0 / 0 from a zero scale) to the grid's first row
** or column, as Octave's max ignores a NaN.  Returns the interpolated value.
*/
double LUT_LOOKUP_INTERPOLATE(const double *Table, size_t Rows, double Gama, double Teta, double GamaMax,
                  double TetaMax);

/* LUT_LOOKUP_CHECK_TABLE (table_check.cpp, which calls the host) rejects
** an input that is not a real double array, or a table the look-up cannot
** read within its elements: fewer than LUT_LOOKUP_MIN_ROWS rows, or fewer
** columns than rows. */
void LUT_LOOKUP_CHECK_TABLE(const MEX_INPUTS *inputs, int input);

#endif /* LUT_LOOKUP_INTERPOLATION_H */
