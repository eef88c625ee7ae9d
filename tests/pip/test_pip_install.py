"""pip install . end to end, offline, as docs/python.md shows it: into a
scratch virtual environment made from the system's interpreter, the
package imported from elsewhere answers as the built one; pip show gives
the project's version; pip uninstall leaves none of its files; pip wheel
makes a wheel that installs into another environment, and one without
numpy is told what it lacks.

One test, since every step needs the one before. The source is copied
first, so that the build writes nothing into the tree under test.
ctest sets NORVEX_SOURCE, NORVEX_VERSION and PYTHONPATH (the built module
to compare with)."""

import os
import shutil
import subprocess

import norvex

PROBE = "import norvex; print(norvex.__file__); print(norvex.__version__); print(repr(norvex.poisson_interval(3, 3.2)))"


def run(command, cwd, **kwargs):
    env = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    # Offline: everything pip needs is Debian's, already installed.
    env.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1")
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=900, **kwargs)
    assert done.returncode == 0 or kwargs.get("check") is False, (command, done.stdout[-3000:], done.stderr[-3000:])
    return done


def venv(path, system_site=True):
    run(["/usr/bin/python3", "-m", "venv", *(["--system-site-packages"] if system_site else []), str(path)], cwd="/")
    return path / "bin" / "python"


def copy_source(destination):
    ignore = shutil.ignore_patterns("build*", ".git", "__pycache__", "*.pyc")
    shutil.copytree(os.environ["NORVEX_SOURCE"], destination, ignore=ignore)
    return destination


def test_pip_installs_shows_uninstalls_and_wheels_the_package(tmp_path):
    source = copy_source(tmp_path / "source")
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    python = venv(tmp_path / "venv")
    run([str(python), "-m", "pip", "install", "--no-build-isolation", "."], cwd=source)

    where, version, answer = run([str(python), "-c", PROBE], cwd=elsewhere).stdout.splitlines()
    site = run([str(python), "-c", "import sysconfig; print(sysconfig.get_paths()['platlib'])"], cwd="/").stdout.strip()
    assert where == os.path.join(site, "norvex", "__init__.py")
    assert version == os.environ["NORVEX_VERSION"]
    assert answer == repr(norvex.poisson_interval(3, 3.2))

    shown = run([str(python), "-m", "pip", "show", "--files", "norvex"], cwd="/").stdout
    assert f"Version: {os.environ['NORVEX_VERSION']}\n" in shown
    files = [line.strip() for line in shown.split("Files:\n", 1)[1].splitlines()]
    assert {"norvex/__init__.py", "norvex/py.typed"} <= set(files)
    assert any(name.startswith("norvex/_core.") and name.endswith(".so") for name in files)
    run([str(python), "-m", "pip", "uninstall", "--yes", "norvex"], cwd="/")
    assert [name for name in files if os.path.lexists(os.path.join(site, name))] == []
    assert not os.path.exists(os.path.join(site, "norvex"))

    wheels = tmp_path / "wheels"
    run([str(python), "-m", "pip", "wheel", "--no-build-isolation", "--no-deps", "--wheel-dir", str(wheels), "."],
        cwd=source)
    [wheel] = list(wheels.iterdir())
    assert wheel.name.startswith(f"norvex-{os.environ['NORVEX_VERSION']}-")
    other = venv(tmp_path / "other")
    run([str(other), "-m", "pip", "install", str(wheel)], cwd="/")
    assert run([str(other), "-c", PROBE], cwd=elsewhere).stdout.splitlines()[2] == answer

    # An interpreter without numpy: pip cannot fetch it offline, and the
    # package installed without it says at import what it lacks.
    bare = venv(tmp_path / "bare", system_site=False)
    refused = run([str(bare), "-m", "pip", "install", str(wheel)], cwd="/", check=False)
    assert refused.returncode != 0 and "numpy" in refused.stderr
    run([str(bare), "-m", "pip", "install", "--no-deps", str(wheel)], cwd="/")
    failed = run([str(bare), "-c", "import norvex"], cwd=elsewhere, check=False)
    assert failed.returncode == 1 and "ImportError: norvex needs numpy" in failed.stderr
