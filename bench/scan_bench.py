"""The scan's speed on the paper's oscillation example, beside numpy's
equivalent in the same run:

  1. toys a second a core (CPU time) at Delta m^2 = 40 eV^2 with 600
     nodes, for each quoted sin^2(2 theta), and numpy's rate for the same
     fit (Poisson draws, clamped Newton steps across nodes, logs);
  2. the map of 25 amplitudes x 19 nodes at 10,000 toys a point, fitting
     over all 603 nodes, on every core: wall-clock and CPU time;
  3. the fit without an amplitude (A = 0: the BLAS's matrix product) as
     a share of the machine's measured one-core dgemm rate, and numpy's
     equivalent (counts @ ln F^T, then the least over nodes).

    scan_bench.py [--short]     (--short: small sizes, to show it runs)

Run with PYTHONPATH naming the built module (bench/run.sh does)."""

import os

# One BLAS thread: rates are per core, and the scan's own BLAS runs so.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import argparse  # noqa: E402
import sys  # noqa: E402
import time  # noqa: E402

import numpy as np  # noqa: E402

from norvex._scan import critical_values, observed_statistics  # noqa: E402
from norvex._scan_inputs import read_inputs  # noqa: E402
from norvex import _core  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "oscillation"))
import model  # noqa: E402

QUOTED = [0.0, 0.001, 0.003, 0.006, 0.01, 0.1, 1.0]


def engine_rate(F, A, amplitude, node, toys):
    started = time.process_time()
    _core.scan_critical(F, A, 1.0, np.array([amplitude]), np.array([node]), toys, 0.9, 7)
    return toys / (time.process_time() - started)


def numpy_least_deviance(F, A, n, s_max=1.0, steps=8):
    """The least deviance over every node for a batch of toys (toys x bins)."""
    weight = 1 / np.maximum(n, 1)[:, None, :]
    numerator = (A[None] * (n[:, None, :] - F[None]) * weight).sum(-1)
    denominator = (A[None] ** 2 * weight).sum(-1)
    with np.errstate(divide="ignore", invalid="ignore"):
        s = np.clip(np.where(denominator > 0, numerator / denominator, 0), 0, s_max)
        for _ in range(steps):
            mu = F[None] + s[..., None] * A[None]
            ratio = n[:, None, :] / mu
            gradient = (A[None] * (1 - ratio)).sum(-1)
            curvature = (ratio / mu * A[None] ** 2).sum(-1)
            s = np.clip(s - np.where(curvature > 0, gradient / curvature, 0), 0, s_max)
        mu = F[None] + s[..., None] * A[None]
        terms = mu - n[:, None, :] + np.where(n[:, None, :] > 0, n[:, None, :] * np.log(n[:, None, :] / mu), 0)
    return 2 * terms.sum(-1).min(-1)


def numpy_rate(F, A, amplitude, node, toys, batch=128):
    rng = np.random.default_rng(7)
    mu0 = F[0] + amplitude * A[node]
    started = time.process_time()
    statistics = []
    for first in range(0, toys, batch):
        n = rng.poisson(mu0, size=(min(batch, toys - first), len(mu0))).astype(float)
        at_point = 2 * (mu0 - n + np.where(n > 0, n * np.log(np.where(n > 0, n, 1) / mu0), 0)).sum(-1)
        statistics.append(at_point - np.minimum(numpy_least_deviance(F, A, n), at_point))
    np.quantile(np.concatenate(statistics), 0.9)
    return toys / (time.process_time() - started)


def toys_per_core(toys):
    dm2 = np.logspace(-2, 4, 600)
    F, A = model.scan_model(dm2)
    node = int(np.argmin(np.abs(np.log(dm2 / 40.0))))
    print(f"1. toys a second a core, 600 nodes, the node nearest 40 eV^2 ({dm2[node]:.2f} eV^2), {toys} toys:")
    print("   sin^2(2 theta)   norvex   numpy")
    total_toys = total_time = 0
    for s in QUOTED:
        ours = engine_rate(F, A, s, node, toys)
        theirs = numpy_rate(F, A, s, node, max(200, toys // 10))
        total_toys += toys
        total_time += toys / ours
        print(f"   {s:<15} {ours:8.0f} {theirs:7.0f}")
    print(f"   all seven: {total_toys / total_time:.0f} toys/s/core")


def the_map(toys, amplitudes, node_count):
    F, A = model.scan_model()
    nodes = np.unique(np.round(np.linspace(0, 602, node_count)).astype(int))
    workers = os.cpu_count() or 1
    inputs = read_inputs(F, A, F[0], np.logspace(-3, 0, amplitudes), 0.9, nodes, 1.0, toys, 1)
    started = time.monotonic()
    # fc_scan's own steps, for the CPU time its blocks report.
    observed_statistics(inputs)
    _, _, cpu = critical_values(inputs, np.arange(inputs.point_count), workers)
    wall = time.monotonic() - started
    print(f"2. the map, {amplitudes} amplitudes x {len(nodes)} nodes x {toys} toys, fit over 603 nodes, "
          f"{workers} workers: {wall:.1f} s wall-clock, {cpu:.1f} s CPU in the engine "
          f"({amplitudes * len(nodes) * toys / cpu:.0f} toys/s/core)")


def dgemm_rate(size):
    a = np.random.default_rng(1).random((size, size))
    b = a.T.copy()
    a @ b
    best = np.inf
    for _ in range(3):
        started = time.perf_counter()
        a @ b
        best = min(best, time.perf_counter() - started)
    return 2 * size**3 / best


def zero_amplitude(toys, bins_list):
    rate = dgemm_rate(1500)
    print(f"3. without an amplitude (A = 0), 603 nodes; one-core dgemm (1500^3): {rate / 1e9:.1f} GFLOP/s")
    print("   bins   norvex toys/s  its GFLOP/s  share of dgemm   numpy toys/s")
    for bins in bins_list:
        dm2 = model.dm2_nodes()
        edges = np.linspace(10.0, 60.0, bins + 1)
        F = 100 + np.stack([1e4 * model.mean_oscillation(dm2, lo, hi, pieces=50) for lo, hi in
                            zip(edges[:-1], edges[1:])], -1) * 0.01
        A = np.zeros((1, bins))
        started = time.process_time()
        _core.scan_critical(F, A, 1.0, np.array([0.0]), np.array([300]), toys, 0.9, 3)
        ours = toys / (time.process_time() - started)
        flops = 2 * bins * F.shape[0] * ours
        log_f = np.log(F)
        sum_f = F.sum(-1)
        rng = np.random.default_rng(3)
        started = time.process_time()
        for first in range(0, toys, 1024):
            n = rng.poisson(F[300], size=(min(1024, toys - first), bins)).astype(float)
            (sum_f[None] - n @ log_f.T).min(-1)
        theirs = toys / (time.process_time() - started)
        print(f"   {bins:<6} {ours:13.0f} {flops / 1e9:11.2f} {flops / rate:13.1%} {theirs:14.0f}")


def main():
    parser = argparse.ArgumentParser(description="The scan's benchmarks.")
    parser.add_argument("--short", action="store_true", help="small sizes: shows that it runs")
    short = parser.parse_args().short
    toys_per_core(300 if short else 20000)
    the_map(*((100, 3, 2) if short else (10000, 25, 19)))
    zero_amplitude(2000 if short else 100000, (5, 50) if short else (5, 50, 200))


if __name__ == "__main__":
    main()
