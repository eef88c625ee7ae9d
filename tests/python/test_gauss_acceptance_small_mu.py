"""gauss_acceptance for a tiny mu > 0, subnormals included, at every level:
the interval holds cl to 1e-12, and its ends have the same likelihood
ratio, checked exactly in fractions from the doubles returned. Below 50 %
a tiny mu's interval tends to the limit at mu = 0, [-q, 0]."""

import math
import sys
from fractions import Fraction

import numpy as np
import pytest

import norvex

TINY = 5e-324
MEANS = [TINY, 3 * TINY, 1e-320, 1e-310, sys.float_info.min, 1e-300, 1e-100, 1e-50, 1e-30, 1e-20, 1e-12, 1e-6,
         0.01, 0.5, 1.0, 1.5]
LEVELS = [1e-9, 0.01, 0.3, 0.5, 0.6826894921370859, 0.9, 0.99, 1 - 1e-9]


def lower_tail(t):
    return 0.5 * math.erfc(-t / math.sqrt(2))


def minus_log_ratio(x, mu):
    """-log R(x) for the true mean mu, exactly."""
    x, mu = Fraction(x), Fraction(mu)
    return mu * mu / 2 - x * mu if x < 0 else (x - mu) ** 2 / 2


def rounding_of(x, mu):
    """How far -log R moves when x is rounded to a double."""
    slope = Fraction(mu) if x < 0 else abs(Fraction(x) - Fraction(mu))
    return 2 * slope * Fraction(math.ulp(x))


def check(mu, cl, x1, x2):
    left_out = (0.0 if math.isinf(x1) else lower_tail(x1 - mu)) + lower_tail(mu - x2)
    assert left_out == pytest.approx(1 - cl, abs=1e-12), (mu, cl, x1, x2)
    if math.isinf(x1):
        # Only where the exact end lies beyond the largest double.
        assert minus_log_ratio(x2, mu) / Fraction(mu) - Fraction(mu) / 2 > Fraction(sys.float_info.max)
        return
    lower, upper = minus_log_ratio(x1, mu), minus_log_ratio(x2, mu)
    assert abs(lower - upper) <= Fraction(1, 10**12) * upper + rounding_of(x1, mu) + rounding_of(x2, mu), \
        (mu, cl, x1, x2)


@pytest.mark.parametrize("cl", LEVELS)
def test_each_tiny_mean_holds_the_level_with_equal_ratios(cl):
    for mu in MEANS:
        x1, x2 = norvex.gauss_acceptance(mu, cl)
        check(mu, cl, x1, x2)


def test_an_array_of_tiny_means_as_each_alone():
    mus = np.array(MEANS)
    for cl in LEVELS:
        x1s, x2s = norvex.gauss_acceptance(mus, cl)
        for mu, x1, x2 in zip(MEANS, x1s, x2s):
            assert (x1, x2) == norvex.gauss_acceptance(mu, cl)
            check(mu, cl, float(x1), float(x2))


# The cases the fault was found on: at 30 % the limit is [-0.8416, 0].
@pytest.mark.parametrize("mu", [1e-50, 1e-30, 1e-20, TINY])
def test_below_half_a_tiny_mean_is_near_the_limit_at_zero(mu):
    limit_x1, limit_x2 = norvex.gauss_acceptance(0.0, 0.3)
    assert lower_tail(limit_x1) == pytest.approx(0.2, abs=1e-15)
    assert limit_x2 == 0
    x1, x2 = norvex.gauss_acceptance(mu, 0.3)
    assert x1 == pytest.approx(limit_x1, abs=1e-9)
    assert 0 < x2 < 1e-9
