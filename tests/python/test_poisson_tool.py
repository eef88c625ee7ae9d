"""The Poisson functions against fcpoisson: the same doubles, bit for bit,
on the tool's edge cases, with the fix and without, and the same counts
and backgrounds refused. Skipped where the build tree has no fcpoisson."""

import numpy as np
import pytest

import norvex
from conftest import bits, run_csv

LEVELS = [0.9, 0.95, 0.6826894921370859, 0.99, 0.3, 1e-12, 1 - 1e-12]

# Counts and backgrounds from the paper's tables, the ends of the domain
# and the smallest backgrounds a double holds.
MEASUREMENTS = [
    (0, 0.0), (0, 3.0), (1, 0.5), (2, 2.5), (3, 3.2), (4, 3.0), (6, 1.0), (10, 15.0), (20, 5.0), (40, 40.0),
    (0, 2.5), (5, 5e-324), (1, 1e-300), (7, 0.1), (100, 100.0), (57, 99.75), (1000, 990.5), (12, 0.0),
    (0, 1e7), (10_000_000, 0.0), (10_000_000, 1e7), (9_999_999, 1e7 - 0.5), (1, 1e7),
]

BACKGROUNDS = [0.0, 5e-324, 0.5, 1.0, 2.5, 3.0, 10.0, 15.0, 40.0]


def tool_intervals(fcpoisson, measurements, raw):
    arguments = [text for n, b in measurements for text in (str(n), repr(b))]
    command = [fcpoisson, "--format", "csv", "--cl", ",".join(map(repr, LEVELS)), *(["--raw"] if raw else []),
               "--", *arguments]
    rows, status, stderr = run_csv(command)
    assert status == 0, stderr
    return {(int(row["n"]), bits(row["b"]), bits(row["cl"])): (float(row["lower"]), float(row["upper"])) for row in rows}


@pytest.mark.parametrize("fix", [True, False])
def test_every_end_equals_the_tools(fcpoisson, fix):
    answers = tool_intervals(fcpoisson, MEASUREMENTS, raw=not fix)
    assert len(answers) == len(MEASUREMENTS) * len(LEVELS)
    n = np.array([m[0] for m in MEASUREMENTS])[:, None]
    b = np.array([m[1] for m in MEASUREMENTS])[:, None]
    lower, upper = norvex.poisson_interval(n, b, np.array(LEVELS), fix=fix)
    mismatches = []
    for i, (ni, bi) in enumerate(MEASUREMENTS):
        for j, cl in enumerate(LEVELS):
            expected = answers[(ni, bits(bi), bits(cl))]
            for got in [(lower[i, j], upper[i, j]), norvex.poisson_interval(ni, bi, cl, fix=fix)]:
                if [bits(v) for v in got] != [bits(v) for v in expected]:
                    mismatches.append((ni, bi, cl, tuple(map(float, got)), expected))
    assert not mismatches


@pytest.mark.parametrize("fix", [True, False])
def test_every_sensitivity_equals_the_tools(fcpoisson, fix):
    levels = [0.9, 0.95, 0.99]
    rows, status, stderr = run_csv([fcpoisson, "--sensitivity", "--format", "csv", "--cl", ",".join(map(repr, levels)),
                                    *(["--raw"] if not fix else []), "--", *map(repr, BACKGROUNDS)])
    assert status == 0, stderr
    answers = {(bits(row["b"]), bits(row["cl"])): float(row["sensitivity"]) for row in rows}
    assert len(answers) == len(BACKGROUNDS) * len(levels)
    got = norvex.poisson_sensitivity(np.array(BACKGROUNDS)[:, None], levels, fix=fix)
    for i, b in enumerate(BACKGROUNDS):
        for j, cl in enumerate(levels):
            assert bits(got[i, j]) == bits(answers[(bits(b), bits(cl))]), (b, cl)
            assert bits(norvex.poisson_sensitivity(b, cl, fix=fix)) == bits(got[i, j])


# Means from zero to the largest, with those where a set changes at b = 3.
MEANS = [0.0, 5e-324, 0.5, 1.0, 1.08, 2.5, 4.0, 5.6, 10.0, 33.3, 1000.0, 123456.75, 1e7]


def test_every_acceptance_set_equals_the_tools(fcpoisson):
    levels = [0.9, 0.6826894921370859, 0.3]
    backgrounds = [0.0, 5e-324, 1e-310, 3.0, 12.5, 1e7]
    rows, status, stderr = run_csv([fcpoisson, "--acceptance", "--format", "csv", "--cl", ",".join(map(repr, levels)),
                                    "--mu", ",".join(map(repr, MEANS)), "--", *map(repr, backgrounds)])
    assert status == 0, stderr
    answers = {(bits(row["mu"]), bits(row["b"]), bits(row["cl"])): (float(row["n1"]), float(row["n2"])) for row in rows}
    assert len(answers) == len(MEANS) * len(backgrounds) * len(levels)
    n1, n2 = norvex.poisson_acceptance(np.array(MEANS)[:, None, None], np.array(backgrounds)[:, None], levels)
    for i, mu in enumerate(MEANS):
        for j, b in enumerate(backgrounds):
            for k, cl in enumerate(levels):
                assert (n1[i, j, k], n2[i, j, k]) == answers[(bits(mu), bits(b), bits(cl))], (mu, b, cl)


@pytest.mark.parametrize("n, b", [("-1", "3"), ("2.5", "3"), ("10000001", "3"), ("3", "-0.5"), ("3", "10000001"),
                                  ("3", "10000000.000000002"), ("3", "nan"), ("3", "inf"), ("nan", "3"), ("1e400", "3")])
def test_the_tool_and_the_module_refuse_the_same_values(fcpoisson, n, b):
    _, status, stderr = run_csv([fcpoisson, "--format", "csv", "--", n, b])
    assert status == 1, stderr
    with pytest.raises(ValueError):
        norvex.poisson_interval(float(n), float(b))


@pytest.mark.parametrize("mu", ["10000001", "-1", "nan", "inf"])
def test_the_tool_and_the_module_refuse_the_same_means(fcpoisson, mu):
    _, status, _ = run_csv([fcpoisson, "--acceptance", "--format", "csv", "--mu", mu, "3"])
    assert status == 2
    with pytest.raises(ValueError, match="^mu = "):
        norvex.poisson_acceptance(float(mu), 3)



TABLE_COUNTS = [0, 1, 2, 3, 4, 5, 9, 10, 20, 57, 1000, 10_000_000]
TABLE_BACKGROUNDS = [0.0, 5e-324, 0.5, 1.0, 2.5, 3.0, 5.0, 10.0, 15.0, 99.75, 1e7]


@pytest.mark.parametrize("fix", [True, False])
@pytest.mark.parametrize("cl", [0.9, 0.6826894921370859, 0.3])
def test_every_table_cell_equals_the_tools_row_in_the_same_order(fcpoisson, fix, cl):
    rows, status, stderr = run_csv([fcpoisson, "--table", "--format", "csv", "--cl", repr(cl), *(["--raw"] if not fix else []),
                                    "--n", ",".join(map(str, TABLE_COUNTS)), "--b", ",".join(map(repr, TABLE_BACKGROUNDS))])
    assert status == 0, stderr
    lower, upper = norvex.poisson_table(TABLE_COUNTS, np.array(TABLE_BACKGROUNDS), cl, fix=fix)
    assert lower.shape == upper.shape == (len(TABLE_COUNTS), len(TABLE_BACKGROUNDS))
    assert len(rows) == lower.size
    for row, (i, j) in zip(rows, np.ndindex(lower.shape)):
        assert (int(row["n"]), bits(row["b"])) == (TABLE_COUNTS[i], bits(TABLE_BACKGROUNDS[j]))
        assert (bits(row["lower"]), bits(row["upper"])) == (bits(lower[i, j]), bits(upper[i, j])), (row, i, j)


def test_a_table_takes_numbers_and_one_axis_each_and_one_level():
    assert norvex.poisson_table(3, 3.2) == tuple(np.array([[v]]) for v in norvex.poisson_interval(3, 3.2))
    for bad, message in [(([[1, 2]], 3.0), "n of a table is a list or a 1-D array"),
                         ((3, np.ones((2, 2))), "b of a table is a list or a 1-D array"),
                         ((3, 3.0, [0.9, 0.95]), "cl of a table is one level")]:
        with pytest.raises(ValueError, match=f"^{message}"):
            norvex.poisson_table(*bad)
    with pytest.raises(ValueError, match=r"^n\[1\] = 2.5 is not a whole number$"):
        norvex.poisson_table([1, 2.5], [0.0, 1.0])
    with pytest.raises(TypeError, match=r"^n\[1\] = True is not a number$"):
        norvex.poisson_table([1, True], 3.0)


COVERAGE_BACKGROUNDS = [0.0, 5e-324, 0.5, 3.0, 12.5, 100.0]


def coverage_means(b, cl, fix):
    """Round means and the ends of intervals, where C jumps: the intervals
    are closed, and a mean one double either side lies outside."""
    ends = np.concatenate(norvex.poisson_interval(np.arange(0, 8), b, cl, fix=fix))
    ends = ends[ends > 0]
    return sorted({0.0, 5e-324, 0.1, 1.0, 2.5, 10.0, 33.3, *ends, *np.nextafter(ends, np.inf), *np.nextafter(ends, 0)})


@pytest.mark.parametrize("fix", [True, False])
@pytest.mark.parametrize("cl", [0.9, 0.6826894921370859, 0.3])
def test_every_coverage_equals_the_tools(fcpoisson, fix, cl):
    for b in COVERAGE_BACKGROUNDS:
        means = coverage_means(b, cl, fix)
        rows, status, stderr = run_csv([fcpoisson, "--coverage", "--format", "csv", "--cl", repr(cl),
                                        *(["--raw"] if not fix else []), "--mu", ",".join(map(repr, means)), "--", repr(b)])
        assert status == 0, stderr
        assert [bits(row["mu"]) for row in rows] == [bits(mu) for mu in means]
        got = norvex.poisson_coverage(b, means, cl, fix=fix)
        mismatches = [(mu, row["coverage"], value) for mu, row, value in zip(means, rows, got)
                      if bits(row["coverage"]) != bits(value)]
        assert not mismatches, (b, mismatches[:5])
        # Each mean alone, in any order, gives the same double.
        for k in [0, len(means) // 2, len(means) - 1]:
            assert bits(norvex.poisson_coverage(b, means[k], cl, fix=fix)) == bits(got[k])
        # At least cl, but for the rounding of a sum of many terms (37 units
        # in the last place below 0.9 at b = 0, mu = 1.1020653282493413).
        assert (got >= cl - 1e-13).all(), (b, got.min())


@pytest.mark.parametrize("b, mu", [(5e5, 5e5), (4e5, 2e5), (9_999_000.0, 1e4)])
def test_the_tool_and_the_module_refuse_the_same_coverages(fcpoisson, b, mu):
    _, status, stderr = run_csv([fcpoisson, "--coverage", "--format", "csv", "--cl", "0.9", "--mu", repr(mu), repr(b)])
    assert status == 1 and "needs" in stderr
    with pytest.raises(ValueError, match=rf"^b = {b!r}, mu = {mu!r}, cl = 0.9, b_sigma = 0, eff = 1, eff_sigma = 0: the coverage needs "):
        norvex.poisson_coverage(b, mu)
    with pytest.raises(ValueError, match=r"^b\[1\] = .*, mu\[1\] = "):
        norvex.poisson_coverage([1.0, b], [1.0, mu])
