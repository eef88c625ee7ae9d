"""Every bad argument raises, naming the argument, the index of its first
bad element and that element's value; never a NaN in the results."""

import math
import re
import subprocess
import sys

import numpy as np
import pytest

import norvex

nan, inf = math.nan, math.inf


class Unprintable:
    def __repr__(self):
        raise RuntimeError("a repr that fails")

    __str__ = __repr__


LONG = np.longdouble
LONG_DOUBLE_IS_WIDER = np.finfo(LONG).nmant > np.finfo(np.float64).nmant
wider_only = pytest.mark.skipif(not LONG_DOUBLE_IS_WIDER, reason="long double is a double here")
MORE_DIGITS = " has more digits than a double holds; the module computes in doubles (numpy.float64 rounds it)"

# (function, arguments, the whole message)
VALUE_ERRORS = [
    (norvex.gauss_interval, (nan, 1), "x = nan is not a number"),
    (norvex.gauss_interval, ([1, 2, inf], 1), "x[2] = inf is infinite"),
    (norvex.gauss_interval, ([[1, 2], [3, -inf]], 1), "x[1, 1] = -inf is infinite"),
    (norvex.gauss_interval, (np.float32(nan), 1), "x = nan is not a number"),
    (norvex.gauss_interval, (1, 0), "sigma = 0 is not positive"),
    (norvex.gauss_interval, (1, [1, -0.0]), "sigma[1] = -0.0 is not positive"),
    (norvex.gauss_interval, (1, np.array([3, 2, -1, 0], dtype=np.int8)), "sigma[2] = -1 is not positive"),
    (norvex.gauss_interval, (1, inf), "sigma = inf is infinite"),
    (norvex.gauss_interval, (1, nan), "sigma = nan is not a number"),
    (norvex.gauss_interval, (1, 1, 0), "cl = 0 is not strictly between 0 and 1"),
    (norvex.gauss_interval, (1, 1, 1), "cl = 1 is not strictly between 0 and 1"),
    (norvex.gauss_interval, (1, 1, 90), "cl = 90 is not strictly between 0 and 1 (a level is a fraction: write 0.9 for 90 %)"),
    (norvex.poisson_interval, (1, 1, [0.9, 95]), "cl[1] = 95 is not strictly between 0 and 1 (a level is a fraction: write 0.9 for 90 %)"),
    (norvex.gauss_interval, (1, 1, -0.1), "cl = -0.1 is not strictly between 0 and 1"),
    (norvex.gauss_interval, (1, 1, nan), "cl = nan is not strictly between 0 and 1"),
    (norvex.gauss_interval, (1, 1, [[0.9], [1.0]]), "cl[1, 0] = 1.0 is not strictly between 0 and 1"),
    (norvex.gauss_interval, (10**400, 1), "x = 1" + "0" * 400 + " lies beyond the largest double"),
    (norvex.gauss_interval, ([1, -10**400], 1), "x[1] = -1" + "0" * 400 + " lies beyond the largest double"),
    (norvex.gauss_acceptance, (-1,), "mu = -1 is negative"),
    (norvex.gauss_acceptance, ([0, 1, -1e-300],), "mu[2] = -1e-300 is negative"),
    (norvex.gauss_acceptance, (inf,), "mu = inf is infinite"),
    (norvex.gauss_acceptance, (1, 1.5), "cl = 1.5 is not strictly between 0 and 1"),
    (norvex.poisson_interval, (2.5, 3), "n = 2.5 is not a whole number"),
    (norvex.poisson_interval, ([0, 1, 2, 3.0000000000000004], 3), "n[3] = 3.0000000000000004 is not a whole number"),
    (norvex.poisson_interval, ([[0, 1], [-1, 2]], 3), "n[1, 0] = -1 is negative"),
    (norvex.poisson_interval, (np.array([5, -2], dtype=np.int16), 3), "n[1] = -2 is negative"),
    (norvex.poisson_interval, (10_000_001, 3), "n = 10000001 is beyond the largest count, 10000000"),
    (norvex.poisson_interval, (2**63 - 1, 3), "n = 9223372036854775807 is beyond the largest count, 10000000"),
    (norvex.poisson_interval, (2**64, 3), "n = 18446744073709551616 is beyond the largest count, 10000000"),
    (norvex.poisson_interval, (nan, 3), "n = nan is not a number"),
    (norvex.poisson_interval, (inf, 3), "n = inf is infinite"),
    (norvex.poisson_interval, (3, -0.5), "b = -0.5 is negative"),
    (norvex.poisson_interval, (3, [0, 1e7, 10_000_000.000000002]), "b[2] = 10000000.000000002 is beyond the largest background, 10000000"),
    (norvex.poisson_interval, (3, nan), "b = nan is not a number"),
    (norvex.poisson_interval, (3, 3, 1.0), "cl = 1.0 is not strictly between 0 and 1"),
    (norvex.poisson_sensitivity, (-inf,), "b = -inf is infinite"),
    (norvex.poisson_sensitivity, (3, [0.9, 0]), "cl[1] = 0 is not strictly between 0 and 1"),
    (norvex.poisson_acceptance, (-0.1, 3), "mu = -0.1 is negative"),
    (norvex.poisson_acceptance, (1e20, 3), "mu = 1e+20 is beyond the largest mean, 10000000"),
    (norvex.poisson_acceptance, (1, 2e7), "b = 20000000.0 is beyond the largest background, 10000000"),
    # The ends of an interval, not its arguments, beyond the largest double:
    # each argument's element at the first such place, in its own indices.
    (norvex.gauss_interval, ([1, 1.7e308], [[1], [1e308]]),
     "x[1] = 1.7e+308, sigma[1, 0] = 1e+308, cl = 0.9: an end of the interval lies beyond the largest double"),
]


# A long double read as the nearest double would change a count (3 + 2**-60
# read as 3) without a word.
LONG_DOUBLE_ERRORS = [
    (norvex.poisson_interval, (LONG(3) + LONG(2) ** -60, 3), "n = 3.0000000000000000009" + MORE_DIGITS),
    (norvex.poisson_interval, (np.array([2, LONG(3) + LONG(2) ** -60]), 3), "n[1] = 3.0000000000000000009" + MORE_DIGITS),
    (norvex.poisson_interval, ([2, LONG(3) - LONG(2) ** -60], 3), "n[1] = 2.9999999999999999991" + MORE_DIGITS),
    (norvex.gauss_interval, (1, 1, np.array([[0.9], [LONG("0.95")]])), "cl[1, 0] = 0.95" + MORE_DIGITS),
    (norvex.poisson_sensitivity, (np.array([LONG("1e600")]),), "b[0] = 1e+600" + MORE_DIGITS),
]


@wider_only
@pytest.mark.parametrize("function, arguments, message", LONG_DOUBLE_ERRORS)
def test_a_long_double_that_no_double_equals_is_refused(function, arguments, message):
    with pytest.raises(ValueError) as raised:
        function(*arguments)
    assert str(raised.value) == message


def test_a_long_double_that_is_a_double_is_read():
    assert norvex.poisson_interval(np.array([LONG(3), LONG(4)]), 3).upper[0] == norvex.poisson_interval(3, 3).upper
    assert norvex.gauss_interval(LONG(1.5), LONG(0.5)) == norvex.gauss_interval(1.5, 0.5)
    with pytest.raises(ValueError, match=r"^x\[1\] = nan is not a number$"):
        norvex.gauss_interval(np.array([1, nan], dtype=LONG), 1)


@pytest.mark.parametrize("function, arguments, message", VALUE_ERRORS)
def test_a_bad_value_raises_value_error_naming_it(function, arguments, message):
    with pytest.raises(ValueError) as raised:
        function(*arguments)
    assert str(raised.value) == message


def test_the_first_bad_element_is_first_in_the_arguments_own_order():
    x = np.array([[1.0, nan], [inf, 1.0]]).T  # as x reads: [[1, inf], [nan, 1]]
    with pytest.raises(ValueError, match=re.escape("x[0, 1] = inf is infinite")):
        norvex.gauss_interval(x, 1)
    with pytest.raises(ValueError, match=re.escape("x[1] = inf is infinite")):
        norvex.gauss_interval(np.array([inf, inf, 0.0])[::-1], 1)


def test_arguments_are_checked_in_order():
    with pytest.raises(ValueError, match="^x = nan"):
        norvex.gauss_interval(nan, 0, 2)
    with pytest.raises(ValueError, match="^sigma = 0"):
        norvex.gauss_interval(1, 0, 2)


TYPE_ERRORS = [
    (norvex.gauss_interval, ("1.5", 1), "x must be a number or an array of numbers (integers or reals), not a str"),
    (norvex.gauss_interval, (None, 1), "x = None is not a number"),
    (norvex.gauss_interval, (1, True), "sigma must be a number or an array of numbers (integers or reals), not a bool"),
    (norvex.gauss_interval, (1, [True, False]),
     "sigma must be a number or an array of numbers (integers or reals), not an array of bool"),
    (norvex.gauss_interval, (1j, 1), "x must be a number or an array of numbers (integers or reals), not a complex"),
    (norvex.gauss_interval, (np.array(["1"]), 1),
     "x must be a number or an array of numbers (integers or reals), not an array of <U1"),
    (norvex.gauss_interval, ([1, None], 1), "x[1] = None is not a number"),
    (norvex.gauss_interval, ([[10**30, 1], [2, "3"]], 1), "x[1, 1] = '3' is not a number"),
    (norvex.poisson_interval, (np.array([3, True], dtype=object), 1), "n[1] = True is not a number"),
    (norvex.gauss_interval, (1, 1, None), "cl = None is not a number"),
    # A bool inside a list: numpy alone would read it as 0 or 1.
    (norvex.poisson_interval, ([2, True], 3.0), "n[1] = True is not a number"),
    (norvex.poisson_interval, (3, [[1.0, 2.0], [0.5, False]]), "b[1, 1] = False is not a number"),
    (norvex.gauss_interval, ([[1.0, 2.0], [np.bool_(False), 1.0]], 1), "x[1, 0] = False is not a number"),
    (norvex.gauss_acceptance, ((0.5, True),), "mu[1] = True is not a number"),
    (norvex.poisson_sensitivity, ([3.0, 1, True],), "b[2] = True is not a number"),
    (norvex.poisson_acceptance, ([[1.0], np.array([True])], 3), "mu[1, 0] = True is not a number"),
    # Bytes are not counts, whichever way numpy would read them.
    (norvex.poisson_interval, (bytearray(b"\x03\x04"), 3),
     "n must be a number or an array of numbers (integers or reals), not a bytearray"),
    (norvex.poisson_interval, (memoryview(b"\x03\x04"), 3),
     "n must be a number or an array of numbers (integers or reals), not a memoryview"),
    (norvex.poisson_interval, (b"3", 3), "n must be a number or an array of numbers (integers or reals), not a bytes"),
    # An element that cannot even be printed is named by its type.
    (norvex.gauss_interval, (np.array([1, Unprintable()], dtype=object), 1),
     "x[1] = <an Unprintable that cannot be printed> is not a number"),
    (norvex.poisson_sensitivity, ([[1.0, Unprintable()]],), "b[0, 1] = <an Unprintable that cannot be printed> is not a number"),
    # Masked elements hold whatever was there: never computed as numbers.
    (norvex.poisson_interval, (np.ma.array([1, 2], mask=[False, True]), 3),
     "n is a masked array, whose masked elements would be computed; pass n.compressed() or n.filled(value) instead"),
    (norvex.gauss_interval, (1.0, np.ma.masked_invalid([1.0, nan])),
     "sigma is a masked array, whose masked elements would be computed; pass sigma.compressed() or sigma.filled(value) instead"),
    (norvex.gauss_acceptance, (np.ma.masked,),
     "mu is a masked array, whose masked elements would be computed; pass mu.compressed() or mu.filled(value) instead"),
    (norvex.gauss_acceptance, (np.array([1, 2], dtype="timedelta64[s]"),),
     "mu must be a number or an array of numbers (integers or reals), not an array of timedelta64[s]"),
]


@pytest.mark.parametrize("function, arguments, message", TYPE_ERRORS)
def test_a_value_that_is_no_number_raises_type_error(function, arguments, message):
    with pytest.raises(TypeError) as raised:
        function(*arguments)
    assert str(raised.value) == message


@pytest.mark.parametrize("fix", [1, 0, "yes", None, [True], np.array([True])])
def test_fix_is_true_or_false_and_nothing_else(fix):
    if fix is None:  # the default of these two: see below
        with pytest.raises(TypeError):
            norvex.poisson_table(3, 1, 0.9, fix)
        return
    with pytest.raises(TypeError):
        norvex.poisson_interval(3, 1, 0.9, fix)
    with pytest.raises(TypeError):
        norvex.poisson_sensitivity(3, fix=fix)


@pytest.mark.parametrize("fix, kind", [(1, "an int"), (None, "a NoneType"), ("no", "a str"), (np.array([True]), "a ndarray")])
def test_a_fix_of_another_type_gets_the_modules_own_type_error(fix, kind):
    calls = [lambda: norvex.poisson_table(3, 1, 0.9, fix), lambda: norvex.poisson_coverage(3, 1.0, 0.9, fix)]
    if fix is not None:  # None is poisson_interval's and poisson_sensitivity's default
        calls += [lambda: norvex.poisson_interval(3, 1, fix=fix), lambda: norvex.poisson_sensitivity(3, 0.9, fix)]
    for call in calls:
        with pytest.raises(TypeError) as raised:
            call()
        assert str(raised.value) == f"fix must be True or False, not {kind}"


# fix=None, the default of poisson_interval and poisson_sensitivity, fixes
# known estimates' upper ends and leaves uncertain ones raw; True fixes
# both, False neither.
def test_fix_none_is_the_default_and_true_fixes_uncertain_ends_too():
    assert norvex.poisson_interval(0, 2.0, fix=None) == norvex.poisson_interval(0, 2.0) == \
        norvex.poisson_interval(0, 2.0, fix=True)
    default = norvex.poisson_interval(0, 2.0, b_sigma=0.1)
    assert default == norvex.poisson_interval(0, 2.0, b_sigma=0.1, fix=False)
    fixed = norvex.poisson_interval(0, 2.0, b_sigma=0.1, fix=True)
    assert fixed.lower == default.lower and fixed.upper > default.upper + 0.1
    assert norvex.poisson_sensitivity(2.0, b_sigma=0.1, fix=True) > norvex.poisson_sensitivity(2.0, b_sigma=0.1)


def test_fix_takes_numpys_bools():
    assert norvex.poisson_interval(3, 1, fix=np.bool_(False)) == norvex.poisson_interval(3, 1, fix=False)


def test_shapes_that_do_not_broadcast_raise_value_error_naming_them():
    with pytest.raises(ValueError) as raised:
        norvex.gauss_interval(np.ones(3), np.ones((2, 2)), [0.9])
    assert str(raised.value) == "x of shape (3,), sigma of shape (2, 2), cl of shape (1,): shapes that do not broadcast together"


def test_acceptance_intervals_hold_at_the_edges_of_their_domain():
    # Far out the interval is central, even where mu -+ z rounds to mu.
    x1, x2 = norvex.gauss_acceptance([1e20, 1.7976931348623157e308])
    assert list(x1) == [1e20, 1.7976931348623157e308] and list(x2) == list(x1)
    # At mu = 0 below 50 %, the limit of small means: [-q, 0].
    x1, x2 = norvex.gauss_acceptance(0.0, 0.3)
    assert x2 == 0 and abs(x1 + 0.8416212335729143) < 1e-12


def test_a_broadcast_beyond_the_address_space_raises_memory_error_before_any_work():
    # Two views of one element each, standing for 2**31 and 2**31 x 1; in a
    # child held to 2 GB, so that a fault that copies them cannot take the
    # machine's memory.
    code = """if True:
        import resource, numpy as np, norvex
        resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))
        x = np.broadcast_to(np.ones(1), (2**31,))
        sigma = np.broadcast_to(np.ones(1, dtype=np.int32), (2**31, 1))
        try:
            norvex.gauss_interval(x, sigma)
        except MemoryError as error:
            print("MemoryError", error)
    """
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert done.stdout.startswith("MemoryError"), (done.stdout, done.stderr)


def test_a_broadcast_view_reads_as_the_array_it_shows():
    x = np.broadcast_to(np.array([[1.0], [2.0]]), (2, 3))
    sigma = np.broadcast_to(np.int8(2), (3,))
    got = norvex.gauss_interval(x, sigma)
    expected = norvex.gauss_interval([[1.0] * 3, [2.0] * 3], 2.0)
    np.testing.assert_array_equal(got.lower, expected.lower)
    np.testing.assert_array_equal(got.upper, expected.upper)
    with pytest.raises(ValueError, match=r"^sigma\[0, 1\] = -1 is not positive$"):
        norvex.gauss_interval(1.0, np.broadcast_to(np.array([1, -1]), (2, 2)))


def test_wrong_calls_raise_type_error():
    with pytest.raises(TypeError):
        norvex.gauss_interval(1)
    with pytest.raises(TypeError):
        norvex.gauss_interval(1, 1, 0.9, 4)
    with pytest.raises(TypeError):
        norvex.gauss_interval(1, sigma=1, level=0.9)
    assert norvex.gauss_interval(sigma=2, x=1, cl=0.95) == norvex.gauss_interval(1, 2, 0.95)
