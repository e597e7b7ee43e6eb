/*
** measure.h -- the simulated pair of range sensors and the world tables
** they look at.
**
** The world tables are filled from the map of each call (world.h):
** entries 0 .. WallCount - 1 of WallTable and 0 .. ArcCount - 1 of ArcTable
** hold the current map, in the map's row order; entries beyond the counts
** are left from earlier calls and never read.  0 <= WallCount, ArcCount
** <= MAP_CAPACITY always holds.
*/
#ifndef RANGEPAIR_MEASURE_H
#define RANGEPAIR_MEASURE_H

#include "geometry.h"

/* Number of walls, and of arcs, a map may hold. */
const int MAP_CAPACITY = 20;

extern SEGMENT WallTable[MAP_CAPACITY]; /* the map's walls, in row order */
extern int WallCount;                   /* walls of the current map */
extern ARC ArcTable[MAP_CAPACITY];      /* the map's arcs, in row order */
extern int ArcCount;                    /* arcs of the current map */

/*
** SENSOR_PAIR_MEASURE simulates the two sensors of a vehicle at pose
** (x, y, theta) against the current world tables and turns their readings
** into one measurement of the surface beside the vehicle.
**
** Hidden input: the map is not an argument.  The function reads WallTable,
** WallCount, ArcTable and ArcCount above, as the last LOAD_WALLS and
** LOAD_ARCS (world.h) left them; load the map first.
**
** The sensors sit on the heading line through (x, y), sensor 1 Spacing / 2
** behind the point and sensor 2 Spacing / 2 ahead of it.  Each beam runs
** perpendicular to the heading, Reach to either side.  A reading is the
** signed distance along the beam from the sensor, positive to the left of
** the heading.  Walls are seen strictly within Reach, and the wall latest in
** the table that a beam crosses gives the reading (not the nearest one);
** arcs are not limited by Reach and replace the reading held when strictly
** nearer (a sensor that has seen nothing holds 10.0).
**
**   Range       out: mean of the two readings; written only when both
**               sensors saw something.
**   Angle       out: atan((r2 - r1) / Spacing), the surface's angle to the
**               heading in radians; written only with Range.
**   x, y        the vehicle's reference point in the world.
**   theta       the heading, radians.
**   RangeLimit  |Range| must be below it for a valid measurement.
**   Spacing     distance between the sensors; non-zero for a finite Angle.
**   Reach       how far each beam reaches to either side.
** Returns 1 for a valid measurement: both sensors saw something,
** RangeLimit > |Range| and |Angle| <= |atan(2 (Reach - |Range|) / Spacing)|;
** else 0.
*/
int SENSOR_PAIR_MEASURE(double *Range, double *Angle, double x, double y, double theta,
                        double RangeLimit, double Spacing, double Reach);

#endif /* RANGEPAIR_MEASURE_H */
