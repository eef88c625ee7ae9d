#!/usr/bin/env python3
"""Times the Python module on whole arrays, one call each, on one core:

  gauss_interval     10^6 measurements at one level (90 %), twice: x / sigma
                     in [-3, 6], where the ends are roots to solve, and in
                     [6, 100], where both are the straight lines x -+ z sigma;
  poisson_interval   10^5 counts n <= 100 over backgrounds b <= 100, with
                     fix=False (the raw ends).

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--short] [--runs N]

Prints the best and median of N runs (3) in wall-clock and processor
seconds. --short runs each once on a hundredth of the elements, only to
show that it works; its figures mean nothing. Timings never fail it.
"""

import argparse
import os
import statistics
import time

import numpy as np

import norvex


def timed(call, runs):
    """(wall, processor) seconds of each run."""
    times = []
    for _ in range(runs):
        wall, cpu = time.perf_counter(), time.process_time()
        call()
        times.append((time.perf_counter() - wall, time.process_time() - cpu))
    return times


def report(name, elements, times):
    walls = [w for w, _ in times]
    cpus = [c for _, c in times]
    print(f"{name:<44} {elements:>9,} elements  wall best {min(walls):7.3f} s median {statistics.median(walls):7.3f} s"
          f"  cpu best {min(cpus):7.3f} s  ({min(cpus) / elements * 1e6:.2f} us an element)")


def main():
    parser = argparse.ArgumentParser(description="Times the Python module on whole arrays.")
    parser.add_argument("--short", action="store_true", help="a hundredth of the elements, once")
    parser.add_argument("--runs", type=int, default=None, help="timed runs of each (3)")
    options = parser.parse_args()
    scale = 100 if options.short else 1
    runs = options.runs or (1 if options.short else 3)

    rng = np.random.default_rng(2026)
    print(f"norvex {norvex.__version__}, {norvex.__file__}")
    print(f"load average: {' '.join(open('/proc/loadavg').read().split()[:3])}, {os.cpu_count()} CPUs, {runs} runs")

    size = 1_000_000 // scale
    sigma = rng.uniform(0.5, 2.0, size)
    for low, high in [(-3, 6), (6, 100)]:
        x = rng.uniform(low, high, size) * sigma
        report(f"gauss_interval, x/sigma in [{low}, {high}], cl 0.9", size,
               timed(lambda: norvex.gauss_interval(x, sigma, 0.9), runs))

    size = 100_000 // scale
    n = rng.integers(0, 101, size)
    b = rng.uniform(0, 100, size)
    report("poisson_interval, n <= 100, b <= 100, fix=False", size,
           timed(lambda: norvex.poisson_interval(n, b, 0.9, fix=False), runs))


if __name__ == "__main__":
    main()
