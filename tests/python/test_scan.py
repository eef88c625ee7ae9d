"""norvex.fc_scan and fcscan: the toys' critical value against an exact
enumeration, the fit against a brute-force grid, the same numbers however
the points are spread (processes, a dask cluster, shards, a checkpoint
after a kill), and the refusals of bad input."""

import json
import os
import signal
import stat
import subprocess
import sys
import time

import numpy as np
import pytest

import norvex

# A small model: 3 nodes of 2 bins, expectations below 1.
SMALL = {"F": [[0.2, 0.1]], "A": [[0.5, 0.1], [0.1, 0.5], [0.3, 0.3]], "s_max": 1.0}

# Five bins, 24 nodes whose signal moves across them.
_k = np.arange(24)[:, None]
_i = np.arange(5)[None, :]
GRID = {"F": np.full((1, 5), 20.0), "A": 60 * np.sin(0.13 * (_k + 1) * (_i + 1)) ** 2, "s_max": 1.0}


def same_bits(a, b):
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    return a.shape == b.shape and a.view(np.uint64).tolist() == b.view(np.uint64).tolist()


def same_result(a, b):
    return all(same_bits(x, y) for x, y in zip((a.critical, a.critical_se, a.observed_stat),
                                               (b.critical, b.critical_se, b.observed_stat))) and a.best_fit == b.best_fit


def grid_deviance(F, A, s_max, n, steps=20000):
    """The least deviance over every node on a fine grid of s, and the
    deviance at each node and s of the grid (nodes x steps + 1)."""
    F, A, n = np.atleast_2d(F), np.atleast_2d(A), np.asarray(n, dtype=float)
    s = np.linspace(0, s_max, steps + 1)
    mu = F[:, None, :] + s[None, :, None] * A[:, None, :]
    with np.errstate(divide="ignore", invalid="ignore"):
        terms = np.where(n > 0, mu - n + n * np.log(n / mu), mu)
    return 2 * terms.sum(axis=-1)


def exact_statistic(model, s0, k0, n):
    d = grid_deviance(model["F"], model["A"], model["s_max"], n)
    mu0 = np.asarray(model["F"][0]) + s0 * np.asarray(model["A"][k0])
    at_point = 2 * np.sum(np.where(n > 0, mu0 - n + n * np.log(np.where(n > 0, n, 1) / mu0), mu0))
    return at_point - min(d.min(), at_point)


def test_the_toys_critical_value_agrees_with_the_exact_quantile_of_the_enumerated_counts():
    s0, k0, cl = 0.6, 0, 0.9
    mu = np.asarray(SMALL["F"][0]) + s0 * np.asarray(SMALL["A"][k0])
    from math import exp, factorial
    atoms = []
    for n1 in range(12):
        for n2 in range(12):
            p = exp(-mu.sum()) * mu[0] ** n1 / factorial(n1) * mu[1] ** n2 / factorial(n2)
            atoms.append((exact_statistic(SMALL, s0, k0, np.array([n1, n2])), p))
    atoms.sort()
    total, exact = 0.0, None
    for t, p in atoms:
        total += p
        if total >= cl:
            exact = t
            break
    result = norvex.fc_scan(SMALL["F"], SMALL["A"], [0, 0], [s0], cl, nodes=[k0], s_max=SMALL["s_max"],
                            toys=20000, seed=3)
    critical, spread = result.critical[0, 0], result.critical_se[0, 0]
    # The grid stands a step from the fit's minimum: 1e-6 covers it.
    assert abs(critical - exact) <= spread + 1e-6, (critical, spread, exact)
    assert exact > 0.5  # not the trivial atom at 0


@pytest.mark.parametrize("counts", [[0, 0], [3, 0], [1, 2], [0, 5]])
def test_the_observed_statistic_is_the_brute_force_one(counts):
    result = norvex.fc_scan(SMALL["F"], SMALL["A"], counts, [0.0, 0.25, 1.0], toys=1, s_max=SMALL["s_max"])
    for a, s in enumerate([0.0, 0.25, 1.0]):
        for k in range(3):
            assert result.observed_stat[a, k] == pytest.approx(exact_statistic(SMALL, s, k, np.array(counts)),
                                                               abs=1e-6)
    d = grid_deviance(SMALL["F"], SMALL["A"], SMALL["s_max"], counts)
    node, step = np.unravel_index(np.argmin(d), d.shape)
    assert result.best_fit.node == node
    assert result.best_fit.amplitude == pytest.approx(step / 20000, abs=2e-3)


def grid_scan(**options):
    return norvex.fc_scan(GRID["F"], GRID["A"], [21, 35, 18, 30, 22], [0.0, 0.3, 0.7], nodes=[1, 5, 11, 23],
                          toys=400, seed=12345, **options)


def test_the_same_seed_gives_the_same_numbers_on_one_or_two_processes_and_on_a_dask_cluster(tmp_path):
    distributed = pytest.importorskip("distributed")
    one = grid_scan()
    assert same_result(one, grid_scan(workers=2))
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False, dashboard_address=None,
                                  protocol="inproc://", local_directory=str(tmp_path)) as cluster, distributed.Client(cluster, timeout=30) as client:
        assert same_result(one, grid_scan(client=client))
    assert not same_bits(one.critical, norvex.fc_scan(GRID["F"], GRID["A"], [21, 35, 18, 30, 22], [0.0, 0.3, 0.7],
                                                      nodes=[1, 5, 11, 23], toys=400, seed=12346).critical)


def test_a_points_value_depends_on_the_point_not_on_the_list_it_is_in():
    whole = grid_scan()
    alone = norvex.fc_scan(GRID["F"], GRID["A"], [21, 35, 18, 30, 22], [0.7], nodes=[11], toys=400, seed=12345)
    assert same_bits(alone.critical[0, 0], whole.critical[2, 2])
    assert np.all(whole.critical_se >= 0) and np.all(np.isfinite(whole.critical))
    assert np.array_equal(whole.inside, whole.observed_stat <= whole.critical)


KILLED_SCAN = """if True:
    import numpy as np, norvex, sys
    k = np.arange(24)[:, None]; i = np.arange(5)[None, :]
    norvex.fc_scan(np.full((1, 5), 20.0), 60 * np.sin(0.13 * (k + 1) * (i + 1)) ** 2, [21, 35, 18, 30, 22],
                   np.linspace(0, 1, 10), toys=3000, seed=9, checkpoint=sys.argv[1])
"""


def killed_scan_arguments():
    return (np.full((1, 5), 20.0), GRID["A"], [21, 35, 18, 30, 22], np.linspace(0, 1, 10))


def test_a_scan_killed_halfway_and_resumed_from_its_checkpoint_equals_an_uninterrupted_one(tmp_path):
    checkpoint = tmp_path / "scan.checkpoint"
    child = subprocess.Popen([sys.executable, "-c", KILLED_SCAN, str(checkpoint)])
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and child.poll() is None:
            if checkpoint.exists() and checkpoint.read_text().count("\n") >= 3:
                break
            time.sleep(0.01)
        child.kill()
    finally:
        child.wait(timeout=30)
    assert child.returncode == -signal.SIGKILL, "the scan ended before it was killed"
    blocks_before = checkpoint.read_text().count("\n") - 1
    assert blocks_before >= 2
    resumed = norvex.fc_scan(*killed_scan_arguments(), toys=3000, seed=9, checkpoint=checkpoint)
    whole = norvex.fc_scan(*killed_scan_arguments(), toys=3000, seed=9)
    assert same_result(resumed, whole)
    # What was done before the kill was read back, not computed again.
    assert checkpoint.read_text().count("\n") - 1 > blocks_before


def test_a_checkpoint_is_read_back_and_refused_for_another_scan(tmp_path):
    checkpoint = tmp_path / "scan.checkpoint"
    first = grid_scan(checkpoint=checkpoint)
    lines = checkpoint.read_text().splitlines()
    record = json.loads(lines[1])
    record["critical"][0] = float(1234.5).hex()
    checkpoint.write_text("\n".join([lines[0], json.dumps(record)] + lines[2:]) + "\n" + '{"points": [0')
    again = grid_scan(checkpoint=checkpoint)
    point = record["points"][0]
    assert again.critical.reshape(-1)[point] == 1234.5
    assert same_bits(np.delete(again.critical.reshape(-1), point), np.delete(first.critical.reshape(-1), point))
    with pytest.raises(ValueError, match="another scan"):
        norvex.fc_scan(GRID["F"], GRID["A"], [21, 35, 18, 30, 22], [0.0], toys=400, seed=1, checkpoint=checkpoint)


def test_a_checkpoint_through_a_link_keeps_the_link_and_rewrites_the_file_it_names(tmp_path):
    real = tmp_path / "real.checkpoint"
    link = tmp_path / "link.checkpoint"
    link.symlink_to(real)
    first = grid_scan(checkpoint=link)
    assert link.is_symlink() and real.is_file()
    assert same_result(first, grid_scan(checkpoint=real))


CHECKPOINT_ON = """if True:
    import numpy as np, norvex, sys
    try:
        norvex.fc_scan(np.full((1, 2), 5.0), np.ones((1, 2)), [5, 6], [0.0], toys=100, checkpoint=sys.argv[1])
    except ValueError as error:
        print(error)
"""


@pytest.mark.parametrize("make", ["fifo", "device", "directory"])
def test_a_checkpoint_that_is_no_regular_file_is_refused_and_left_as_it_was(tmp_path, make):
    path = tmp_path / "odd.checkpoint"
    if make == "fifo":
        os.mkfifo(path)
    elif make == "device":
        path.symlink_to("/dev/null")
    else:
        path.mkdir()
    # A pipe opened to be read waits for a writer: the child is given a bound.
    done = subprocess.run([sys.executable, "-c", CHECKPOINT_ON, str(path)], capture_output=True, text=True,
                          timeout=60)
    assert "is not a regular file" in done.stdout, done.stdout + done.stderr
    if make == "fifo":
        assert stat.S_ISFIFO(os.lstat(path).st_mode)
    elif make == "device":
        assert path.is_symlink() and os.readlink(path) == "/dev/null"
    else:
        assert path.is_dir() and not any(path.iterdir())
    assert not list(tmp_path.glob("*.partial"))


@pytest.mark.parametrize("change, message", [
    ({"F": [[1.0, -2.0]]}, r"F\[0, 1\] is negative"),
    ({"A": [[1.0, 2.0, 3.0]]}, "bins"),
    ({"A": [[1.0, 2.0], [1.0, 1.0]], "F": [[1.0, 1.0], [1.0, 1.0], [1.0, 1.0]]}, "rows"),
    ({"A": [[-3.0, 0.0]]}, "s_max"),
    ({"F": [[np.nan, 1.0]]}, "not finite"),
    ({"observed": [1.5, 2]}, r"observed\[0\] = 1.5"),
    ({"observed": [1, 2, 3]}, "observed has 3 bins"),
    ({"s_max": 0.0}, "s_max"),
    ({"toys": 0}, "toys"),
    ({"cl": 1.0}, "cl"),
    ({"amplitudes": [0.5, 2.0]}, r"amplitudes\[1\] = 2.0 is outside"),
    ({"nodes": [0, 3]}, r"nodes\[1\] = 3"),
    ({"F": [[1.0, 1.0], [1.0]]}, "rectangular"),
    ({"amplitudes": []}, "empty"),
])
def test_bad_arguments_are_refused_naming_what_is_wrong(change, message):
    arguments = {"F": [[1.0, 1.0]], "A": [[1.0, 2.0]], "observed": [1, 2], "amplitudes": [0.5], "s_max": 1.0,
                 "toys": 10}
    arguments.update(change)
    with pytest.raises(ValueError, match=message):
        norvex.fc_scan(arguments.pop("F"), arguments.pop("A"), arguments.pop("observed"),
                       arguments.pop("amplitudes"), **arguments)
    with pytest.raises(TypeError):
        norvex.fc_scan([[1.0]], [[1.0]], [1], [0.5], toys=True)
    with pytest.raises(ValueError, match="workers"):
        norvex.fc_scan([[1.0]], [[1.0]], [1], [0.5], toys=10, workers=0)


def test_ctrl_c_stops_a_scan_promptly():
    code = """if True:
        import numpy as np, norvex, sys
        print("started", flush=True)
        try:
            norvex.fc_scan(np.full((1, 5), 20.0), np.ones((2000, 5)), [20] * 5, [0.5], nodes=[1], toys=10**7)
        except KeyboardInterrupt:
            print("stopped", flush=True)
    """
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "started\n"
    time.sleep(0.5)
    started = time.monotonic()
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=30)
    assert out == "stopped\n"
    assert time.monotonic() - started < 5


def test_ctrl_c_stops_a_scan_on_local_processes_and_its_workers():
    # Ctrl+C at a terminal reaches the whole process group: the scan and
    # its workers, each in a block of toys that would run for minutes.
    code = """if True:
        import numpy as np, norvex
        print("started", flush=True)
        try:
            norvex.fc_scan(np.full((1, 5), 20.0), np.ones((3000, 5)), [20] * 5, np.linspace(0, 1, 40),
                           toys=10**6, workers=2)
        except KeyboardInterrupt:
            print("stopped", flush=True)
    """
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, text=True,
                             start_new_session=True, preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    try:
        assert child.stdout.readline() == "started\n"
        time.sleep(3)
        started = time.monotonic()
        os.killpg(child.pid, signal.SIGINT)
        out, _ = child.communicate(timeout=60)
        assert out == "stopped\n"
        assert time.monotonic() - started < 20
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                os.killpg(child.pid, 0)
            except ProcessLookupError:
                break
            time.sleep(0.1)
        else:
            pytest.fail("processes of the scan outlived it")
    finally:
        try:
            os.killpg(child.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        child.wait(timeout=30)
