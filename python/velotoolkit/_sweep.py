"""Many wall_following runs: in this process (the batch), or spread over the
workers of a dask.distributed client.

Each run is the same deterministic computation wherever it runs, so a
worker's result equals the serial one bit for bit.  Workers catch a run's
error themselves and send back its kind, identifier and message, so a
failure arrives as a plain value and is raised here with the run's index.
"""
import warnings
from collections.abc import Mapping

from ._engine import VeloError, VeloTypeError, VeloValueError
from ._wall_following import VeloWarning, wall_following, wall_following_batch


def _run_one(options):
    """One run, on whichever process: ("ok", result) or ("error", kind, identifier, message)."""
    try:
        return ("ok", wall_following(**options))
    except Exception as error:  # a user's controller may raise anything
        return _outcome_of(error)


def _failure(index, outcome):
    _, kind, identifier, message = outcome
    error = (VeloTypeError if kind == "type" else VeloValueError)(
        "sweep: run %d failed: %s" % (index, message))
    error.identifier = identifier
    error.index = index
    error.output = ""
    return error


def _in_process(runs):
    """The runs as one batch (its threads for the compiled engine), the
    first failure raised as a worker's would be."""
    try:
        with warnings.catch_warnings():
            warnings.filterwarnings("ignore", category=VeloWarning, message="wall_following_batch:")
            results = wall_following_batch(runs, logs=True)
    except VeloError as error:          # a run's options, refused before anything ran
        raise _failure(error.index, _outcome_of(error)) from None
    for index, result in enumerate(results):
        if result.error is not None:
            raise _failure(index, _outcome_of(result.error))
    return results


def _outcome_of(error):
    """A run's error as _run_one reports it."""
    if isinstance(error, VeloError):
        return ("error", "type" if isinstance(error, TypeError) else "value", getattr(error, "identifier", ""),
                str(error))
    return ("error", "value", "sweep:run", "%s: %s" % (type(error).__name__, error))


def sweep(runs, client=None, timeout=None):
    """sweep(runs, client=None, timeout=None) -> list of WallFollowingResult

    runs     a list of option dicts, each as wall_following(**options) takes it
    client   None: the runs in this process, as one wall_following_batch
             (the compiled engine's runs on its threads); a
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
        return _in_process(runs)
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
