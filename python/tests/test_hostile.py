"""Calls a caller can make by mistake or on purpose: each ends in a Python
exception with the extension's message and identifier, never in a crash;
a call the library's report ends frees what it held; the engine lets other
threads run while it works, and calls from several threads stay correct."""
import gc
import threading
import time

import numpy as np
import pytest

import velotoolkit as vt
from conftest import same_bits

P = np.array([1, 1, 0.15, 0.02, 0.096, 20, 1, 0.05, 1, 1e-4, 0.005, 1e-5, 1.0, 0.1])
X = np.array([2.0, 0.6, np.pi, 0, 0, 0, 0])
WALLS, ARCS = vt.room_map(3.0, 2.0, 0.6)
LUT = vt.fuzgrid_table(1, 1, 1) * 3.0


class Strange:
    """An object NumPy turns into an object array."""


class BadArray:
    def __array__(self, dtype=None):
        raise RuntimeError("no numbers here")


NOT_NUMBERS = ["text", None, {"a": 1}, 1 + 2j, np.array([1 + 1j] * 14), True, np.ones(14, dtype=bool),
               [1, [2, 3]], Strange(), BadArray(), np.array(["a"] * 14), 10 ** 400, b"bytes",
               np.array([object()] * 14)]


def velostep_with(position, value):
    args = [X, P, 3.0, 3.0, 0.02]
    args[position] = value
    return vt.velostep(*args)


@pytest.mark.parametrize("value", NOT_NUMBERS, ids=repr)
@pytest.mark.parametrize("position, name", [(0, "X"), (1, "P"), (2, "u1"), (3, "u2"), (4, "T")])
def test_velostep_refuses_what_is_not_real_numbers(position, name, value):
    with pytest.raises(TypeError) as caught:
        velostep_with(position, value)
    error = caught.value
    assert isinstance(error, vt.VeloError) and error.identifier == "velostep:input"
    assert str(error) == "velostep: A entrada %d (%s) deve ser double, real e nao esparsa." % (position + 1, name)


@pytest.mark.parametrize("position, value, message", [
    (0, np.zeros(6), "A entrada 1 (X) deve ter ao menos 7 elementos."),
    (0, [], "A entrada 1 (X) deve ter ao menos 7 elementos."),
    (1, np.zeros((13, 1)), "A entrada 2 (P) deve ter ao menos 14 elementos."),
    (1, np.zeros((0, 14)), "A entrada 2 (P) deve ter ao menos 14 elementos."),
    (2, np.zeros(0), "A entrada 3 (u1) deve ter ao menos um elemento."),
    (4, np.zeros((3, 0)), "A entrada 5 (T) deve ter ao menos um elemento."),
])
def test_velostep_refuses_too_few_numbers(position, value, message):
    with pytest.raises(ValueError) as caught:
        velostep_with(position, value)
    assert caught.value.identifier == "velostep:input"
    assert str(caught.value) == "velostep: " + message


@pytest.mark.parametrize("call, kind, identifier, text", [
    (lambda: vt.rangepair(0.5, 0.5, 0, np.zeros((21, 4)), ARCS, 1, 0.2, 1), ValueError, "rangepair:input",
     "A entrada 4 (Walls)"),
    (lambda: vt.rangepair(0.5, 0.5, 0, WALLS[:, :3], ARCS, 1, 0.2, 1), ValueError, "rangepair:input",
     "A entrada 4 (Walls)"),
    (lambda: vt.rangepair(0.5, 0.5, 0, WALLS, np.zeros((3, 4)), 1, 0.2, 1), ValueError, "rangepair:input",
     "A entrada 5 (Arcs)"),
    (lambda: vt.rangepair("x", 0.5, 0, WALLS, ARCS, 1, 0.2, 1), TypeError, "rangepair:input",
     "A entrada 1 (x)"),
    (lambda: vt.rangepair(0.5, 0.5, 0, WALLS, ARCS, 1, 0.2, None), TypeError, "rangepair:input",
     "A entrada 8 (Reach)"),
    (lambda: vt.lut_lookup(np.zeros((1, 1)), 0, 0, 1, 1), ValueError, "lut_lookup:input", "A entrada 1 (LUT)"),
    (lambda: vt.lut_lookup(np.zeros((41, 40)), 0, 0, 1, 1), ValueError, "lut_lookup:input", "A entrada 1 (LUT)"),
    (lambda: vt.lut_lookup(LUT, [], 0, 1, 1), ValueError, "lut_lookup:input", "A entrada 2 (Gama)"),
    (lambda: vt.lut_lookup(LUT.astype(complex), 0, 0, 1, 1), TypeError, "lut_lookup:input", "A entrada 1 (LUT)"),
    (lambda: vt.fuzgrid_table("1", 1, 1), TypeError, "fuzgrid_table:input", "each scale"),
    (lambda: vt.fuzgrid_table(np.ones(2), 1, 1), TypeError, "fuzgrid_table:input", "each scale"),
    (lambda: vt.velostep(np.zeros((3, 7)), P, np.ones(2), 1, 0.02), ValueError, "velostep:input",
     "u1 must be one number or one per row of X (3 rows), not 2"),
    (lambda: vt.velostep(np.zeros((0, 7)), "P", 1, 1, 0.02), TypeError, "velostep:input", "A entrada 2 (P)"),
    (lambda: vt._engine._wall_loop(X, P), ValueError, "wall_loop:nargin", "de 16 a 20 variaves"),
    (lambda: vt._engine._wall_loop(*([X] * 21)), ValueError, "wall_loop:nargin", "de 16 a 20 variaves"),
    (lambda: vt._engine._wall_loop(X, P, 0.02, 5, WALLS, ARCS, 1, 0.2, 1, LUT, 0.3, 0.1, 0.2, 3, 0.5, 10, 0),
     ValueError, "wall_loop:input", "A entrada 17 (log_every)"),
    (lambda: vt._engine._wall_loop(X, P, 0.02, 5, WALLS, ARCS, 1, 0.2, 1, LUT, 0.3, 0.1, 0.2, 3, 0.5, 10, 1, "0"),
     TypeError, "wall_loop:input", "A entrada 18 (settle_time)"),
    (lambda: vt._engine._wall_loop(X, P, 0.02, 5, WALLS, ARCS, 1, 0.2, 1, LUT, 0.3, 0.1, 0.2, 3, 0.5, 10, 1, 0, 0.1, 2),
     ValueError, "wall_loop:input", "A entrada 20 (stop_at_contact)"),
    (lambda: vt._engine._body_contact(0.5, 0.5, 0.1, np.zeros((21, 4)), ARCS), ValueError, "body_contact:input",
     "A entrada 4 (Walls)"),
    (lambda: vt._engine._body_contact(0.5, "y", 0.1, WALLS, ARCS), TypeError, "body_contact:input",
     "A entrada 2 (y)"),
    (lambda: vt.body_radius(np.ones(13)), ValueError, "body_radius:input", "14 finite real numbers"),
    (lambda: vt.body_radius(np.r_[np.ones(12), 0.0, 1.0]), ValueError, "body_radius:input", "body mass P(13) > 0"),
    (lambda: vt._engine._wall_loop(X, P, 0.02, -1, WALLS, ARCS, 1, 0.2, 1, LUT, 0.3, 0.1, 0.2, 3, 0.5, 10),
     ValueError, "wall_loop:input", "A entrada 4 (steps)"),
    (lambda: vt._engine._wall_loop(X, P, 0.02, 2.5, WALLS, ARCS, 1, 0.2, 1, LUT, 0.3, 0.1, 0.2, 3, 0.5, 10),
     ValueError, "wall_loop:input", "A entrada 4 (steps)"),
])
def test_refused_calls_of_every_function(call, kind, identifier, text):
    with pytest.raises(kind) as caught:
        call()
    assert caught.value.identifier == identifier
    assert text in str(caught.value)


@pytest.mark.parametrize("call", [
    lambda: vt.velostep(X, P, 3.0),                      # too few arguments
    lambda: vt.velostep(X, P, 3.0, 3.0, 0.02, 1.0),      # too many
    lambda: vt.rangepair(0, 0, 0, WALLS, ARCS, 1, 0.2, reach=1, spacing=0.2),
    lambda: vt.lut_lookup(lut=LUT, gama=0, teta=0, gama_max=1),
])
def test_wrong_argument_counts_are_type_errors(call):
    with pytest.raises(TypeError):
        call()


@pytest.mark.parametrize("value", [np.nan, np.inf, -np.inf, 1e308, -0.0, 5e-324])
def test_extreme_numbers_run(value):
    """Not-a-number and infinite inputs flow through as in Octave, without a crash."""
    vt.velostep(np.full(7, value), P, value, value, 0.02)
    vt.rangepair(value, value, value, WALLS, ARCS, value, value, value)
    vt.lut_lookup(LUT, value, value, value, value)
    vt.fuzgrid_table(value, value, value)


def singular_robot():
    p = P.copy()
    p[[0, 9]] = 0       # the first column of the mass matrix is zero: singular
    return p


def test_library_failure_ends_the_call_with_its_report():
    with pytest.raises(ValueError) as caught:
        vt.velostep(X, singular_robot(), 1, 1, 0.01)
    assert caught.value.identifier == "velostep:numbra"
    assert str(caught.value) == "velostep: Aborting..."
    assert "*** Warning" in caught.value.output
    with pytest.raises(ValueError) as caught:
        vt.velostep(np.tile(X, (4, 1)), singular_robot(), 1, 1, 0.01)
    assert str(caught.value) == "velostep: Aborting... (row 0 of X)"
    # the engine works on after a failure
    assert same_bits(vt.velostep(X, P, 1, 1, 0.01), vt.velostep(X, P, 1, 1, 0.01))


def resident_kb():
    with open("/proc/self/statm") as stream:
        return int(stream.read().split()[1]) * 4


def test_failed_calls_leak_nothing():
    """Each failed step held eight work records (about 1.5 KB); kept, 20000
    failures would grow the process by some 30 MB."""
    p = singular_robot()

    def fail(count):
        for _ in range(count):
            try:
                vt.velostep(X, p, 1, 1, 0.01)
            except ValueError:
                pass

    fail(2000)
    gc.collect()
    before = resident_kb()
    fail(20000)
    gc.collect()
    assert resident_kb() - before < 2048


def test_the_engine_lets_other_threads_run():
    """While one thread runs a long compiled loop, the main thread keeps
    running Python code in the middle of that call."""
    ticks = []
    span = {}

    def long_run():
        span["start"] = time.perf_counter()
        vt._engine._wall_loop(X, P, 0.02, 400000, WALLS, ARCS, 1, 0.2, 1, LUT, 0.3, 0.1, 0.2, 3, 0.5, 10)
        span["end"] = time.perf_counter()

    worker = threading.Thread(target=long_run)
    worker.start()
    while worker.is_alive():
        ticks.append(time.perf_counter())
    worker.join()
    quarter = (span["end"] - span["start"]) / 4
    middle = [t for t in ticks if span["start"] + quarter < t < span["end"] - quarter]
    assert middle, "no Python code ran during the engine's call"


def test_calls_from_many_threads_give_the_serial_results():
    settings = [dict(horizon=6, d_set=0.2 + 0.02 * k, u_base=2.5 + 0.1 * k) for k in range(6)]
    serial = [vt.wall_following(**s).log for s in settings]
    steps_serial = [vt.velostep(np.tile(X, (200, 1)) * (1 + k), P, 2, 1, 0.02) for k in range(6)]
    results, steps = [None] * 6, [None] * 6

    def work(k):
        for _ in range(3):
            results[k] = vt.wall_following(**settings[k]).log
            steps[k] = vt.velostep(np.tile(X, (200, 1)) * (1 + k), P, 2, 1, 0.02)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(6)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=120)
    assert all(same_bits(a, b) for a, b in zip(results, serial))
    assert all(same_bits(a, b) for a, b in zip(steps, steps_serial))
