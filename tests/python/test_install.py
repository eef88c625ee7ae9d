"""The install rule scripts/install_python.sh runs: the module and its
type marker go where the system's interpreter imports local modules, and from
there, away from the build tree, `import norvex` gives the same answers.
Staged under a scratch DESTDIR, so that the system itself is untouched."""

import os
import subprocess


def test_the_installed_module_imports_and_answers_as_the_built_one(tmp_path):
    env = dict(os.environ, DESTDIR=str(tmp_path))
    subprocess.run(["cmake", "--install", os.environ["NORVEX_BUILD"], "--component", "python"],
                   env=env, check=True, capture_output=True, timeout=120)
    site = str(tmp_path) + os.environ["NORVEX_PYTHON_INSTALL_DIR"]
    installed = sorted(os.listdir(os.path.join(site, "norvex")))
    assert {"__init__.py", "_poisson.py", "py.typed"} <= set(installed)
    assert any(name.startswith("_core.") and name.endswith(".so") for name in installed)

    clean = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    done = subprocess.run(
        ["/usr/bin/python3", "-c",
         "import sys, norvex; print(norvex.__file__); print(repr(norvex.poisson_interval(3, 3.2, cl=0.9)))"],
        env=dict(clean, PYTHONPATH=site), cwd=str(tmp_path), capture_output=True, text=True, timeout=60, check=True)
    where, answer = done.stdout.splitlines()
    assert where.startswith(site)
    import norvex
    assert answer == repr(norvex.poisson_interval(3, 3.2, cl=0.9))
