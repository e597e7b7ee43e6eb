/*
** world.h -- loading a map from host matrices into a SENSOR_MAP
** (measure.h), and rangepair's own map.
**
** A map is two host matrices: Walls, one wall per row (Xa, Ya, Xb, Yb),
** and Arcs, one arc per row (Xc, Yc, Radius, AngleFrom, AngleTo), further
** columns ignored.  Every gateway that measures checks its map with
** CHECK_MAP before it loads it, so that loading can neither read past a
** matrix nor write past a table.
*/
#ifndef RANGEPAIR_WORLD_H
#define RANGEPAIR_WORLD_H

#include "measure.h"
#include "input_checks.h"

/* Columns a map row needs: a wall's two end points, an arc's centre, radius and angles. */
const size_t WALL_COLUMNS = 4;
const size_t ARC_COLUMNS = 5;

/* CHECK_MAP rejects a map matrix that is not a real double array, whose
** rows are shorter than columns, or that has more rows than the tables
** hold; a map with no rows is valid whatever its columns. */
void CHECK_MAP(const MEX_INPUTS *inputs, int input, size_t columns);

/* The world tables: the map of rangepair's latest call, the only state of
** the extension that outlives a call.  Each call rebuilds their first
** WallCount and ArcCount entries from its own map; entries beyond the
** counts keep what an earlier call left and are never read.  Only the
** host's thread, inside a rangepair call, touches them. */
extern SENSOR_MAP WorldMap;

/*
** LOAD_WALLS rebuilds map->Walls[0 .. rows - 1] from the rows of a checked
** Walls matrix and sets map->WallCount to rows.
**   walls   column-major elements, rows x (at least WALL_COLUMNS).
**   rows    0 .. MAP_CAPACITY.
*/
void LOAD_WALLS(SENSOR_MAP *map, const double *walls, size_t rows);

/*
** LOAD_ARCS copies the rows of a checked Arcs matrix into map->Arcs[0 ..
** rows - 1] unchanged and sets map->ArcCount to rows.
**   arcs    column-major elements, rows x (at least ARC_COLUMNS).
**   rows    0 .. MAP_CAPACITY.
*/
void LOAD_ARCS(SENSOR_MAP *map, const double *arcs, size_t rows);

#endif /* RANGEPAIR_WORLD_H */
