"""The module as scans spread over cores use it: its functions and results
handed to process pools under every start method, and Ctrl+C stopping a
long call."""

import multiprocessing
import os
import pickle
import signal
import subprocess
import sys
import time
from concurrent.futures import ProcessPoolExecutor

import numpy as np
import pytest

import norvex

CALLS = [
    (norvex.poisson_interval, (3, 3.2)),
    (norvex.poisson_interval, (np.arange(4), 1.5, 0.95, False)),
    (norvex.gauss_interval, (1.2, 0.5)),
    (norvex.gauss_acceptance, ([0.0, 1.0],)),
    (norvex.poisson_sensitivity, (3.0,)),
    (norvex.poisson_acceptance, (1.0, 3.0)),
    (norvex.poisson_table, ([0, 1, 2], [0.0, 3.0])),
    (norvex.poisson_coverage, (3.0, [0.5, 1.0])),
]


def same(a, b):
    if isinstance(a, tuple):
        return type(a) is type(b) and all(same(x, y) for x, y in zip(a, b))
    return np.array_equal(a, b) and type(a) is type(b)


def test_functions_and_results_pickle_by_name():
    for function, arguments in CALLS:
        assert pickle.loads(pickle.dumps(function)) is function
        result = function(*arguments)
        assert same(pickle.loads(pickle.dumps(result)), result)


@pytest.mark.parametrize("method", multiprocessing.get_all_start_methods())
def test_pools_run_the_functions_under_every_start_method(method):
    context = multiprocessing.get_context(method)
    arguments = [(n, 3.0) for n in range(6)]
    with context.Pool(2) as pool:
        assert pool.starmap(norvex.poisson_interval, arguments) == [norvex.poisson_interval(*a) for a in arguments]
    with ProcessPoolExecutor(2, mp_context=context) as executor:
        futures = [(executor.submit(function, *a), function(*a)) for function, a in CALLS]
        for future, expected in futures:
            assert same(future.result(timeout=120), expected)


# Many elements of about 50 ms; then single elements of half a minute,
# which stop between the intervals they solve.
LONG_CALL = """if True:
    import sys, time, numpy as np, norvex
    print("started", flush=True)
    try:
        {call}
        print("finished")
    except KeyboardInterrupt:
        print("interrupted")
"""


@pytest.mark.parametrize("call", [
    "norvex.poisson_sensitivity(np.full(400, 1e4))",
    "norvex.poisson_sensitivity(1000.0, b_sigma=100.0)",
    "norvex.poisson_coverage(20.0, 5.0, b_sigma=5.0)",
    # a belt for each of some 2500 counts: a minute, stopped between counts
    "norvex.poisson_expected(20000.0, method='rw')",
    # one interval of many seconds, stopped between the ties and margins it solves
    "norvex.poisson_interval(3000, 3000.0, b_sigma=10.0, eff_sigma=0.5, nuisance='lognormal')",
    # five channels' count space, stopped between the steps of the search
    "norvex.combined_interval([3, 2, 6, 4, 5], [5, 4, 3, 5, 4])",
])
def test_ctrl_c_stops_a_long_call_promptly_with_keyboard_interrupt(call):
    child = subprocess.Popen([sys.executable, "-c", LONG_CALL.format(call=call)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True)
    try:
        assert child.stdout.readline() == "started\n"
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        sent = time.monotonic()
        out, err = child.communicate(timeout=60)
        waited = time.monotonic() - sent
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert out == "interrupted\n", err
    # One interval and the 5 ms between checks; the rest is a loaded machine.
    assert waited < 2.0, waited
