"""poisson_interval and poisson_sensitivity with an uncertain background
or efficiency (b_sigma, eff, eff_sigma, nuisance, ordering): the model's
published values, what the defaults and zero sigmas must keep, how the
new arguments broadcast, what is refused, and calls from threads.

An interval with an uncertainty takes 5 to 50 ms, so the cases are few
and small."""

import math
import threading

import numpy as np
import pytest

import norvex
from conftest import run_csv, same_double


def assert_same_doubles(got, expected):
    for g, e in zip(got, expected):
        g, e = np.asarray(g, dtype=float), np.asarray(e, dtype=float)
        assert g.shape == e.shape
        assert all(same_double(a, b) for a, b in zip(g.ravel(), e.ravel())), (g, e)


# Conrad et al.'s method at 90 %, computed exactly, to 4 decimals.
@pytest.mark.parametrize("n, b, options, lower, upper", [
    (1, 0.0, {"eff_sigma": 0.2}, 0.1056, 4.6394),
    (4, 2.0, {"b_sigma": 0.5}, 0.0, 6.9404),
])
def test_the_published_intervals(n, b, options, lower, upper):
    got = norvex.poisson_interval(n, b, 0.9, **options)
    assert round(got.lower, 4) == lower and round(got.upper, 4) == upper


def test_the_defaults_give_the_known_background_intervals_bit_for_bit():
    # poisson_table does not take the uncertainties: it is the known model
    n, b = [0, 1, 4, 20], [0.0, 0.5, 3.0, 12.25]
    for fix in (True, False):
        table = norvex.poisson_table(n, b, 0.9, fix=fix)
        got = norvex.poisson_interval(np.array(n)[:, None], b, 0.9, fix=fix)
        explicit = norvex.poisson_interval(np.array(n)[:, None], b, 0.9, fix=fix, b_sigma=0.0, eff=1.0,
                                           eff_sigma=0.0, nuisance="lognormal", ordering="hill")
        assert_same_doubles(got, table)
        assert_same_doubles(explicit, table)


@pytest.mark.parametrize("fix", [True, False])
@pytest.mark.parametrize("eff", [0.25, 3.0, 1e-6])
def test_a_known_efficiency_scales_the_known_interval_fix_included(eff, fix):
    # the mean is eff mu: the interval for eff mu, divided by eff
    n, b = np.array([0, 2, 7]), 3.0
    known = norvex.poisson_interval(n, b, 0.9, fix=fix)
    got = norvex.poisson_interval(n, b, 0.9, fix=fix, eff=eff)
    assert_same_doubles(got, (known.lower / eff, known.upper / eff))
    assert same_double(norvex.poisson_sensitivity(b, fix=fix, eff=eff), norvex.poisson_sensitivity(b, fix=fix) / eff)


def test_fix_and_raw_differ_without_uncertainty_and_agree_with_one():
    # at n = 0, b = 3 the published upper end is above the raw one
    assert norvex.poisson_interval(0, 3.0, eff=2.0).upper > norvex.poisson_interval(0, 3.0, eff=2.0, fix=False).upper
    for options in ({"b_sigma": 0.5}, {"eff_sigma": 0.1}):
        assert_same_doubles(norvex.poisson_interval(0, 3.0, **options),
                            norvex.poisson_interval(0, 3.0, fix=False, **options))
        assert same_double(norvex.poisson_sensitivity(0.5, **options),
                           norvex.poisson_sensitivity(0.5, fix=False, **options))


@pytest.mark.parametrize("options", [
    {"nuisance": "lognormal", "b_sigma": 0.5},
    {"ordering": "hill", "eff_sigma": 0.3},
    {"nuisance": "lognormal", "ordering": "hill", "eff_sigma": 0.2},
])
def test_each_option_reaches_the_model(options):
    # 2 +- 0.5 counts against n0 = 1: every choice moves the ends
    base = norvex.poisson_interval(1, 2.0, b_sigma=options.get("b_sigma", 0), eff_sigma=options.get("eff_sigma", 0))
    got = norvex.poisson_interval(1, 2.0, **options)
    assert 0 <= got.lower <= got.upper and math.isfinite(got.upper)
    assert got != base


def test_the_new_arguments_broadcast_with_n_b_and_cl():
    n = [0, 1, 3]
    b_sigma = [[0.0], [0.4]]
    eff_sigma = np.array([0.0, 0.1, 0.2])
    cl = [[0.9], [0.68]]
    got = norvex.poisson_interval(n, 1.5, cl, b_sigma=b_sigma, eff=0.8, eff_sigma=eff_sigma)
    assert got.lower.shape == got.upper.shape == (2, 3)
    for i in range(2):
        for j in range(3):
            one = norvex.poisson_interval(n[j], 1.5, cl[i][0], b_sigma=b_sigma[i][0], eff=0.8,
                                          eff_sigma=float(eff_sigma[j]))
            assert same_double(got.lower[i, j], one.lower) and same_double(got.upper[i, j], one.upper)
    sensitivity = norvex.poisson_sensitivity([0.5, 1.0], eff=[[1.0], [2.0]], eff_sigma=0.1)
    assert sensitivity.shape == (2, 2)
    for i, eff in enumerate((1.0, 2.0)):
        for j, b in enumerate((0.5, 1.0)):
            assert same_double(sensitivity[i, j], norvex.poisson_sensitivity(b, eff=eff, eff_sigma=0.1))


def test_the_sensitivity_weighs_each_upper_end_by_the_background_alone():
    # With the background known, q(n | 0) is P(n | b): at b = 0 only n = 0
    # counts, at b = 1 a Poisson sum, summed here from the intervals.
    assert norvex.poisson_sensitivity(0.0, eff_sigma=0.2) == pytest.approx(
        norvex.poisson_interval(0, 0.0, eff_sigma=0.2).upper, rel=1e-12)
    counts = np.arange(16)
    uppers = norvex.poisson_interval(counts, 1.0, eff_sigma=0.2).upper
    weights = np.array([math.exp(-1.0) / math.factorial(int(k)) for k in counts])
    assert norvex.poisson_sensitivity(1.0, eff_sigma=0.2) == pytest.approx(float(weights @ uppers), rel=1e-9)


VALUE_ERRORS = [
    ({"b_sigma": [0.5, 0.0, -1]}, "b_sigma[2] = -1 is negative"),
    ({"b_sigma": math.nan}, "b_sigma = nan is not a number"),
    ({"eff": [[1.0], [0.0]]}, "eff[1, 0] = 0.0 is not positive"),
    ({"eff": -math.inf}, "eff = -inf is infinite"),
    ({"eff_sigma": [0.1, math.inf]}, "eff_sigma[1] = inf is infinite"),
    ({"nuisance": "Gauss"}, "nuisance = 'Gauss' is not one of 'gauss', 'lognormal'"),
    ({"ordering": "ratio"}, "ordering = 'ratio' is not one of 'integrated', 'hill'"),
]


@pytest.mark.parametrize("options, message", VALUE_ERRORS)
def test_a_bad_value_is_refused_by_name(options, message):
    with pytest.raises(ValueError) as raised:
        norvex.poisson_interval(2, 1.0, **options)
    assert str(raised.value) == message
    with pytest.raises(ValueError) as raised:
        norvex.poisson_sensitivity(1.0, **options)
    assert str(raised.value) == message


# What only the model can judge: the element is quoted, then the reason.
@pytest.mark.parametrize("n, b, options, quoted, reason", [
    (1, 2.0, {"b_sigma": 20.5}, "n = 1, b = 2.0, cl = 0.9, b_sigma = 20.5, eff = 1, eff_sigma = 0", "above 10 b"),
    (1, 2.0, {"eff": 0.5, "eff_sigma": [1.0, 5.5]}, "eff_sigma[1] = 5.5", "above 10 eff"),
    (1, 2.0, {"eff": 1e-7}, "eff = 1e-07", "eff 1e-7 outside 1e-6 to 1e6"),  # the model's value at its shortest
    (1, 2.0, {"b_sigma": 20.1}, "b_sigma = 20.1", "b_sigma 20.1 above 10 b"),  # not 20.100000000000001
    (10_001, 2.0, {"b_sigma": 0.5}, "n = 10001", "outside 0 to 1e4"),
    (1, 10_001.0, {"eff_sigma": 0.1}, "b = 10001.0", "outside 0 to 1e4"),
    (1, 0.0, {"b_sigma": 1.0, "nuisance": "lognormal"}, "b_sigma = 1.0", "needs b > 0"),
])
def test_what_the_model_refuses_names_the_element_and_why(n, b, options, quoted, reason):
    with pytest.raises(ValueError) as raised:
        norvex.poisson_interval(n, b, **options)
    assert quoted in str(raised.value) and reason in str(raised.value)


@pytest.mark.parametrize("options, error", [
    ({"b_sigma": True}, TypeError),
    ({"eff": "1"}, TypeError),
    ({"nuisance": None}, TypeError),
    ({"ordering": b"hill"}, TypeError),
])
def test_a_value_of_the_wrong_kind_is_a_type_error(options, error):
    with pytest.raises(error):
        norvex.poisson_interval(2, 1.0, **options)
    with pytest.raises(error):
        norvex.poisson_sensitivity(1.0, **options)


@pytest.mark.parametrize("method", ["rw", "cls", "bayes"])
@pytest.mark.parametrize("options", [
    {"b_sigma": 0.5}, {"eff": 2.0}, {"eff_sigma": 0.1}, {"nuisance": "lognormal"}, {"ordering": "hill"},
    {"b_sigma": np.array([0.0, 0.5])}, {"eff": True}, {"eff_sigma": math.nan}, {"eff": [[1.0], [1.0, 1.0]]},
])
def test_another_methods_coverage_refuses_any_uncertainty(method, options):
    with pytest.raises(ValueError, match=f"method = '{method}' .* takes no {next(iter(options))}"):
        norvex.poisson_coverage(1.0, 1.0, method=method, **options)


@pytest.mark.parametrize("method", ["rw", "cls", "bayes"])
@pytest.mark.parametrize("options, error, says", [
    ({"eff": True}, TypeError, "eff"),
    ({"eff_sigma": math.nan}, ValueError, "eff_sigma"),
    ({"b_sigma": -1.0}, ValueError, "b_sigma"),
])
def test_another_methods_estimates_are_checked(method, options, error, says):
    with pytest.raises(error, match=says):
        norvex.poisson_interval(2, 1.0, method=method, **options)


def test_roe_woodroofe_refuses_an_uncertainty_cls_takes_it():
    with pytest.raises(ValueError, match="no published form"):
        norvex.poisson_interval(2, 1.0, method="rw", b_sigma=0.5)
    known = norvex.poisson_interval(2, 1.0, method="cls")
    assert norvex.poisson_interval(2, 1.0, method="cls", b_sigma=0.5).upper > known.upper
    assert norvex.poisson_interval(2, 1.0, method="rw", eff=2.0).upper == norvex.poisson_interval(2, 1.0, method="rw").upper / 2


def test_another_method_takes_the_defaults_written_out():
    plain = norvex.poisson_interval([0, 3], 1.0, method="rw")
    written = norvex.poisson_interval([0, 3], 1.0, method="rw", b_sigma=0.0, eff=np.float64(1), eff_sigma=0,
                                      nuisance="gauss", ordering="integrated")
    assert_same_doubles(written, plain)


@pytest.mark.parametrize("method", ["rw", "cls", "bayes"])
def test_another_method_takes_arrays_of_the_defaults_as_it_takes_the_numbers(method):
    """b_sigma=[0, 0] is b_sigma=0 twice: accepted as the number is, and
    broadcast as Feldman-Cousins's ends broadcast with it."""
    one = norvex.poisson_interval(3, 1.0, method=method, b_sigma=0)
    two = norvex.poisson_interval(3, 1.0, method=method, b_sigma=[0, 0])
    assert np.shape(two.lower) == np.shape(norvex.poisson_interval(3, 1.0, b_sigma=[0, 0]).lower) == (2,)
    assert_same_doubles(two, (np.full(2, one.lower), np.full(2, one.upper)))
    grid = norvex.poisson_interval([0, 3], 1.0, method=method, b_sigma=np.zeros((3, 1)), eff=[1, 1], eff_sigma=0.0)
    assert np.shape(grid.upper) == (3, 2)
    assert_same_doubles(grid, [np.broadcast_to(end, (3, 2)) for end in
                               norvex.poisson_interval([0, 3], 1.0, method=method)])
    with pytest.raises(ValueError, match="do not broadcast"):
        norvex.poisson_interval([0, 3, 5], 1.0, method=method, b_sigma=[0, 0])


def test_threads_get_each_their_own_interval():
    cases = [(n, b_sigma) for n in (0, 2, 5) for b_sigma in (0.3, 0.8)]
    alone = [norvex.poisson_interval(n, 1.5, b_sigma=s, eff_sigma=0.1) for n, s in cases]
    together = [None] * len(cases)

    def compute(k):
        n, s = cases[k]
        together[k] = norvex.poisson_interval(n, 1.5, b_sigma=s, eff_sigma=0.1)

    threads = [threading.Thread(target=compute, args=(k,)) for k in range(len(cases))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for got, expected in zip(together, alone):
        assert_same_doubles(got, expected)


# upper: None (no option), "raw" (--raw, fix=False) or "fix" (--fix,
# fix=True, which fixes upper ends with an uncertainty too)
@pytest.mark.parametrize("n, b, b_sigma, eff, eff_sigma, nuisance, ordering, upper", [
    (1, 0.0, 0.0, 1.0, 0.2, "gauss", "integrated", None),
    (4, 2.0, 0.5, 1.0, 0.0, "gauss", "integrated", None),
    (3, 1.5, 0.3, 0.7, 0.1, "lognormal", "integrated", None),
    (2, 1.0, 0.0, 1.2, 0.3, "gauss", "hill", None),
    (0, 3.0, 0.0, 2.0, 0.0, "gauss", "integrated", None),
    (0, 3.0, 0.0, 2.0, 0.0, "gauss", "integrated", "raw"),
    (0, 2.0, 0.5, 1.0, 0.0, "gauss", "integrated", "fix"),
    (1, 7.0, 0.3, 0.8, 0.05, "gauss", "integrated", "fix"),
])
def test_every_end_is_fcpoissons(fcpoisson, n, b, b_sigma, eff, eff_sigma, nuisance, ordering, upper):
    command = [fcpoisson, "--format", "csv", "--cl", "0.9", "--b-sigma", repr(b_sigma), "--eff", repr(eff), "--eff-sigma",
               repr(eff_sigma), "--nuisance", nuisance, "--ordering", ordering, *([f"--{upper}"] if upper else []),
               str(n), repr(b)]
    rows, status, stderr = run_csv(command)
    assert status == 0 and len(rows) == 1, stderr
    assert rows[0]["fix"] == ("true" if upper == "fix" or (upper is None and b_sigma == eff_sigma == 0) else "false")
    fix = {None: None, "raw": False, "fix": True}[upper]
    got = norvex.poisson_interval(n, b, fix=fix, b_sigma=b_sigma, eff=eff, eff_sigma=eff_sigma,
                                  nuisance=nuisance, ordering=ordering)
    assert same_double(got.lower, float(rows[0]["lower"])) and same_double(got.upper, float(rows[0]["upper"]))


# The coverage with an uncertain estimate, or both, is fcpoisson's, bit for bit,
# for a list of means; an element whose truth or level changes gets its
# own ends across the estimates.
@pytest.mark.parametrize("b, options, flags", [
    (1.0, {"b_sigma": 0.5}, ["--b-sigma", "0.5"]),
    (0.0, {"eff_sigma": 0.1}, ["--eff-sigma", "0.1"]),
    # both, the background's spread too small to move its estimate: short
    (1.0, {"b_sigma": 1e-300, "eff_sigma": 0.1}, ["--b-sigma", "1e-300", "--eff-sigma", "0.1"]),
])
def test_the_coverage_under_an_uncertainty_is_fcpoissons(fcpoisson, b, options, flags):
    rows, status, stderr = run_csv([fcpoisson, "--coverage", "--format", "csv", "--cl", "0.9", "--mu", "0,0.5",
                                    *flags, repr(b)])
    assert status == 0 and len(rows) == 2, stderr
    got = norvex.poisson_coverage(b, [0.0, 0.5], **options)
    for k, row in enumerate(rows):
        assert same_double(got[k], float(row["coverage"]))
    assert same_double(norvex.poisson_coverage(b, 0.5, **options), got[1])


def test_the_coverage_with_a_known_efficiency_is_the_known_coverage_at_eff_mu():
    assert norvex.poisson_coverage(3.0, 0.5, eff=2.0) == norvex.poisson_coverage(3.0, 1.0)


@pytest.mark.parametrize("options, error, message", [
    ({"b_sigma": 0.5, "method": "cls"}, ValueError, "takes no b_sigma"),
    ({"b_sigma": -0.5}, ValueError, "b_sigma = -0.5 is negative"),
])
def test_the_coverage_refuses_what_it_does_not_compute(options, error, message):
    with pytest.raises(error, match=message):
        norvex.poisson_coverage(1.0, 0.5, **options)


def test_the_coverage_refuses_a_mean_count_past_50():
    with pytest.raises(ValueError, match="mean count of 50"):
        norvex.poisson_coverage(60.0, 0.0, b_sigma=1.0)
