/*
** world.cpp -- rangepair's world tables and the loading of a map from
** host matrices.
*/
#include "rangepair/world.h"

#include <cstring>

RANGEPAIR_SENSOR_MAP RANGEPAIR_WORLD_MAP = {{}, 0, {}, 0};

void RANGEPAIR_CHECK_MAP(const MEX_INPUTS *inputs, int input, size_t columns) {
  MEX_CHECK_REAL_DOUBLE(inputs, input);
  // The loaders take their row count from this same mxGetM, so the bounds tested here are the ones
  // that keep their indexing inside the matrix and the tables.
  const size_t rows = mxGetM(inputs->prhs[input]);
  if (rows > 0 && mxGetN(inputs->prhs[input]) < columns)
    MEX_REJECT_INPUT(inputs, input, "ter ao menos %d colunas.", int(columns));
  if (rows > size_t(RANGEPAIR_MAP_CAPACITY)) MEX_REJECT_INPUT(inputs, input, "ter no maximo %d linhas.", RANGEPAIR_MAP_CAPACITY);
}

void RANGEPAIR_LOAD_WALLS(RANGEPAIR_SENSOR_MAP *map, const double *walls, size_t rows) {
  map->WallCount = int(rows);
  // The matrix is column-major, so neighbouring columns of a row lie rows elements apart: with
  // rows = 3, wall 1 is read from elements 1, 4, 7 and 10.
  for (size_t i = 0; i < rows; ++i)
    SEGMENT_FROM_POINTS(&map->Walls[i], walls[i], walls[i + rows], walls[i + 2 * rows], walls[i + 3 * rows]);
}

void RANGEPAIR_LOAD_WALLS_MEMO(RANGEPAIR_SENSOR_MAP *map, RANGEPAIR_WALL_ROW_MEMO *memo, const double *walls, size_t rows) {
  map->WallCount = int(rows);
  for (size_t i = 0; i < rows; ++i) {
    // Gathers the strided elements into one contiguous row, so that a single memcmp and memcpy can
    // cover all four.
    const double row[RANGEPAIR_WALL_COLUMNS] = {walls[i], walls[i + rows], walls[i + 2 * rows], walls[i + 3 * rows]};
    /* Compared as bits: -0.0 and +0.0, and NaNs of other bits, may build
    ** other records. */
    if (memo->Known[i] == 0 || std::memcmp(row, memo->Rows[i], sizeof row) != 0) {
      SEGMENT_FROM_POINTS(&memo->Built[i], row[0], row[1], row[2], row[3]);
      std::memcpy(memo->Rows[i], row, sizeof row);
      memo->Known[i] = 1;
    }
    // Copied on a hit too, since map may hold another wall here. Memo entries from rows upward
    // stay as they are: after calls with 5, 2 and again 5 unchanged rows, the last call rebuilds
    // nothing.
    map->Walls[i] = memo->Built[i];
  }
}

void RANGEPAIR_LOAD_ARCS(RANGEPAIR_SENSOR_MAP *map, const double *arcs, size_t rows) {
  // rows fits an int because a checked matrix has at most RANGEPAIR_MAP_CAPACITY of them.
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
