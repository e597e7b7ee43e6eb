/*
** gateway.cpp -- the MATLAB entry point of rangepair and the owner of its
** map.
**
** [Range, Angle, Valid] = rangepair(x, y, theta, Walls, Arcs, RangeLimit,
** Spacing, Reach).  Every call checks its argument counts and then every
** input, before it reads or writes anything, so that a bad input can
** neither read past an array nor write past the world tables; then it
** rebuilds the first WallCount and ArcCount table entries from the map and
** measures.  The tables are the only state that outlives a call.
*/
#include "measure.h"
#include "mexhost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

SEGMENT WallTable[MAP_CAPACITY];
int WallCount = 0;
ARC ArcTable[MAP_CAPACITY];
int ArcCount = 0;

namespace {

/* Positions of the inputs, counted from 0. */
enum { IN_X, IN_Y, IN_THETA, IN_WALLS, IN_ARCS, IN_RANGE_LIMIT, IN_SPACING, IN_REACH, INPUT_COUNT };

/* Positions of the outputs, counted from 0. */
enum { OUT_RANGE, OUT_ANGLE, OUT_VALID, OUTPUT_COUNT };

/* Columns a map row needs: a wall's two end points, an arc's centre, radius and angles. */
const size_t WALL_COLUMNS = 4;
const size_t ARC_COLUMNS = 5;

/* The inputs' names as the help text gives them, by position. */
const char *const INPUT_NAMES[INPUT_COUNT] = {"x", "y", "theta", "Walls", "Arcs", "RangeLimit", "Spacing", "Reach"};

/* Rejects a map matrix whose rows are too short or too many for the tables;
** a map with no rows is valid whatever its columns. */
void CHECK_MAP(const MEX_INPUTS *inputs, int input, size_t columns) {
  MEX_CHECK_REAL_DOUBLE(inputs, input);
  const size_t rows = mxGetM(inputs->prhs[input]);
  if (rows > 0 && mxGetN(inputs->prhs[input]) < columns)
    MEX_REJECT_INPUT(inputs, input, "ter ao menos %d colunas.", int(columns));
  if (rows > size_t(MAP_CAPACITY)) MEX_REJECT_INPUT(inputs, input, "ter no maximo %d linhas.", MAP_CAPACITY);
}

/*
** LOAD_WALLS rebuilds WallTable[0 .. rows - 1] from the rows of a checked
** Walls matrix: columns 0 to 3 are Xa, Ya, Xb, Yb; further columns ignored.
**   walls   column-major elements, rows x (at least 4).
**   rows    0 .. MAP_CAPACITY.
*/
void LOAD_WALLS(const double *walls, size_t rows) {
  WallCount = int(rows);
  for (size_t i = 0; i < rows; ++i)
    SEGMENT_FROM_POINTS(&WallTable[i], walls[i], walls[i + rows], walls[i + 2 * rows], walls[i + 3 * rows]);
}

/*
** LOAD_ARCS copies the rows of a checked Arcs matrix into ArcTable[0 ..
** rows - 1] unchanged: columns 0 to 4 are Xc, Yc, Radius, AngleFrom,
** AngleTo; further columns ignored.
**   arcs    column-major elements, rows x (at least 5).
**   rows    0 .. MAP_CAPACITY.
*/
void LOAD_ARCS(const double *arcs, size_t rows) {
  ArcCount = int(rows);
  for (size_t k = 0; k < rows; ++k) {
    ArcTable[k].Xc = arcs[k];
    ArcTable[k].Yc = arcs[k + rows];
    ArcTable[k].Radius = arcs[k + 2 * rows];
    ArcTable[k].AngleFrom = arcs[k + 3 * rows];
    ArcTable[k].AngleTo = arcs[k + 4 * rows];
  }
}

/* A new 1 x 1 real double array holding value. */
mxArray *SCALAR_OUTPUT(double value) {
  mxArray *array = mxCreateDoubleMatrix(1, 1, mxREAL);
  mxGetPr(array)[0] = value;
  return array;
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs != INPUT_COUNT) mexErrMsgTxt("Sao necessarias 8 variaves de entrada.");
  if (nlhs != OUTPUT_COUNT) mexErrMsgTxt("Sao necessarias 3 variaves de saida.");

  const MEX_INPUTS inputs = {prhs, INPUT_NAMES};
  MEX_CHECK_SCALAR(&inputs, IN_X);
  MEX_CHECK_SCALAR(&inputs, IN_Y);
  MEX_CHECK_SCALAR(&inputs, IN_THETA);
  CHECK_MAP(&inputs, IN_WALLS, WALL_COLUMNS);
  CHECK_MAP(&inputs, IN_ARCS, ARC_COLUMNS);
  MEX_CHECK_SCALAR(&inputs, IN_RANGE_LIMIT);
  MEX_CHECK_SCALAR(&inputs, IN_SPACING);
  MEX_CHECK_SCALAR(&inputs, IN_REACH);

  const double x = mxGetScalar(prhs[IN_X]);
  const double y = mxGetScalar(prhs[IN_Y]);
  const double theta = mxGetScalar(prhs[IN_THETA]);
  const double *walls = mxGetPr(prhs[IN_WALLS]);
  const double *arcs = mxGetPr(prhs[IN_ARCS]);
  const double RangeLimit = mxGetScalar(prhs[IN_RANGE_LIMIT]);
  const double Spacing = mxGetScalar(prhs[IN_SPACING]);
  const double Reach = mxGetScalar(prhs[IN_REACH]);

  LOAD_WALLS(walls, mxGetM(prhs[IN_WALLS]));
  LOAD_ARCS(arcs, mxGetM(prhs[IN_ARCS]));

  /* What a call returns when a sensor saw nothing: the measurement leaves
  ** both untouched then. */
  double Range = NAN;
  double Angle = NAN;
  const int valid = SENSOR_PAIR_MEASURE(&Range, &Angle, x, y, theta, RangeLimit, Spacing, Reach);

  plhs[OUT_RANGE] = SCALAR_OUTPUT(Range);
  plhs[OUT_ANGLE] = SCALAR_OUTPUT(Angle);
  plhs[OUT_VALID] = SCALAR_OUTPUT(valid != 0 ? 1.0 : 0.0);
}
