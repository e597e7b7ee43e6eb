// measure_reference.h -- the sensor pair measurement in its plain order, kept
// as the reference the reordered SENSOR_PAIR_MEASURE is compared with bit
// for bit: every wall and arc visited in table order, the trigonometry of
// every operand recomputed where it is used, and an arc's angular test made
// for every root before its distance is compared.
#ifndef TESTS_RANGEPAIR_MEASURE_REFERENCE_H
#define TESTS_RANGEPAIR_MEASURE_REFERENCE_H

#include "rangepair/measure.h"

// Same contract as SENSOR_PAIR_MEASURE (measure.h).
int REFERENCE_SENSOR_PAIR_MEASURE(const RANGEPAIR_SENSOR_MAP *map, double *Range, double *Angle, double x, double y, double theta,
                                  double RangeLimit, double Spacing, double Reach);

#endif
