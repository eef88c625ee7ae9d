"""What the module's tests share: the built tools to compare against, and
exact comparison of doubles.

ctest sets PYTHONPATH to the module's build directory and names the tools
in FCGAUSS, FCPOISSON and FCCOMBINE, the build tree in NORVEX_BUILD and where the
module installs in NORVEX_PYTHON_INSTALL_DIR.
"""

import csv
import os
import struct
import subprocess

import pytest


def tool_path(variable):
    path = os.environ.get(variable, "")
    return path if path and os.access(path, os.X_OK) else None


def built_tool(variable, name):
    path = tool_path(variable)
    if path is None:
        pytest.fail(f"{variable} does not name the built {name} (ctest sets it)")
    return path


@pytest.fixture(scope="session")
def fcgauss():
    return built_tool("FCGAUSS", "fcgauss")


@pytest.fixture(scope="session")
def fcpoisson():
    return built_tool("FCPOISSON", "fcpoisson")


@pytest.fixture(scope="session")
def fccombine():
    return built_tool("FCCOMBINE", "fccombine")


def run_csv(command):
    """Runs a tool with --format csv; returns its rows as dicts, its exit
    status and its standard error."""
    done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    rows = list(csv.DictReader(done.stdout.splitlines()))
    return rows, done.returncode, done.stderr


def bits(value):
    """A double's 64 bits: equal bits are the same double, -0.0 and NaN
    included."""
    return struct.pack("<d", float(value))


def same_double(a, b):
    return bits(a) == bits(b)
