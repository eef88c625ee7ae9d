"""What help(), editors and type checkers see: the version, real
signatures, docstrings with examples that run, and results that name
their parts."""

import doctest
import inspect
import os
import pydoc

import numpy as np
import pytest

import norvex

# Arguments in each function's domain, by name.
SAMPLE = {"x": 1.0, "sigma": 0.5, "cl": 0.9, "mu": 1.0, "n": 3, "b": 2.5, "fix": False, "method": "fc",
          "b_sigma": 0.0, "eff": 0.8, "eff_sigma": 0.0, "nuisance": "lognormal", "ordering": "hill",
          # a scan of one node, so that results compare as tuples of one-element arrays
          "F": [[1.0, 1.0]], "A": [[1.0, 2.0]], "observed": [1, 2], "amplitudes": [0.5], "nodes": None, "s_max": 1.0,
          "toys": 20, "seed": 0, "workers": 1, "client": None, "checkpoint": None,
          "w": 1.5, "w_sigma": 0.0, "shared_sigma": 0.0,
          # no sideband: b measures the background
          "b_sideband": None, "tau": None}

FUNCTIONS = [getattr(norvex, name) for name in norvex.__all__ if inspect.isfunction(getattr(norvex, name))]


def test_the_version_is_the_projects():
    assert norvex.__version__ == os.environ["NORVEX_VERSION"]


def test_every_public_name_is_listed_and_documented():
    public = sorted(name for name in dir(norvex) if not name.startswith("_"))
    assert public == sorted(norvex.__all__)
    assert "Feldman-Cousins" in norvex.__doc__
    for function in FUNCTIONS:
        assert function.__name__ in norvex.__doc__
        assert len(function.__doc__) > 200, function.__name__


@pytest.mark.parametrize("function", FUNCTIONS, ids=lambda f: f.__name__)
def test_signatures_are_real_and_each_parameter_is_documented(function):
    parameters = inspect.signature(function).parameters
    # no *args or **kwargs: the uncertainties are keyword-only
    assert all(p.kind in (p.POSITIONAL_OR_KEYWORD, p.KEYWORD_ONLY) for p in parameters.values())
    for name, parameter in parameters.items():
        assert name in SAMPLE
        assert f"\n    {name} " in function.__doc__, name
        if name in ("cl", "fix"):
            # fix=None fixes known estimates' ends alone; True, uncertain ones too
            fix = None if function in (norvex.poisson_interval, norvex.poisson_sensitivity) else True
            assert parameter.default == {"cl": 0.9, "fix": fix}[name]
    text = pydoc.plain(pydoc.render_doc(function))
    assert "(...)" not in text
    assert f"{function.__name__}({next(iter(parameters))}: " in text


@pytest.mark.parametrize("function", FUNCTIONS, ids=lambda f: f.__name__)
def test_every_function_takes_its_parameters_by_keyword(function):
    parameters = inspect.signature(function).parameters
    by_keyword = function(**{name: SAMPLE[name] for name in reversed(parameters)})
    positional = [SAMPLE[name] for name, p in parameters.items() if p.kind is p.POSITIONAL_OR_KEYWORD]
    keyword_only = {name: SAMPLE[name] for name, p in parameters.items() if p.kind is p.KEYWORD_ONLY}
    assert by_keyword == function(*positional, **keyword_only)


def test_pairs_are_named_tuples_that_still_unpack():
    interval = norvex.poisson_interval([0, 3], 3.0)
    lower, upper = interval
    assert interval.lower is lower and interval.upper is upper
    assert type(interval) is norvex.Interval and interval._fields == ("lower", "upper")
    x1, x2 = norvex.gauss_acceptance(1.0)
    assert norvex.gauss_acceptance(1.0) == norvex.AcceptanceInterval(x1=x1, x2=x2)
    assert norvex.poisson_acceptance(1.0, 3.0) == norvex.AcceptanceSet(n1=1.0, n2=7.0)
    assert norvex.gauss_interval(1.2, 0.5).upper == norvex.gauss_interval(1.2, 0.5)[1]


def test_the_docstring_examples_print_what_they_say():
    for function in FUNCTIONS:
        finder = doctest.DocTestFinder()
        runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
        tests = finder.find(function, function.__name__, globs={"norvex": norvex, "np": np})
        assert sum(len(t.examples) for t in tests) > 0, function.__name__
        for test in tests:
            runner.run(test)
        assert runner.failures == 0, function.__name__


def test_the_package_says_it_is_typed():
    assert os.path.isfile(os.path.join(os.path.dirname(norvex.__file__), "py.typed"))
