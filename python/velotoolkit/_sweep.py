"""Many wall_following runs: in this process, or spread over the workers of a
dask.distributed client.

Each run is the same deterministic computation wherever it runs, so a
worker's result equals the serial one bit for bit.  Workers catch a run's
error themselves and send back its kind, identifier and message, so a
failure arrives as a plain value and is raised here with the run's index.
"""
from collections.abc import Mapping

from ._engine import VeloError, VeloTypeError, VeloValueError
from ._wall_following import wall_following


def _run_one(options):
    """One run, on whichever process: ("ok", result) or ("error", kind, identifier, message)."""
    try:
        return ("ok", wall_following(**options))
    except VeloError as error:
        kind = "type" if isinstance(error, TypeError) else "value"
        return ("error", kind, getattr(error, "identifier", ""), str(error))
    except Exception as error:  # a user's controller may raise anything
        return ("error", "value", "sweep:run", "%s: %s" % (type(error).__name__, error))


def _failure(index, outcome):
    _, kind, identifier, message = outcome
    error = (VeloTypeError if kind == "type" else VeloValueError)(
        "sweep: run %d failed: %s" % (index, message))
    error.identifier = identifier
    error.index = index
    error.output = ""
    return error


def sweep(runs, client=None, timeout=None):
    """sweep(runs, client=None, timeout=None) -> list of WallFollowingResult

    runs     a list of option dicts, each as wall_following(**options) takes it
    client   None: the runs one after the other in this process; a
             dask.distributed Client: the runs spread over its workers
             (velotoolkit must be importable there)
    timeout  with a client, the longest wait for all results, s (None: no limit)

    The results come in the order of runs and equal serial calls bit for bit.
    The first failing run (lowest index) raises VeloValueError or
    VeloTypeError "sweep: run <index> failed: <its message>", with .index and
    the run's .identifier.
    """
    runs = list(runs)
    for index, options in enumerate(runs):
        if not isinstance(options, Mapping):
            error = VeloTypeError("sweep: run %d must be a dict of options, not %s"
                                  % (index, type(options).__name__))
            error.identifier, error.index, error.output = "sweep:runs", index, ""
            raise error
    runs = [dict(options) for options in runs]
    if client is None:
        outcomes = []
        for index, options in enumerate(runs):
            outcome = _run_one(options)
            if outcome[0] == "error":
                raise _failure(index, outcome)
            outcomes.append(outcome)
    else:
        from distributed import wait
        futures = client.map(_run_one, runs, pure=False)
        try:
            wait(futures, timeout=timeout)
            outcomes = client.gather(futures)
        finally:
            client.cancel(futures)
        for index, outcome in enumerate(outcomes):
            if outcome[0] == "error":
                raise _failure(index, outcome)
    return [outcome[1] for outcome in outcomes]
