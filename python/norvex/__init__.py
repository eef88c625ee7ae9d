"""Exact Feldman-Cousins confidence intervals on numpy arrays.

The same computations as the command-line tools fcgauss and fcpoisson,
bit for bit, applied element by element in C++:

  gauss_interval(x, sigma, cl=0.9)         -> Interval(lower, upper)
  gauss_acceptance(mu, cl=0.9)             -> AcceptanceInterval(x1, x2)
  poisson_interval(n, b, cl=0.9, fix=None, method="fc", *, b_sigma=0, eff=1,
                   eff_sigma=0, nuisance="gauss", ordering="integrated") -> Interval(lower, upper)
  poisson_table(n, b, cl=0.9, fix=True)    -> Interval of len(n) x len(b) arrays
  poisson_sensitivity(b, cl=0.9, fix=None, *, b_sigma=0, eff=1, eff_sigma=0,
                      nuisance="gauss", ordering="integrated") -> the average upper limit
  poisson_coverage(b, mu, cl=0.9, fix=True, method="fc", *, b_sigma=0, eff=1,
                   eff_sigma=0, nuisance="gauss", ordering="integrated") -> the coverage at mu
  poisson_acceptance(mu, b, cl=0.9)        -> AcceptanceSet(n1, n2)
  poisson_expected(b, cl=0.9, method="fc", fix=True) -> ExpectedLimits(mean, minus2, ..., plus2)
  combined_interval(n, b, w=1.0, cl=0.9, method="fc") -> Interval(lower, upper) of one signal in several channels
  combined_coverage(b, mu, w=1.0, cl=0.9)  -> the coverage of those intervals at mu
  fc_scan(F, A, observed, amplitudes, cl=0.9, *, nodes=None, s_max=1.0, toys=10000, seed=0,
          workers=1, client=None, checkpoint=None) -> ScanResult: the critical values of a
          binned fit over nodes and an amplitude, from pseudo-experiments (docs/scan.md)

method is one of "fc", "rw" (Roe-Woodroofe), "cls" and "bayes";
nuisance is "gauss" or "lognormal", ordering "integrated" or "hill".

Every numeric argument is a number, a list or an array of any shape, and
they broadcast together as numpy's do. Numbers give floats; arrays give
float64 arrays of the broadcast shape. A value outside an argument's
domain raises ValueError naming the argument, the element and its value;
a value that is no number, TypeError. Ctrl+C stops a call between two
elements with KeyboardInterrupt.
"""

try:
    import numpy as _numpy  # noqa: F401
except ImportError as missing:
    raise ImportError("norvex needs numpy, which this interpreter does not have: on Debian apt-get install "
                      "python3-numpy, and make a virtual environment with --system-site-packages") from missing

from norvex._core import version as __version__
from norvex._combined import combined_coverage, combined_interval
from norvex._gauss import gauss_acceptance, gauss_interval
from norvex._limits import poisson_expected
from norvex._poisson import (poisson_acceptance, poisson_coverage, poisson_interval, poisson_sensitivity,
                             poisson_table)
from norvex._results import AcceptanceInterval, AcceptanceSet, ExpectedLimits, Interval
from norvex._scan import BestFit, ScanResult, fc_scan

__all__ = [
    "gauss_interval", "gauss_acceptance", "poisson_interval", "poisson_table", "poisson_sensitivity",
    "poisson_coverage", "poisson_acceptance", "poisson_expected", "combined_interval",
    "combined_coverage",
    "Interval", "AcceptanceInterval", "AcceptanceSet", "ExpectedLimits", "fc_scan", "ScanResult", "BestFit",
]
