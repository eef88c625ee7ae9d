"""The install rule scripts/install_python.sh runs: the module and its
type marker go where the system's interpreter imports local modules, and from
there, away from the build tree, `import norvex` gives the same answers.
Staged under a scratch DESTDIR, so that the system itself is untouched."""

import os
import subprocess
import time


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


def test_the_install_script_run_without_root_stops_at_once_saying_what_to_do_instead():
    script = os.path.join(os.environ["NORVEX_SOURCE"], "scripts", "install_python.sh")
    # As nobody when the tests run as root.
    as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] if os.getuid() == 0 else []
    started = time.monotonic()
    done = subprocess.run([*as_user, "bash", script], capture_output=True, text=True, timeout=60, cwd="/")
    assert time.monotonic() - started < 10
    assert done.returncode == 1 and done.stdout == ""
    assert "needs root" in done.stderr
    assert "pip install --no-build-isolation" in done.stderr and "PYTHONPATH=" in done.stderr
