"""The Poisson model: intervals for an observed count over a background
and an efficiency known or uncertain, the sensitivity, and the acceptance
sets of its belt.

Each function passes its arguments to the C++ loop of the same name in
_core, in the order that loop lists them: numeric arguments as given
(the loop reads, checks and broadcasts them), switches and options
through _options."""

from __future__ import annotations

import numbers

import numpy as np

from norvex import _core
from norvex._options import choice, switch
from norvex._results import AcceptanceSet, Interval
from norvex._types import ArrayLike, Result

# The methods of fcpoisson --method, in its order.
METHODS = ("fc", "rw", "cls", "bayes")

# fcpoisson's --nuisance and --ordering, the default first.
NUISANCE_PDFS = ("gauss", "lognormal")
ORDERINGS = ("integrated", "hill")

# The known-background model: what a call without uncertainties passes.
_KNOWN = {"b_sigma": 0, "eff": 1, "eff_sigma": 0, "nuisance": "gauss", "ordering": "integrated"}


# The uncertain estimates, as poisson_interval and poisson_sensitivity
# both describe them.
_ESTIMATES_DOC = """\
b_sigma  the background's standard deviation: 0 (the default, b
         known) or more, at most 10 b (any at b = 0)
    eff  the signal efficiency's estimate: from 1e-6 to 1e6, 1 by default
    eff_sigma  its standard deviation: 0 (the default, eff known) to 10 eff
    nuisance  how b and eff spread about their estimates: "gauss" (the
         default: truncated at 0 and renormalised) or "lognormal" (the
         log-normal of the given mean and standard deviation)
    ordering  "integrated" (the default: the ratio to q at its best mu)
         or "hill" (to the likelihood at the estimates); see
         docs/nuisance.md
    b_sideband  a background measured in a sideband instead of b and
         b_sigma (leave b out): the counts seen there, a whole number
         from 0 to 10000, b' ~ Gamma(b_sideband + 1, rate tau) integrated
         out; a number, not an array. None (the default): no sideband
    tau  the sideband's size over the signal region's, above 0, with
         (b_sideband + 1) / tau at most 1e4; a number. The coverage takes
         tau alone: b is the truth, and the sideband's count is drawn
         from Poisson(tau b); see docs/nuisance.md
"""


def _with_estimates(function):
    """The function, its docstring's {estimates} line written out."""
    if function.__doc__:  # python -OO strips docstrings
        function.__doc__ = function.__doc__.replace("    {estimates}\n", "    " + _ESTIMATES_DOC)
    return function


def _is_default(value, default):
    """A string equal to its default, or a number, a list or an array of
    numbers each equal to it: b_sigma=0 and b_sigma=[0, 0] alike."""
    if isinstance(default, str):
        return isinstance(value, str) and value == default
    if isinstance(value, numbers.Real):
        return not isinstance(value, bool) and value == default
    if isinstance(value, (str, bytes)) or np.ma.isMaskedArray(value):
        return False
    try:
        array = np.asarray(value)
    except (TypeError, ValueError):  # a ragged list
        return False
    return array.dtype.kind in "iuf" and bool(np.all(array == default))


def _nuisance(b_sigma, eff, eff_sigma, nuisance, ordering, sideband=(0, 0.0)):
    """The arguments of _core in its order, the options checked."""
    return (b_sigma, eff, eff_sigma, choice("nuisance", nuisance, NUISANCE_PDFS),
            choice("ordering", ordering, ORDERINGS), *sideband)


def _sideband(function, b, b_sideband, tau, truth=False):
    """b as _core takes it, and the sideband's count and tau ((0, 0.0):
    none). A sideband replaces b, save in the coverage, where b is the
    truth and the sideband's count is drawn (truth=True: tau alone)."""
    if truth:
        if b_sideband is not None:
            raise ValueError(f"{function}() draws the sideband's count from Poisson(tau b) about the true b: give tau "
                             f"without b_sideband")
        if tau is None:
            return b, (0, 0.0)
        return b, (0, _sideband_tau(tau))
    if b_sideband is None and tau is None:
        if b is None:
            raise TypeError(f"{function}() needs b, or b_sideband and tau")
        return b, (0, 0.0)
    if b_sideband is None or tau is None:
        raise TypeError(f"{function}(): b_sideband and tau go together, give both")
    if b is not None:
        raise ValueError(f"{function}(): b = {b!r} given with b_sideband, which measures the background: give one "
                         f"or the other")
    return 0, (_sideband_count(b_sideband), _sideband_tau(tau))


def _sideband_count(value):
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"b_sideband must be a whole number, not {type(value).__name__}")
    if not (0 <= value <= 10000 and float(value).is_integer()):
        raise ValueError(f"b_sideband = {value!r} is not a whole number from 0 to 10000")
    return int(value)


def _sideband_tau(value):
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"tau must be a number, not {type(value).__name__}")
    return float(value)


def _check_known_method(method, fix, given):
    """Another method than Feldman-Cousins's takes no uncertainty for the
    coverage, and no fix=False: ValueError naming what was given."""
    changed = [name for name, value in given.items() if not _is_default(value, _KNOWN[name])]
    if changed:
        raise ValueError(f"the coverage of method = {method!r} is for a known background and efficiency: it takes no "
                         f"{', '.join(changed)} (only Feldman-Cousins's, method = 'fc', integrates an uncertainty there)")
    _check_no_fix(method, fix)


def _check_no_fix(method, fix):
    """fix=False with another method than Feldman-Cousins's: ValueError."""
    if not fix:
        raise ValueError(f"fix=False changes Feldman-Cousins's upper ends, and method = {method!r} has no fix")


def _fix_asked(fix):
    """fix as the kernels take it: (fixed where nothing is uncertain,
    fixed with an uncertainty too). None, the default, fixes known
    estimates' upper ends alone, as published; True fixes them all."""
    if fix is None:
        return True, False
    fix = switch("fix", fix)
    return fix, fix


@_with_estimates
def poisson_interval(n: ArrayLike, b: ArrayLike | None = None, cl: ArrayLike = 0.9, fix: bool | None = None,
                     method: str = "fc", *, b_sigma: ArrayLike = 0, eff: ArrayLike = 1,
                     eff_sigma: ArrayLike = 0, nuisance: str = "gauss",
                     ordering: str = "integrated", b_sideband: int | None = None,
                     tau: float | None = None) -> Interval:
    """The Feldman-Cousins confidence interval for the signal mean mu >= 0
    of a count n ~ Poisson(eff mu + b), the background and the efficiency
    known or uncertain (Conrad et al.: the uncertainty integrated out), or
    another method's over a known background: the same ends as fcpoisson
    (--method, --b-sigma ...) prints, bit for bit.

    n    observed count: a whole number from 0 to 10000000 (3 and 3.0
         alike); to 10000 with an uncertainty
    b    expected background: from 0 to 1e7, any real; to 1e4 with an
         uncertainty
    cl   confidence level, strictly between 0 and 1 (0.9 is 90 %)
    fix  None (the default) or True: the upper end as published, the
         largest over every background from b to b + 1, so that a larger
         background never gives a larger upper limit; False: the raw upper
         end of the belt. Lower ends are the same either way. None, True
         or False only. Feldman-Cousins's alone: with another method,
         fix=False raises ValueError. With b_sigma or eff_sigma above 0
         the default gives raw ends (the fix has no published counterpart
         there); True fixes them too, the largest raw upper end over the
         background estimates from b to b + 1 with the spreads held
         (fcpoisson --fix; see docs/nuisance.md).
    method  "fc" (the default), "rw" (Roe-Woodroofe: the background
         conditioned on being at most n), "cls" (the CLs upper limit) or
         "bayes" (the flat-prior Bayesian upper limit); cls and bayes give
         lower end 0, with an uncertainty integrated into CLs's tails and
         taken as Bayes's prior (a Gaussian efficiency's raises
         ValueError: its posterior cannot be normalised). "rw" takes no
         b_sigma or eff_sigma (ValueError). See docs/limits.md.
    {estimates}

    n, b, cl, b_sigma, eff and eff_sigma are each a number, a list or an
    array of any shape; they broadcast together. Returns Interval(lower,
    upper): two floats for numbers, two float64 arrays of the broadcast
    shape otherwise. An interval with an uncertainty takes 5 to 50 ms.

    Raises ValueError for a value outside its domain, naming the argument,
    the element's index and its value; TypeError for a value that is no
    number (a bool included) and for a fix other than True or False.

    >>> norvex.poisson_interval(0, 3.0)
    Interval(lower=0.0, upper=1.078274105528933)
    >>> norvex.poisson_interval(4, 3.0, fix=False)
    Interval(lower=0.0, upper=5.59734968077987)
    >>> norvex.poisson_interval(2, 3.0, method="cls")
    Interval(lower=0.0, upper=3.522751870932619)
    """
    fix, fix_uncertain = _fix_asked(fix)
    method = choice("method", method, METHODS)
    b, sideband = _sideband("poisson_interval", b, b_sideband, tau)
    given = {"b_sigma": b_sigma, "eff": eff, "eff_sigma": eff_sigma, "nuisance": nuisance, "ordering": ordering}
    uncertainties = _nuisance(**given, sideband=sideband)
    if method == "fc":
        return Interval._make(_core.poisson_interval(n, b, cl, fix, fix_uncertain, *uncertainties))
    _check_no_fix(method, fix)
    return Interval._make(_core.poisson_method_interval(n, b, cl, fix, method, *uncertainties))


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


@_with_estimates
def poisson_coverage(b: ArrayLike, mu: ArrayLike, cl: ArrayLike = 0.9, fix: bool = True,
                     method: str = "fc", *, b_sigma: ArrayLike = 0, eff: ArrayLike = 1,
                     eff_sigma: ArrayLike = 0, nuisance: str = "gauss",
                     ordering: str = "integrated", b_sideband: None = None,
                     tau: float | None = None) -> Result:
    """The coverage C(mu) of the intervals at background b: the probability
    P(n | mu + b) summed over the counts n whose interval [lower, upper]
    holds mu, as fcpoisson --coverage --mu prints it, bit for bit. By
    construction C(mu) >= cl for Feldman-Cousins's intervals (and CLs's and
    Bayes's, which over-cover); Roe-Woodroofe's can fall below it.

    b    expected background: from 0 to 1e7; to 1e4 with an uncertainty
    mu   true signal mean: from 0 to 1e7
    cl   confidence level, strictly between 0 and 1
    fix  whether the intervals are the published ones (True) or the raw
         ones (False), as in poisson_interval
    method  whose intervals: "fc" (the default), "rw", "cls" or "bayes",
         as in poisson_interval (fcpoisson --coverage --method); the others
         take none of the arguments below
    {estimates}

    With b_sigma or eff_sigma above 0 b and eff are the truth, n ~
    Poisson(eff mu + b), and the experiment's estimates are drawn from the
    stated pdfs about the truth: an integral over the estimates, good to
    about 1e-5, of a second (b = 3 +- 1) to half a minute (b = 20 +- 5)
    each for one; for both, the efficiency's by an adaptive rule, good to
    about 1e-4, a minute or more each (see docs/nuisance.md); refused
    (ValueError) past a mean count eff mu + b of 50. The ends are raw with
    an uncertainty whatever fix says. With both 0, a known eff gives the
    coverage at eff mu.

    Arguments broadcast together; numbers give a float, arrays a float64
    array. A mean whose coverage needs the intervals of more than 20000
    counts (b + mu beyond about 4.7e5 at b = mu) raises ValueError, as
    fcpoisson refuses it: the work grows with the square of their number.
    Many means at one background are fastest along the last axis, where
    the intervals are made once for them.

    >>> norvex.poisson_coverage(3.0, [0.0, 1.0, 2.5])
    array([0.91608206, 0.94886638, 0.91965852])
    """
    fix = switch("fix", fix)
    method = choice("method", method, METHODS)
    given = {"b_sigma": b_sigma, "eff": eff, "eff_sigma": eff_sigma, "nuisance": nuisance, "ordering": ordering}
    b, sideband = _sideband("poisson_coverage", b, b_sideband, tau, truth=True)
    if sideband[1] and method != "fc":
        raise ValueError(f"the coverage with a sideband is Feldman-Cousins's alone, not method = {method!r}")
    uncertainties = _nuisance(**given, sideband=sideband)
    if method != "fc":
        _check_known_method(method, fix, given)
    return _core.poisson_coverage(b, mu, cl, fix, method, *uncertainties)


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


@_with_estimates
def poisson_sensitivity(b: ArrayLike | None = None, cl: ArrayLike = 0.9, fix: bool | None = None, *,
                        b_sigma: ArrayLike = 0, eff: ArrayLike = 1, eff_sigma: ArrayLike = 0,
                        nuisance: str = "gauss", ordering: str = "integrated", b_sideband: int | None = None,
                        tau: float | None = None) -> Result:
    """The average upper limit that an experiment expecting background b
    and no signal would report: the sum over n of q(n | 0) times the upper
    end of the interval for n, q being P(n | b) with b and eff known and
    the probability with their uncertainties integrated out otherwise, as
    fcpoisson --sensitivity computes it.

    b    expected background: from 0 to 1e7; to 1e4 with an uncertainty
    cl   confidence level, strictly between 0 and 1
    fix  whether the upper ends summed are the published ones (None, the
         default, or True) or the raw ones (False), as in
         poisson_interval: with an uncertainty raw by default, fixed with
         True
    {estimates}

    b, cl, b_sigma, eff and eff_sigma broadcast together; numbers give a
    float, arrays a float64 array. Each value sums thousands of intervals
    at large b: about 1.4 s at b = 1e7; with an uncertainty, one interval
    for each count b's spread reaches.

    >>> norvex.poisson_sensitivity(3.0)
    4.421045348987008
    """
    fix, fix_uncertain = _fix_asked(fix)
    b, sideband = _sideband("poisson_sensitivity", b, b_sideband, tau)
    return _core.poisson_sensitivity(b, cl, fix, fix_uncertain,
                                     *_nuisance(b_sigma, eff, eff_sigma, nuisance, ordering, sideband))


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
