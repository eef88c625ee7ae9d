"""gauss_interval against fcgauss: the same doubles, bit for bit, on the
tool's own edge cases, and the same measurements refused."""

import math

import numpy as np
import pytest

import norvex
from conftest import bits, run_csv

# The default levels, both sides of 50 % (below it the belt changes
# shape), and the extremes a double allows.
LEVELS = [0.6826894921370859, 0.9, 0.95, 0.99, 0.3, 0.5, 5e-324, 1e-300, 0.9999999999999999]

# The x0 where the lower end leaves zero and where both ends become the
# straight lines x0 -+ z, at 90 %, with their neighbours.
LEAVES_ZERO_90 = 1.2815515655446004
STRAIGHT_90 = 3.289707253902945

MEASUREMENTS = [
    (1.2, 0.5), (-0.3, 1.0), (4.5, 0.8),
    (0.0, 1.0), (-0.0, 1.0), (5e-324, 1.0), (-5e-324, 1.0),
    (LEAVES_ZERO_90, 1.0), (math.nextafter(LEAVES_ZERO_90, 0), 1.0), (math.nextafter(LEAVES_ZERO_90, 9), 1.0),
    (STRAIGHT_90, 1.0), (math.nextafter(STRAIGHT_90, 0), 1.0), (math.nextafter(STRAIGHT_90, 9), 1.0),
    (-10.0, 1.0), (-1e6, 1.0), (-1e300, 1.0), (-1.7976931348623157e308, 1.0),
    (10.0, 1.0), (1e6, 3.0), (1e300, 1.0), (1.7976931348623157e308, 1.0),
    (-1e300, 1e-300), (1e308, 1e-10),          # x / sigma beyond the largest double
    (1.0, 5e-324), (-5.0, 5e-324), (1e-300, 1e-300), (2.5e-310, 1e-310), (-1e-310, 2e13),
    (1e-5, 1e305), (-1e-5, 1e300),
    (0.1, 0.7), (2.0, 0.9), (-1.5, 2.2), (7.25, 3.5),
]

# Measurements whose upper end at 99 % lies beyond the largest double.
OVERFLOWING = [(1.7e308, 1e308), (1.7976931348623157e308, 1e300), (1e308, 1.7976931348623157e308),
               (1.0, 1.7976931348623157e308), (-1.0, 1e308)]


def tool_intervals(fcgauss, measurements, levels=LEVELS):
    """{(x, sigma, cl) bits: (lower, upper)} as fcgauss prints them."""
    arguments = [repr(v) for pair in measurements for v in pair]
    rows, status, stderr = run_csv([fcgauss, "--format", "csv", "--cl", ",".join(map(repr, levels)), "--", *arguments])
    answers = {}
    for row in rows:
        key = (bits(row["x"]), bits(row["sigma"]), bits(row["cl"]))
        answers[key] = (float(row["lower"]), float(row["upper"]))
    return answers, status, stderr


def test_every_end_equals_the_tools(fcgauss):
    answers, status, stderr = tool_intervals(fcgauss, MEASUREMENTS)
    assert status == 0, stderr
    assert len(answers) == len(MEASUREMENTS) * len(LEVELS)
    x = np.array([m[0] for m in MEASUREMENTS])[:, None]
    sigma = np.array([m[1] for m in MEASUREMENTS])[:, None]
    lower, upper = norvex.gauss_interval(x, sigma, np.array(LEVELS))
    assert lower.shape == upper.shape == (len(MEASUREMENTS), len(LEVELS))
    mismatches = []
    for i, (xi, si) in enumerate(MEASUREMENTS):
        for j, cl in enumerate(LEVELS):
            expected = answers[(bits(xi), bits(si), bits(cl))]
            scalar = norvex.gauss_interval(xi, si, cl)
            for got in [(lower[i, j], upper[i, j]), scalar]:
                if [bits(v) for v in got] != [bits(v) for v in expected]:
                    mismatches.append((xi, si, cl, tuple(map(float, got)), expected))
    assert not mismatches


def test_the_tool_and_the_module_refuse_the_same_overflowing_ends(fcgauss):
    answers, status, stderr = tool_intervals(fcgauss, OVERFLOWING, [0.99])
    assert status == 1 and answers == {}
    assert stderr.count("beyond the largest double") == len(OVERFLOWING)
    for x, sigma in OVERFLOWING:
        with pytest.raises(ValueError, match="beyond the largest double"):
            norvex.gauss_interval(x, sigma, 0.99)


@pytest.mark.parametrize("x, sigma", [("nan", "1"), ("inf", "1"), ("-inf", "1"), ("1", "0"), ("1", "-0"),
                                      ("1", "-2"), ("1", "inf"), ("1", "nan"), ("1e999", "1")])
def test_the_tool_and_the_module_refuse_the_same_values(fcgauss, x, sigma):
    _, status, stderr = run_csv([fcgauss, "--format", "csv", "--", x, sigma])
    assert status == 1, stderr
    with pytest.raises(ValueError):
        norvex.gauss_interval(float(x), float(sigma))


# The tool reads a level of 1 or more as a percentage.
@pytest.mark.parametrize("tool_cl, cl", [("0", 0.0), ("100", 1.0), ("-0.5", -0.5), ("nan", math.nan), ("1e-400", 1e-400),
                                         ("150%", 1.5)])
def test_the_tool_and_the_module_refuse_the_same_levels(fcgauss, tool_cl, cl):
    _, status, _ = run_csv([fcgauss, "--format", "csv", "--cl", tool_cl, "1", "1"])
    assert status == 2
    with pytest.raises(ValueError, match="cl = .* is not strictly between 0 and 1"):
        norvex.gauss_interval(1, 1, cl)
