"""The engine's functions against Octave on seeded inputs, bit for bit:
velostep (one state and (n, 7) batches), rangepair, lut_lookup and
fuzgrid_table; and the properties a caller relies on besides the numbers."""
import numpy as np
import pytest

import velotoolkit as vt
from conftest import same_bits

DEMO_P = np.array([1, 1, 0.15, 0.02, 0.096, 20, 1, 0.05, 1, 1e-4, 0.005, 1e-5, 1.0, 0.1])


def seeded_steps(seed, n):
    """n draws of (X, P, u1, u2, T): states anywhere, robots around the demo's."""
    rng = np.random.default_rng(seed)
    X = rng.uniform(-2, 2, (n, 7))
    P = DEMO_P * rng.uniform(0.5, 1.5, (n, 14))
    u = rng.uniform(-6, 6, (n, 2))
    T = rng.uniform(0.001, 0.03, n)
    return X, P, u, T


def test_velostep_equals_octave_on_seeded_draws(octave):
    n = 300
    X, P, u, T = seeded_steps(1, n)
    got = np.array([vt.velostep(X[k], P[k], u[k, 0], u[k, 1], T[k]) for k in range(n)])
    script = """
X = read_in ('X', %d, 7); P = read_in ('P', %d, 14); u = read_in ('u', %d, 2); T = read_in ('T', %d, 1);
Y = zeros (%d, 7);
for k = 1:rows (X)
  Y(k, :) = %s (X(k, :)', P(k, :)', u(k, 1), u(k, 2), T(k))';
end
write_out ('Y', Y);
""" % (n, n, n, n, n, octave.fn("velostep"))
    wanted = octave(script, {"X": X, "P": P, "u": u, "T": T}, {"Y": (n, 7)})["Y"]
    assert same_bits(got, wanted)


@pytest.mark.parametrize("u1, u2", [
    (2.5, -1.0),                                   # one pair for every row
    ("per_row", "per_row"),                        # one pair per row
    ("per_row", 0.5),
])
def test_velostep_batch_rows_equal_single_calls(u1, u2):
    X, P, u, T = seeded_steps(2, 50)
    first = u[:, 0] if isinstance(u1, str) else u1
    second = u[:, 1] if isinstance(u2, str) else u2
    batch = vt.velostep(X, P[0], first, second, T[0])
    assert batch.shape == (50, 7)
    for k in range(50):
        single = vt.velostep(X[k], P[0], np.broadcast_to(first, 50)[k], np.broadcast_to(second, 50)[k], T[0])
        assert same_bits(batch[k], single), k


@pytest.mark.parametrize("X", [
    np.zeros((0, 7)),                               # no row: an empty result
    np.asfortranarray(np.arange(21.0).reshape(3, 7) / 10),   # column-major rows
    (np.arange(42.0).reshape(6, 7) / 10)[::2],      # every other row of a larger array
    np.arange(21).reshape(3, 7),                    # integers
])
def test_velostep_batch_layouts(X):
    got = vt.velostep(X, DEMO_P, 3.0, 2.0, 0.02)
    assert got.shape == X.shape
    for k in range(X.shape[0]):
        assert same_bits(got[k], vt.velostep(np.array(X[k], dtype=float), DEMO_P, 3.0, 2.0, 0.02))


def test_velostep_leaves_its_inputs_unchanged():
    X, P, u, T = seeded_steps(3, 5)
    kept = X.copy(), P.copy()
    vt.velostep(X, P[0], u[:, 0], 1.0, 0.02)
    vt.velostep(X[0], P[0], 1.0, 1.0, 0.02)
    assert same_bits(X, kept[0]) and same_bits(P, kept[1])


def seeded_map(rng, walls, arcs):
    W = rng.uniform(-3, 3, (walls, 4))
    A = np.column_stack([rng.uniform(-3, 3, (arcs, 2)), rng.uniform(0.1, 2, arcs),
                         rng.uniform(-np.pi, np.pi, arcs), rng.uniform(0, np.pi, arcs)])
    A[:, 4] += A[:, 3]
    return W, A


def test_rangepair_equals_octave_at_seeded_poses(octave):
    rng = np.random.default_rng(4)
    n = 200
    W, A = seeded_map(rng, 20, 20)
    poses = np.column_stack([rng.uniform(-3, 3, (n, 2)), rng.uniform(-4, 4, n)])
    geometry = np.column_stack([rng.uniform(0.2, 3, n), rng.uniform(0.05, 0.5, n), rng.uniform(0.3, 3, n)])
    got = np.array([vt.rangepair(*poses[k], W, A, *geometry[k]) for k in range(n)], dtype=float)
    script = """
W = read_in ('W', 20, 4); A = read_in ('A', 20, 5); p = read_in ('p', %d, 3); g = read_in ('g', %d, 3);
R = zeros (rows (p), 3);
for k = 1:rows (p)
  [R(k, 1), R(k, 2), R(k, 3)] = %s (p(k, 1), p(k, 2), p(k, 3), W, A, g(k, 1), g(k, 2), g(k, 3));
end
write_out ('R', R);
""" % (n, n, octave.fn("rangepair"))
    wanted = octave(script, {"W": W, "A": A, "p": poses, "g": geometry}, {"R": (n, 3)})["R"]
    assert same_bits(got, wanted)
    assert 0 < got[:, 2].sum() < n, "the draws reach valid and invalid measurements"


@pytest.mark.parametrize("walls, arcs", [
    (np.zeros((0, 4)), np.zeros((0, 5))),          # an empty room
    (np.array([0.0, 0.5, 4.0, 0.5]), np.zeros((0, 5))),   # one wall as a 1-D array
    (np.zeros((0, 0)), np.zeros((0, 0))),          # no rows, any columns
])
def test_rangepair_small_maps(walls, arcs):
    Range, Angle, Valid = vt.rangepair(2.0, 0.2, 0.0, walls, arcs, 1.0, 0.2, 1.0)
    if walls.size:
        assert Valid and Range == pytest.approx(0.3) and Angle == 0.0
    else:
        assert not Valid and np.isnan(Range) and np.isnan(Angle)


def test_lut_lookup_equals_octave_at_seeded_points(octave):
    rng = np.random.default_rng(5)
    lut = vt.fuzgrid_table(1, 1, 1) * 3.0
    n = 1000
    points = rng.uniform(-0.3, 0.3, (n, 2))
    points[::50, 0] = np.nan                       # a sensor's NaN, clamped to the first row
    scales = np.column_stack([rng.uniform(0.01, 0.2, n), rng.uniform(0.05, 0.4, n)])
    scales[::97] = 0.0                             # zero scales: 0 / 0 at the centre
    got = np.array([vt.lut_lookup(lut, *points[k], *scales[k]) for k in range(n)])
    script = """
L = read_in ('L', 41, 41); p = read_in ('p', %d, 2); s = read_in ('s', %d, 2);
d = zeros (rows (p), 1);
for k = 1:rows (p)
  d(k) = %s (L, p(k, 1), p(k, 2), s(k, 1), s(k, 2));
end
write_out ('d', d);
""" % (n, n, octave.fn("lut_lookup"))
    wanted = octave(script, {"L": lut, "p": points, "s": scales}, {"d": (n,)})["d"]
    assert same_bits(got, wanted)


# Scales as FUZGRID reads them: ordinary ones, zeros (NaN inputs inside the
# controller), negative, tiny and large values whose "%f" rounding shows.
SCALES = [(1, 1, 1), (0.1, 0.2, 3.0), (0, 0.2, 3), (0.1, 0, 3), (0, 0, 0), (-0.3, 0.7, -2.5),
          (1e-7, 1e-7, 1e-7), (5, 5, 123456.789)]


def test_fuzgrid_table_equals_the_program_through_octave(octave):
    got = np.stack([vt.fuzgrid_table(*s) for s in SCALES])
    script = "S = read_in ('S', %d, 3);\nT = zeros (%d, 41, 41);\n" % (len(SCALES), len(SCALES)) + \
        "for k = 1:rows (S)\n  T(k, :, :) = fuzgrid_table (S(k, 1), S(k, 2), S(k, 3));\nend\nwrite_out ('T', T);\n"
    wanted = octave(script, {"S": np.array(SCALES, dtype=float)}, {"T": got.shape})["T"]
    assert same_bits(got, wanted)


def test_fuzgrid_table_rounds_as_the_file_does():
    table = vt.fuzgrid_table(0.1, 0.2, 3.0)
    assert table.shape == (41, 41)
    assert np.all(np.round(table * 1e6) / 1e6 == table)    # six decimals, as "%f" writes them
    assert table[20, 20] == 0.0 and table[0, 0] == -table[40, 40]
    assert same_bits(vt.fuzgrid_table(1, 1, 1) * 3.0, vt.fuzgrid_table(1, 1, 1) * 3.0)


# wall_loop's calls: (steps, its optional inputs after the 16th: log_every,
# settle_time, body_radius, stop_at_contact).  The open wall makes lost and
# searched periods, and the body touches the first wall in period 173; the
# long electrical lag at T = 0.0201 diverges (period 354).
LOOP_CALLS = {
    "16 inputs": (700, ()),
    "every period, settled from 2.3 s": (700, (1, 2.3)),
    "every 9th period": (700, (9, 0.5)),
    "every 1000th: one row": (700, (1000, 0.0)),
    "none settled": (50, (4, 100.0)),
    "no period": (0, (3, 0.0)),
    "contact recorded": (700, (1, 0.0, 0.15)),
    "stop at the contact, every 9th": (700, (9, 0.5, 0.15, 1)),
    "contact check off": (700, (1, 0.0, -1, 1)),
    "diverged": (700, (3, 0.0, 0.15, 0), 1e-3, 0.0201),
}
STATS_FIELDS = ["steps", "valid", "settled", "error_sum", "worst_error", "longest_lost", "diverged_step",
                "collision_step", "collision_kind", "collision_index", "collision_x", "collision_y"]


@pytest.mark.parametrize("name", LOOP_CALLS)
def test_wall_loop_outputs_equal_octave_and_stats_come_as_a_dict(octave, name):
    if octave.fn("wall_loop") != "wall_loop":
        pytest.skip("the Octave MEX files are not built")
    steps, extra, lag, T = (LOOP_CALLS[name] + (0.05, 0.02))[:4]
    P = DEMO_P.copy()
    P[7] = lag
    W, A = np.array([[0.0, 0.0, 1.5, 0.0], [1.5, 0.0, 1.5, 0.4]]), np.zeros((0, 5))
    X0, lut = np.array([0.2, 0.3, 0, 0, 0, 0, 0]), vt.fuzgrid_table(1, 1, 1) * 3.0
    fixed = (X0, P, T, steps, W, A, 1.0, 0.2, 1.0, lut, 0.3, 0.1, 0.2, 3.0, 0.5, 10.0)
    log, X, stats = vt._engine._wall_loop(*fixed, *extra)
    rows = log.shape[0]
    assert rows == -(-steps // (extra[0] if extra else 1))
    assert list(stats) == STATS_FIELDS and all(isinstance(v, float) for v in stats.values())
    script = """
[log, X, s] = wall_loop (read_in ('X0', 7, 1), read_in ('P', 14, 1), %r, %d, read_in ('W', 2, 4), zeros (0, 5), ...
                         1.0, 0.2, 1.0, read_in ('L', 41, 41), 0.3, 0.1, 0.2, 3.0, 0.5, 10.0%s);
write_out ('log', log);  write_out ('X', X);  write_out ('s', cell2mat (struct2cell (s)));
""" % (T, steps, "".join(", %r" % float(v) for v in extra))
    wanted = octave(script, {"X0": X0, "P": P, "W": W, "L": lut},
                    {"log": (rows, 14), "X": (7,), "s": (len(STATS_FIELDS),)})
    assert same_bits(log, wanted["log"]) and same_bits(X, wanted["X"])
    assert same_bits(list(stats.values()), wanted["s"])
