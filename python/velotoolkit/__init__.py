"""velotoolkit: the simulation toolkit of the two-wheeled robot, from Python.

The same compiled engine as the Octave extensions, with NumPy arrays in and
out and the same numbers to the last bit:

    velostep(X, P, u1, u2, T)       the model step (one state or an (n, 7) array)
    rangepair(x, y, theta, walls, arcs, range_limit, spacing, reach)
    lut_lookup(lut, gama, teta, gama_max, teta_max)
    fuzgrid_table(gama_max, teta_max, deltaw_max)
    room_map(width, height, corner_radius)
    body_radius(P)                  the robot's body as a disc, m
    stable_period(P, U=6.0)         the longest stable sample period, s
    wall_following(**options)       the closed loop; default_options() its defaults
    wall_following_batch(runs)      many runs at once, on threads
    sweep(runs, client=None)        many wall_following runs, on dask.distributed

Lengths in m, angles in rad, time in s, drive inputs in V.  Errors are
VeloTypeError / VeloValueError / VeloMemoryError (subclasses of TypeError,
ValueError, MemoryError and of VeloError), with the Octave identifier in
.identifier.
"""
from ._engine import (VeloError, VeloMemoryError, VeloTypeError, VeloValueError, fuzgrid_table,
                      lut_lookup, rangepair, velostep)
from ._wall_following import (COLUMNS, VeloWarning, WallFollowingResult, body_radius, default_options, room_map,
                              stable_period, wall_following, wall_following_batch)
from ._sweep import sweep

__all__ = ["COLUMNS", "VeloError", "VeloMemoryError", "VeloTypeError", "VeloValueError", "VeloWarning",
           "WallFollowingResult", "body_radius", "default_options", "fuzgrid_table", "lut_lookup", "rangepair",
           "room_map", "stable_period", "sweep", "velostep", "wall_following",
           "wall_following_batch"]
