"""Which build tree pip's build (setup.py) uses: the project's build/
when it is a Release build of the same source for the same interpreter,
where the module's target builds from what is already compiled; a tree of
its own otherwise. A wrong build/ reused would install a module made for
another interpreter, or an instrumented one that cannot load.

ctest sets NORVEX_SOURCE."""

import os
import runpy
import sys
import types

import pytest


def load_setup():
    # run under another name than __main__, so that setup() does not run
    names = runpy.run_path(os.path.join(os.environ["NORVEX_SOURCE"], "setup.py"), run_name="norvex_setup")
    return types.SimpleNamespace(**names)


FITS = {"CMAKE_HOME_DIRECTORY:INTERNAL": None, "CMAKE_BUILD_TYPE:STRING": "Release", "NORVEX_PYTHON:BOOL": "ON",
        "NORVEX_SANITIZE:BOOL": "OFF", "NORVEX_FUZZ:BOOL": "OFF", "NORVEX_PYTHON_EXECUTABLE:FILEPATH": sys.executable}

CASES = [
    ({}, True),
    ({"CMAKE_BUILD_TYPE:STRING": "Debug"}, False),
    ({"CMAKE_BUILD_TYPE:STRING": "RelWithDebInfo", "NORVEX_SANITIZE:BOOL": "ON"}, False),
    ({"NORVEX_SANITIZE:BOOL": "ON"}, False),
    ({"NORVEX_FUZZ:BOOL": "ON"}, False),
    ({"NORVEX_PYTHON:BOOL": "OFF"}, False),
    ({"NORVEX_PYTHON_EXECUTABLE:FILEPATH": "/nonexistent/python3"}, False),
    ({"CMAKE_HOME_DIRECTORY:INTERNAL": "/"}, False),
    ({"CMAKE_BUILD_TYPE:STRING": None}, False),
]


@pytest.mark.parametrize("changes, reused", CASES)
def test_build_tree_reused_only_when_it_fits(tmp_path, changes, reused):
    setup = load_setup()
    entries = dict(FITS, **{"CMAKE_HOME_DIRECTORY:INTERNAL": str(tmp_path)})
    entries.update(changes)
    (tmp_path / "build").mkdir()
    lines = [f"{name}={value}" for name, value in entries.items() if value is not None]
    (tmp_path / "build" / "CMakeCache.txt").write_text("# a comment\n//a doc line\n" + "\n".join(lines) + "\n")
    tree = setup.reusable_tree(tmp_path, sys.executable)
    assert tree == (tmp_path / "build" if reused else None)


def test_no_tree_no_reuse(tmp_path):
    assert load_setup().reusable_tree(tmp_path, sys.executable) is None


def test_importing_setup_writes_nothing(tmp_path):
    before = sorted(os.listdir(os.environ["NORVEX_SOURCE"]))
    load_setup()
    assert sorted(os.listdir(os.environ["NORVEX_SOURCE"])) == before
