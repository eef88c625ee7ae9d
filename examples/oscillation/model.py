"""The neutrino-oscillation toy of Feldman and Cousins's paper as a scan
model: expected counts F + s A in five energy bins at each Delta m^2 node,
with s = sin^2(2 theta).

    P(nu_mu -> nu_e) = sin^2(2 theta) sin^2(1.27 dm2 L / E)

L uniform in 0.6-1.0 km, E uniform within bins of 10-60 GeV, 100
background events a bin, and the signal in a bin 1e4 sin^2(2 theta)
<sin^2(1.27 dm2 L / E)>, so that <P> = 0.01 gives 100 events.

Run it to write oscillation.npz, the input of fcscan.
"""

import sys

import numpy as np

EDGES = np.linspace(10.0, 60.0, 6)  # GeV
L_RANGE = (0.6, 1.0)  # km
BACKGROUND = 100.0
EXPOSURE = 1e4  # events a bin for <P> = 1

# The paper's grid: 600 log-spaced Delta m^2 over 0.01-1e4 eV^2, and the
# three values it draws exactly.
SPECIAL_DM2 = (5.0, 40.0, 1000.0)


def dm2_nodes():
    """The 603 Delta m^2 nodes in increasing order."""
    return np.sort(np.concatenate([np.logspace(-2, 4, 600), SPECIAL_DM2]))


def node_of(dm2, nodes):
    """The index of the node equal to dm2."""
    index = int(np.argmin(np.abs(nodes - dm2)))
    if nodes[index] != dm2:
        raise ValueError(f"{dm2} is no node")
    return index


def mean_oscillation(dm2, e_low, e_high, pieces=200, order=20):
    """<sin^2(1.27 dm2 L / E)> over L uniform in L_RANGE and E uniform in
    [e_low, e_high]: the L average in closed form, the E average by
    Gauss-Legendre quadrature of `order` points on each of `pieces` equal
    pieces of the bin (the fastest phase here, 1.27e4 rad over a bin, turns
    about a radian a piece, where 20 points are exact to double precision)."""
    l1, l2 = L_RANGE
    x, w = np.polynomial.legendre.leggauss(order)
    edges = np.linspace(e_low, e_high, pieces + 1)
    half = 0.5 * np.diff(edges)[:, None]
    energy = (half * x + 0.5 * (edges[1:] + edges[:-1])[:, None]).reshape(-1)
    weight = (half * w).reshape(-1) / (e_high - e_low)
    c = 1.27 * np.asarray(dm2, dtype=float)[..., None] / energy  # phase per km
    # <sin^2(c L)>_L = 1/2 - [sin(2 c l2) - sin(2 c l1)] / (4 c (l2 - l1))
    over_l = 0.5 - (np.sin(2 * c * l2) - np.sin(2 * c * l1)) / (4 * c * (l2 - l1))
    return (over_l * weight).sum(axis=-1)


def scan_model(dm2=None):
    """F (1 x 5: the background, shared by every node) and A (nodes x 5)."""
    dm2 = dm2_nodes() if dm2 is None else np.asarray(dm2, dtype=float)
    A = np.stack([EXPOSURE * mean_oscillation(dm2, lo, hi) for lo, hi in zip(EDGES[:-1], EDGES[1:])], axis=-1)
    F = np.full((1, len(EDGES) - 1), BACKGROUND)
    return F, A


def main(path="oscillation.npz"):
    F, A = scan_model()
    # The null data set: the background's expectation itself.
    observed = np.full(len(EDGES) - 1, BACKGROUND)
    np.savez(path, F=F, A=A, observed=observed, amplitudes=np.array([0.0, 0.001, 0.01, 0.1, 1.0]),
             nodes=np.array([node_of(40.0, dm2_nodes())]), s_max=1.0, toys=2000, seed=1, cl=0.9)
    print(f"wrote {path}: {A.shape[0]} nodes x {A.shape[1]} bins")


if __name__ == "__main__":
    main(*sys.argv[1:])
