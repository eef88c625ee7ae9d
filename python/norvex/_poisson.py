"""The Poisson model: intervals for an observed count over a known
background, the sensitivity, and the acceptance sets of its belt.

Each function passes its arguments to the C++ loop of the same name in
_core, in the order that loop lists them: numeric arguments as given
(the loop reads, checks and broadcasts them), switches and options
through _options."""

from __future__ import annotations

import numpy as np

from norvex import _core
from norvex._options import switch
from norvex._results import AcceptanceSet, Interval
from norvex._types import ArrayLike, Result


def poisson_interval(n: ArrayLike, b: ArrayLike, cl: ArrayLike = 0.9, fix: bool = True) -> Interval:
    """The Feldman-Cousins confidence interval for the signal mean mu >= 0
    of a count n ~ Poisson(mu + b) over a known background b: the same
    ends as fcpoisson prints, bit for bit.

    n    observed count: a whole number from 0 to 10000000 (3 and 3.0 alike)
    b    expected background: from 0 to 1e7, any real
    cl   confidence level, strictly between 0 and 1 (0.9 is 90 %)
    fix  True (the default): the upper end as published, the largest over
         every background from b to b + 1, so that a larger background
         never gives a larger upper limit; False: the raw upper end of the
         belt. Lower ends are the same either way. True or False only.

    n, b and cl are each a number, a list or an array of any shape; they
    broadcast together. Returns Interval(lower, upper): two floats for
    numbers, two float64 arrays of the broadcast shape otherwise.

    Raises ValueError for a value outside its domain, naming the argument,
    the element's index and its value; TypeError for a value that is no
    number (a bool included) and for a fix other than True or False.

    >>> norvex.poisson_interval(0, 3.0)
    Interval(lower=0.0, upper=1.078274105528933)
    >>> norvex.poisson_interval(4, 3.0, fix=False)
    Interval(lower=0.0, upper=5.59734968077987)
    """
    return Interval._make(_core.poisson_interval(n, b, cl, switch("fix", fix)))


def poisson_table(n: ArrayLike, b: ArrayLike, cl: float = 0.9, fix: bool = True) -> Interval:
    """The intervals of every count in n at every background in b, a row
    per count and a column per background, as the paper's tables lay them
    out: the same doubles as fcpoisson --table --format csv prints, bit for
    bit (there a row per pair, in the same order).

    n    the counts: a number, a list or a 1-D array of whole numbers
         from 0 to 10000000
    b    the backgrounds: a number, a list or a 1-D array, from 0 to 1e7
    cl   one confidence level, strictly between 0 and 1
    fix  as in poisson_interval

    Returns Interval(lower, upper), two float64 arrays of shape
    (len(n), len(b)); a number counts as a list of one.

    >>> norvex.poisson_table([0, 1, 2], [0.0, 3.0], fix=True).upper
    array([[2.43591509, 1.07827411],
           [4.35740915, 1.87710162],
           [5.91048671, 3.03596617]])
    """
    return Interval._make(_core.poisson_table(_row("n", n), _row("b", b), _one_level(cl), switch("fix", fix)))


def poisson_coverage(b: ArrayLike, mu: ArrayLike, cl: ArrayLike = 0.9, fix: bool = True) -> Result:
    """The coverage C(mu) of the intervals at background b: the probability
    P(n | mu + b) summed over the counts n whose interval [lower, upper]
    holds mu, as fcpoisson --coverage --mu prints it, bit for bit. By
    construction C(mu) >= cl.

    b    expected background: from 0 to 1e7
    mu   true signal mean: from 0 to 1e7
    cl   confidence level, strictly between 0 and 1
    fix  whether the intervals are the published ones (True) or the raw
         ones (False), as in poisson_interval

    Arguments broadcast together; numbers give a float, arrays a float64
    array. A mean whose coverage needs the intervals of more than 20000
    counts (b + mu beyond about 4.7e5 at b = mu) raises ValueError, as
    fcpoisson refuses it: the work grows with the square of their number.
    Many means at one background are fastest along the last axis, where
    the intervals are made once for them.

    >>> norvex.poisson_coverage(3.0, [0.0, 1.0, 2.5])
    array([0.91608206, 0.94886638, 0.91965852])
    """
    return _core.poisson_coverage(b, mu, cl, switch("fix", fix))


def _row(name, value):
    """A table's counts or backgrounds: one axis, a number being one of them."""
    dimensions = np.ndim(value)
    if dimensions > 1:
        raise ValueError(f"{name} of a table is a list or a 1-D array, not an array of {dimensions} dimensions")
    return [value] if dimensions == 0 else value


def _one_level(cl):
    if np.ndim(cl) != 0:
        raise ValueError("cl of a table is one level, not a list: a table per level, as fcpoisson prints them")
    return cl


def poisson_sensitivity(b: ArrayLike, cl: ArrayLike = 0.9, fix: bool = True) -> Result:
    """The average upper limit that an experiment expecting background b
    and no signal would report: the sum over n of P(n | b) times the upper
    end of the interval for n, as fcpoisson --sensitivity computes it.

    b    expected background: from 0 to 1e7
    cl   confidence level, strictly between 0 and 1
    fix  whether the upper ends summed are the published ones (True) or
         the raw ones (False), as in poisson_interval

    b and cl broadcast together; numbers give a float, arrays a float64
    array. Each value sums thousands of intervals at large b: about 1.4 s
    at b = 1e7.

    >>> norvex.poisson_sensitivity(3.0)
    4.421045348987008
    """
    return _core.poisson_sensitivity(b, cl, switch("fix", fix))


def poisson_acceptance(mu: ArrayLike, b: ArrayLike, cl: ArrayLike = 0.9) -> AcceptanceSet:
    """The acceptance set of a true signal mean mu >= 0 over a background
    b: the counts n1 <= n <= n2, taken in decreasing likelihood ratio until
    they hold probability cl. Drawn for every mu, they make the confidence
    belt. The counts come back as floats (whole numbers), like every
    result.

    mu  true signal mean: from 0 to 1e7
    b   expected background: from 0 to 1e7
    cl  confidence level, strictly between 0 and 1

    Arguments broadcast together, as in poisson_interval. Returns
    AcceptanceSet(n1, n2).

    >>> norvex.poisson_acceptance(1.0, 3.0)
    AcceptanceSet(n1=1.0, n2=7.0)
    """
    return AcceptanceSet._make(_core.poisson_acceptance(mu, b, cl))
