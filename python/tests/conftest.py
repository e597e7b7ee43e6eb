"""Shared fixtures: the way to Octave and the extensions the comparisons use.

octave(script, inputs, outputs) runs script in octave-cli with build/mex on
the path (or, where the MEX files are not built, tests/reference, whose
plain Octave functions give the same bits), after writing each input array
as raw column-major doubles to <name>.bin in a temporary folder; the script
reads them with read_in('<name>', rows, cols) and writes results with
write_out('<name>', value); the results come back as float64 arrays of the
shapes given in outputs.  Raw doubles travel both ways, so nothing is
rounded on the way.
"""
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

import numpy as np
import pytest

SOURCE = Path(os.environ.get("VELO_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD = Path(os.environ.get("VELO_BUILD_DIR", SOURCE / "build"))

_PRELUDE = """
function v = read_in (name, m, n)
  fid = fopen ([name '.bin'], 'r');  v = reshape (fread (fid, Inf, 'double'), m, n);  fclose (fid);
end
function write_out (name, v)
  fid = fopen ([name '.out'], 'w');  fwrite (fid, double (v(:)), 'double');  fclose (fid);
end
"""


def _octave_cli():
    named = os.environ.get("OCTAVE_CLI")
    return named if named and Path(named).exists() else shutil.which("octave-cli")


@pytest.fixture(scope="session")
def octave():
    cli = _octave_cli()
    if cli is None:
        pytest.skip("octave-cli is not installed: no comparison with Octave")
    mex = BUILD / "mex"
    paths = [str(mex)] if (mex / "velostep.mex").exists() else []
    paths.append(str(SOURCE / "tests" / "reference"))
    paths.append(str(SOURCE / "toolkit"))
    env = dict(os.environ, FUZGRID_BIN=str(BUILD / "bin" / "FUZGRID"))

    def run(script, inputs, outputs):
        with tempfile.TemporaryDirectory() as folder:
            for name, value in inputs.items():
                np.asfortranarray(value, dtype=float).ravel(order="F").tofile(os.path.join(folder, name + ".bin"))
            body = "1;\n" + _PRELUDE + "".join("addpath ('%s');\n" % p for p in reversed(paths)) + script
            Path(folder, "compare.m").write_text(body)
            done = subprocess.run([cli, "--norc", "--no-history", "--no-gui", "compare.m"], cwd=folder, env=env,
                                  capture_output=True, text=True, timeout=600)
            assert done.returncode == 0, "Octave failed:\n" + done.stdout + done.stderr
            results = {}
            for name, shape in outputs.items():
                data = np.fromfile(os.path.join(folder, name + ".out"), dtype=float)
                results[name] = data.reshape(shape, order="F")
            return results

    uses_mex = paths[0] == str(mex)
    # The function that computes name in Octave: the extension, or its reference.
    run.fn = lambda name: name if uses_mex else name + "_ref"
    return run


def same_bits(a, b):
    """a and b hold the same doubles bit for bit (every NaN counts as equal to every NaN)."""
    a, b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
    if a.shape != b.shape:
        return False
    both_nan = np.isnan(a) & np.isnan(b)
    return bool(np.all((a.view(np.uint64) == b.view(np.uint64)) | both_nan))


def same_values(a, b):
    """Two results' dicts (a summary) hold the same values: numbers bit for
    bit (NaN equal to NaN), nested dicts alike, other values equal and of one type."""
    if isinstance(a, dict):
        return isinstance(b, dict) and list(a) == list(b) and all(same_values(a[k], b[k]) for k in a)
    if a is None or isinstance(a, (str, bool)):
        return type(a) is type(b) and a == b
    return type(a) is type(b) and same_bits(a, b)
