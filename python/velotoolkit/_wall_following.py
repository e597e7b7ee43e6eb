"""The closed loop from Python: wall_following, its options and the room map.

The loop is the toolkit's Octave function written out: the same options
with the same defaults and checks, the same log to the last bit (the
compiled loop of the engine, or the same loop in Python code around the
engine's functions when a controller function steers), and the same
summary, its sums taken in the log's order as Octave takes them.
"""
import cmath
import ctypes
import ctypes.util
import dataclasses
import math
import os
import warnings
from collections.abc import Mapping

import numpy as np

from . import _engine
from ._engine import VeloError, VeloMemoryError, VeloTypeError, VeloValueError

COLUMNS = ("time", "X1", "X2", "X3", "X4", "X5", "X6", "X7", "Range", "Angle", "Valid", "u1", "u2",
           "Deltaw")

# The options that must be one finite real number.
_SCALARS = ("horizon", "T", "Spacing", "Reach", "RangeLimit", "d_set", "GamaMax", "TetaMax",
            "DeltawMax", "u_base", "u_search", "hold_samples")

_ENGINES = ("auto", "compiled", "python")
_COLLISIONS = ("record", "stop", "off")

# The compiled loop counts the periods in a 32-bit integer; the Python loop
# keeps the same limit, so both engines take the same options.
_MOST_STEPS = 2 ** 31 - 1
# The noise's seeds and periods are whole doubles.
_LARGEST_SEED = 2 ** 53 - 1


def _error(kind, identifier, message):
    error = kind(message)
    error.identifier = identifier
    error.output = ""
    return error


def _option_error(kind, message):
    return _error(kind, "wall_following:option", "wall_following: " + message)


def _is_real_number(value):
    """True for one real number (a Python or NumPy number or a 1-element array), not a bool."""
    if isinstance(value, (bool, np.bool_)):
        return False
    try:
        array = np.asarray(value)
    except Exception:
        return False
    return array.size == 1 and array.dtype.kind in "fiu"


def room_map(width, height, corner_radius):
    """room_map(width, height, corner_radius) -> (walls, arcs)

    The room [0, width] x [0, height] (m) with quarter-circle corners of
    radius corner_radius, as rangepair maps it.  walls is (4, 4), one wall
    per row (Xa, Ya, Xb, Yb): floor side (y = 0), right (x = width), top
    (y = height), left (x = 0).  arcs is (4, 5), one arc per row (Xc, Yc,
    Radius, AngleFrom, AngleTo in rad, counter-clockwise): lower right,
    upper right, upper left, lower left.  0 <= corner_radius <=
    min(width, height) / 2.
    """
    sizes = (width, height, corner_radius)
    if not all(_is_real_number(s) and math.isfinite(float(np.asarray(s).ravel()[0])) for s in sizes):
        raise _error(VeloTypeError, "room_map:input",
                     "room_map: width, height and corner_radius must be finite real scalars")
    w, h, c = (float(np.asarray(s).ravel()[0]) for s in sizes)
    if w <= 0 or h <= 0 or c < 0 or 2 * c > min(w, h):
        raise _error(VeloValueError, "room_map:input",
                     "room_map: needs width > 0, height > 0 and 0 <= corner_radius <= min (width, height) / 2")
    pi = math.pi
    walls = np.array([[c, 0, w - c, 0],
                      [w, c, w, h - c],
                      [w - c, h, c, h],
                      [0, h - c, 0, c]], dtype=float, order="F")
    arcs = np.array([[w - c, c, c, 3 * pi / 2, 2 * pi],
                     [w - c, h - c, c, 0, pi / 2],
                     [c, h - c, c, pi / 2, pi],
                     [c, c, c, pi, 3 * pi / 2]], dtype=float, order="F")
    return walls, arcs


def default_options():
    """The default options of wall_following, a new dict each call (the demo robot and room)."""
    P = np.array([1, 1,     # wheel gains: X6, X7 are wheel forces in N
                  0.15,     # wheel base, m
                  0.02,     # centre of mass ahead of the axle, m
                  0.096,    # motor torque constant, N m/A
                  20,       # back-EMF per wheel speed, V s/m
                  1,        # wheel radius over gear ratio, m
                  0.05,     # armature inductance, H
                  1,        # armature resistance, ohm
                  1e-4,     # spin inertia of a wheel over its radius squared, kg
                  0.005,    # body inertia about its centre of mass, kg m^2
                  1e-5,     # inertia of a wheel about a diameter, kg m^2
                  1.0,      # body mass, kg
                  0.1],     # mass of one wheel, kg
                 dtype=float)
    walls, arcs = room_map(3.0, 2.0, 0.6)
    return {"horizon": 120.0, "T": 0.02, "P": P, "X0": np.array([2.0, 0.6, math.pi, 0, 0, 0, 0]),
            "Walls": walls, "Arcs": arcs, "Spacing": 0.2, "Reach": 1.0, "RangeLimit": 1.0,
            "d_set": 0.3, "GamaMax": 0.1, "TetaMax": 0.2, "DeltawMax": 3.0,
            "u_base": 3.0, "u_search": 0.5, "hold_samples": 10.0, "LUT": None,
            "controller": None, "engine": "auto", "settle_time": None, "log_every": 1,
            "out_dir": "", "plot": False, "verbose": False, "body_radius": None, "collision": "record",
            "range_noise": 0.0, "input_noise": 0.0, "seed": 0.0}


@dataclasses.dataclass
class WallFollowingResult:
    """What wall_following returns.

    log      (rows, 14) float array, one row per logged sample period (every
             log_every-th, from the first): the columns of COLUMNS, the state
             being the one at the period's start and u1, u2 the inputs
             applied during it; the same numbers as result.log in Octave
    columns  the 14 column names, as in trajectory.csv's header
    summary  dict of figures over every period simulated, whatever log_every:
             steps (periods simulated: fewer than horizon / T when the run
             diverged or stopped at a contact), time (s), valid_share (0..1),
             settle_time (s), mean_error and worst_error (m): |Range - d_set|
             over the valid periods from settle_time on (NaN when none),
             longest_lost (most consecutive periods without a valid
             measurement) and longest_lost_time (s), diverged (bool),
             diverged_step (the period, from 1, whose starting state was not
             finite, steps + 1 for the state after the last one; NaN when
             none), diverged_time ((diverged_step - 1) * T, s), collided
             (bool), collision (the first contact: a dict of step (from 1),
             time (s), x, y (m), kind ('wall' or 'arc') and index (its row
             of Walls or Arcs, from 1); None when none)
    options  dict of every option used, the table included; options["engine"]
             is the loop that ran, 'compiled' or 'python'
    files    the files written (paths)
    error    None; in a result of wall_following_batch whose run failed, its
             exception (.index the run's, .identifier, .output), the log
             then (0, 14) and the summary's figures NaN
    """
    log: np.ndarray
    columns: tuple
    summary: dict
    options: dict
    files: list
    error: Exception = None


def _complete_options(given):
    o = default_options()
    for name in given:
        if name not in o:
            raise _option_error(VeloTypeError, "unknown option '%s' (the options are: %s)"
                                % (name, ", ".join(o)))
        o[name] = given[name]
    for name in _SCALARS:
        value = o[name]
        if not _is_real_number(value) or not math.isfinite(float(np.asarray(value).ravel()[0])):
            raise _option_error(VeloTypeError if not _is_real_number(value) else VeloValueError,
                                "option '%s' must be a finite real scalar" % name)
        o[name] = float(np.asarray(value).ravel()[0])
    if o["T"] <= 0 or o["horizon"] < 0:
        raise _option_error(VeloValueError, "needs T > 0 and horizon >= 0")
    for name, count in (("P", 14), ("X0", 7)):
        try:
            array = np.asarray(o[name])
        except Exception:
            array = np.asarray(None)
        if array.dtype.kind not in "fiu":
            raise _option_error(VeloTypeError, "option '%s' must be real numbers" % name)
        if array.size < count:
            raise _option_error(VeloValueError, "P needs 14 elements and X0 7")
        o[name] = np.array(array, dtype=float)
    o["X0"] = o["X0"].ravel(order="F")[:7].copy()
    for name, columns in (("Walls", 4), ("Arcs", 5)):
        if o[name] is None:
            o[name] = np.zeros((0, columns))
    if o["controller"] is not None and not callable(o["controller"]):
        raise _option_error(VeloTypeError, "option 'controller' must be None or a function")
    if o["LUT"] is not None:
        lut = np.asarray(o["LUT"])
        if lut.shape != (41, 41):
            raise _option_error(VeloValueError, "option 'LUT' must be None or a 41 x 41 table")
        if lut.dtype.kind not in "fiu":
            raise _option_error(VeloTypeError, "option 'LUT' must be real numbers")
        o["LUT"] = np.asfortranarray(lut, dtype=float)
    if o["out_dir"] is None:
        o["out_dir"] = ""
    if not isinstance(o["out_dir"], (str, os.PathLike)):
        raise _option_error(VeloTypeError, "option 'out_dir' must be a folder name or ''")
    o["out_dir"] = os.fspath(o["out_dir"])
    every = o["log_every"]
    if not _is_real_number(every) or not (float(np.asarray(every).ravel()[0]) >= 1) \
            or float(np.asarray(every).ravel()[0]) != math.floor(float(np.asarray(every).ravel()[0])):
        raise _option_error(VeloValueError if _is_real_number(every) else VeloTypeError,
                            "option 'log_every' must be a whole number >= 1")
    o["log_every"] = int(float(np.asarray(every).ravel()[0]))
    for name in ("plot", "verbose"):
        if not isinstance(o[name], (bool, np.bool_)):
            raise _option_error(VeloTypeError, "option '%s' must be True or False" % name)
        o[name] = bool(o[name])
    if o["plot"]:
        raise _option_error(VeloValueError, "option 'plot' draws with Octave's plot_run, which Python "
                            "does not have: give out_dir and draw its trajectory.csv (plot_file in "
                            "Octave), or draw result.log")
    if o["settle_time"] is None:
        o["settle_time"] = min(10.0, o["horizon"] / 3)
    elif not _is_real_number(o["settle_time"]):
        raise _option_error(VeloTypeError, "option 'settle_time' must be None or a real scalar")
    else:
        o["settle_time"] = float(np.asarray(o["settle_time"]).ravel()[0])
    if o["body_radius"] is not None:
        radius = o["body_radius"]
        if not _is_real_number(radius) or not (math.isfinite(float(np.asarray(radius).ravel()[0]))
                                                and float(np.asarray(radius).ravel()[0]) >= 0):
            raise _option_error(VeloValueError if _is_real_number(radius) else VeloTypeError,
                                "option 'body_radius' must be None or a finite real scalar >= 0 (m)")
        o["body_radius"] = float(np.asarray(radius).ravel()[0])
    for name, unit in (("range_noise", "m"), ("input_noise", "V")):
        v = o[name]
        if not _is_real_number(v) or not (math.isfinite(float(np.asarray(v).ravel()[0]))
                                           and float(np.asarray(v).ravel()[0]) >= 0):
            raise _option_error(VeloValueError if _is_real_number(v) else VeloTypeError,
                                "option '%s' must be a finite real scalar >= 0 (%s)" % (name, unit))
        o[name] = float(np.asarray(v).ravel()[0])
    seed = o["seed"]
    if not _is_real_number(seed) or not (0 <= float(np.asarray(seed).ravel()[0]) <= _LARGEST_SEED
                                         and float(np.asarray(seed).ravel()[0]) % 1 == 0):
        raise _option_error(VeloValueError if _is_real_number(seed) else VeloTypeError,
                            "option 'seed' must be a whole number from 0 to 2^53 - 1")
    o["seed"] = float(np.asarray(seed).ravel()[0])
    if not isinstance(o["collision"], str) or o["collision"] not in _COLLISIONS:
        raise _option_error(VeloValueError, "option 'collision' must be 'record', 'stop' or 'off'")
    o["engine"] = _choose_engine(o)
    return o


def _choose_engine(o):
    engine = o["engine"]
    if not isinstance(engine, str) or engine not in _ENGINES:
        raise _option_error(VeloValueError, "option 'engine' must be 'auto', 'compiled' or 'python'")
    if engine == "auto":
        return "compiled" if o["controller"] is None else "python"
    if engine == "compiled" and o["controller"] is not None:
        raise _option_error(VeloValueError, "the compiled loop steers by the table only; use engine "
                            "'python' with a controller")
    return engine


def _round_half_away(x):
    """Octave's round for x >= 0: halves away from zero (Python's round goes to even).
    x - floor(x) is exact for every double x >= 0."""
    whole = math.floor(x)
    return int(whole) + (1 if x - whole >= 0.5 else 0)


def _parameters(P, function):
    """The first 14 numbers of P as floats, or function's refusal."""
    try:
        p = np.asarray(P)
    except Exception:
        p = np.asarray(None)
    if p.dtype.kind not in "fiu" or p.size < 14 or not np.all(np.isfinite(p.ravel(order="F")[:14])):
        raise _error(VeloValueError, function + ":input",
                     "%s: P must hold 14 finite real numbers (help velostep)" % function)
    return p.ravel(order="F")[:14].astype(float)


def body_radius(P):
    """body_radius(P) -> float

    The radius (m) of the disc around the robot's reference point (X1, X2)
    that holds its body, for the 14 parameters P of velostep: the larger of
    half the wheel base, |P[2]| / 2, and the centre of mass's offset plus
    the radius of gyration of a uniform disc of the body's yaw inertia,
    |P[3]| + sqrt(3 P[10] / P[12]) (P counted from 0 here); 0.1425 m for
    the demo robot.  The same number as body_radius in Octave.
    """
    p = _parameters(P, "body_radius")
    if p[12] <= 0 or p[10] < 0:
        raise _error(VeloValueError, "body_radius:input",
                     "body_radius: needs a body mass P(13) > 0 and a yaw inertia P(11) >= 0")
    return float(max(abs(p[2]) / 2, abs(p[3]) + math.sqrt(3 * p[10] / p[12])))


def stable_period(P, U=6.0):
    """stable_period(P, U=6.0) -> (T_max, limit)

    The longest sample period (s) for which velostep's ten explicit Euler
    sub-steps of T / 10 amplify no mode of the robot with the 14 parameters
    P, at rest or in steady straight motion at any speed drive inputs of
    magnitude up to U (V) reach, forwards or backwards; and a text naming
    the mode, the parameters and, where motion sets the bound, the speed.
    The same figure and text as stable_period (P, U) in Octave.  For
    wall_following, U is |u_base| plus the larger of |DeltawMax| and
    |u_search|; the default 6 V is the demo's; U = 0 gives the bound at rest
    alone.  T_max is inf when no mode restricts T and 0 when no T is stable
    (a mode that grows by itself, or a zero divisor in P).

    At rest the drive is linear: with a = P(9) / P(8), k = P(5) P(6) /
    (P(8) P(7)) and mu each eigenvalue of the inverse mass matrix, its rates
    solve lambda^2 + a lambda + k mu = 0, and a sub-step h is stable when
    |1 + h lambda| <= 1.  In straight motion at speed v the coupling
    c v [P(2) -P(2); -P(1) P(1)], c = P(13) P(4) / P(3)^2, joins the
    linearised wheel equations; the rates are then the eigenvalues of the
    4 x 4 drive matrix, taken at 41 speeds evenly from -v_max to v_max,
    v_max = U min(|P(1)|, |P(2)|) / |P(6)| (P counted from 1 here, as in
    Octave's help).
    """
    p = np.concatenate(([math.nan], _parameters(P, "stable_period")))   # p[1] .. p[14]
    if not _is_real_number(U) or not math.isfinite(float(np.asarray(U).ravel()[0])) or \
            float(np.asarray(U).ravel()[0]) < 0:
        raise _error(VeloValueError, "stable_period:input",
                     "stable_period: U must be a finite real number >= 0 (the largest drive input magnitude, V)")
    U = float(np.asarray(U).ravel()[0])
    for divisor in (1, 2, 3, 7, 8):
        if p[divisor] == 0:
            return 0.0, "P(%d) is 0: the model divides by it, so no sample period is stable" % divisor
    M = _mass_matrix(p)
    if np.linalg.det(M) == 0:
        return 0.0, "the mass matrix M (P(1) to P(4), P(10) to P(14)) is singular: velostep refuses the step"
    # IEEE division throughout: no damping (a = 0) gives an infinite lag in
    # the text, as in Octave.
    with np.errstate(divide="ignore", invalid="ignore"):
        a = p[9] / p[8]
        k = p[5] * p[6] / (p[8] * p[7])
        h_max, limit = _rest_limit(p, M, a, k)
        h_moving, v, lam = _moving_limit(p, M, U, a, k)
        # Only a bound clearly below the one at rest is motion's: at the
        # speeds where the coupling leaves a mode alone the two agree up to
        # rounding.
        if h_moving < h_max * (1 - 1e-9):
            h_max = h_moving
            limit = ("in straight motion at %s m/s (inputs up to %s V), %s; the coupling P(13) P(4) of turning "
                     "and driving moves it" % (_octave_number(v, "%.3g"), _octave_number(U, "%g"),
                                               _stability_text(lam, h_moving, "coupled driving and turning", a)))
    return 10 * h_max, limit


def _eig(A):
    """Octave's eig: the symmetric solver for a symmetric A, else the general one."""
    return np.linalg.eigh(A) if np.array_equal(A, A.T) else np.linalg.eig(A)


def _rest_limit(p, M, a, k):
    """The smallest Euler limit of the drive's rates at rest, and its text."""
    E, V = _eig(M)
    h_max, limit = math.inf, "no mode of the drive limits T: nothing decays or grows at rest"
    for mode in range(2):
        mu = 1 / E[mode]
        disc = a ** 2 - 4 * k * mu
        # Octave's sqrt: real for a real disc >= 0, else complex.
        root = math.sqrt(disc) if np.isreal(disc) and disc.real >= 0 else cmath.sqrt(complex(disc))
        for lam in ((-a - root) / 2, (-a + root) / 2):
            h = _euler_limit(lam)
            if h < h_max:
                h_max = h
                name = "driving" if (V[0, mode] * V[1, mode]).real > 0 else "turning"
                limit = _stability_text(lam, h, name, a)
    return h_max, limit


def _moving_limit(p, M, U, a, k):
    """The smallest Euler limit of the drive linearised about straight
    motion over the speeds inputs up to U reach, with its speed and rate
    (none without back-EMF: then no speed is steady)."""
    h_max, v_at, lam_at = math.inf, 0.0, 0.0
    if U == 0 or p[6] == 0:
        return h_max, v_at, lam_at
    reach = U * min(abs(p[1]), abs(p[2])) / abs(p[6])
    c = p[13] * p[4] / p[3] ** 2
    # Diagonal blocks built with +0 off the diagonal, as Octave's diagonal
    # matrices give them (a negated full zero would be -0).
    K_negated = np.diag(-(k * (1 / p[1:3])))
    drive = _left_divide(M, np.diag(p[1:3]))
    for v in _linspace(-reach, reach, 41):
        coupling = (c * v) * np.array([[p[2], -p[2]], [-p[1], p[1]]])
        A = np.block([[-_left_divide(M, coupling), drive], [K_negated, np.diag([-a, -a])]])
        for lam in _eig(A)[0]:
            h = _euler_limit(lam)
            if h < h_max:
                h_max, v_at, lam_at = h, float(v), lam
    return h_max, v_at, lam_at


_LAPACK = None


def _lapack():
    """The system's LAPACK, the library Octave's solvers call (loaded once)."""
    global _LAPACK
    if _LAPACK is None:
        _LAPACK = ctypes.CDLL(ctypes.util.find_library("lapack") or "liblapack.so.3")
    return _LAPACK


def _left_divide(M, B):
    """M \\ B as Octave solves a full square system, on the same LAPACK
    routines, so that the bits agree: a triangular M by substitution, a
    symmetric M with a positive diagonal and |M(i,j)|^2 < M(i,i) M(j,j) by
    Cholesky (LU when that fails), any other M by LU with partial pivoting."""
    n = M.shape[0]
    d = np.diag(M)
    below, above = M[np.tril_indices(n, -1)], M.T[np.tril_indices(n, -1)]
    nonzero_diagonal = bool(np.all(d != 0))
    lapack = _lapack()
    size, info, columns = ctypes.c_int(n), ctypes.c_int(0), ctypes.c_int(B.shape[1])
    x = np.array(B, dtype=float, order="F")
    factor = np.array(M, dtype=float, order="F")

    def pointer(array):
        return array.ctypes.data_as(ctypes.POINTER(ctypes.c_double))

    if nonzero_diagonal and (np.all(below == 0) or np.all(above == 0)):
        uplo = b"U" if np.all(below == 0) else b"L"
        lapack.dtrtrs_(ctypes.c_char_p(uplo), ctypes.c_char_p(b"N"), ctypes.c_char_p(b"N"), ctypes.byref(size),
                       ctypes.byref(columns), pointer(factor), ctypes.byref(size), pointer(x), ctypes.byref(size),
                       ctypes.byref(info), ctypes.c_size_t(1), ctypes.c_size_t(1), ctypes.c_size_t(1))
        return x
    i, j = np.tril_indices(n, -1)
    if np.all(d > 0) and np.all(below == above) and np.all(below * below < d[i] * d[j]):
        lapack.dpotrf_(ctypes.c_char_p(b"L"), ctypes.byref(size), pointer(factor), ctypes.byref(size),
                       ctypes.byref(info), ctypes.c_size_t(1))
        if info.value == 0:
            lapack.dpotrs_(ctypes.c_char_p(b"L"), ctypes.byref(size), ctypes.byref(columns), pointer(factor),
                           ctypes.byref(size), pointer(x), ctypes.byref(size), ctypes.byref(info), ctypes.c_size_t(1))
            return x
        factor = np.array(M, dtype=float, order="F")
    pivots = np.zeros(n, dtype=np.intc)
    lapack.dgetrf_(ctypes.byref(size), ctypes.byref(size), pointer(factor), ctypes.byref(size),
                   pivots.ctypes.data_as(ctypes.POINTER(ctypes.c_int)), ctypes.byref(info))
    lapack.dgetrs_(ctypes.c_char_p(b"N"), ctypes.byref(size), ctypes.byref(columns), pointer(factor),
                   ctypes.byref(size), pivots.ctypes.data_as(ctypes.POINTER(ctypes.c_int)), pointer(x),
                   ctypes.byref(size), ctypes.byref(info), ctypes.c_size_t(1))
    return x


def _linspace(base, limit, n):
    """Octave's linspace for an odd n: built from both ends, base + i delta
    and limit - i delta, delta = (limit - base) / (n - 1), the middle point
    0 when base = -limit, else (base + limit) / 2."""
    delta = (limit - base) / (n - 1)
    points = [base] + [0.0] * (n - 2) + [limit]
    for i in range(1, n // 2):
        points[i] = base + i * delta
        points[n - 1 - i] = limit - i * delta
    points[n // 2] = 0.0 if base == -limit else (base + limit) / 2
    return points


def _mass_matrix(p):
    """M as velostep forms it, p[1] .. p[14] the parameters."""
    mt = p[13] + 2 * p[14]
    It = p[13] * p[4] ** 2 + p[14] * p[3] ** 2 / 2 + p[11] + 2 * p[12]
    q = mt * p[3] ** 2 / 4
    return np.array([[p[1] / p[3] ** 2 * (q + It) + p[10], p[2] / p[3] ** 2 * (q - It)],
                     [p[1] / p[3] ** 2 * (q - It), p[2] / p[3] ** 2 * (q + It) + p[10]]])


def _euler_limit(lam):
    """The longest explicit Euler step with |1 + h lambda| <= 1."""
    if lam == 0:
        return math.inf
    if lam.real < 0:
        return -2 * lam.real / abs(lam) ** 2
    return 0.0


def _stability_text(lam, h, name, a):
    inertia = {"driving": "the mass P(10), P(13), P(14)",
               "turning": "the yaw inertia P(3), P(4), P(10) to P(14)"}.get(
                   name, "the mass and the yaw inertia P(3), P(4), P(10) to P(14)")
    g = _octave_number
    setting = ("the electrical lag P(8) / P(9) = %s s and the back-EMF coupling P(5) P(6) / (P(8) P(7)) "
               "against %s" % (g(1 / a, "%.4g"), inertia))
    lam = complex(lam)
    if h == 0:
        return ("the %s mode grows by itself (rate %s%si 1/s, from %s): no sample period is stable"
                % (name, g(lam.real, "%.4g"), g(lam.imag, "%+.4g"), setting))
    if lam.imag == 0:
        return "the %s mode decays at %s 1/s, set by %s: T / 10 <= 2 / %s s" % (name, g(-lam.real, "%.4g"), setting,
                                                                               g(-lam.real, "%.4g"))
    return ("the %s mode rings at %s rad/s, decaying at %s 1/s, set by %s: T / 10 <= %s s"
            % (name, g(abs(lam.imag), "%.4g"), g(-lam.real, "%.4g"), setting, g(h, "%.4g")))


def _check_memory(o, steps):
    """Refuses, before anything runs, a log of more bytes than a quarter of the
    machine's physical memory: wall_loop's own rule, with Octave's
    wall_following's message, for both engines (the Python loop's log is
    the same array)."""
    rows = -(-steps // o["log_every"])
    needed = rows * len(COLUMNS) * 8
    try:
        limit = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") // 4
    except (ValueError, OSError, AttributeError):
        return
    if needed > limit:
        raise _error(VeloMemoryError, "wall_following:memory",
                     "wall_following: the log of %d sample periods (horizon %g s at T = %g s, log_every %d: %d rows "
                     "of 14 doubles) needs %d bytes, more than the limit of %d bytes (a quarter of this machine's "
                     "physical memory); a larger log_every or a shorter horizon asks for less"
                     % (steps, o["horizon"], o["T"], o["log_every"], rows, needed, limit))


def _compiled_loop(o, steps):
    """wall_loop, or with noise one run of wall_batch on one thread."""
    if o["range_noise"] != 0 or o["input_noise"] != 0:
        run = _engine._wall_batch(*_batch_inputs([o], [steps], [o["log_every"]]), 1)[0]
        if run["failed"]:
            raise _library_failure(run)
        return _loop_outputs(run["log"], run, o)
    radius, stop = _loop_settings(o, steps, o["log_every"])[16:]
    log, _, s = _engine._wall_loop(o["X0"], o["P"], o["T"], steps, o["Walls"], o["Arcs"], o["RangeLimit"],
                                   o["Spacing"], o["Reach"], o["LUT"], o["d_set"], o["GamaMax"],
                                   o["TetaMax"], o["u_base"], o["u_search"], o["hold_samples"],
                                   o["log_every"], o["settle_time"], radius, stop)
    return _loop_outputs(log, s, o)


def _loop_settings(o, steps, log_every):
    """A run's scalars in the order of wall_batch's Settings, up to the map
    and the table: T, steps, RangeLimit, Spacing, Reach, d_set, GamaMax,
    TetaMax, u_base, u_search, hold_samples, log_every (0: no log),
    settle_time, range_noise, input_noise, seed, body_radius (negative: no
    contact check), stop_at_contact; the last two as wall_loop takes them."""
    radius = -1.0 if o["collision"] == "off" else o["body_radius"]
    return [o["T"], float(steps), o["RangeLimit"], o["Spacing"], o["Reach"], o["d_set"], o["GamaMax"],
            o["TetaMax"], o["u_base"], o["u_search"], o["hold_samples"], float(log_every), o["settle_time"],
            o["range_noise"], o["input_noise"], o["seed"], radius, 1.0 if o["collision"] == "stop" else 0.0]


def _batch_inputs(runs, steps, log_every):
    """wall_batch's inputs but the threads for prepared runs: run k with
    steps[k] periods and log_every[k] (0: no log), its own map and table."""
    walls = [np.asarray(o["Walls"], dtype=float).reshape(-1, 4) for o in runs]
    arcs = [np.asarray(o["Arcs"], dtype=float).reshape(-1, 5) for o in runs]
    maps = np.array([[1 + sum(len(w) for w in walls[:k]) for k in range(len(runs))], [len(w) for w in walls],
                     [1 + sum(len(a) for a in arcs[:k]) for k in range(len(runs))], [len(a) for a in arcs]],
                    dtype=float).reshape(4, -1)
    settings = np.array([_loop_settings(o, n, every) + [k + 1.0, k + 1.0]
                         for k, (o, n, every) in enumerate(zip(runs, steps, log_every))], dtype=float).T
    return (np.array([o["X0"] for o in runs], dtype=float).T.reshape(7, -1),
            np.array([np.asarray(o["P"]).ravel(order="F")[:14] for o in runs], dtype=float).T.reshape(14, -1),
            settings.reshape(20, -1), np.concatenate(walls + [np.zeros((0, 4))]),
            np.concatenate(arcs + [np.zeros((0, 5))]), maps, np.hstack([o["LUT"] for o in runs] or [np.zeros((41, 0))]))


def _library_failure(run):
    """The matrix library's failure in a batch run, as velostep's call gives it."""
    error = _error(VeloValueError, "velostep:numbra", "velostep: Aborting...")
    error.output = "".join(map(chr, np.asarray(run["report"], dtype=int).ravel()))
    return error


def _loop_outputs(log, s, o):
    """The compiled loops' log and stats as the loops' counts; the rows of
    periods a run that ended early did not simulate (NaN) are cut off."""
    every = o["log_every"]
    rows = -(-int(s["steps"]) // every)
    if rows < log.shape[0]:
        log = np.asfortranarray(log[:rows])
    collision = None
    if not math.isnan(s["collision_step"]):
        collision = _collision(int(s["collision_step"]), o["T"], s["collision_x"], s["collision_y"],
                               ("wall", "arc")[int(s["collision_kind"]) - 1], int(s["collision_index"]))
    stats = {name: s[name] for name in ("steps", "valid", "settled", "error_sum", "worst_error", "longest_lost",
                                        "diverged_step")}
    stats["collision"] = collision
    return log, stats


def _collision(step, T, x, y, kind, index):
    """The first contact as the summary gives it; step counted from 1."""
    return {"step": step, "time": (step - 1) * T, "x": x, "y": y, "kind": kind, "index": index}


def _controller_output(controller, gama, teta):
    deltaw = controller(gama, teta)
    if not _is_real_number(deltaw) or np.asarray(deltaw).dtype.kind == "c":
        raise _error(VeloTypeError, "wall_following:controller",
                     "wall_following: the controller must return a real scalar")
    return float(np.asarray(deltaw).ravel()[0])


def _python_loop(o, steps):
    """The loop in Python code around the engine's functions, in the order of
    the compiled loop, so that its log and its counts (over every period,
    logged or not) equal the compiled loop's bit for bit: in each period
    first the divergence check and the contact check on the state at its
    start, then the measurement, the controller, the counts, the log row
    and the model step."""
    every = o["log_every"]
    T, P, X = o["T"], o["P"], o["X0"].copy()
    walls, arcs = np.asfortranarray(o["Walls"], dtype=float), np.asfortranarray(o["Arcs"], dtype=float)
    range_limit, spacing, reach = o["RangeLimit"], o["Spacing"], o["Reach"]
    lut, d_set, gama_max, teta_max = o["LUT"], o["d_set"], o["GamaMax"], o["TetaMax"]
    u_base, u_search, hold_samples = o["u_base"], o["u_search"], o["hold_samples"]
    controller, settle_time = o["controller"], o["settle_time"]
    check_contact, stop_at_contact, radius = o["collision"] != "off", o["collision"] == "stop", o["body_radius"]
    deltaw, lost = 0.0, 0
    valid, settled, error_sum, worst, longest_lost = 0, 0, 0.0, math.nan, 0
    collision, stopped = None, False
    range_noise, input_noise = o["range_noise"], o["input_noise"]
    if range_noise != 0 or input_noise != 0:
        draws = _engine._seeded_normals(o["seed"], steps)   # row n: period n's four draws
    log = np.zeros((-(-steps // every), len(COLUMNS)), order="F")
    n = 0
    while n < steps:
        if not np.all(np.isfinite(X)):
            break
        if check_contact:
            kind, index = _engine._body_contact(float(X[0]), float(X[1]), radius, walls, arcs)
            if kind is not None:
                collision = _collision(n + 1, T, float(X[0]), float(X[1]), kind, index)
                check_contact, stopped = False, stop_at_contact   # only the first contact is recorded
        if range_noise != 0:
            # The errors go onto the two readings inside the measurement, as in the compiled loop.
            Range, Angle, Valid = _engine._rangepair_noisy(float(X[0]), float(X[1]), float(X[2]), walls, arcs,
                                                           range_limit, spacing, reach, range_noise * draws[n, 0],
                                                           range_noise * draws[n, 1])
        else:
            Range, Angle, Valid = _engine.rangepair(float(X[0]), float(X[1]), float(X[2]), walls, arcs,
                                                    range_limit, spacing, reach)
        if Valid:
            if controller is None:
                deltaw = _engine.lut_lookup(lut, Range - d_set, Angle, gama_max, teta_max)
            else:
                deltaw = _controller_output(controller, Range - d_set, Angle)
            lost = 0
        else:
            lost += 1
            if lost > hold_samples:
                deltaw = u_search
        u1 = u_base + deltaw   # right wheel: faster turns the robot left
        u2 = u_base - deltaw
        if input_noise != 0:
            u1 = u1 + input_noise * draws[n, 2]
            u2 = u2 + input_noise * draws[n, 3]
        time = n * T
        if Valid:
            valid += 1
            if time >= settle_time:
                # Summed in period order, as the compiled loop sums.
                error = abs(Range - d_set)
                settled += 1
                error_sum += error
                if settled == 1 or error > worst:
                    worst = error
        else:
            longest_lost = max(longest_lost, lost)
        if n % every == 0:
            log[n // every, 0] = time
            log[n // every, 1:8] = X
            log[n // every, 8:] = (Range, Angle, 1.0 if Valid else 0.0, u1, u2, deltaw)
        n += 1
        if stopped:
            break
        X = _engine.velostep(X, P, u1, u2, T)
    # Period n + 1 would have started from X (n = steps: the state after the last period).
    diverged_step = math.nan if stopped or np.all(np.isfinite(X)) else float(n + 1)
    rows = -(-n // every)
    if rows < log.shape[0]:
        log = np.asfortranarray(log[:rows])
    stats = {"steps": float(n), "valid": float(valid), "settled": float(settled), "error_sum": error_sum,
             "worst_error": worst, "longest_lost": float(longest_lost), "diverged_step": diverged_step,
             "collision": collision}
    return log, stats


def _summarise(stats, o):
    """The summary from the loop's counts over every period simulated:
    mean_error = error_sum / settled gives the bits of Octave's mean over the
    logged errors, which sums them in period order and divides once."""
    steps, settled = int(stats["steps"]), int(stats["settled"])
    diverged_step = stats["diverged_step"]
    return {"steps": steps, "time": steps * o["T"],
            "valid_share": stats["valid"] / steps if steps else math.nan,
            "settle_time": o["settle_time"],
            "mean_error": stats["error_sum"] / settled if settled else math.nan,
            "worst_error": stats["worst_error"] if settled else math.nan,
            "longest_lost": int(stats["longest_lost"]),
            "longest_lost_time": stats["longest_lost"] * o["T"],
            "diverged": not math.isnan(diverged_step),
            "diverged_step": diverged_step if math.isnan(diverged_step) else int(diverged_step),
            "diverged_time": (diverged_step - 1) * o["T"],
            "collided": stats["collision"] is not None,
            "collision": stats["collision"]}


def _warn_about_run(summary, o):
    """What made the run's figures unphysical, in the order it happened."""
    c = summary["collision"]
    if c is not None:
        _warn("wall_following:collision", "wall_following: the body touches %s %d at %g s (%g, %g)"
              % (c["kind"], c["index"], c["time"], c["x"], c["y"]))
    if summary["diverged"]:
        _warn("wall_following:diverged", "wall_following: the state is not finite at %g s (period %d): T = %g s, "
              "stable_period (P, U) = %g s" % (summary["diverged_time"], summary["diverged_step"], o["T"],
                                               _run_stable_period(o)[0]))


def _run_stable_period(o):
    """stable_period over the largest input the run can apply: u_base plus
    the larger of the controller's and the search's turn."""
    U = abs(o["u_base"]) + max(abs(o["DeltawMax"]), abs(o["u_search"]))
    return stable_period(o["P"], U)


class VeloWarning(UserWarning):
    """A warning of velotoolkit: .identifier is its identifier as in Octave."""


def _warn(identifier, message):
    warning = VeloWarning(message)
    warning.identifier = identifier
    warnings.warn(warning, stacklevel=3)


def _octave_number(value, form="%.9g"):
    """value as Octave's fprintf writes it with form (NaN, Inf, -Inf spelt its way)."""
    if math.isnan(value):
        return "NaN"
    if math.isinf(value):
        return ("+Inf" if "+" in form else "Inf") if value > 0 else "-Inf"
    return form % value


def _write_files(result):
    folder = result.options["out_dir"]
    if not folder:
        return []
    try:
        os.makedirs(folder, exist_ok=True)
    except OSError as error:
        raise _error(VeloValueError, "wall_following:out_dir",
                     "wall_following: cannot create %s: %s" % (folder, error.strerror)) from None
    csv = os.path.join(folder, "trajectory.csv")
    try:
        with open(csv, "w", encoding="ascii", newline="\n") as stream:
            stream.write(",".join(result.columns) + "\n")
            for row in result.log.tolist():
                stream.write(",".join(_octave_number(v) for v in row) + "\n")
    except OSError as error:
        raise _error(VeloValueError, "wall_following:out_dir",
                     "wall_following: cannot write %s: %s" % (csv, error.strerror)) from None
    return [csv]


def _print_summary(result):
    s = result.summary
    print("Wall following: %d steps, %.1f s simulated" % (s["steps"], s["time"]))
    print("  valid measurements: %.1f %%" % (100 * s["valid_share"]))
    print("  distance error after %g s: mean %.4f m, worst %.4f m"
          % (s["settle_time"], s["mean_error"], s["worst_error"]))
    print("  longest without the wall: %d samples, %g s" % (s["longest_lost"], s["longest_lost_time"]))
    c = s["collision"]
    if c is not None:
        print("  collided: %s %d at %g s (%g, %g)" % (c["kind"], c["index"], c["time"], c["x"], c["y"]))
    if s["diverged"]:
        print("  diverged: the state is not finite at %g s (period %d)" % (s["diverged_time"], s["diverged_step"]))
    for path in result.files:
        print("  written: %s" % path)


def wall_following(**options):
    """wall_following(**options) -> WallFollowingResult

    Simulates the robot following the wall on its left: every sample period
    the sensor pair (rangepair) measures Range and Angle; when Valid the
    controller gives deltaw = lut_lookup(LUT, Range - d_set, Angle, GamaMax,
    TetaMax) (or controller(Range - d_set, Angle)) and the count of lost
    periods is reset; otherwise that count grows and, once above
    hold_samples, deltaw = u_search; then u1 = u_base + deltaw (right
    wheel), u2 = u_base - deltaw and X = velostep(X, P, u1, u2, T).  The log
    equals Octave's wall_following's to the last bit.

    Options (unit; default), as in Octave:
      horizon       simulated time, s (120)
      T             sample period, s (0.02)
      P             velostep's 14 parameters (the demo robot)
      X0            start state, 7 numbers ([2.0, 0.6, pi, 0, 0, 0, 0])
      Walls, Arcs   the map, as rangepair takes it (room_map(3.0, 2.0, 0.6))
      Spacing, Reach, RangeLimit   sensor geometry, m (0.2, 1.0, 1.0)
      d_set         distance to keep from the wall, m (0.3)
      GamaMax, TetaMax, DeltawMax  controller scales: m, rad, V (0.1, 0.2, 3.0)
      u_base, u_search  drive input on a straight course, search turn, V (3.0, 0.5)
      hold_samples  invalid periods that keep the last deltaw (10)
      LUT           41 x 41 table in V (None: fuzgrid_table(1, 1, 1) * DeltawMax)
      controller    None (the table) or a function deltaw = controller(gama, teta)
                    of gama = Range - d_set (m) and teta = Angle (rad), in V
      engine        'auto' ('compiled' unless a controller is given, then
                    'python'), 'compiled' (the engine's one-call loop) or
                    'python' (the loop in Python code, about 30 times slower);
                    both give the same log to the last bit
      settle_time   errors count from this time on, s (None: min(10, horizon / 3))
      log_every     keep every log_every-th period in the log (1); the summary
                    covers every period
      body_radius   radius of the robot's body, a disc around (X1, X2), m, >= 0
                    (None: body_radius(P), 0.1425 m for the demo robot)
      collision     what the body's first contact with a wall or an arc does:
                    'record' notes it in the summary and the run goes on,
                    'stop' also ends the run with that period's log row,
                    'off' checks nothing ('record')
      range_noise   standard deviation of the Gaussian noise on each sensor's
                    reading, m (0: none)
      input_noise   standard deviation of the Gaussian noise on each drive
                    input, V (0: none)
      seed          the noise's seed, a whole number from 0 to 2^53 - 1 (0)
      out_dir       folder for trajectory.csv ('' or None: no file)
      plot          False (drawing is Octave's plot_run)
      verbose       True prints the summary (False)
    An unknown option is a VeloTypeError that names it; a bad value a
    VeloValueError or VeloTypeError, identifier "wall_following:option".
    A log of more than a quarter of the machine's memory is refused
    beforehand (VeloMemoryError, "wall_following:memory").

    In every period, before the measurement, the state at the period's start
    is checked in both engines alike: a state that is not finite ends the
    run before that period (the state after the last period is checked
    too); then the body against the map (see collision).  A diverged or
    colliding run is a result, not an error; a VeloWarning tells it
    (identifiers "wall_following:diverged", "wall_following:collision").

    Noise, as in Octave: period n's four draws d (counted from 0) depend on
    seed and n only; range_noise * d[0] goes onto the rear sensor's reading
    and range_noise * d[1] onto the front one's before the pair forms Range
    and Angle and applies its validity rules; input_noise * d[2] and
    input_noise * d[3] are then added to u1 and u2 (the log holds the inputs
    so applied).  A deviation of 0 adds nothing.
    """
    o, steps = _prepare(options)
    log, stats = _compiled_loop(o, steps) if o["engine"] == "compiled" else _python_loop(o, steps)
    return _finish(log, stats, o)


def _prepare(options):
    """All that comes before a run's first period: the options checked and
    completed, the number of periods, the refusals and the warning of an
    unstable period, the body's radius and the table."""
    o = _complete_options(options)
    steps = _round_half_away(o["horizon"] / o["T"])
    if steps > _MOST_STEPS:
        raise _option_error(VeloValueError, "option 'horizon' (%g s) at T = %g s is %g sample periods; at most "
                            "%d are simulated" % (o["horizon"], o["T"], steps, _MOST_STEPS))
    _check_memory(o, steps)
    T_max, limit = _run_stable_period(o)
    if o["T"] > T_max:
        _warn("wall_following:stability", "wall_following: T = %g s is beyond the longest stable sample period "
              "for this P, %g s: %s" % (o["T"], T_max, limit))
    if o["body_radius"] is None:
        o["body_radius"] = body_radius(o["P"])
    if o["controller"] is None and o["LUT"] is None:
        # The table depends on GamaMax and TetaMax only through rounding:
        # one table of scales 1 1 1 times DeltawMax serves every pair.
        o["LUT"] = _engine.fuzgrid_table(1, 1, 1) * o["DeltawMax"]
    return o, steps


def _finish(log, stats, o):
    """The result of a run around its log and counts: the warnings about
    the run, the files and the printout."""
    result = WallFollowingResult(log=log, columns=COLUMNS, summary=_summarise(stats, o), options=o, files=[])
    _warn_about_run(result.summary, o)
    result.files = _write_files(result)
    if o["verbose"]:
        _print_summary(result)
    return result


def _cores():
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def wall_following_batch(runs, threads=None, logs=False):
    """wall_following_batch(runs, threads=None, logs=False) -> list of WallFollowingResult

    Many wall_following runs at once: runs is a list of option dicts, each
    as wall_following(**options) takes it; the result k is run k's.  Each
    run's log and summary equal, bit for bit, a single wall_following call
    with the same options, whatever the number of threads and the order in
    which the runs finish: the runs of the compiled engine go in one call of
    the compiled batch, a pool of threads, without the interpreter's lock;
    runs with a controller function (the 'python' engine) run one after
    another in this thread.

    threads  most threads (default: the cores this process may use; 1 runs
             the runs one after another)
    logs     False: summaries only, each log (0, 14); True: each log as the
             run's log_every gives it; a whole number n >= 1: every n-th
             period (the run's log_every becomes n)

    Every run's options are checked before anything runs (a bad one raises
    its error with .index).  A run that fails (the model's report of a
    singular mass matrix, a controller's error) fails alone: its result has
    .error, an empty log and NaN figures, and a VeloWarning
    "wall_following_batch:failed" names every failed run.  Ctrl-C stops the
    whole batch: every thread stops at its next poll.
    """
    if threads is None:
        threads = _cores()
    if isinstance(threads, (bool, np.bool_)) or not _is_real_number(threads) or \
            not (float(np.asarray(threads).ravel()[0]) >= 1 and float(np.asarray(threads).ravel()[0]) % 1 == 0):
        raise _error(VeloValueError, "wall_following_batch:option",
                     "wall_following_batch: option 'threads' must be a whole number >= 1")
    threads = min(int(float(np.asarray(threads).ravel()[0])), 1024)
    if isinstance(logs, (bool, np.bool_)):
        every = None if logs else 0        # None: each run's own log_every
    elif _is_real_number(logs) and float(np.asarray(logs).ravel()[0]) >= 1 and \
            float(np.asarray(logs).ravel()[0]) % 1 == 0:
        every = int(float(np.asarray(logs).ravel()[0]))
    else:
        raise _error(VeloValueError, "wall_following_batch:option",
                     "wall_following_batch: option 'logs' must be True, False or a whole number >= 1")
    prepared = []
    for index, options in enumerate(runs):
        if not isinstance(options, Mapping):
            raise _indexed(_error(VeloTypeError, "wall_following_batch:option",
                                  "wall_following_batch: run %d must be a dict of options, not %s"
                                  % (index, type(options).__name__)), index)
        options = dict(options)
        if every:
            options["log_every"] = every
        try:
            prepared.append(_prepare(options))
        except VeloError as error:
            raise _indexed(error, index)
    results = [None] * len(prepared)
    compiled = [k for k, (o, _) in enumerate(prepared) if o["engine"] == "compiled"]
    if compiled:
        chosen = [prepared[k] for k in compiled]
        batch = _engine._wall_batch(*_batch_inputs([o for o, _ in chosen], [n for _, n in chosen],
                                                   [o["log_every"] if every != 0 else 0 for o, _ in chosen]),
                                    threads)
        for k, run in zip(compiled, batch):
            o = prepared[k][0]
            if run["failed"]:
                results[k] = _failed_result(o, _indexed(_library_failure(run), k))
            else:
                log, stats = _loop_outputs(run["log"], run, o)
                results[k] = _finish(log, stats, o)
    for k, (o, steps) in enumerate(prepared):
        if results[k] is None:
            try:
                log, stats = _python_loop(o, steps)
                results[k] = _finish(log if every != 0 else np.zeros((0, len(COLUMNS)), order="F"), stats, o)
            except Exception as error:  # a user's controller may raise anything
                results[k] = _failed_result(o, _indexed(error, k))
    failed = [r.error for r in results if r.error is not None]
    if failed:
        _warn("wall_following_batch:failed", "wall_following_batch: %d of %d runs failed: %s"
              % (len(failed), len(results), "; ".join("run %d: %s" % (e.index, e) for e in failed)))
    return results


def _indexed(error, index):
    error.index = index
    if not hasattr(error, "identifier"):
        error.identifier = ""
        error.output = ""
    return error


def _failed_result(o, error):
    summary = {"steps": math.nan, "time": math.nan, "valid_share": math.nan, "settle_time": o["settle_time"],
               "mean_error": math.nan, "worst_error": math.nan, "longest_lost": math.nan,
               "longest_lost_time": math.nan, "diverged": False, "diverged_step": math.nan,
               "diverged_time": math.nan, "collided": False, "collision": None}
    return WallFollowingResult(log=np.zeros((0, len(COLUMNS)), order="F"), columns=COLUMNS, summary=summary,
                               options=o, files=[], error=error)
