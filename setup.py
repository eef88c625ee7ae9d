"""pip's build of the Python package norvex. The project's CMake builds
the compiled part, norvex._core, as for every other build
(python/CMakeLists.txt), for the interpreter running pip; setuptools packs
it with the Python files of python/norvex/ into the wheel. The version is
CMakeLists.txt's, where the project declares it.

Only the module's target and the model libraries it links are built:
tests, benchmarks and the tools are left out. When build/ already holds a
Release build of this tree for the same interpreter (run.sh's), the
module's target is built there, compiling only what changed, not the
model again. Otherwise everything the build writes goes to build/pip/
(the CMake build tree in build/pip/cmake), never next to the sources; to
a directory of its own under the system's temporary one when the source
tree is not writable (a user installing from root's checkout)."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def work_directory():
    """Where the build writes, and whether it is a temporary directory."""
    if os.access(ROOT, os.W_OK):
        work = ROOT / "build" / "pip"
        work.mkdir(parents=True, exist_ok=True)
        return work, False
    return Path(tempfile.mkdtemp(prefix="norvex-pip-")), True


def cache_entries(tree):
    """A CMake build tree's cache as a dict of name to value, or {}."""
    try:
        text = (Path(tree) / "CMakeCache.txt").read_text()
    except OSError:
        return {}
    entries = {}
    for line in text.splitlines():
        match = re.match(r"([A-Za-z_][A-Za-z0-9_]*):[A-Z]+=(.*)$", line)
        if match:
            entries[match.group(1)] = match.group(2)
    return entries


def same_file(a, b):
    try:
        return os.path.samefile(a, b)
    except OSError:
        return False


def reusable_tree(root, interpreter):
    """build/ under root when it is a Release build of root, without the
    sanitizers, that builds the module for the interpreter (a virtual
    environment's base interpreter counts as itself); else None."""
    tree = Path(root) / "build"
    cache = cache_entries(tree)
    fits = (same_file(cache.get("CMAKE_HOME_DIRECTORY", ""), root) and cache.get("CMAKE_BUILD_TYPE") == "Release"
            and cache.get("NORVEX_PYTHON", "ON").upper() not in ("OFF", "0", "FALSE", "NO")
            and cache.get("NORVEX_SANITIZE", "OFF").upper() in ("OFF", "0", "FALSE", "NO", "")
            and cache.get("NORVEX_FUZZ", "OFF").upper() in ("OFF", "0", "FALSE", "NO", "")
            and same_file(cache.get("NORVEX_PYTHON_EXECUTABLE", ""), interpreter))
    return tree if fits else None


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    match = re.search(r"project\(\s*Norvex\s+VERSION\s+([0-9][0-9.]*)", text)
    if match is None:
        sys.exit("setup.py: CMakeLists.txt declares no project(Norvex VERSION ...)")
    return match.group(1)


class CMakeBuild(build_ext):
    """Builds the target norvex_python and copies the module it makes to
    where setuptools packs it."""

    def build_extension(self, extension):
        tree = reusable_tree(ROOT, getattr(sys, "_base_executable", sys.executable))
        if tree is None:
            tree = WORK / "cmake"
            configure = ["cmake", "-S", str(ROOT), "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
                         "-DNORVEX_BENCH=OFF", "-DNORVEX_PYTHON=ON", f"-DNORVEX_PYTHON_EXECUTABLE={sys.executable}"]
            subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "2")
        subprocess.run(["cmake", "--build", str(tree), "--target", "norvex_python", "-j", jobs], check=True)
        built = sorted((tree / "python" / "norvex").glob("_core.*"))
        if len(built) != 1:
            sys.exit(f"setup.py: the CMake build made {len(built)} modules _core.* in {tree}/python/norvex, not 1")
        target = Path(self.get_ext_fullpath(extension.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


# Run by pip (setuptools runs this file as __main__); the functions above
# are also imported by the tests.
if __name__ == "__main__":
    WORK, TEMPORARY = work_directory()
    try:
        setup(
            version=project_version(),
            packages=["norvex"],
            package_dir={"": "python"},
            package_data={"norvex": ["py.typed"]},
            ext_modules=[Extension("norvex._core", sources=[])],
            cmdclass={"build_ext": CMakeBuild},
            options={"build": {"build_base": str(WORK)}, "egg_info": {"egg_base": str(WORK)}},
            zip_safe=False,
        )
    finally:
        if TEMPORARY:
            shutil.rmtree(WORK, ignore_errors=True)
