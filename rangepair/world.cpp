/*
** world.cpp -- rangepair's world tables and the loading of a map from
** host matrices.
*/
#include "world.h"

SENSOR_MAP WorldMap = {{}, 0, {}, 0};

void CHECK_MAP(const MEX_INPUTS *inputs, int input, size_t columns) {
  MEX_CHECK_REAL_DOUBLE(inputs, input);
  const size_t rows = mxGetM(inputs->prhs[input]);
  if (rows > 0 && mxGetN(inputs->prhs[input]) < columns)
    MEX_REJECT_INPUT(inputs, input, "ter ao menos %d colunas.", int(columns));
  if (rows > size_t(MAP_CAPACITY)) MEX_REJECT_INPUT(inputs, input, "ter no maximo %d linhas.", MAP_CAPACITY);
}

void LOAD_WALLS(SENSOR_MAP *map, const double *walls, size_t rows) {
  map->WallCount = int(rows);
  for (size_t i = 0; i < rows; ++i)
    SEGMENT_FROM_POINTS(&map->Walls[i], walls[i], walls[i + rows], walls[i + 2 * rows], walls[i + 3 * rows]);
}

void LOAD_ARCS(SENSOR_MAP *map, const double *arcs, size_t rows) {
  map->ArcCount = int(rows);
  for (size_t k = 0; k < rows; ++k) {
    ARC *arc = &map->Arcs[k];
    arc->Xc = arcs[k];
    arc->Yc = arcs[k + rows];
    arc->Radius = arcs[k + 2 * rows];
    arc->AngleFrom = arcs[k + 3 * rows];
    arc->AngleTo = arcs[k + 4 * rows];
  }
}
