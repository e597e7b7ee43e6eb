// WALL_LOOP_RUN with a robot whose mass matrix is exactly singular, the
// library's failures trapped: a run that ends before its first model step
// (no period, a start state that is not finite, a stop request, a contact
// stop in period 0) never inverts the matrix and ends as any run does; a
// run that reaches a model step fails in the first period's, after that
// period's log row and counts, with the report VEHICLE_STEP gives.
#include "wall_loop/loop.h"
#include "numbra/numbra.h"
#include "rangepair/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The demo's robot with P4 = P10 = P11 = P12 = P14 = 0: M is exactly singular.
const double kSingular[14] = {1, 1, 0.15, 0, 0.096, 20, 1, 0.05, 1, 0, 0, 0, 1.0, 0};
const double kStart[7] = {0, 0, 0, 0, 0, 0, 0};
const double kUnwritten = -7.0; // what the log holds before the run
const double kTable[41 * 41] = {}; // a controller that never steers

int never(void *) { return 0; }
int at_once(void *) { return 1; }

struct RunCase {
  const char *what;
  size_t steps;
  double X1;        // of the start state
  double radius;    // of the body; the wall is 0.3 m to the left of the start
  int stop_at_contact;
  bool stop_request; // the poll asks to stop before period 0
  bool failed;      // the library ends the run
  double simulated; // periods counted
};

const RunCase kCases[] = {
    {"no period", 0, 0.0, -1, 0, false, false, 0},
    {"a start state that is not finite", 100, NAN, -1, 0, false, false, 0},
    {"a stop request before period 0", 100, 0.0, -1, 0, true, false, 0},
    {"a contact stop in period 0", 100, 0.0, 0.5, 1, false, false, 1},
    {"a contact recorded in period 0, no stop", 100, 0.0, 0.5, 0, false, true, 1},
    {"the first period's model step", 100, 0.0, -1, 0, false, true, 1},
    {"one period", 1, 0.0, -1, 0, false, true, 1},
};

struct LoopCall {
  const RunCase *c;
  WALL_LOOP_LOG log;
  VEHICLE_STATE state;
  VEHICLE_PARAMS params;
  RANGEPAIR_SENSOR_MAP map;
  WALL_LOOP_STATS stats;
  int ended;
};

// The frames a trapped failure abandons hold plain data only.
void run_body(void *context) {
  LoopCall *r = static_cast<LoopCall *>(context);
  const WALL_LOOP_SENSORS sensors = {1.0, 0.2, 1.0};
  const WALL_LOOP_CONTROLLER controller = {kTable, 41, 0.3, 0.1, 0.2, 3.0, 0.5, 10};
  const WALL_LOOP_BODY body = {r->c->radius, r->c->stop_at_contact};
  const WALL_LOOP_STOP_POLL poll = {r->c->stop_request ? at_once : never, nullptr};
  r->ended = WALL_LOOP_RUN(&r->log, r->c->steps, &r->state, &r->params, 0.02, &r->map, &sensors, &controller,
                           nullptr, 0.0, &body, &r->stats, &poll);
}

struct StepCall {
  VEHICLE_STATE state;
  VEHICLE_PARAMS params;
};

void step_body(void *context) {
  StepCall *s = static_cast<StepCall *>(context);
  VEHICLE_STEP(&s->state, &s->params, 3.0, 3.0, 0.02);
}

} // namespace

TEST(WallLoopRun, ASingularModelFailsOnlyInTheFirstModelStep) {
  StepCall step;
  VEHICLE_STATE_FROM_ARRAY(&step.state, kStart);
  VEHICLE_PARAMS_FROM_ARRAY(&step.params, kSingular);
  NUMBRA_FAILURE stepFailure;
  ASSERT_EQ(NUMBRA_CALL_TRAPPED(step_body, &step, &stepFailure), 0) << "VEHICLE_STEP must fail for the robot";
  ASSERT_NE(std::string(stepFailure.Report).find("Singular matrix"), std::string::npos) << stepFailure.Report;

  const double wall[4] = {-10, 0.3, 100, 0.3};
  for (const RunCase &c : kCases) {
    SCOPED_TRACE(c.what);
    LoopCall r;
    r.c = &c;
    std::vector<double> log(std::max<size_t>(c.steps, 1) * WALL_LOOP_LOG_COLUMNS, kUnwritten);
    r.log = WALL_LOOP_LOG{log.data(), c.steps, 1};
    double X[7];
    std::memcpy(X, kStart, sizeof X);
    X[0] = c.X1;
    VEHICLE_STATE_FROM_ARRAY(&r.state, X);
    VEHICLE_PARAMS_FROM_ARRAY(&r.params, kSingular);
    RANGEPAIR_LOAD_WALLS(&r.map, wall, 1);
    RANGEPAIR_LOAD_ARCS(&r.map, nullptr, 0);
    r.ended = -1;
    NUMBRA_FAILURE failure;
    const bool failed = NUMBRA_CALL_TRAPPED(run_body, &r, &failure) == 0;
    ASSERT_EQ(failed, c.failed) << (failed ? failure.Report : "");
    EXPECT_EQ(NUMBRA_LIVE_RECORDS(), 0);
    if (failed) {
      EXPECT_STREQ(failure.Report, stepFailure.Report);
    } else {
      EXPECT_EQ(r.ended, c.stop_request ? 0 : 1);
    }
    EXPECT_EQ(r.stats.Steps, c.simulated);
    EXPECT_EQ(std::isnan(r.stats.CollisionStep), c.radius < 0) << r.stats.CollisionStep;
    // The state is the start's: no sub-step ran.
    double after[7];
    VEHICLE_STATE_TO_ARRAY(after, &r.state);
    EXPECT_EQ(std::memcmp(after, X, sizeof X), 0);
    // Period 0's row is written when it was counted, and no other row.
    for (size_t row = 0; row < c.steps; ++row) {
      const bool written = row == 0 && c.simulated == 1;
      for (size_t column = 0; column < WALL_LOOP_LOG_COLUMNS; ++column)
        ASSERT_EQ(log[row + column * c.steps] != kUnwritten, written) << "row " << row << ", column " << column;
    }
    if (c.simulated == 1) {
      EXPECT_EQ(log[WALL_LOOP_LOG_TIME * c.steps], 0.0);
      EXPECT_EQ(log[WALL_LOOP_LOG_VALID * c.steps], 1.0) << "the wall is seen";
    }
  }
}
