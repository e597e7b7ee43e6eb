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

#include <cstring>

/* pi and 2 pi as doubles; 2 pi is exact twice pi. */
const double RANGEPAIR_PI = 3.14159265358979323846;
const double RANGEPAIR_TWO_PI = 2.0 * RANGEPAIR_PI;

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
struct RANGEPAIR_ANGLE_TRIG {
  double Cos; /* cos of the angle */
  double Sin; /* sin of the angle */
};

/* RANGEPAIR_ANGLE_TRIG_OF: the cosine and sine of angle (radians). */
RANGEPAIR_ANGLE_TRIG RANGEPAIR_ANGLE_TRIG_OF(double angle);

/* RANGEPAIR_SAME_BITS: a and b are the same double to the last bit (-0.0 and +0.0
** differ, a NaN equals only the NaN of its own bits).  A function of one
** double gives one result for one argument's bits, so a value computed
** from an argument may be taken again for any argument of the same bits. */
inline bool RANGEPAIR_SAME_BITS(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/*
** SEGMENT_FROM_POINTS fills every field of segment from the end points
** A = (xa, ya) and B = (xb, yb).
**   segment  out: the record to fill; any previous content is ignored.
**   xa, ya   end point A.
**   xb, yb   end point B; may equal A (Length 0, normal along the X axis).
*/
void SEGMENT_FROM_POINTS(SEGMENT *segment, double xa, double ya, double xb, double yb);

/* What SEGMENT_FROM_POINTS computed for the last segment built with a
** memo: the operands of its three costly steps and their results.  A
** segment whose operands equal them to the last bit takes the results
** again, which are then the values the functions give: atan2, cos, sin and
** sqrt give one result for one operand's bits.  Start one with Known 0. */
struct RANGEPAIR_SEGMENT_FIT_MEMO {
  int Known;             /* 1 once the fields below hold a segment's values */
  double NormalY;        /* atan2's first operand, -2 Sxy */
  double NormalX;        /* atan2's second operand, Syy - Sxx */
  double Phi;            /* 0.5 atan2(NormalY, NormalX), before normalisation */
  RANGEPAIR_ANGLE_TRIG PhiTrig;    /* its cosine and sine */
  double SquaredLength;  /* sqrt's operand */
  double Length;         /* its square root */
};

/* SEGMENT_FROM_POINTS, bit for bit, sharing its atan2, cosine, sine and
** square root with the segment memo last held (memo in/out). */
void RANGEPAIR_SEGMENT_FROM_POINTS_MEMO(SEGMENT *segment, RANGEPAIR_SEGMENT_FIT_MEMO *memo, double xa, double ya, double xb,
                              double yb);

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

/* RANGEPAIR_SEGMENT_TO_WORLD_AT: SEGMENT_TO_WORLD, bit for bit, with the cosine and
** sine of the heading and of the moved normal given: headingTrig =
** RANGEPAIR_ANGLE_TRIG_OF(heading), normalTrig = RANGEPAIR_ANGLE_TRIG_OF(in->Phi + heading). */
void RANGEPAIR_SEGMENT_TO_WORLD_AT(SEGMENT *out, const SEGMENT *in, double tx, double ty, double heading,
                         const RANGEPAIR_ANGLE_TRIG *headingTrig, const RANGEPAIR_ANGLE_TRIG *normalTrig);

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

/* RANGEPAIR_SEGMENT_INTERSECT_AT: SEGMENT_INTERSECT, bit for bit, with the cosine and
** sine of the beam's Phi given (beamTrig = RANGEPAIR_ANGLE_TRIG_OF(beam->Phi)); the
** wall's are computed only for a wall that straddles the beam's line. */
int RANGEPAIR_SEGMENT_INTERSECT_AT(double *X, double *Y, const SEGMENT *beam, const RANGEPAIR_ANGLE_TRIG *beamTrig,
                         const SEGMENT *wall);

/* The trigonometry RANGEPAIR_SEGMENT_INTERSECT_AT takes of one wall, kept for later
** beams: the wall's own cosine and sine, and the two sines of its angle to
** a beam, which a later beam of the same Phi to the last bit takes again.
** Start one per wall with both flags 0; it serves that wall only. */
struct RANGEPAIR_CROSSING_MEMO {
  int WallKnown;        /* 1 once WallTrig holds the wall's values */
  RANGEPAIR_ANGLE_TRIG WallTrig;  /* cosine and sine of the wall's Phi */
  int SinesKnown;       /* 1 once the sines below hold a beam's values */
  double BeamPhi;       /* the Phi of the beam they were taken for */
  double Sine;          /* sin(beam Phi - wall Phi) */
  double ReverseSine;   /* sin(wall Phi - beam Phi) */
};

/* RANGEPAIR_SEGMENT_INTERSECT_AT, bit for bit, with the wall's trigonometry taken
** from and kept in memo (in/out), the memo of this wall. */
int RANGEPAIR_SEGMENT_INTERSECT_MEMO(double *X, double *Y, const SEGMENT *beam, const RANGEPAIR_ANGLE_TRIG *beamTrig,
                           const SEGMENT *wall, RANGEPAIR_CROSSING_MEMO *memo);

#endif /* RANGEPAIR_GEOMETRY_H */
