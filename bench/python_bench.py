#!/usr/bin/python3
"""python_bench.py -- the engine called from Python, as a user calls it.

    PYTHONPATH=<build>/python bench/python_bench.py <build> <report.md>

Times, in one run: velostep against _empty_call (a pybind11 function that
takes the same arguments and returns a new 7-element array, as velostep
does), the calls alternating within each repetition; the wall-following
loop per step from Python (wall_following, and the bare compiled loop)
against the same loop from Octave, timed by octave-cli in the same run on
the same inputs; and both against a NumPy transcription of the model step,
the alternative a Python user has without the engine.  Every figure is the
median of the repetitions with the fastest and the slowest; each ratio is
taken within a repetition and given as median and range.

Environment: BENCH_REPS (default 5).
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

import velotoolkit as vt
from velotoolkit import _engine

REPS = int(os.environ.get("BENCH_REPS", "5"))
CALLS = 20000        # calls per timed loop of velostep and of the empty call
NUMPY_STEPS = 500    # model steps per timed loop of the NumPy transcription
LOOP_STEPS = 6000    # periods per call of the loop (the demo's 120 s)
LOOP_CALLS = 5       # calls per timed loop of the loop


def numpy_velostep(X, P, u1, u2, T):
    """The model step written in NumPy as a user would: the matrices of the
    model, a matrix-vector product per sub-step (P numbered from 0 here)."""
    mt = P[12] + 2.0 * P[13]
    It = P[12] * P[3] * P[3] + P[13] * P[2] * P[2] / 2.0 + P[10] + 2.0 * P[11]
    q = mt * P[2] * P[2] / 4.0
    p33 = P[2] * P[2]
    M = np.array([[P[0] / p33 * (q + It) + P[9], P[1] / p33 * (q - It)],
                  [P[0] / p33 * (q - It), P[1] / p33 * (q + It) + P[9]]])
    Minv = np.linalg.inv(M)
    MinvG = Minv @ np.diag([P[0], P[1]])
    h = T / 10
    g = P[4] / P[7] / P[6]
    B = np.zeros(7)
    B[5], B[6] = g * u1, g * u2
    A = np.zeros((7, 7))
    A[5, 3] = -P[4] * P[5] / P[7] / P[6] / P[0]
    A[6, 4] = -P[4] * P[5] / P[7] / P[6] / P[1]
    A[5, 5] = A[6, 6] = -P[8] / P[7]
    A[3:5, 5:7] = MinvG
    X = np.array(X, dtype=float)
    for _ in range(10):
        d = X[3] - X[4]
        V = np.array([[0.0, P[1] * P[12] * P[3] / P[2] * d / P[2]],
                      [-P[0] * P[12] * P[3] / P[2] * d / P[2], 0.0]])
        A[0:2, 3:5] = 0.5 * np.array([[np.cos(X[2])] * 2, [np.sin(X[2])] * 2])
        A[2, 3:5] = 1.0 / P[2], -1.0 / P[2]
        A[3:5, 3:5] = -(Minv @ V)
        X = X + (A @ X + B) * h
    return X


def per_call(function, count):
    start = time.perf_counter()
    for _ in range(count):
        function()
    return (time.perf_counter() - start) / count


def ulps(a, b):
    a, b = np.asarray(a).view(np.int64), np.asarray(b).view(np.int64)
    return int(np.max(np.abs(a - b)))


def octave_loop_times(build, inputs):
    """Per-step times of the same loop in Octave: wall_loop and wall_following, REPS each."""
    with tempfile.TemporaryDirectory() as folder:
        for name, value in inputs.items():
            np.asfortranarray(value, dtype=float).ravel(order="F").tofile(os.path.join(folder, name + ".bin"))
        script = """
function v = read_in (name, m, n)
  fid = fopen ([name '.bin'], 'r');  v = reshape (fread (fid, Inf, 'double'), m, n);  fclose (fid);
end
addpath ('%s');
LUT = read_in ('LUT', 41, 41);  W = read_in ('W', 4, 4);  A = read_in ('A', 4, 5);
X0 = read_in ('X0', 7, 1);  P = read_in ('P', 14, 1);
o = struct ('LUT', LUT, 'engine', 'compiled');
loop = zeros (1, %d);  fun = zeros (1, %d);
for rep = 1:%d
  tic;
  for k = 1:%d
    log_ = wall_loop (X0, P, 0.02, %d, W, A, 1.0, 0.2, 1.0, LUT, 0.3, 0.1, 0.2, 3.0, 0.5, 10);
  end
  loop(rep) = toc / (%d * %d);
  tic;
  for k = 1:%d
    r = wall_following (o);
  end
  fun(rep) = toc / (%d * %d);
end
printf ('%%.17g ', loop);  printf ('\\n');  printf ('%%.17g ', fun);  printf ('\\n');
""" % (os.path.join(build, "mex"), REPS, REPS, REPS, LOOP_CALLS, LOOP_STEPS, LOOP_CALLS, LOOP_STEPS,
       LOOP_CALLS, LOOP_CALLS, LOOP_STEPS)
        with open(os.path.join(folder, "octave_loop.m"), "w") as stream:
            stream.write("1;\n" + script)
        done = subprocess.run(["octave-cli", "--norc", "--no-history", "octave_loop.m"], cwd=folder,
                              capture_output=True, text=True, check=True,
                              env=dict(os.environ, FUZGRID_BIN=os.path.join(build, "bin", "FUZGRID")))
        lines = done.stdout.strip().splitlines()[-2:]
        return [np.array([float(v) for v in line.split()]) for line in lines]


def figure(values, unit=1e6, suffix=" us"):
    v = np.asarray(values) * unit
    return "%.3g%s (%.3g%s - %.3g%s)" % (np.median(v), suffix, v.min(), suffix, v.max(), suffix)


def ratio(values):
    v = np.asarray(values)
    return "%.2f (%.2f - %.2f)" % (np.median(v), v.min(), v.max())


def main():
    build, report = os.path.abspath(sys.argv[1]), sys.argv[2]
    o = vt.default_options()
    P, X = o["P"], o["X0"]
    lut = vt.fuzgrid_table(1, 1, 1) * 3.0
    walls, arcs = o["Walls"], o["Arcs"]

    # Checked first: the same step from both; the NumPy transcription's difference.
    states = np.random.default_rng(7).uniform(-1, 1, (400, 7))
    batch = vt.velostep(states, P, 3.0, 2.0, 0.02)
    single = np.array([vt.velostep(s, P, 3.0, 2.0, 0.02) for s in states])
    assert np.array_equal(batch.view(np.int64), single.view(np.int64))
    numpy_ulps = max(ulps(numpy_velostep(s, P, 3.0, 2.0, 0.02), vt.velostep(s, P, 3.0, 2.0, 0.02)) for s in states)
    log_py, _, _ = _engine._wall_loop(X, P, 0.02, LOOP_STEPS, walls, arcs, 1.0, 0.2, 1.0, lut, 0.3, 0.1, 0.2, 3.0, 0.5, 10)
    assert np.array_equal(vt.wall_following(LUT=lut).log, log_py)

    step, empty, numpy_step, loop, function = [], [], [], [], []
    for _ in range(REPS):
        step.append(per_call(lambda: vt.velostep(X, P, 3.0, 2.0, 0.02), CALLS))
        empty.append(per_call(lambda: _engine._empty_call(X, P, 3.0, 2.0, 0.02), CALLS))
        numpy_step.append(per_call(lambda: numpy_velostep(X, P, 3.0, 2.0, 0.02), NUMPY_STEPS))
        loop.append(per_call(lambda: _engine._wall_loop(X, P, 0.02, LOOP_STEPS, walls, arcs, 1.0, 0.2, 1.0, lut,
                                                        0.3, 0.1, 0.2, 3.0, 0.5, 10), LOOP_CALLS) / LOOP_STEPS)
        function.append(per_call(lambda: vt.wall_following(LUT=lut), LOOP_CALLS) / LOOP_STEPS)
    step, empty, numpy_step = np.array(step), np.array(empty), np.array(numpy_step)
    loop, function = np.array(loop), np.array(function)
    octave_loop, octave_function = octave_loop_times(build, {"LUT": lut, "W": walls, "A": arcs, "X0": X, "P": P})

    vs_empty = step / empty
    vs_octave_loop = loop / np.median(octave_loop)
    vs_octave_function = function / np.median(octave_function)
    rows = [
        ("velostep from Python within 2x of the empty pybind11 call with the same arguments", ratio(vs_empty),
         np.median(vs_empty) <= 2.0),
        ("the compiled loop from Python within 1.2x per step of the same loop from Octave (wall_loop)",
         ratio(vs_octave_loop), np.median(vs_octave_loop) <= 1.2),
        ("wall_following from Python within 1.2x per step of wall_following from Octave (compiled engine)",
         ratio(vs_octave_function), np.median(vs_octave_function) <= 1.2),
    ]
    lines = ["", "## The engine from Python (bench/python_bench.py)", "",
             "%d repetitions; velostep and the empty call alternate within each; %d calls per timed loop, "
             "%d steps of the NumPy transcription, %d calls of the %d-step loop; Octave timed by octave-cli in "
             "the same run on the same inputs.  Checked first: the batch velostep equals its single calls bit for "
             "bit on 400 draws, wall_following's log equals the bare loop's; the NumPy transcription differs by "
             "up to %d ulps (its products and sums are taken in another order)." %
             (REPS, CALLS, NUMPY_STEPS, LOOP_CALLS, LOOP_STEPS, numpy_ulps), "",
             "| Goal | Figure: median (range) | Met |", "|---|---|---|"]
    lines += ["| %s | %sx | %s |" % (goal, value, "yes" if met else "no") for goal, value, met in rows]
    lines += ["", "| Per step or call | Median (range) | NumPy transcription / this |", "|---|---|---|",
              "| velostep from Python | %s | %s |" % (figure(step), ratio(numpy_step / step)),
              "| the empty pybind11 call | %s | |" % figure(empty),
              "| NumPy transcription of the model step | %s | 1.00 |" % figure(numpy_step),
              "| the compiled loop from Python, per step | %s | %s |" % (figure(loop), ratio(numpy_step / loop)),
              "| the compiled loop from Octave, per step | %s | |" % figure(octave_loop),
              "| wall_following from Python, per step | %s | %s |" % (figure(function), ratio(numpy_step / function)),
              "| wall_following from Octave, per step | %s | |" % figure(octave_function), ""]
    text = "\n".join(lines)
    print(text)
    with open(report, "w") as stream:
        stream.write(text)
    with open(os.path.splitext(report)[0] + ".json", "w") as stream:
        json.dump({"velostep": step.tolist(), "empty": empty.tolist(), "numpy_step": numpy_step.tolist(),
                   "loop": loop.tolist(), "wall_following": function.tolist(),
                   "octave_loop": octave_loop.tolist(), "octave_wall_following": octave_function.tolist()}, stream)


if __name__ == "__main__":
    main()
