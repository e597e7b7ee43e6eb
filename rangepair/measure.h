/*
** measure.h -- the simulated pair of range sensors and the map they look
** at.
**
** A RANGEPAIR_SENSOR_MAP holds a map's walls and arcs: entries 0 .. WallCount - 1 of
** Walls and 0 .. ArcCount - 1 of Arcs are the map, in its row order;
** entries beyond the counts are never read.  0 <= WallCount, ArcCount <=
** RANGEPAIR_MAP_CAPACITY always holds.  The measurement only reads the map it is
** given and keeps nothing between calls, so any number of threads may
** measure at once, on one map or on maps of their own.
*/
#ifndef RANGEPAIR_MEASURE_H
#define RANGEPAIR_MEASURE_H

#include "rangepair/geometry.h"

/* Number of walls, and of arcs, a map may hold. */
const int RANGEPAIR_MAP_CAPACITY = 20;

/* A map as the sensors see it: plain values, copied by assignment. */
struct RANGEPAIR_SENSOR_MAP {
  SEGMENT Walls[RANGEPAIR_MAP_CAPACITY]; /* the map's walls, in row order, normalised */
  int WallCount;               /* walls of the map */
  ARC Arcs[RANGEPAIR_MAP_CAPACITY];      /* the map's arcs, in row order */
  int ArcCount;                /* arcs of the map */
};

/* Errors added to the two sensors' readings before they are combined. */
struct RANGEPAIR_SENSOR_READING_ERRORS {
  double Rear;  /* sensor 1's, behind the reference point */
  double Front; /* sensor 2's, ahead of it */
};

/*
** SENSOR_PAIR_MEASURE simulates the two sensors of a vehicle at pose
** (x, y, theta) against the walls and arcs of map and turns their readings
** into one measurement of the surface beside the vehicle.
**
** The map is an argument and the only one read besides the numbers: its
** first WallCount walls and ArcCount arcs, as RANGEPAIR_LOAD_WALLS and
** RANGEPAIR_LOAD_ARCS (rangepair/world.h) filled them.  Nothing else is
** read or kept (rangepair's own map is RANGEPAIR_WORLD_MAP, its gateway's).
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
**   map         the walls and arcs, only read.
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
int SENSOR_PAIR_MEASURE(const RANGEPAIR_SENSOR_MAP *map, double *Range, double *Angle, double x, double y, double theta,
                        double RangeLimit, double Spacing, double Reach);

/*
** RANGEPAIR_SENSOR_PAIR_MEASURE_WITH_ERRORS is SENSOR_PAIR_MEASURE with
** errors->Rear added to sensor 1's reading and errors->Front to sensor 2's
** once both have seen something, before anything else: Range and Angle
** are formed from the two sums, and the validity rules above are applied
** to that Range and Angle.  A sensor that saw nothing still makes the
** measurement invalid, whatever the errors.  Null errors add nothing, not
** even 0.0 (which would turn a reading of -0.0 into +0.0): that is
** SENSOR_PAIR_MEASURE.
*/
int RANGEPAIR_SENSOR_PAIR_MEASURE_WITH_ERRORS(const RANGEPAIR_SENSOR_MAP *map, double *Range, double *Angle, double x, double y,
                                    double theta, double RangeLimit, double Spacing, double Reach,
                                    const RANGEPAIR_SENSOR_READING_ERRORS *errors);

#endif /* RANGEPAIR_MEASURE_H */
