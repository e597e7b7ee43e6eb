"""wall_following_batch: every run equal bit for bit to its single call
whatever the threads, failing runs failing alone, the logs option, refused
options; sweep without a client runs as the batch."""
import warnings

import numpy as np
import pytest

import velotoolkit as vt
from conftest import same_bits, same_values

SINGULAR = vt.default_options()["P"]
SINGULAR[[0, 9]] = 0          # the mass matrix's first column is zero: the model step fails
OPEN_WALL = {"Walls": np.array([[0.0, 0.0, 1.5, 0.0]]), "Arcs": np.zeros((0, 5)), "X0": [0.2, 0.3, 0, 0, 0, 0, 0]}
RUNS = [
    {"horizon": 6, "d_set": 0.2},
    {"horizon": 8, "u_base": 2.5, "log_every": 3},
    {"horizon": 5, "P": SINGULAR},                                    # fails alone
    dict(OPEN_WALL, horizon=10, collision="stop"),                    # stops at a contact
    {"horizon": 6, "range_noise": 0.01, "input_noise": 0.1, "seed": 3},
    {"horizon": 2, "controller": lambda gama, teta: 0.5},            # a controller: this thread
    {"horizon": 0},
    {"horizon": 3, "controller": lambda gama, teta: 1 / 0},          # a controller that fails
]


def quiet(call, *args, **kwargs):
    with warnings.catch_warnings(record=True) as told:
        warnings.simplefilter("always")
        return call(*args, **kwargs), told


SINGLES = [None if k in (2, 7) else quiet(vt.wall_following, **run)[0] for k, run in enumerate(RUNS)]


@pytest.mark.parametrize("threads", [1, 2, 7, None])
def test_every_run_equals_its_single_call_whatever_the_threads(threads):
    results, told = quiet(vt.wall_following_batch, RUNS, threads=threads, logs=True)
    for k, (got, single) in enumerate(zip(results, SINGLES)):
        if single is None:
            continue
        assert got.error is None and same_bits(got.log, single.log), k
        assert same_values(got.summary, single.summary) and got.options["engine"] == single.options["engine"], k
    assert results[2].error.identifier == "velostep:numbra" and results[2].error.index == 2
    assert "*** Warning" in results[2].error.output and results[2].log.shape == (0, 14)
    assert np.isnan(results[2].summary["mean_error"])
    assert isinstance(results[7].error, ZeroDivisionError) and results[7].error.index == 7
    failed = [w.message for w in told if getattr(w.message, "identifier", "") == "wall_following_batch:failed"]
    assert len(failed) == 1 and "2 of 8 runs failed: run 2: velostep: Aborting...; run 7:" in str(failed[0])


@pytest.mark.parametrize("logs, every", [(False, None), (True, 1), (4, 4)])
def test_the_logs_option(logs, every):
    runs = [{"horizon": 6}, dict(OPEN_WALL, horizon=6, engine="python")]
    results, _ = quiet(vt.wall_following_batch, runs, threads=2, logs=logs)
    for run, got in zip(runs, results):
        single, _ = quiet(vt.wall_following, **run, log_every=every or 1)
        assert same_values(got.summary, single.summary)
        assert same_bits(got.log, single.log if every else np.zeros((0, 14)))


@pytest.mark.parametrize("runs, options, kind, identifier, text", [
    ([{"horizon": 1}], {"threads": 0}, ValueError, "wall_following_batch:option", "'threads' must be a whole number"),
    ([{"horizon": 1}], {"threads": 2.5}, ValueError, "wall_following_batch:option", "'threads'"),
    ([{"horizon": 1}], {"logs": -1}, ValueError, "wall_following_batch:option", "'logs' must be True, False"),
    ([{"horizon": 1}, {"horizont": 1}], {}, TypeError, "wall_following:option", "unknown option 'horizont'"),
    ([{"horizon": 1}, ["horizon"]], {}, TypeError, "wall_following_batch:option", "run 1 must be a dict"),
])
def test_refused_before_anything_runs(runs, options, kind, identifier, text):
    with pytest.raises(kind) as caught:
        vt.wall_following_batch(runs, **options)
    assert caught.value.identifier == identifier and text in str(caught.value)


def test_sweep_without_a_client_is_the_batch():
    runs = [r for k, r in enumerate(RUNS) if SINGLES[k] is not None]
    got, _ = quiet(vt.sweep, runs)
    assert all(same_bits(a.log, b.log) and same_values(a.summary, b.summary)
               for a, b in zip(got, [s for s in SINGLES if s is not None]))
    with pytest.raises(ValueError) as caught:
        quiet(vt.sweep, RUNS)
    assert caught.value.index == 2 and str(caught.value) == "sweep: run 2 failed: velostep: Aborting..."
