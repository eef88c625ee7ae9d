"""norvex.combined_interval: fccombine's ends bit for bit, its refusals
naming the channel."""

import numpy as np
import pytest

import norvex
from conftest import run_csv, same_double


@pytest.mark.parametrize("method", ["fc", "cls", "bayes"])
@pytest.mark.parametrize("channels, cl", [
    ([(2, 0.5, 1.0), (3, 3.0, 1.0)], 0.9),
    ([(0, 0.5, 1.0), (0, 3.0, 1.0)], 0.9),
    ([(0, 2.0, 1.0), (0, 1.0, 2.0)], 0.95),
    ([(4, 1.0, 0.5), (1, 2.5, 2.0), (0, 0.3, 1.0)], 0.68),
    ([(7, 2.5, 1.0)], 0.99),
])
def test_equals_fccombine_bit_for_bit(fccombine, channels, cl, method):
    rows, status, err = run_csv([fccombine, "--format", "csv", "--method", method, "--cl", repr(cl)] +
                                [",".join(map(repr, c)) for c in channels])
    assert status == 0, err
    n, b, w = (list(column) for column in zip(*channels))
    result = norvex.combined_interval(n, b, w, cl, method)
    assert isinstance(result, norvex.Interval)
    assert same_double(result.lower, float(rows[0]["lower"]))
    assert same_double(result.upper, float(rows[0]["upper"]))


@pytest.mark.parametrize("method", ["fc", "cls", "bayes"])
@pytest.mark.parametrize("channels, shared, nuisance", [
    ([(2, 0.5, 1.0, 0.1, 0.1), (3, 3.0, 1.0, 0.6, 0.0)], 0.05, "gauss"),
    ([(1, 2.0, 1.0, 0.4, 0.0), (0, 1.0, 2.0, 0.0, 0.2)], 0.0, "lognormal"),
    ([(3, 1.5, 2.0, 0.3, 0.0)], 0.2, "lognormal"),
])
def test_uncertain_equals_fccombine_bit_for_bit(fccombine, channels, shared, nuisance, method):
    rows, status, err = run_csv([fccombine, "--format", "csv", "--method", method, "--shared-sigma", repr(shared),
                                 "--nuisance", nuisance] + [",".join(map(repr, c)) for c in channels])
    n, b, w, b_sigma, w_sigma = (list(column) for column in zip(*channels))
    arguments = dict(b_sigma=b_sigma, w_sigma=w_sigma, shared_sigma=shared, nuisance=nuisance)
    if method == "bayes" and nuisance == "gauss" and shared > 0:
        # a truncated Gaussian on every yield: refused alike
        assert status == 1
        with pytest.raises(ValueError) as raised:
            norvex.combined_interval(n, b, w, 0.9, method, **arguments)
        assert err == f"fccombine: {raised.value}\n"
        return
    assert status == 0, err
    assert rows[0]["nuisance"] == nuisance
    result = norvex.combined_interval(n, b, w, 0.9, method, **arguments)
    assert same_double(result.lower, float(rows[0]["lower"]))
    assert same_double(result.upper, float(rows[0]["upper"]))


def test_cls_with_a_background_of_zero_is_the_limit_of_small_ones():
    # the closed-form corners answer b = 1e-9; b = 0 is summed cell by cell
    zero = norvex.combined_interval([2, 3], [0.5, 0.0], method="cls")
    small = norvex.combined_interval([2, 3], [0.5, 1e-30], method="cls")
    assert zero.upper == pytest.approx(small.upper, abs=1e-6)
    none_seen = norvex.combined_interval([2, 0], [0.5, 0.0], method="cls")
    assert none_seen.upper == pytest.approx(norvex.combined_interval([2, 0], [0.5, 1e-30], method="cls").upper, abs=1e-6)
    assert none_seen.upper < zero.upper


def test_a_number_stands_for_every_channel():
    assert norvex.combined_interval([2, 3], 1.5, 1) == norvex.combined_interval(np.array([2, 3]), [1.5, 1.5], [1.0, 1.0])
    # one channel: the single count's raw interval
    single = norvex.poisson_interval(3, 3.0, 0.9, fix=False)
    combined = norvex.combined_interval(3, 3.0)
    assert combined.lower == pytest.approx(single.lower, abs=1e-9)
    assert combined.upper == pytest.approx(single.upper, abs=1e-9)


@pytest.mark.parametrize("arguments, error, message", [
    (dict(n=[1, -1], b=1), ValueError, "channel 2: count -1.0 is negative"),
    (dict(n=[1, 2.5], b=1), ValueError, "channel 2: count 2.5 is not a whole number"),
    (dict(n=[1, 1, 1], b=[1, 1, -0.5]), ValueError, "channel 3: background -0.5 is negative"),
    (dict(n=[1, 1], b=[np.inf, 1]), ValueError, "channel 1: background inf is not a finite number"),
    (dict(n=[1, 1], b=1, w=[1, 0]), ValueError, "channel 2: yield 0.0 is not above 0"),
    (dict(n=[1, 1], b=1, w=[1, 1e-9]), ValueError, "channel 2: yield 1e-9 outside 1e-6 to 1e6"),
    (dict(n=[1, 1], b=1, b_sigma=[0, -1]), ValueError, "channel 2: b_sigma -1.0 is negative"),
    (dict(n=[1, 1], b=1, w_sigma=np.nan), ValueError, "channel 1: w_sigma nan is not a finite number"),
    (dict(n=[1, np.nan], b=1), ValueError, "channel 2: count nan is not a finite number"),
    (dict(n=[], b=[]), ValueError, "no channels"),
    (dict(n=[1, 2], b=[1, 2, 3]), ValueError, "b has 3 values for 2 channels"),
    (dict(n=[[1, 2]], b=1), ValueError, "n must be a number or a 1-D sequence"),
    (dict(n=["1"], b=1), TypeError, "n must be numbers"),
    (dict(n=1, b=1, cl=1.0), ValueError, "cl = 1.0 is not strictly between 0 and 1"),
    (dict(n=1, b=1, cl=[0.9]), TypeError, "cl must be one number"),
    (dict(n=1, b=1, method="rw"), ValueError, "method = 'rw' is not one of"),
    (dict(n=[1, 1], b=[1, 2], b_sigma=[0, 25]), ValueError, "channel 2: b_sigma 25 above 10 b"),
    (dict(n=[1, 1], b=1, w_sigma=[0, 11]), ValueError, "channel 2: w_sigma 11 above 10 w"),
    (dict(n=[1, 1], b=[1, 0], b_sigma=[0, 0.5], nuisance="lognormal"), ValueError,
     "channel 2: b_sigma 0.5 needs b > 0"),
    (dict(n=[1, 1], b=1, shared_sigma=-0.1), ValueError, "shared_sigma = -0.1 is not a finite number >= 0"),
    (dict(n=[1, 1], b=1, shared_sigma=np.inf), ValueError, "shared_sigma = inf is not a finite number >= 0"),
    (dict(n=[1, 1], b=1, w_sigma=0.1, method="bayes"), ValueError, "cannot be normalised"),
    (dict(n=[1, 1], b=1, nuisance="flat"), ValueError, "nuisance = 'flat' is not one of"),
    (dict(n=[40] * 7, b=40), ValueError, "too large to enumerate"),
])
def test_refusals_name_the_channel(arguments, error, message):
    with pytest.raises(error) as raised:
        norvex.combined_interval(**arguments)
    assert message in str(raised.value)


def test_coverage_equals_fccombine_bit_for_bit(fccombine):
    rows, status, err = run_csv([fccombine, "--format", "csv", "--coverage", "--mu", "0,0.2,0.45", "0,0.5", "0,1,2"])
    assert status == 0, err
    values = norvex.combined_coverage([0.5, 1.0], np.array([0.0, 0.2, 0.45]), w=[1.0, 2.0])
    assert values.shape == (3,)
    for value, row in zip(values, rows):
        assert same_double(value, float(row["coverage"]))
    # one channel: the single count's raw coverage at w mu
    assert norvex.combined_coverage(3.0, 0.5, w=2.0) == pytest.approx(norvex.poisson_coverage(3.0, 1.0, fix=False), abs=1e-10)


@pytest.mark.parametrize("arguments, error, message", [
    (dict(b=[1, -1], mu=0.5), ValueError, "channel 2: background -1.0 is negative"),
    (dict(b=1, mu=0.5, w=[1, 0]), ValueError, "channel 2: yield 0.0 is not above 0"),
    (dict(b=1, mu=-0.5), ValueError, "mu = -0.5 is not a finite number >= 0"),
    (dict(b=1, mu=[0.5, np.nan]), ValueError, "is not a finite number >= 0"),
    (dict(b=1, mu="x"), TypeError, "mu must be numbers"),
    (dict(b=1, mu=0.5, cl=0), ValueError, "cl = 0 is not strictly between 0 and 1"),
])
def test_coverage_refusals(arguments, error, message):
    with pytest.raises(error) as raised:
        norvex.combined_coverage(**arguments)
    assert message in str(raised.value)
