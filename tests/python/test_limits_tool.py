"""The other methods and the expected limits against fcpoisson --method
and --expected: the same doubles, bit for bit, broadcast as the rest, and
the same things refused."""

import numpy as np
import pytest

import norvex
from conftest import bits, run_csv

METHODS = ["fc", "rw", "cls", "bayes"]
LEVELS = [0.9, 0.6826894921370859, 0.99, 1e-6]
MEASUREMENTS = [(0, 0.0), (0, 3.0), (2, 3.0), (6, 3.0), (1, 0.5), (15, 4.25), (40, 40.0), (3, 5e-324),
                (1000, 990.5), (10_000_000, 1e7), (5, 1e7)]


def test_every_method_equals_the_tools(fcpoisson):
    arguments = [text for n, b in MEASUREMENTS for text in (str(n), repr(b))]
    rows, status, stderr = run_csv([fcpoisson, "--format", "csv", "--method", ",".join(METHODS),
                                    "--cl", ",".join(map(repr, LEVELS)), "--", *arguments])
    assert status == 0, stderr
    answers = {(int(r["n"]), bits(r["b"]), bits(r["cl"]), r["method"]): (float(r["lower"]), float(r["upper"]))
               for r in rows}
    assert len(answers) == len(MEASUREMENTS) * len(LEVELS) * len(METHODS)
    n = np.array([m[0] for m in MEASUREMENTS])[:, None]
    b = np.array([m[1] for m in MEASUREMENTS])[:, None]
    mismatches = []
    for method in METHODS:
        lower, upper = norvex.poisson_interval(n, b, np.array(LEVELS), method=method)
        for i, (ni, bi) in enumerate(MEASUREMENTS):
            for j, cl in enumerate(LEVELS):
                expected = answers[(ni, bits(bi), bits(cl), method)]
                for got in [(lower[i, j], upper[i, j]), norvex.poisson_interval(ni, bi, cl, method=method)]:
                    if [bits(v) for v in got] != [bits(v) for v in expected]:
                        mismatches.append((method, ni, bi, cl, tuple(map(float, got)), expected))
    assert not mismatches


def test_fc_is_the_default_method():
    n, b = np.arange(8), 3.0
    for fix in (True, False):
        default = norvex.poisson_interval(n, b, 0.9, fix=fix)
        named = norvex.poisson_interval(n, b, 0.9, fix=fix, method="fc")
        assert all(np.array_equal(x, y) for x, y in zip(default, named))


def test_expected_limits_equal_the_tools(fcpoisson):
    backgrounds = [0.0, 0.5, 3.0, 12.25, 100.0]
    levels = [0.9, 0.95]
    rows, status, stderr = run_csv([fcpoisson, "--expected", "--format", "csv", "--method", ",".join(METHODS),
                                    "--cl", ",".join(map(repr, levels)), "--", *map(repr, backgrounds)])
    assert status == 0, stderr
    fields = ["mean", "minus2", "minus1", "median", "plus1", "plus2"]
    answers = {(bits(r["b"]), bits(r["cl"]), r["method"]): [float(r[f]) for f in fields] for r in rows}
    assert len(answers) == len(backgrounds) * len(levels) * len(METHODS)
    for method in METHODS:
        got = norvex.poisson_expected(np.array(backgrounds)[:, None], levels, method=method)
        assert got._fields == tuple(fields)
        for i, b in enumerate(backgrounds):
            for j, cl in enumerate(levels):
                assert [bits(part[i, j]) for part in got] == [bits(v) for v in answers[(bits(b), bits(cl), method)]]
    single = norvex.poisson_expected(3.0, 0.9, method="cls")
    assert isinstance(single.median, float)
    assert single.minus2 <= single.minus1 <= single.median <= single.plus1 <= single.plus2


def test_fc_expected_mean_is_the_sensitivity():
    for fix in (True, False):
        assert norvex.poisson_expected(3.0, 0.9, fix=fix).mean == norvex.poisson_sensitivity(3.0, 0.9, fix=fix)


def test_uncertain_estimates_equal_the_tools(fcpoisson):
    """CLs and Bayes with the estimates, and their expected limits, are the
    tool's doubles; a known efficiency scales the known limit."""
    options = ["--b-sigma", "0.5", "--eff", "0.42", "--eff-sigma", "0.06", "--nuisance", "lognormal"]
    rows, status, stderr = run_csv([fcpoisson, "--format", "csv", "--method", "cls,bayes", "--cl", "0.9", *options,
                                    "--", "3", "1.8"])
    assert status == 0, stderr
    estimates = {"b_sigma": 0.5, "eff": 0.42, "eff_sigma": 0.06, "nuisance": "lognormal"}
    for row in rows:
        got = norvex.poisson_interval(3, 1.8, 0.9, method=row["method"], **estimates)
        assert bits(got.upper) == bits(float(row["upper"]))
    rows, status, stderr = run_csv([fcpoisson, "--expected", "--format", "csv", "--method", "cls", "--cl", "0.9",
                                    "--b-sigma", "0.8", "--", "3.2"])
    assert status == 0, stderr
    got = norvex.poisson_expected(3.2, 0.9, method="cls", b_sigma=0.8)
    assert bits(got.median) == bits(float(rows[0]["median"])) and bits(got.mean) == bits(float(rows[0]["mean"]))
    scaled = norvex.poisson_interval(3, 1.8, 0.9, method="bayes", eff=0.5)
    assert scaled.upper == norvex.poisson_interval(3, 1.8, 0.9, method="bayes").upper / 0.5


@pytest.mark.parametrize("call, error, says", [
    (lambda: norvex.poisson_interval(2, 3.0, method="CLs"), ValueError, "method = 'CLs' is not one of"),
    (lambda: norvex.poisson_interval(2, 3.0, method=1), TypeError, "method must be a string"),
    (lambda: norvex.poisson_interval(2, 3.0, method="rw", fix=False), ValueError, "has no fix"),
    (lambda: norvex.poisson_expected(3.0, method="bayes", fix=False), ValueError, "has no fix"),
    (lambda: norvex.poisson_expected([3.0, 2e5], method="rw"), ValueError, "b[1] = 200000.0"),
    (lambda: norvex.poisson_expected(-1.0, method="cls"), ValueError, "b"),
    (lambda: norvex.poisson_interval(2.5, 3.0, method="cls"), ValueError, "n"),
    (lambda: norvex.poisson_interval(2, 3.0, 1.0, method="bayes"), ValueError, "cl"),
    (lambda: norvex.poisson_interval(2, 3.0, method="rw", b_sigma=1), ValueError, "no published form"),
    (lambda: norvex.poisson_interval(2, 3.0, method="bayes", eff_sigma=0.1), ValueError, "no normalisation"),
    (lambda: norvex.poisson_expected(3.0, method="rw", b_sigma=1), ValueError, "no published form"),
    (lambda: norvex.poisson_coverage(3.0, 1.0, method="cls", b_sigma=1), ValueError, "takes no b_sigma"),
])
def test_refused_as_the_tool_refuses(call, error, says):
    with pytest.raises(error) as raised:
        call()
    assert says in str(raised.value)


def test_every_methods_coverage_equals_the_tools(fcpoisson):
    mus = [0.0, 0.4, 0.4055329078128014, 1.0, 2.5, 7.75]
    rows, status, stderr = run_csv([fcpoisson, "--coverage", "--format", "csv", "--method", ",".join(METHODS),
                                    "--cl", "0.9", "--mu", ",".join(map(repr, mus)), "--", "3", "0.5"])
    assert status == 0, stderr
    answers = {(bits(r["b"]), r["method"], bits(r["mu"])): float(r["coverage"]) for r in rows}
    assert len(answers) == 2 * len(METHODS) * len(mus)
    for method in METHODS:
        got = norvex.poisson_coverage(np.array([[3.0], [0.5]]), mus, 0.9, method=method)
        for i, b in enumerate([3.0, 0.5]):
            for j, mu in enumerate(mus):
                assert bits(got[i, j]) == bits(answers[(bits(b), method, bits(mu))]), (method, b, mu)
    assert norvex.poisson_coverage(3.0, 0.4055329078128014 - 1e-9, 0.9, method="rw") < 0.87
