"""The paper's oscillation example, scanned: the critical values of
Delta chi^2 at Delta m^2 = 40 eV^2 against sin^2(2 theta), the map of
critical values over (sin^2(2 theta), Delta m^2), and the 90 % regions of
a null data set (the background alone) and of one with a signal.

    python3 scan.py [--toys-40 N] [--toys-map N] [--workers W] [--out DIR]

Writes scan_critical_40.png, scan_map.png and scan_regions.png, and the
numbers drawn as scan_critical_40.csv and scan_map.npz, into DIR (docs/
by default). With the defaults (100,000 toys a point at 40 eV^2, 10,000
on the map) it takes a few minutes on two cores.
"""

import argparse
import os
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import norvex  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model  # noqa: E402

# The amplitudes whose critical values at 40 eV^2 the text quotes, and
# more between them for the curve.
QUOTED = [0.0, 0.001, 0.003, 0.006, 0.01, 0.1, 1.0]
CURVE = sorted(set(QUOTED) | set(np.round(np.logspace(-3.5, 0, 15), 6)))

# The map: 25 amplitudes by 19 of the 603 nodes.
MAP_AMPLITUDES = np.logspace(-3, 0, 25)


def map_nodes(dm2):
    return np.unique(np.round(np.linspace(0, len(dm2) - 1, 19)).astype(int))


def signal_data(F, A, s, node):
    """A data set with signal: the expected counts at (s, node), rounded."""
    return np.round(F[0] + s * A[node])


def critical_at_40(F, A, node40, toys, workers, out):
    started = time.monotonic()
    result = norvex.fc_scan(F, A, F[0], CURVE, 0.9, nodes=[node40], toys=toys, seed=40, workers=workers)
    print(f"critical values at 40 eV^2: {time.monotonic() - started:.0f} s", file=sys.stderr)
    with open(os.path.join(out, "scan_critical_40.csv"), "w") as file:
        file.write("sin2_2theta,critical,critical_se\n")
        for s, c, e in zip(CURVE, result.critical[:, 0], result.critical_se[:, 0]):
            file.write(f"{s!r},{c!r},{e!r}\n")
    figure, axes = plt.subplots(figsize=(6, 4))
    shown = np.array(CURVE) > 0
    axes.errorbar(np.array(CURVE)[shown], result.critical[shown, 0], yerr=result.critical_se[shown, 0], fmt="o-",
                  ms=3, label=f"toys ({toys:,} a point)")
    axes.axhline(4.61, color="grey", ls="--", label="chi^2 table, 2 parameters: 4.61")
    axes.set_xscale("log")
    axes.set_xlabel("sin^2(2 theta)")
    axes.set_ylabel("critical Delta chi^2 at 90 %")
    axes.set_title("Delta m^2 = 40 eV^2")
    axes.legend()
    figure.tight_layout()
    figure.savefig(os.path.join(out, "scan_critical_40.png"), dpi=90)
    return result


def critical_map(F, A, dm2, toys, workers, out):
    nodes = map_nodes(dm2)
    started = time.monotonic()
    result = norvex.fc_scan(F, A, F[0], MAP_AMPLITUDES, 0.9, nodes=nodes, toys=toys, seed=1, workers=workers)
    print(f"map: {time.monotonic() - started:.0f} s", file=sys.stderr)
    np.savez(os.path.join(out, "scan_map.npz"), amplitudes=MAP_AMPLITUDES, dm2=dm2[nodes], nodes=nodes,
             critical=result.critical, critical_se=result.critical_se)
    figure, axes = plt.subplots(figsize=(6, 4.5))
    mesh = axes.pcolormesh(MAP_AMPLITUDES, dm2[nodes], result.critical.T, shading="nearest", cmap="viridis")
    figure.colorbar(mesh, label="critical Delta chi^2 at 90 %")
    axes.set_xscale("log")
    axes.set_yscale("log")
    axes.set_xlabel("sin^2(2 theta)")
    axes.set_ylabel("Delta m^2 (eV^2)")
    figure.tight_layout()
    figure.savefig(os.path.join(out, "scan_map.png"), dpi=90)
    return nodes, result


def regions(F, A, dm2, nodes, critical, out):
    node40 = model.node_of(40.0, dm2)
    data = {"null: the background alone": F[0],
            "signal: sin^2(2 theta) = 0.004 at 40 eV^2": signal_data(F, A, 0.004, node40)}
    figure, axes = plt.subplots(figsize=(6, 4.5))
    for (label, observed), colour in zip(data.items(), ("tab:blue", "tab:red")):
        stat = norvex.fc_scan(F, A, observed, MAP_AMPLITUDES, 0.9, nodes=nodes, toys=1).observed_stat
        # The region: observed statistic below the critical value.
        axes.contourf(MAP_AMPLITUDES, dm2[nodes], (stat - critical).T, levels=[-1e300, 0], colors=[colour],
                      alpha=0.35)
        axes.contour(MAP_AMPLITUDES, dm2[nodes], (stat - critical).T, levels=[0], colors=[colour])
        axes.plot([], [], color=colour, label=label)
    axes.set_xscale("log")
    axes.set_yscale("log")
    axes.set_xlabel("sin^2(2 theta)")
    axes.set_ylabel("Delta m^2 (eV^2)")
    axes.set_title("90 % confidence regions")
    axes.legend(loc="lower left", fontsize=8)
    figure.tight_layout()
    figure.savefig(os.path.join(out, "scan_regions.png"), dpi=90)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--toys-40", type=int, default=100000)
    parser.add_argument("--toys-map", type=int, default=10000)
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "docs"))
    options = parser.parse_args()
    F, A = model.scan_model()
    dm2 = model.dm2_nodes()
    critical_at_40(F, A, model.node_of(40.0, dm2), options.toys_40, options.workers, options.out)
    nodes, result = critical_map(F, A, dm2, options.toys_map, options.workers, options.out)
    regions(F, A, dm2, nodes, result.critical, options.out)


if __name__ == "__main__":
    main()
