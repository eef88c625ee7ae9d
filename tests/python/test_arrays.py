"""Arguments as numpy users give them: numbers, lists and arrays of any
shape, dtype and layout, broadcast together."""

import numpy as np
import pytest

import norvex


def elementwise(function, *arguments):
    """The function called on each element's numbers, one call each."""
    columns = np.broadcast_arrays(*[np.asarray(a, dtype=np.float64) for a in arguments])
    shape = columns[0].shape
    pieces = [function(*[float(c[index]) for c in columns]) for index in np.ndindex(shape)]
    pieces = [p if isinstance(p, tuple) else (p,) for p in pieces]
    return tuple(np.array([p[k] for p in pieces]).reshape(shape) for k in range(len(pieces[0]) if pieces else 2))


def assert_same_arrays(got, expected):
    got = got if isinstance(got, tuple) else (got,)
    assert len(got) == len(expected)
    for g, e in zip(got, expected):
        assert isinstance(g, np.ndarray) and g.dtype == np.float64 and g.shape == e.shape
        np.testing.assert_array_equal(g, e)


SCALARS = [1, 1.5, np.float32(1.5), np.float64(-0.5), np.int64(2), np.uint8(3), np.array(0.25), np.float16(0.5)]


@pytest.mark.parametrize("x", SCALARS, ids=lambda v: type(v).__name__)
def test_numbers_give_floats(x):
    lower, upper = norvex.gauss_interval(x, 1)
    assert type(lower) is float and type(upper) is float
    assert (lower, upper) == norvex.gauss_interval(float(x), 1.0)
    x1, x2 = norvex.gauss_acceptance(abs(x))
    assert type(x1) is float and type(x2) is float


SHAPES = [
    ((3,), ()),
    ((2, 1), (3,)),
    ((4, 1, 2), (3, 1)),
    ((1,), (5,)),
    ((0,), ()),
    ((0, 3), (1, 3)),
    ((2, 3, 1, 2), (1, 2)),
]


@pytest.mark.parametrize("x_shape, sigma_shape", SHAPES)
def test_arguments_broadcast_as_numpy_broadcasts(x_shape, sigma_shape):
    rng = np.random.default_rng(len(x_shape) * 10 + len(sigma_shape))
    x = rng.normal(1, 2, x_shape)
    sigma = rng.uniform(0.1, 3, sigma_shape)
    cl = 0.9 if x_shape != (4, 1, 2) else np.array([[0.68], [0.9], [0.99]])
    got = norvex.gauss_interval(x, sigma, cl)
    assert got[0].shape == np.broadcast_shapes(x_shape, sigma_shape, np.shape(cl))
    assert_same_arrays(got, elementwise(norvex.gauss_interval, x, sigma, cl))


def test_a_zero_dimensional_array_gives_floats_and_a_one_element_array_an_array():
    assert type(norvex.gauss_interval(np.array(1.0), np.array(2.0))[0]) is float
    lower, upper = norvex.gauss_interval(np.array([1.0]), 2.0)
    assert lower.shape == upper.shape == (1,)


def test_lists_and_nested_lists_read_as_arrays():
    got = norvex.gauss_interval([[1, 2.5], [-1, 0]], [0.5, 2])
    assert_same_arrays(got, elementwise(norvex.gauss_interval, [[1, 2.5], [-1, 0]], [0.5, 2], 0.9))


DTYPES = ["int8", "int16", "int32", "int64", "uint8", "uint16", "uint32", "uint64", "float16", "float32", "float64",
          ">f8", ">i4", "<f4"]


@pytest.mark.parametrize("dtype", DTYPES)
def test_integer_and_real_dtypes_give_the_float64_results(dtype):
    x = np.array([[0, 1, 2], [3, 5, 7]], dtype=dtype)
    sigma = np.array([1, 2, 3], dtype=dtype)
    got = norvex.gauss_interval(x, sigma)
    assert_same_arrays(got, norvex.gauss_interval(x.astype(np.float64), sigma.astype(np.float64)))
    assert_same_arrays(norvex.gauss_acceptance(x), norvex.gauss_acceptance(x.astype(np.float64)))


def test_a_float32_level_is_the_double_it_holds():
    got = norvex.gauss_interval(1.0, 1.0, np.float32(0.9))
    assert got == norvex.gauss_interval(1.0, 1.0, float(np.float32(0.9)))
    assert got != norvex.gauss_interval(1.0, 1.0, 0.9)


def test_integers_beyond_64_bits_read_as_doubles():
    assert norvex.gauss_interval(10**30, 1) == norvex.gauss_interval(1e30, 1.0)
    assert_same_arrays(norvex.gauss_interval([10**30, 2], 1), elementwise(norvex.gauss_interval, [1e30, 2.0], 1.0, 0.9))


def layouts():
    """The same 3 x 4 values, laid out in memory in different ways."""
    base = np.linspace(-2, 6, 12).reshape(3, 4)
    wide = np.zeros((6, 8))
    wide[::2, ::2] = base
    unaligned = np.frombuffer(b"\0" + base.tobytes(), dtype=np.float64, offset=1).reshape(3, 4)
    reversed_rows = np.ascontiguousarray(base[::-1, ::-1])[::-1, ::-1]
    fortran = np.asfortranarray(base)
    read_only = base.copy()
    read_only.flags.writeable = False
    transposed = np.ascontiguousarray(base.T).T
    return base, {"strided": wide[::2, ::2], "unaligned": unaligned, "reversed": reversed_rows,
                  "fortran": fortran, "read_only": read_only, "transposed": transposed}


@pytest.mark.parametrize("name", list(layouts()[1]))
def test_every_memory_layout_reads_the_same_values(name):
    base, others = layouts()
    x = others[name]
    before = x.copy()
    got = norvex.gauss_interval(x, 1.5)
    assert_same_arrays(got, norvex.gauss_interval(base, 1.5))
    np.testing.assert_array_equal(x, before)


def test_a_reversed_view_reads_its_elements_in_its_own_order():
    x = np.linspace(-2, 6, 9)
    lower, upper = norvex.gauss_interval(x[::-1], 1.0)
    expected = norvex.gauss_interval(x, 1.0)
    np.testing.assert_array_equal(lower, expected[0][::-1])
    np.testing.assert_array_equal(upper, expected[1][::-1])


def test_results_are_new_arrays_that_own_their_memory():
    x = np.array([1.0, 2.0])
    lower, upper = norvex.gauss_interval(x, 1.0)
    assert lower.flags.owndata and upper.flags.owndata and lower.flags.c_contiguous
    assert not np.shares_memory(lower, x) and not np.shares_memory(lower, upper)


def test_the_acceptance_interval_at_zero_reaches_minus_infinity():
    x1, x2 = norvex.gauss_acceptance([0, 1, 2])
    assert x1[0] == -np.inf and np.isfinite(x1[1:]).all()
    assert (x1 < np.array([0, 1, 2])).all() and (x2 > np.array([0, 1, 2])).all()


def test_counts_are_whole_numbers_of_any_dtype():
    n = [0, 1, 2, 3, 10, 100]
    expected = norvex.poisson_interval(np.array(n, dtype=np.int64), 3.0)
    for given in [np.array(n, dtype=np.uint8), np.array(n, dtype=np.float32), np.array(n, dtype=np.float64),
                  np.array(n, dtype=object), [float(v) for v in n], np.array(n, dtype=">i2")]:
        assert_same_arrays(norvex.poisson_interval(given, 3.0), expected)
    assert norvex.poisson_interval(3.0, 3) == norvex.poisson_interval(3, 3.0) == norvex.poisson_interval(np.int8(3), 3)


def test_poisson_functions_broadcast_and_agree_with_their_scalar_calls():
    n = np.arange(6).reshape(2, 3)
    b = np.array([[0.0], [2.5]])
    cl = [0.68, 0.9, 0.95]
    for fix in (True, False):
        got = norvex.poisson_interval(n, b, cl, fix=fix)
        assert_same_arrays(got, elementwise(lambda *a: norvex.poisson_interval(*a, fix=fix), n, b, cl))
    got = norvex.poisson_sensitivity([[0.0, 1.0], [3.0, 0.5]], [0.9, 0.95])
    assert type(norvex.poisson_sensitivity(3.0)) is float
    assert_same_arrays(got, elementwise(norvex.poisson_sensitivity, [[0.0, 1.0], [3.0, 0.5]], [0.9, 0.95]))
    mu = np.linspace(0, 10, 7)
    got = norvex.poisson_acceptance(mu[:, None], [0, 3.0])
    assert_same_arrays(got, elementwise(norvex.poisson_acceptance, mu[:, None], [0, 3.0], 0.9))
    n1, n2 = got
    assert (n1 == np.floor(n1)).all() and (n2 == np.floor(n2)).all() and (n1 <= n2).all()


def test_the_fix_changes_only_upper_ends_and_never_lowers_them():
    n = np.arange(0, 15)[:, None]
    b = np.arange(0, 15, 0.5)[None, :]
    fixed = norvex.poisson_interval(n, b, 0.95)
    raw = norvex.poisson_interval(n, b, 0.95, fix=False)
    np.testing.assert_array_equal(fixed[0], raw[0])
    assert (fixed[1] >= raw[1]).all() and (fixed[1] > raw[1]).any()


def test_zero_dimensional_arrays_and_float_buffers_inside_lists_read_as_their_numbers():
    expected = norvex.poisson_interval([3, 1], 2.0)
    for given in ([np.array(3), 1.0], [np.array(3.0), np.int8(1)], (np.array(3, dtype=np.uint16), 1)):
        assert_same_arrays(norvex.poisson_interval(given, 2.0), expected)
    assert_same_arrays(norvex.gauss_interval(memoryview(np.array([1.0, 2.0])), 1), norvex.gauss_interval([1.0, 2.0], 1))
    with pytest.raises(TypeError, match=r"^n\[0\] = True is not a number$"):
        norvex.poisson_interval([np.array(True), 1.0], 2.0)
