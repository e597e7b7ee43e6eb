"""wall_following from Python: the demo's whole log to the last bit, the
same log and summary as Octave's wall_following on settings that reach
every branch of the loop, both engines alike, the options and their errors,
log_every, the files and the memory rule."""
import hashlib
import math

import numpy as np
import pytest

import velotoolkit as vt
from conftest import same_bits


def fingerprint(log):
    """The MD5 of the log's doubles in Octave's (column-major) order."""
    return hashlib.md5(np.asfortranarray(log).tobytes(order="F")).hexdigest()


def test_the_demo_log_is_the_original_one():
    r = vt.wall_following()
    assert fingerprint(r.log) == "bdc16bb99eb660e3df19f7e2369711a8"
    assert r.log.shape == (6000, 14) and r.columns == vt.COLUMNS and r.files == []
    assert r.options["engine"] == "compiled"
    s = r.summary
    assert (s["steps"], s["time"], s["settle_time"]) == (6000, 120.0, 10.0)
    assert s["worst_error"] < 0.05
    assert same_bits(r.options["LUT"], vt.fuzgrid_table(1, 1, 1) * 3)


# An open map: one wall that ends, so the robot loses it, holds, searches.
OPEN_WALL = {"Walls": np.array([[0.0, 0.0, 1.5, 0.0]]), "Arcs": np.zeros((0, 5)),
             "X0": [0.2, 0.3, 0, 0, 0, 0, 0], "horizon": 20}
SETTINGS = {
    "defaults, 20 s": {"horizon": 20},
    "open wall": OPEN_WALL,
    "other robot and controller": {"horizon": 15, "d_set": 0.25, "u_base": 2.5, "GamaMax": 0.05, "TetaMax": 0.3,
                                   "DeltawMax": 2.0, "hold_samples": 3, "T": 0.01, "settle_time": 2.5},
    "no settled period": {"horizon": 2, "settle_time": 5},
}


def octave_options(settings):
    """The settings as an Octave struct expression."""
    parts = []
    for name, value in settings.items():
        if isinstance(value, (list, np.ndarray)):
            a = np.atleast_2d(np.asarray(value, dtype=float))
            value = "[" + ";".join(" ".join(repr(float(v)) for v in row) for row in a) + "]"
            if a.size == 0:
                value = "zeros (0, %d)" % a.shape[1]
        else:
            value = repr(float(value))
        parts.append("'%s', %s" % (name, value))
    return "struct (" + ", ".join(parts) + ")"


@pytest.mark.parametrize("name", SETTINGS)
def test_log_and_summary_equal_octave(octave, name):
    settings = SETTINGS[name]
    r = vt.wall_following(**settings)
    rows = r.log.shape[0]
    script = """
r = wall_following (%s);
s = r.summary;
write_out ('log', r.log);
write_out ('summary', [s.steps, s.time, s.valid_share, s.settle_time, s.mean_error, s.worst_error]);
""" % octave_options(settings)
    wanted = octave(script, {}, {"log": (rows, 14), "summary": (6,)})
    assert same_bits(r.log, wanted["log"])
    s = r.summary
    assert same_bits([s["steps"], s["time"], s["valid_share"], s["settle_time"], s["mean_error"],
                      s["worst_error"]], wanted["summary"])


def test_open_wall_reaches_every_branch_in_both_engines():
    compiled = vt.wall_following(**OPEN_WALL, engine="compiled")
    python = vt.wall_following(**OPEN_WALL, engine="python")
    assert same_bits(compiled.log, python.log) and compiled.summary == python.summary
    valid = compiled.log[:, 10]
    assert valid.any() and not valid.all(), "valid and lost periods"
    assert (compiled.log[:, 13] == 0.5).any(), "the search turn was used"


def test_a_controller_function_steers():
    gains = lambda gama, teta: min(max(15 * gama + 4 * teta, -3), 3)
    r = vt.wall_following(horizon=10, controller=gains)
    assert r.options["engine"] == "python"
    valid = r.log[:, 10] == 1
    expected = [min(max(15 * (rng - 0.3) + 4 * ang, -3), 3) for rng, ang in r.log[valid][:, 8:10]]
    assert same_bits(r.log[valid, 13], expected)
    zero = vt.wall_following(horizon=1, controller=lambda g, t: 0)
    assert np.all(zero.log[:, 13] == 0) and zero.log[-1, 3] == math.pi


@pytest.mark.parametrize("every", [1, 3, 7, 6000, 10000])
def test_log_every_keeps_every_nth_row_and_the_whole_summary(every):
    full = vt.wall_following(horizon=20)
    r = vt.wall_following(horizon=20, log_every=every)
    assert same_bits(r.log, full.log[::every]) and r.log.shape[0] == math.ceil(1000 / every)
    assert r.summary == full.summary


@pytest.mark.parametrize("options, kind, text", [
    ({"horizont": 3}, TypeError, "unknown option 'horizont' (the options are: horizon, T,"),
    ({"T": 0}, ValueError, "needs T > 0 and horizon >= 0"),
    ({"horizon": -1}, ValueError, "needs T > 0 and horizon >= 0"),
    ({"d_set": "far"}, TypeError, "option 'd_set' must be a finite real scalar"),
    ({"u_base": np.nan}, ValueError, "option 'u_base' must be a finite real scalar"),
    ({"GamaMax": [0.1, 0.2]}, TypeError, "option 'GamaMax' must be a finite real scalar"),
    ({"hold_samples": True}, TypeError, "option 'hold_samples' must be a finite real scalar"),
    ({"P": np.ones(13)}, ValueError, "P needs 14 elements and X0 7"),
    ({"X0": "start"}, TypeError, "option 'X0' must be real numbers"),
    ({"LUT": np.ones((40, 41))}, ValueError, "option 'LUT' must be None or a 41 x 41 table"),
    ({"controller": 3}, TypeError, "option 'controller' must be None or a function"),
    ({"engine": "fast"}, ValueError, "option 'engine' must be 'auto', 'compiled' or 'python'"),
    ({"engine": "compiled", "controller": lambda g, t: 0}, ValueError, "steers by the table only"),
    ({"log_every": 0}, ValueError, "option 'log_every' must be a whole number >= 1"),
    ({"log_every": 2.5}, ValueError, "option 'log_every' must be a whole number >= 1"),
    ({"out_dir": 5}, TypeError, "option 'out_dir' must be a folder name or ''"),
    ({"plot": True}, ValueError, "option 'plot' draws with Octave's plot_run"),
    ({"verbose": "yes"}, TypeError, "option 'verbose' must be True or False"),
])
def test_option_errors(options, kind, text):
    with pytest.raises(kind) as caught:
        vt.wall_following(**options)
    assert caught.value.identifier == "wall_following:option"
    assert text in str(caught.value)


def test_a_controller_that_returns_no_number():
    with pytest.raises(TypeError) as caught:
        vt.wall_following(horizon=1, controller=lambda g, t: "left")
    assert caught.value.identifier == "wall_following:controller"


def test_a_log_beyond_a_quarter_of_memory_is_refused_before_it_runs():
    with pytest.raises(MemoryError) as caught:
        vt.wall_following(horizon=1e12)
    assert caught.value.identifier == "wall_following:memory"
    assert "a larger log_every or a shorter horizon" in str(caught.value)


def test_the_csv_equals_octaves(octave, tmp_path):
    r = vt.wall_following(**OPEN_WALL, out_dir=tmp_path / "py")
    assert r.files == [str(tmp_path / "py" / "trajectory.csv")]
    octave("wall_following (setfield (%s, 'out_dir', '%s'));" % (octave_options(OPEN_WALL), tmp_path / "oct"), {}, {})
    assert (tmp_path / "py" / "trajectory.csv").read_bytes() == (tmp_path / "oct" / "trajectory.csv").read_bytes()


def test_defaults_and_room_map():
    o = vt.default_options()
    assert o["horizon"] == 120 and o["T"] == 0.02 and o["Walls"].shape == (4, 4) and o["engine"] == "auto"
    o["P"][2] = 0.2
    assert vt.default_options()["P"][2] == 0.15, "each call gives new arrays"
    walls, arcs = vt.room_map(3, 2, 0.6)
    assert same_bits(walls[0], [0.6, 0, 2.4, 0]) and same_bits(arcs[0], [2.4, 0.6, 0.6, 3 * math.pi / 2, 2 * math.pi])
    for bad, kind in [((3, 2, 1.5), ValueError), ((3, np.nan, 0.5), TypeError), (("3", 2, 0.5), TypeError)]:
        with pytest.raises(kind) as caught:
            vt.room_map(*bad)
        assert caught.value.identifier == "room_map:input"
