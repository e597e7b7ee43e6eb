/*
** world.h -- loading a map from host matrices into a RANGEPAIR_SENSOR_MAP
** (measure.h), and rangepair's own map.
**
** A map is two host matrices: Walls, one wall per row (Xa, Ya, Xb, Yb),
** and Arcs, one arc per row (Xc, Yc, Radius, AngleFrom, AngleTo), further
** columns ignored.  Every gateway that measures checks its map with
** RANGEPAIR_CHECK_MAP before it loads it, so that loading can neither read past a
** matrix nor write past a table.
*/
#ifndef RANGEPAIR_WORLD_H
#define RANGEPAIR_WORLD_H

#include "rangepair/measure.h"
#include "mexhost/input_checks.h"

/* Columns a map row needs: a wall's two end points, an arc's centre, radius and angles. */
const size_t RANGEPAIR_WALL_COLUMNS = 4;
const size_t RANGEPAIR_ARC_COLUMNS = 5;

/* RANGEPAIR_CHECK_MAP rejects a map matrix that is not a real double array, whose
** rows are shorter than columns, or that has more rows than the tables
** hold; a map with no rows is valid whatever its columns. */
void RANGEPAIR_CHECK_MAP(const MEX_INPUTS *inputs, int input, size_t columns);

/* The world tables: the map of rangepair's latest call, the state of the
** extension that outlives a call with the memo of its wall rows (gateway).
** Each call rebuilds their first WallCount and ArcCount entries from its
** own map (a wall from the memo when its row is unchanged); entries beyond the
** counts keep what an earlier call left and are never read.  Only the
** host's thread, inside a rangepair call, touches them. */
extern RANGEPAIR_SENSOR_MAP RANGEPAIR_WORLD_MAP;

/*
** RANGEPAIR_LOAD_WALLS rebuilds map->Walls[0 .. rows - 1] from the rows of a checked
** Walls matrix and sets map->WallCount to rows.
**   walls   column-major elements, rows x (at least RANGEPAIR_WALL_COLUMNS).
**   rows    0 .. RANGEPAIR_MAP_CAPACITY.
*/
void RANGEPAIR_LOAD_WALLS(RANGEPAIR_SENSOR_MAP *map, const double *walls, size_t rows);

/* The wall rows a table was last built from, by entry, with the records
** they gave: a row of the same bits, element by element, takes its record
** again, which is the record SEGMENT_FROM_POINTS would build from it (a
** function of the row's bits alone).  Start one with every Known 0. */
struct RANGEPAIR_WALL_ROW_MEMO {
  int Known[RANGEPAIR_MAP_CAPACITY];                   /* 1 once entry k holds a row and its record */
  double Rows[RANGEPAIR_MAP_CAPACITY][RANGEPAIR_WALL_COLUMNS];   /* Xa, Ya, Xb, Yb of the row entry k was built from */
  SEGMENT Built[RANGEPAIR_MAP_CAPACITY];               /* the record built from it */
};

/* RANGEPAIR_LOAD_WALLS, giving the same tables bit for bit, with every row whose
** bits equal the memo's row of its entry taken from memo (in/out) instead
** of rebuilt; the memo then holds the rows of this call. */
void RANGEPAIR_LOAD_WALLS_MEMO(RANGEPAIR_SENSOR_MAP *map, RANGEPAIR_WALL_ROW_MEMO *memo, const double *walls, size_t rows);

/*
** RANGEPAIR_LOAD_ARCS copies the rows of a checked Arcs matrix into map->Arcs[0 ..
** rows - 1] unchanged and sets map->ArcCount to rows.
**   arcs    column-major elements, rows x (at least RANGEPAIR_ARC_COLUMNS).
**   rows    0 .. RANGEPAIR_MAP_CAPACITY.
*/
void RANGEPAIR_LOAD_ARCS(RANGEPAIR_SENSOR_MAP *map, const double *arcs, size_t rows);

#endif /* RANGEPAIR_WORLD_H */
