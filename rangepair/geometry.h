/*
** geometry.h -- segments and arcs of the plane, and the four operations on
** segments that the sensor simulation needs.
**
** Invariant of a SEGMENT after SEGMENT_FROM_POINTS, LINE_NORMALIZE or
** SEGMENT_TO_WORLD: Rho >= 0 and Phi lies in [0, 2*pi) (up to the rounding
** of fmod near the ends of that range), and the segment's line is the set of
** points (X, Y) with X cos(Phi) + Y sin(Phi) = Rho.  The end points are
** stored as given; Length is their distance.
**
** An ARC is used with its angles exactly as given: it runs counter-clockwise
** from AngleFrom to AngleTo, both measured at the centre from the X axis.
**
** Records are plain values; nothing in them points elsewhere.  Every number
** is a double, every angle in radians.  No operation fails or reports:
** degenerate input gives degenerate numbers.
*/
#ifndef RANGEPAIR_GEOMETRY_H
#define RANGEPAIR_GEOMETRY_H

/* pi and 2 pi as doubles; 2 pi is exact twice pi. */
const double GEOMETRY_PI = 3.14159265358979323846;
const double GEOMETRY_TWO_PI = 2.0 * GEOMETRY_PI;

/* A straight segment: its infinite line in normal form and its end points. */
struct SEGMENT {
  double Rho;    /* distance of the line from the origin; >= 0 once normalised */
  double Phi;    /* direction of the line's normal, radians; in [0, 2 pi) once normalised */
  double Xa;     /* end point A, X */
  double Ya;     /* end point A, Y */
  double Xb;     /* end point B, X */
  double Yb;     /* end point B, Y */
  double Length; /* distance between A and B */
};

/* A circular arc, counter-clockwise from AngleFrom to AngleTo. */
struct ARC {
  double Xc;        /* centre, X */
  double Yc;        /* centre, Y */
  double Radius;    /* radius */
  double AngleFrom; /* direction of the arc's first end seen from the centre, radians */
  double AngleTo;   /* direction of the arc's last end seen from the centre, radians */
};

/* The cosine and sine of one angle, for a caller that uses them several
** times: each is the value std::cos and std::sin give, computed once. */
struct ANGLE_TRIG {
  double Cos; /* cos of the angle */
  double Sin; /* sin of the angle */
};

/* ANGLE_TRIG_OF: the cosine and sine of angle (radians). */
ANGLE_TRIG ANGLE_TRIG_OF(double angle);

/*
** SEGMENT_FROM_POINTS fills every field of segment from the end points
** A = (xa, ya) and B = (xb, yb).
**   segment  out: the record to fill; any previous content is ignored.
**   xa, ya   end point A.
**   xb, yb   end point B; may equal A (Length 0, normal along the X axis).
*/
void SEGMENT_FROM_POINTS(SEGMENT *segment, double xa, double ya, double xb, double yb);

/*
** LINE_NORMALIZE brings Rho to >= 0 and Phi into [0, 2 pi) without moving
** the line.
**   segment  in/out: only Rho and Phi are read and changed.
*/
void LINE_NORMALIZE(SEGMENT *segment);

/*
** SEGMENT_TO_WORLD writes into out the segment in, given in the frame of a
** vehicle at (tx, ty) with the given heading, as seen in the world frame.
** The vehicle frame has its X axis along the heading and its Y axis a
** quarter turn counter-clockwise from it.
**   out      out: every field written; must not be the same record as in.
**   in       the segment in the vehicle frame.
**   tx, ty   the vehicle's position in the world.
**   heading  the vehicle's heading, radians.
*/
void SEGMENT_TO_WORLD(SEGMENT *out, const SEGMENT *in, double tx, double ty, double heading);

/* SEGMENT_TO_WORLD_AT: SEGMENT_TO_WORLD, bit for bit, with the cosine and
** sine of the heading and of the moved normal given: headingTrig =
** ANGLE_TRIG_OF(heading), normalTrig = ANGLE_TRIG_OF(in->Phi + heading). */
void SEGMENT_TO_WORLD_AT(SEGMENT *out, const SEGMENT *in, double tx, double ty, double heading,
                         const ANGLE_TRIG *headingTrig, const ANGLE_TRIG *normalTrig);

/*
** SEGMENT_INTERSECT tells whether the beam segment crosses the wall segment.
** The wall's extent is judged by its end points against the beam's line (an
** end point on the line counts); the beam's extent by the crossing point,
** which must lie strictly between the beam's end points.  Lines whose
** directions differ by a sine of at most 1e-12 never cross.  Length is not
** used.
**   X, Y     out: the crossing point of the two lines; written whenever
**            the wall straddles the beam's line and the lines are not
**            parallel, also when the point then lies outside the beam and
**            the result is 0; left untouched otherwise.
**   beam     the sensor's beam, normalised.
**   wall     the wall, normalised.
** Returns 1 when the segments cross, else 0.
*/
int SEGMENT_INTERSECT(double *X, double *Y, const SEGMENT *beam, const SEGMENT *wall);

/* SEGMENT_INTERSECT_AT: SEGMENT_INTERSECT, bit for bit, with the cosine and
** sine of the beam's Phi given (beamTrig = ANGLE_TRIG_OF(beam->Phi)); the
** wall's are computed only for a wall that straddles the beam's line. */
int SEGMENT_INTERSECT_AT(double *X, double *Y, const SEGMENT *beam, const ANGLE_TRIG *beamTrig,
                         const SEGMENT *wall);

#endif /* RANGEPAIR_GEOMETRY_H */
