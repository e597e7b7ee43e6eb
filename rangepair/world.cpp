/*
** world.cpp -- the world tables and the loading of a map into them.
**
** The tables are the only state that outlives a call: each call that
** measures rebuilds their first WallCount and ArcCount entries from its own
** map; entries beyond the counts keep what an earlier call left and are
** never read.
*/
#include "world.h"

SEGMENT WallTable[MAP_CAPACITY];
int WallCount = 0;
ARC ArcTable[MAP_CAPACITY];
int ArcCount = 0;

void CHECK_MAP(const MEX_INPUTS *inputs, int input, size_t columns) {
  MEX_CHECK_REAL_DOUBLE(inputs, input);
  const size_t rows = mxGetM(inputs->prhs[input]);
  if (rows > 0 && mxGetN(inputs->prhs[input]) < columns)
    MEX_REJECT_INPUT(inputs, input, "ter ao menos %d colunas.", int(columns));
  if (rows > size_t(MAP_CAPACITY)) MEX_REJECT_INPUT(inputs, input, "ter no maximo %d linhas.", MAP_CAPACITY);
}

void LOAD_WALLS(const double *walls, size_t rows) {
  WallCount = int(rows);
  for (size_t i = 0; i < rows; ++i)
    SEGMENT_FROM_POINTS(&WallTable[i], walls[i], walls[i + rows], walls[i + 2 * rows], walls[i + 3 * rows]);
}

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
