#!/usr/bin/env python3
"""Draws the Feldman-Cousins confidence belts at 90 % -- the Gaussian
(sigma = 1) and the Poisson with background b = 3 -- each with the
interval for one measured value marked, and writes them to a PNG.

    python3 examples/belt.py belt.png [--x 1.2] [--n 4]

Needs the norvex package (pip install into a virtual environment,
scripts/install_python.sh, or PYTHONPATH set to build/python; see
docs/python.md) and matplotlib; draws without a display.
"""

import argparse

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import norvex  # noqa: E402

CL = 0.9
BACKGROUND = 3.0
BELT = "#9ecae1"
MARK = "#d62728"


def draw_gauss(axes, x0):
    mu = np.linspace(0, 6, 1201)
    x1, x2 = norvex.gauss_acceptance(mu, CL)
    axes.fill_betweenx(mu, np.maximum(x1, -4), x2, color=BELT, label="acceptance intervals")
    lower, upper = norvex.gauss_interval(x0, 1.0, CL)
    axes.plot([x0, x0], [lower, upper], color=MARK, linewidth=3,
              label=f"x = {x0:g}: {lower:.3f} \u2264 \u03bc \u2264 {upper:.3f}")
    axes.axvline(x0, color=MARK, linewidth=0.8, linestyle=":")
    axes.set(xlim=(-4, 6), ylim=(0, 6), xlabel="measured mean x (units of \u03c3)", ylabel="true mean \u03bc",
             title=f"Gaussian, \u03c3 = 1, {CL:.0%}")
    axes.legend(loc="upper left")


def draw_poisson(axes, n0):
    mu = np.linspace(0, 15, 1501)
    n1, n2 = norvex.poisson_acceptance(mu, BACKGROUND, CL)
    # Each set of counts drawn as the unit-wide cells n - 1/2 to n + 1/2.
    axes.fill_betweenx(mu, n1 - 0.5, n2 + 0.5, color=BELT, step="post", label="acceptance sets")
    lower, upper = norvex.poisson_interval(n0, BACKGROUND, CL)
    axes.plot([n0, n0], [lower, upper], color=MARK, linewidth=3,
              label=f"n = {n0}: {lower:.2f} \u2264 \u03bc \u2264 {upper:.2f}")
    axes.axvline(n0, color=MARK, linewidth=0.8, linestyle=":")
    axes.set(xlim=(-0.5, 20.5), ylim=(0, 15), xlabel="observed count n", ylabel="signal mean \u03bc",
             title=f"Poisson, background b = {BACKGROUND:g}, {CL:.0%}")
    axes.xaxis.set_major_locator(matplotlib.ticker.MultipleLocator(2))
    axes.legend(loc="upper left")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", help="the PNG file to write")
    parser.add_argument("--x", type=float, default=1.2, help="the Gaussian measurement to mark (default 1.2)")
    parser.add_argument("--n", type=int, default=4, help="the count to mark (default 4)")
    options = parser.parse_args()

    figure, (gauss, poisson) = plt.subplots(1, 2, figsize=(11, 4.8), layout="constrained")
    draw_gauss(gauss, options.x)
    draw_poisson(poisson, options.n)
    figure.savefig(options.output, dpi=100, format="png")


if __name__ == "__main__":
    main()
