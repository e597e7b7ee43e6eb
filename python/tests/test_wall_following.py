"""wall_following from Python: the demo's whole log to the last bit, the
same log and summary as Octave's wall_following on settings that reach
every branch of the loop, both engines alike, the options and their errors,
log_every, the files and the memory rule."""
import hashlib
import math
import warnings

import numpy as np
import pytest

import velotoolkit as vt
from conftest import same_bits, same_values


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
    "open wall, every 7th period logged": dict(OPEN_WALL, log_every=7),
    "every 3rd period logged, settled from 4.31 s": {"horizon": 20, "log_every": 3, "settle_time": 4.31},
    "one row logged, none settled": {"horizon": 2, "log_every": 1000, "settle_time": 5},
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
        elif isinstance(value, str):
            value = "'%s'" % value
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
    assert same_bits(compiled.log, python.log) and same_values(compiled.summary, python.summary)
    valid = compiled.log[:, 10]
    assert valid.any() and not valid.all(), "valid and lost periods"
    assert (compiled.log[:, 13] == 0.5).any(), "the search turn was used"


@pytest.mark.parametrize("settings", [
    dict(OPEN_WALL, log_every=7),
    dict(OPEN_WALL, log_every=4, settle_time=3.3),
    {"horizon": 3, "log_every": 2, "settle_time": 5},     # nothing settles: NaN errors
    {"horizon": 0, "log_every": 3},                       # no period at all
], ids=["every 7th", "every 4th, settled from 3.3 s", "none settled", "no period"])
def test_both_engines_log_and_count_alike_whatever_log_every(settings):
    compiled = vt.wall_following(**settings, engine="compiled")
    python = vt.wall_following(**settings, engine="python")
    assert same_bits(compiled.log, python.log) and same_values(compiled.summary, python.summary)


SMALL_ROOM = dict(zip(("Walls", "Arcs"), vt.room_map(1.2, 0.9, 0.4)))
LONG_LAG = vt.default_options()["P"]
LONG_LAG[7] = 1e-3        # the armature's lag: stable up to T = 0.020064 s only
# Runs that touch the map and diverge: the body meets the open wall in
# period 181, a corner arc of the small room in period 99; the long lag at
# T = 0.0201 touches the wall in period 316 and diverges in period 354.
TRUST = {
    "wall contact recorded": OPEN_WALL,
    "wall contact stops the run, every 4th period logged": dict(OPEN_WALL, collision="stop", log_every=4),
    "arc contact stops the run": dict(SMALL_ROOM, X0=[0.3, 0.45, -1.57, 0, 0, 0, 0], horizon=10, collision="stop"),
    "contact check off": dict(OPEN_WALL, collision="off"),
    "a thinner body touches later": dict(OPEN_WALL, body_radius=0.14),
    "diverged, every 3rd period logged": {"P": LONG_LAG, "T": 0.0201, "horizon": 20, "log_every": 3},
}


def summary_numbers(s):
    """The summary as numbers, the collision's kind as 1 (wall) or 2 (arc), NaN where there is none."""
    c = s["collision"] or dict.fromkeys(("step", "time", "x", "y", "kind", "index"), math.nan)
    kind = {"wall": 1, "arc": 2}.get(c["kind"], math.nan)
    return [s["steps"], s["time"], s["valid_share"], s["settle_time"], s["mean_error"], s["worst_error"],
            s["longest_lost"], s["longest_lost_time"], s["diverged"], s["diverged_step"], s["diverged_time"],
            s["collided"], c["step"], c["time"], c["x"], c["y"], kind, c["index"]]


@pytest.mark.parametrize("name", TRUST)
def test_contact_and_divergence_equal_octave_in_both_engines(octave, name, tmp_path):
    settings = TRUST[name]
    with warnings.catch_warnings(record=True) as told:
        warnings.simplefilter("always")
        compiled = vt.wall_following(**settings, engine="compiled")
    python = vt.wall_following(**settings, engine="python")
    assert same_bits(compiled.log, python.log) and same_values(compiled.summary, python.summary)
    s = compiled.summary
    assert s["collided"] or s["diverged"] or settings.get("collision") == "off"
    script = """
r = wall_following (%s);
s = r.summary;
c = s.collision;
kind = NaN;
if isempty (c)
  c = struct ('step', NaN, 'time', NaN, 'x', NaN, 'y', NaN, 'index', NaN);
elseif strcmp (c.kind, 'wall')
  kind = 1;
elseif strcmp (c.kind, 'arc')
  kind = 2;
end
write_out ('log', r.log);
write_out ('summary', [s.steps, s.time, s.valid_share, s.settle_time, s.mean_error, s.worst_error, ...
                       s.longest_lost, s.longest_lost_time, s.diverged, s.diverged_step, s.diverged_time, ...
                       s.collided, c.step, c.time, c.x, c.y, kind, c.index]);
""" % octave_options(settings)
    wanted = octave(script, {}, {"log": (compiled.log.shape[0], 14), "summary": (18,)})
    assert same_bits(compiled.log, wanted["log"])
    assert same_bits(np.array(summary_numbers(s), dtype=float), wanted["summary"])
    identifiers = [w.message.identifier for w in told if isinstance(w.message, vt.VeloWarning)]
    o = compiled.options
    unstable = o["T"] > vt.stable_period(o["P"], abs(o["u_base"]) + max(abs(o["DeltawMax"]), abs(o["u_search"])))[0]
    assert identifiers == [i for i, happened in (("wall_following:stability", unstable),
                                                  ("wall_following:collision", s["collided"]),
                                                  ("wall_following:diverged", s["diverged"])) if happened]


def test_the_collision_warning_is_octaves(octave, tmp_path):
    with pytest.warns(vt.VeloWarning) as told:
        vt.wall_following(**OPEN_WALL)
    path = tmp_path / "warning.txt"
    octave("""
wall_following (%s);
fid = fopen ('%s', 'w');  fputs (fid, lastwarn ());  fclose (fid);
""" % (octave_options(OPEN_WALL), path), {}, {})
    assert str(told[0].message) == path.read_text()


def test_body_radius_equals_octave(octave):
    robots = [vt.default_options()["P"], np.r_[1, 1, 0.4, -0.05, 0.1, 20, 1, 0.05, 1, 1e-4, 0.01, 0, 2.0, 0.1]]
    got = [vt.body_radius(p) for p in robots]
    script = "write_out ('r', [body_radius(read_in ('a', 14, 1)), body_radius(read_in ('b', 14, 1))]);"
    wanted = octave(script, {"a": robots[0], "b": robots[1]}, {"r": (2,)})["r"]
    assert same_bits(got, wanted) and got[0] == pytest.approx(0.1425, abs=1e-4)


DEMO = [1, 1, 0.15, 0.02, 0.096, 20, 1, 0.05, 1, 1e-4, 0.005, 1e-5, 1.0, 0.1]
ROBOTS = {
    "the demo robot": DEMO,
    "a long electrical lag": DEMO[:7] + [1e-3] + DEMO[8:],
    "a ringing motor": DEMO[:8] + [0.1] + DEMO[9:],
    "no damping": DEMO[:8] + [0] + DEMO[9:],
    "a zero divisor": DEMO[:7] + [0] + DEMO[8:],
    "unequal wheel gains": [1.3, 0.7] + DEMO[2:],
    "a growing mode": DEMO[:8] + [-0.5] + DEMO[9:],
    "a singular mass matrix": [0] + DEMO[1:9] + [0] + DEMO[10:],
}


@pytest.mark.parametrize("U", [0, 0.5, 3.5, 6, 12])
def test_stable_period_equals_octave(octave, tmp_path, U):
    # At rest (U = 0) and in motion up to the inputs U reach: the same bits
    # and texts; the ringing motor's bound is set by motion at every U > 0.
    names = list(ROBOTS)
    got = [vt.stable_period(ROBOTS[n], U) for n in names]
    texts = tmp_path / "limits.txt"
    script = """
P = read_in ('P', 14, %d);
T = zeros (1, columns (P));
fid = fopen ('%s', 'w');
for k = 1:columns (P)
  [T(k), limit] = stable_period (P(:, k), %r);
  fprintf (fid, '%%s\\n', limit);
end
fclose (fid);
write_out ('T', T);
""" % (len(names), texts, float(U))
    wanted = octave(script, {"P": np.array([ROBOTS[n] for n in names], dtype=float).T}, {"T": (len(names),)})
    assert same_bits([T for T, _ in got], wanted["T"])
    assert [limit for _, limit in got] == texts.read_text().splitlines()
    assert ("in straight motion" in got[names.index("a ringing motor")][1]) == (U > 0)


def test_stable_period_defaults_to_the_demos_inputs_and_refuses_a_bad_U():
    assert vt.stable_period(DEMO) == vt.stable_period(DEMO, 6.0)
    assert vt.stable_period(DEMO)[0] < vt.stable_period(DEMO, 0)[0]
    for U in (-1, math.nan, math.inf, "6", [1, 2], True):
        with pytest.raises(vt.VeloValueError, match="U must be a finite real number >= 0") as refused:
            vt.stable_period(DEMO, U)
        assert refused.value.identifier == "stable_period:input"


UNSTABLE = {
    # (settings, the warnings in order): the last one's text is compared.
    "a long electrical lag": ({"P": np.array(ROBOTS["a long electrical lag"]), "T": 0.0201, "horizon": 1},
                              ["wall_following:stability"]),
    # Stable at rest (0.303 s) but not driving at the 0.175 m/s that
    # u_base + DeltawMax = 3.5 V reach (0.2257 s).
    "a ringing motor, stable only at rest": ({"P": np.array(ROBOTS["a ringing motor"]), "T": 0.25, "horizon": 1,
                                              "u_base": 2.5, "DeltawMax": 1.0, "u_search": 0.5},
                                             ["wall_following:stability"]),
    "a run that diverges": ({"P": np.array(ROBOTS["a long electrical lag"]), "T": 0.0201, "horizon": 20,
                             "u_search": -4.0, "collision": "off"},
                            ["wall_following:stability", "wall_following:diverged"]),
}


@pytest.mark.parametrize("name", UNSTABLE)
def test_a_period_beyond_the_stable_one_warns_as_octave(octave, tmp_path, name):
    settings, identifiers = UNSTABLE[name]
    with warnings.catch_warnings(record=True) as told:
        warnings.simplefilter("always")
        vt.wall_following(**settings)
    assert [w.message.identifier for w in told] == identifiers
    path = tmp_path / "warning.txt"
    octave("""
wall_following (%s);
fid = fopen ('%s', 'w');  fputs (fid, lastwarn ());  fclose (fid);
""" % (octave_options(settings), path), {}, {})
    assert str(told[-1].message) == path.read_text()


NOISY = {
    "noisy readings": {"horizon": 10, "range_noise": 0.01, "seed": 7},
    "noisy inputs, every 3rd period logged": {"horizon": 10, "input_noise": 0.2, "seed": 2 ** 53 - 1, "log_every": 3},
    "both, on the open wall": dict(OPEN_WALL, range_noise=0.02, input_noise=0.1, seed=12345),
}


@pytest.mark.parametrize("name", NOISY)
def test_seeded_noise_equals_octave_in_both_engines(octave, name):
    settings = NOISY[name]
    compiled = vt.wall_following(**settings, engine="compiled")
    python = vt.wall_following(**settings, engine="python")
    assert same_bits(compiled.log, python.log) and same_values(compiled.summary, python.summary)
    quiet = vt.wall_following(**dict(settings, range_noise=0, input_noise=0))
    assert not same_bits(compiled.log, quiet.log), "the noise changes the run"
    script = """
r = wall_following (%s);
write_out ('log', r.log);
write_out ('summary', [r.summary.steps, r.summary.mean_error, r.summary.worst_error, r.summary.longest_lost]);
""" % octave_options(settings)
    wanted = octave(script, {}, {"log": (compiled.log.shape[0], 14), "summary": (4,)})
    assert same_bits(compiled.log, wanted["log"])
    s = compiled.summary
    assert same_bits([s["steps"], s["mean_error"], s["worst_error"], s["longest_lost"]], wanted["summary"])


def test_zero_noise_is_the_run_without_noise():
    r = vt.wall_following(range_noise=0.0, input_noise=0.0, seed=99)
    assert fingerprint(r.log) == "bdc16bb99eb660e3df19f7e2369711a8"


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
    assert same_values(r.summary, full.summary)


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
    ({"body_radius": -0.1}, ValueError, "option 'body_radius' must be None or a finite real scalar >= 0 (m)"),
    ({"body_radius": "wide"}, TypeError, "option 'body_radius' must be None or a finite real scalar >= 0 (m)"),
    ({"collision": "ignore"}, ValueError, "option 'collision' must be 'record', 'stop' or 'off'"),
    ({"range_noise": -0.01}, ValueError, "option 'range_noise' must be a finite real scalar >= 0 (m)"),
    ({"input_noise": np.inf}, ValueError, "option 'input_noise' must be a finite real scalar >= 0 (V)"),
    ({"seed": 1.5}, ValueError, "option 'seed' must be a whole number from 0 to 2^53 - 1"),
    ({"seed": 2.0 ** 53}, ValueError, "option 'seed' must be a whole number from 0 to 2^53 - 1"),
    ({"seed": "one"}, TypeError, "option 'seed' must be a whole number from 0 to 2^53 - 1"),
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


def octave_error_message(octave, folder, settings):
    """The message of Octave's wall_following (settings) as it refuses them."""
    path = folder / "message.txt"
    octave("""
try
  wall_following (%s);
catch err
  fid = fopen ('%s', 'w');  fputs (fid, err.message);  fclose (fid);
end
""" % (octave_options(settings), path), {}, {})
    return path.read_text()


@pytest.mark.parametrize("settings, kind, identifier", [
    ({"horizon": 2e7}, MemoryError, "wall_following:memory"),          # 10^9 periods, 112 GB of log
    ({"horizon": 2e7, "log_every": 3}, MemoryError, "wall_following:memory"),
    ({"horizon": 1e12}, ValueError, "wall_following:option"),          # beyond the loop's 2^31 - 1 periods
], ids=["log of every period", "every 3rd", "too many periods"])
@pytest.mark.parametrize("engine", ["compiled", "python"])
def test_a_run_beyond_memory_or_count_is_refused_before_it_runs(engine, settings, kind, identifier, octave,
                                                               tmp_path):
    """Refused with Octave's wall_following's message, to the byte."""
    with pytest.raises(kind) as caught:
        vt.wall_following(**settings, engine=engine, controller=None if engine == "compiled" else abs)
    assert caught.value.identifier == identifier
    assert str(caught.value) == octave_error_message(octave, tmp_path, settings)


def test_a_log_within_memory_through_log_every_runs():
    """The rule counts the rows kept, not the periods."""
    r = vt.wall_following(horizon=2000, log_every=10 ** 6)
    assert r.log.shape == (1, 14) and r.summary["steps"] == 100000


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
