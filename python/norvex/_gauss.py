"""The Gaussian model: intervals for a measured mean, and the acceptance
intervals that draw its belt."""

from __future__ import annotations

from norvex import _core
from norvex._results import AcceptanceInterval, Interval
from norvex._types import ArrayLike


def gauss_interval(x: ArrayLike, sigma: ArrayLike, cl: ArrayLike = 0.9) -> Interval:
    """The Feldman-Cousins confidence interval for the mean mu >= 0 of a
    Gaussian, from a measured x and its standard deviation sigma: the same
    ends as fcgauss prints, bit for bit.

    x      measured value: finite
    sigma  standard deviation of x: finite and > 0
    cl     confidence level, strictly between 0 and 1 (0.9 is 90 %)

    Each argument is a number, a list or an array of any shape; they
    broadcast together. Returns Interval(lower, upper): two floats for
    numbers, two float64 arrays of the broadcast shape otherwise.

    Raises ValueError for a value outside its domain, naming the argument,
    the element's index and its value, and for an x and sigma whose
    interval would end beyond the largest double (fcgauss refuses those
    too); TypeError for a value that is no number.

    >>> norvex.gauss_interval(1.2, 0.5)
    Interval(lower=0.43426545351790474, upper=2.0224268134757364)
    """
    return Interval._make(_core.gauss_interval(x, sigma, cl))


def gauss_acceptance(mu: ArrayLike, cl: ArrayLike = 0.9) -> AcceptanceInterval:
    """The acceptance interval of a true mean mu >= 0 of a Gaussian of
    standard deviation 1: the values x1 <= x <= x2 of highest likelihood
    ratio that hold probability cl. Drawn for every mu, they make the
    confidence belt; x1 is -inf at mu = 0, where every x < 0 belongs
    (below cl = 0.5 the interval there is [-q, 0], the limit of small mu).

    mu  true mean: finite and >= 0
    cl  confidence level, strictly between 0 and 1

    Arguments broadcast together, as in gauss_interval. Returns
    AcceptanceInterval(x1, x2).

    >>> norvex.gauss_acceptance(0.0)
    AcceptanceInterval(x1=-inf, x2=1.2815515655446006)
    """
    return AcceptanceInterval._make(_core.gauss_acceptance(mu, cl))
