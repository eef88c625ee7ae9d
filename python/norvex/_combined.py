"""Several channels counting one shared signal: their exact
Feldman-Cousins interval, as fccombine computes it."""

import math
import numbers

import numpy as np

from norvex import _core
from norvex._options import choice
from norvex._results import Interval
from norvex._types import ArrayLike, Result


def _per_channel(name, value, channels):
    """value as one float per channel: a scalar for every channel, or a 1-D
    sequence of one per channel."""
    array = np.asarray(value)
    if array.dtype == object or not (np.issubdtype(array.dtype, np.number) or array.dtype == bool):
        raise TypeError(f"{name} must be numbers, one per channel or one for all")
    if array.ndim == 0:
        return [float(array)] * channels
    if array.ndim != 1:
        raise ValueError(f"{name} must be a number or a 1-D sequence over the channels, not of shape {array.shape}")
    if len(array) != channels:
        raise ValueError(f"{name} has {len(array)} values for {channels} channels")
    return [float(v) for v in array]


def _channel_count(*values):
    """The number of channels: the length of the first sequence given, or 1."""
    for value in values:
        array = np.asarray(value)
        if array.ndim >= 1:
            return len(array)
    return 1


def _refuse(i, what):
    raise ValueError(f"channel {i + 1}: {what}")


def _check_channel(i, n, b, w, b_sigma, w_sigma):
    if not math.isfinite(n):
        _refuse(i, f"count {n!r} is not a finite number")
    if n < 0:
        _refuse(i, f"count {n!r} is negative")
    if n != math.floor(n):
        _refuse(i, f"count {n!r} is not a whole number")
    if not math.isfinite(b):
        _refuse(i, f"background {b!r} is not a finite number")
    if b < 0:
        _refuse(i, f"background {b!r} is negative")
    if not math.isfinite(w):
        _refuse(i, f"yield {w!r} is not a finite number")
    if w <= 0:
        _refuse(i, f"yield {w!r} is not above 0")
    for name, sigma in (("b_sigma", b_sigma), ("w_sigma", w_sigma)):
        if not math.isfinite(sigma):
            _refuse(i, f"{name} {sigma!r} is not a finite number")
        if sigma < 0:
            _refuse(i, f"{name} {sigma!r} is negative")


def combined_interval(n: ArrayLike, b: ArrayLike, w: ArrayLike = 1.0, cl: float = 0.9, method: str = "fc", *,
                      b_sigma: ArrayLike = 0.0, w_sigma: ArrayLike = 0.0, shared_sigma: float = 0.0,
                      nuisance: str = "gauss") -> Interval:
    """The exact Feldman-Cousins interval for one signal mu >= 0 counted in
    several channels, channel i counting n_i ~ Poisson(w_i mu + b_i): the
    ordering is the likelihood ratio over the whole count space, and the
    ends are raw (the single count's fix has no published counterpart
    here). Bit for bit fccombine's, for each method.

    n             the observed counts, one per channel
    b             the expected backgrounds, >= 0
    w             the signal yields per unit mu, > 0 (1 for every channel)
    cl            the confidence level, one number strictly between 0 and 1
    method        "fc"; "cls" for the CLs upper limit with
                  q = -2 ln [P(n | mu) / P(n | 0)]; or "bayes" for the
                  flat-prior upper limit on the product likelihood
    b_sigma       each background's standard deviation, absolute (0: known)
    w_sigma       each yield's standard deviation, absolute (0: known)
    shared_sigma  one relative standard deviation shared by every yield (a
                  luminosity), integrated outside the channels' own terms
    nuisance      "gauss" (truncated at 0) or "lognormal", how every
                  uncertain quantity spreads

    n, b, w and the sigmas are 1-D sequences over the channels; a number
    stands for every channel. A bad value raises ValueError naming the
    channel (from 1). Returns Interval(lower, upper). Ctrl+C stops it with
    KeyboardInterrupt.

    >>> norvex.combined_interval([2, 3], [0.5, 3])
    Interval(lower=0.11449865246950165, upper=3.420039295548303)
    """
    method = choice("method", method, ("fc", "cls", "bayes"))
    choice("nuisance", nuisance, ("gauss", "lognormal"))
    if isinstance(cl, bool) or not isinstance(cl, numbers.Real):
        raise TypeError("cl must be one number")
    if not 0 < cl < 1:
        raise ValueError(f"cl = {cl!r} is not strictly between 0 and 1")
    if isinstance(shared_sigma, bool) or not isinstance(shared_sigma, numbers.Real) or not math.isfinite(shared_sigma) \
            or shared_sigma < 0:
        raise ValueError(f"shared_sigma = {shared_sigma!r} is not a finite number >= 0")
    if shared_sigma > 10:
        raise ValueError(f"shared_sigma = {shared_sigma!r} is above 10")
    counts = np.asarray(n)
    channels = 1 if counts.ndim == 0 else len(counts)
    if channels == 0:
        raise ValueError("no channels")
    columns = [_per_channel(name, value, channels)
               for name, value in (("n", n), ("b", b), ("w", w), ("b_sigma", b_sigma), ("w_sigma", w_sigma))]
    for i, values in enumerate(zip(*columns)):
        _check_channel(i, *values)
    lower, upper = _core.combined_interval(columns[0], columns[1], columns[2], float(cl), method, columns[3],
                                           columns[4], float(shared_sigma) + 0.0, nuisance)
    return Interval(lower, upper)


def combined_coverage(b: ArrayLike, mu: ArrayLike, w: ArrayLike = 1.0, cl: float = 0.9) -> Result:
    """The exact coverage of the combined Feldman-Cousins intervals at each
    true mu, for known backgrounds and yields: the probability that the
    interval of the counts drawn, n_i ~ Poisson(w_i mu + b_i), holds mu. As
    fccombine --coverage --mu computes it, bit for bit.

    b   the expected backgrounds, one per channel (a number for every channel)
    mu  the true means, >= 0: a number or an array of any shape
    w   the signal yields per unit mu, > 0
    cl  the confidence level, one number strictly between 0 and 1

    Every interval that can matter up to the largest mu is solved once:
    seconds for two channels over a few units of mu. Returns a float for a
    number mu, a float64 array of mu's shape otherwise. Ctrl+C stops it with
    KeyboardInterrupt.

    >>> norvex.combined_coverage([1.0, 2.0], 0.0)
    0.9105501614833782
    """
    if isinstance(cl, bool) or not isinstance(cl, numbers.Real):
        raise TypeError("cl must be one number")
    if not 0 < cl < 1:
        raise ValueError(f"cl = {cl!r} is not strictly between 0 and 1")
    means = np.asarray(mu)
    if means.dtype == object or not np.issubdtype(means.dtype, np.number):
        raise TypeError("mu must be numbers")
    means = means.astype(float)
    if means.size == 0:
        return np.zeros(means.shape)
    if not np.all(np.isfinite(means)) or np.any(means < 0):
        bad = means.ravel()[np.flatnonzero(~(np.isfinite(means.ravel()) & (means.ravel() >= 0)))[0]]
        raise ValueError(f"mu = {bad!r} is not a finite number >= 0")
    channels = _channel_count(b, w)
    columns = [_per_channel(name, value, channels) for name, value in (("b", b), ("w", w))]
    for i, (bi, wi) in enumerate(zip(*columns)):
        _check_channel(i, 0.0, bi, wi, 0.0, 0.0)
    values = np.array(_core.combined_coverage(columns[0], columns[1], means.ravel().tolist(), float(cl)))
    return float(values[0]) if means.ndim == 0 else values.reshape(means.shape)
