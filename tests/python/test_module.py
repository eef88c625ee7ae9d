"""What help(), editors and type checkers see: the version, docstrings
that start with the call as written, and stubs that match the module."""

import ast
import doctest
import os
import re

import pytest

import norvex

STUB = os.path.join(os.path.dirname(norvex.__file__), "norvex.pyi")

# Arguments in each function's domain, by name.
SAMPLE = {"x": 1.0, "sigma": 0.5, "cl": 0.9, "mu": 1.0, "n": 3, "b": 2.5, "fix": False}


def public_functions():
    return sorted(name for name in dir(norvex) if not name.startswith("_") and callable(getattr(norvex, name)))


def stub_signatures():
    """{name: [(parameter, default text or None)]} from the stub file."""
    signatures = {}
    for node in ast.parse(open(STUB).read()).body:
        if isinstance(node, ast.FunctionDef):
            args = node.args.args
            defaults = [None] * (len(args) - len(node.args.defaults)) + [ast.unparse(d) for d in node.args.defaults]
            signature = [(a.arg, d) for a, d in zip(args, defaults)]
            assert signatures.setdefault(node.name, signature) == signature, node.name
    return signatures


def docstring_signature(function):
    """[(parameter, default text or None)] from the docstring's first line."""
    first = function.__doc__.splitlines()[0]
    match = re.fullmatch(r"(\w+)\((.*)\) -> .+", first)
    assert match and match.group(1) == function.__name__, first
    return [tuple(p.split("=")) if "=" in p else (p, None) for p in match.group(2).split(", ")]


def test_the_version_is_the_projects():
    assert norvex.__version__ == os.environ["NORVEX_VERSION"]


def test_the_module_and_its_functions_are_documented():
    assert "Feldman-Cousins" in norvex.__doc__
    for name in public_functions():
        assert len(getattr(norvex, name).__doc__) > 200, name


def test_the_stubs_declare_every_function_with_the_docstrings_signature():
    stubs = stub_signatures()
    assert sorted(stubs) == public_functions()
    for name in public_functions():
        assert stubs[name] == docstring_signature(getattr(norvex, name)), name


@pytest.mark.parametrize("name", public_functions())
def test_every_function_takes_its_documented_parameters_by_keyword(name):
    function = getattr(norvex, name)
    parameters = [parameter for parameter, _ in docstring_signature(function)]
    by_keyword = function(**{parameter: SAMPLE[parameter] for parameter in reversed(parameters)})
    assert by_keyword == function(*[SAMPLE[parameter] for parameter in parameters])


def test_the_docstring_examples_print_what_they_say():
    for name in public_functions():
        finder = doctest.DocTestFinder()
        runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
        for test in finder.find(getattr(norvex, name), name, globs={"norvex": norvex}):
            runner.run(test)
        assert runner.failures == 0, name
