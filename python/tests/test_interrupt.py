"""Ctrl-C during a long compiled loop: KeyboardInterrupt at once, the call's
log freed, SIGINT's handling as before the call; calls Python would not
interrupt (another thread's, under a program's own SIGINT handler) run on.

Every wait is bounded; the long call would take about an hour unstopped."""
import os
import signal
import subprocess
import sys
import textwrap
import threading
import time

import numpy as np
import pytest

import velotoolkit as vt
from conftest import same_bits, same_values

P = np.array([1, 1, 0.15, 0.02, 0.096, 20, 1, 0.05, 1, 1e-4, 0.005, 1e-5, 1.0, 0.1])
X = np.array([2.0, 0.6, np.pi, 0, 0, 0, 0])
WALLS, ARCS = vt.room_map(3.0, 2.0, 0.6)
LUT = vt.fuzgrid_table(1, 1, 1) * 3.0


def loop(steps, log_every=1):
    return vt._engine._wall_loop(X, P, 0.02, steps, WALLS, ARCS, 1, 0.2, 1, LUT, 0.3, 0.1, 0.2, 3, 0.5, 10,
                                 log_every, 0.0)


def interrupted(call):
    """call() ended by a SIGINT 50 ms into it: KeyboardInterrupt from inside
    the call, not after it returned (a call that returned fails the test)."""
    timer = sigint_after(0.05)
    returned = []
    try:
        with pytest.raises(KeyboardInterrupt):
            call()
            returned.append(True)
            time.sleep(5)          # the signal must still come, then it fails below
    finally:
        timer.join()
    assert not returned, "the call ran to its end"


def sigint_after(seconds):
    timer = threading.Timer(seconds, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    return timer


def test_ctrl_c_from_outside_ends_a_long_call_at_once():
    """A process in a call of 2^31 - 1 periods, sent SIGINT as a terminal's
    Ctrl-C sends it, ends the call with KeyboardInterrupt within moments."""
    child = textwrap.dedent("""
        import sys, time
        sys.path[:0] = %r
        import test_interrupt as t
        print("running", flush=True)
        start = time.perf_counter()
        try:
            t.loop(2 ** 31 - 1, 10 ** 6)
        except KeyboardInterrupt:
            print("interrupted %%.3f" %% (time.perf_counter() - start), flush=True)
    """ % [os.path.dirname(__file__)])
    process = subprocess.Popen([sys.executable, "-c", child], stdout=subprocess.PIPE, text=True)
    try:
        assert process.stdout.readline() == "running\n"
        time.sleep(0.3)
        sent = time.perf_counter()
        process.send_signal(signal.SIGINT)
        out, _ = process.communicate(timeout=60)
        waited = time.perf_counter() - sent
    finally:
        process.kill()
        process.wait(timeout=10)
    assert out.startswith("interrupted") and process.returncode == 0, out
    assert waited < 5, "the call went on %.1f s after Ctrl-C" % waited


def test_interrupted_calls_free_their_logs_and_the_engine_goes_on():
    """Each interrupted call had a log of 160 MB, some tens of MB of it
    written; twenty kept would grow the process by far more than the bound."""
    before = loop(3000)

    interrupted(lambda: loop(1_500_000))
    rss = resident_kb()
    for _ in range(20):
        interrupted(lambda: loop(1_500_000))
    assert resident_kb() - rss < 64 * 1024
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler
    after = loop(3000)
    assert all(same_bits(a, b) for a, b in zip(before[:2], after[:2])) and same_values(before[2], after[2])


def test_ctrl_c_ends_a_long_batch_of_steps():
    """Two million rows (about a second); the signal comes after 50 ms."""
    states = np.tile(X, (2_000_000, 1))
    interrupted(lambda: vt.velostep(states, P, 3.0, 2.0, 0.02))
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler


def test_ctrl_c_stops_a_whole_batch():
    """Four runs of 10^7 periods on two threads: seconds each."""
    interrupted(lambda: vt.wall_following_batch([{"horizon": 2e5}] * 4, threads=2))
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler


def resident_kb():
    with open("/proc/self/statm") as stream:
        return int(stream.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def test_a_programs_own_sigint_handler_runs_after_the_whole_call():
    caught = []
    previous = signal.signal(signal.SIGINT, lambda number, frame: caught.append(number))
    try:
        timer = sigint_after(0.05)
        log, _, stats = loop(300_000)
        timer.join()
    finally:
        signal.signal(signal.SIGINT, previous)
    assert caught == [signal.SIGINT]
    assert stats["steps"] == 300_000 and log.shape == (300_000, 14)


def test_a_call_of_another_thread_runs_to_its_end():
    """Python delivers Ctrl-C to the main thread only: its wait ends, the
    other thread's call does not."""
    done, finished = {}, threading.Event()

    def work():
        done["stats"] = loop(300_000)[2]
        finished.set()

    threading.Thread(target=work).start()
    timer = sigint_after(0.05)
    with pytest.raises(KeyboardInterrupt):
        while not finished.wait(timeout=0.01):
            pass
        time.sleep(5)              # the signal must still come
    timer.join()
    assert finished.wait(timeout=60) and done["stats"]["steps"] == 300_000
