"""Large and many calls: a million elements at once with the GIL free for
other threads, and no memory kept over a hundred thousand small calls."""

import re
import sys
import threading
import time

import numpy as np
import pytest

import norvex


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096


def test_a_million_elements_in_one_call_while_other_threads_run():
    rng = np.random.default_rng(11)
    x = rng.normal(1.0, 2.0, 1_000_000)
    sigma = rng.uniform(0.5, 2.0, 1_000_000)
    results = {}

    def compute():
        results["started"] = time.monotonic()
        results["ends"] = norvex.gauss_interval(x, sigma, 0.9)
        results["finished"] = time.monotonic()

    worker = threading.Thread(target=compute)
    worker.start()
    # While the C++ loop runs this thread keeps running; were the GIL held,
    # it would stand still for the whole call.
    beats = []
    while worker.is_alive():
        beats.append(time.monotonic())
        time.sleep(0.001)
    worker.join()
    during = [t for t in beats if results["started"] < t < results["finished"]]
    duration = results["finished"] - results["started"]
    gaps = np.diff([results["started"], *during, results["finished"]])
    assert gaps.max() < duration / 2, (duration, gaps.max())

    lower, upper = results["ends"]
    assert lower.shape == upper.shape == (1_000_000,)
    assert np.isfinite(lower).all() and np.isfinite(upper).all() and (lower <= upper).all()
    for i in rng.choice(1_000_000, 200, replace=False):
        assert (lower[i], upper[i]) == norvex.gauss_interval(x[i], sigma[i], 0.9)


X = np.array([0.5, 1.5, -1.0])

# The small calls a user's loop makes, failing ones too.
SMALL_CALLS = [
    lambda: norvex.gauss_interval(1.2, 0.5),
    lambda: norvex.gauss_interval(X, 1.0, [[0.9], [0.95]]),
    lambda: norvex.gauss_acceptance([0.0, 1.0]),
    lambda: norvex.poisson_interval(3, 3.2),
    lambda: norvex.poisson_interval([0, 1, 2], [[0.5], [3.0]], fix=False),
    lambda: norvex.poisson_acceptance(1.0, 3.0),
    lambda: norvex.poisson_sensitivity(0.0),
    lambda: norvex.gauss_interval(np.nan, 1.0),
    lambda: norvex.gauss_interval(X, [1.0, 0.0, 1.0]),
    lambda: norvex.gauss_interval(X, np.ones(2)),
    lambda: norvex.gauss_interval(10**400, 1),
    lambda: norvex.gauss_interval([1, None], 1),
    lambda: norvex.gauss_interval(1.7e308, 1e308),
    lambda: norvex.poisson_interval([1, 2.5], 3),
    lambda: norvex.poisson_interval(1, 3, fix=1),
]


def call(index):
    try:
        SMALL_CALLS[index % len(SMALL_CALLS)]()
    except (ValueError, TypeError):
        pass


def test_memory_stays_flat_over_a_hundred_thousand_small_calls():
    references = sys.getrefcount(X)
    for i in range(3_000):
        call(i)
    before = resident_bytes()
    for i in range(100_000):
        call(i)
    grown = resident_bytes() - before
    # A reference kept by each call, of the smallest object, would add
    # over 2 MB; a result array, 10 MB.
    assert grown < 1_000_000, grown
    assert sys.getrefcount(X) == references


def test_arguments_and_results_hold_no_references_but_their_own():
    x = np.linspace(0, 3, 5)
    sigma = np.ones(5)
    before = sys.getrefcount(x), sys.getrefcount(sigma)
    for _ in range(1000):
        lower, upper = norvex.gauss_interval(x, sigma)
        try:
            norvex.gauss_interval(x, -sigma)
        except ValueError:
            pass
    assert (sys.getrefcount(x), sys.getrefcount(sigma)) == before
    assert sys.getrefcount(lower) == 2  # the name and getrefcount's argument


def test_threads_calling_at_once_get_what_one_thread_gets():
    rng = np.random.default_rng(5)
    x = rng.normal(1, 2, 50_000)
    n = rng.integers(0, 30, 2_000)
    b = rng.uniform(0, 20, 2_000)
    expected = [norvex.gauss_interval(x, 1.0), norvex.poisson_interval(n, b, fix=False)]
    got = [None] * 4

    def work(k):
        got[k] = [norvex.gauss_interval(x, 1.0), norvex.poisson_interval(n, b, fix=False)]

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for answer in got:
        for (lower, upper), (expected_lower, expected_upper) in zip(answer, expected):
            np.testing.assert_array_equal(lower, expected_lower)
            np.testing.assert_array_equal(upper, expected_upper)


@pytest.mark.parametrize("case", ["sigma", "n"])
def test_an_array_written_by_another_thread_during_a_call_is_never_read_unchecked(case):
    # The call reads its own copy: it answers for the values it was given,
    # or refuses one it saw written, never computes a value written later.
    size = 2_000_000 if case == "sigma" else 100_000
    if case == "sigma":
        data, bad = np.ones(size), -1.0
        call = lambda: norvex.gauss_interval(np.linspace(-3, 6, size), data)
        expected = norvex.gauss_interval(np.linspace(-3, 6, size), 1.0)
    else:
        data, bad = np.zeros(size), 2.5
        call = lambda: norvex.poisson_interval(data, np.linspace(0, 20, size))
        expected = norvex.poisson_interval(0, np.linspace(0, 20, size))
    outcome = {}

    def compute():
        try:
            outcome["result"] = call()
        except ValueError as error:
            outcome["error"] = str(error)

    worker = threading.Thread(target=compute)
    worker.start()
    time.sleep(0.05)
    data[:] = bad
    worker.join()
    if "error" in outcome:
        # Written while it was being copied: some elements are the new ones.
        assert re.match(rf"{case}\[\d+\] = {bad} is not", outcome["error"]), outcome["error"]
    else:
        np.testing.assert_array_equal(outcome["result"].lower, expected.lower)
        np.testing.assert_array_equal(outcome["result"].upper, expected.upper)
