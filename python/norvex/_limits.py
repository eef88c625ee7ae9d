"""The expected limits of each method, as fcpoisson --expected gives
them."""

from __future__ import annotations

from norvex import _core
from norvex._options import choice, switch
from norvex._poisson import METHODS, _nuisance, _sideband, _with_estimates
from norvex._results import ExpectedLimits
from norvex._types import ArrayLike


@_with_estimates
def poisson_expected(b: ArrayLike | None = None, cl: ArrayLike = 0.9, method: str = "fc", fix: bool = True, *,
                     b_sigma: ArrayLike = 0, eff: ArrayLike = 1, eff_sigma: ArrayLike = 0,
                     nuisance: str = "gauss", ordering: str = "integrated", b_sideband: int | None = None,
                     tau: float | None = None) -> ExpectedLimits:
    """The expected upper limit of an experiment that expects background b
    and sees no signal: the distribution of the upper limit U(n) over
    n ~ Poisson(b) (with b_sigma, over the counts of the background
    integrated), as fcpoisson --expected prints it, bit for bit.

    b       expected background: from 0 to 1e7 (1e5 for "rw", whose belt
            is built anew for every count)
    cl      confidence level, strictly between 0 and 1
    method  "fc" (the default), "rw", "cls" or "bayes", as in
            poisson_interval
    fix     for "fc": whether the upper ends are the published ones
    {estimates}

    Returns ExpectedLimits(mean, minus2, minus1, median, plus1, plus2): the
    mean of U (for "fc", poisson_sensitivity), and the smallest limits
    whose cumulative probability reaches 2.275 %, 15.87 %, 50 %, 84.13 %
    and 97.725 %: the median and the edges of the one- and two-sigma bands.
    b, cl and the estimates broadcast together; each part is a float for
    numbers in, a float64 array otherwise. With an uncertainty the mean of
    "fc" is poisson_sensitivity's with the same estimates.

    >>> norvex.poisson_expected(3.0, method="bayes").median
    4.362388032876909
    """
    fix = switch("fix", fix)
    method = choice("method", method, METHODS)
    if method != "fc" and not fix:
        raise ValueError(f"fix=False changes Feldman-Cousins's upper ends, and method = {method!r} has no fix")
    b, sideband = _sideband("poisson_expected", b, b_sideband, tau)
    return ExpectedLimits._make(_core.poisson_expected(b, cl, fix, method,
                                                       *_nuisance(b_sigma, eff, eff_sigma, nuisance, ordering, sideband)))
