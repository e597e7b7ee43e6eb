"""sweep: in the process and on a dask.distributed LocalCluster of worker
processes on the loopback, results equal to serial calls bit for bit, a
failing run reported with its index; every wait bounded, the cluster shut
down whatever happens."""
import numpy as np
import pytest

import velotoolkit as vt
from conftest import same_bits, same_values

RUNS = [{"horizon": 6, "d_set": 0.2}, {"horizon": 6, "d_set": 0.3, "u_base": 2.5},
        {"horizon": 4, "GamaMax": 0.05, "log_every": 3}, {"horizon": 5, "controller": None, "T": 0.01},
        {"horizon": 3, "Walls": np.array([[0.0, 0.0, 1.5, 0.0]]), "Arcs": np.zeros((0, 5)),
         "X0": [0.2, 0.3, 0, 0, 0, 0, 0]}]


def same_results(got, wanted):
    assert len(got) == len(wanted)
    for a, b in zip(got, wanted):
        assert same_bits(a.log, b.log) and same_values(a.summary, b.summary) and a.options["engine"] == b.options["engine"]


def test_serial_sweep_equals_single_calls():
    same_results(vt.sweep(RUNS), [vt.wall_following(**run) for run in RUNS])
    assert vt.sweep([]) == []


@pytest.mark.parametrize("runs, kind, index, text", [
    ([{"horizon": 1}, {"horizont": 1}], TypeError, 1, "unknown option 'horizont'"),
    ([{"horizon": 1}, {"horizon": 1}, {"T": -1}], ValueError, 2, "needs T > 0"),
    ([{"horizon": 1, "controller": lambda g, t: 1 / 0}], ValueError, 0, "ZeroDivisionError"),
    ([{"horizon": 1}, ("horizon", 1)], TypeError, 1, "must be a dict of options"),
])
def test_serial_failures_name_the_run(runs, kind, index, text):
    with pytest.raises(kind) as caught:
        vt.sweep(runs)
    assert caught.value.index == index
    assert str(caught.value).startswith("sweep: run %d" % index) and text in str(caught.value)


@pytest.fixture(scope="module")
def client():
    distributed = pytest.importorskip("distributed")
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                       dashboard_address=None, scheduler_port=0, timeout=60)
    try:
        with distributed.Client(cluster, timeout=60) as c:
            yield c
    finally:
        cluster.close(timeout=60)


def test_cluster_sweep_equals_serial(client):
    runs = RUNS * 2
    same_results(vt.sweep(runs, client=client, timeout=300), vt.sweep(runs))
    workers = client.run(lambda: __import__("os").getpid(), wait=True)
    assert len(set(workers.values())) == 2, "two worker processes"


def test_cluster_failure_names_the_run(client):
    runs = [{"horizon": 2}, {"horizon": 2, "d_set": "near"}, {"horizon": 2, "engine": "fast"}]
    with pytest.raises(TypeError) as caught:
        vt.sweep(runs, client=client, timeout=300)
    assert caught.value.index == 1 and caught.value.identifier == "wall_following:option"
    assert "sweep: run 1 failed: wall_following: option 'd_set'" in str(caught.value)
