#!/usr/bin/env bash
# Builds the Python package norvex and installs it where Debian's
# /usr/bin/python3 imports it (its local site directory,
# /usr/local/lib/python3.X/dist-packages/norvex), so that `import norvex`
# works for every user; NORVEX_PYTHON_INSTALL_DIR=DIR names another place.
# Installs the Debian packages it needs with apt-get when they are missing;
# nothing comes from anywhere but Debian's archive. Builds in build/, as
# the other scripts do. Needs root: without it, it stops at once and says
# what to do instead (pip into a virtual environment, or PYTHONPATH).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
python=/usr/bin/python3

if [[ $(id -u) -ne 0 ]]; then
  cat >&2 <<TEXT
install_python.sh: installing for the system's $python needs root (sudo $0).
Without root, either
  - pip, into a virtual environment of your own:
      $python -m venv --system-site-packages ~/norvex-env
      ~/norvex-env/bin/pip install --no-build-isolation $root
  - or the build tree, on PYTHONPATH:
      cmake -S $root -B $root/build && cmake --build $root/build --target norvex_python
      PYTHONPATH=$root/build/python $python -c 'import norvex'
TEXT
  exit 1
fi

"$root/scripts/setup.sh" run pybind11-dev python3-dev python3-numpy

site="${NORVEX_PYTHON_INSTALL_DIR:-$("$python" -c 'import sysconfig; print(sysconfig.get_paths()["platlib"])')}"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DNORVEX_PYTHON=ON \
  -DNORVEX_PYTHON_EXECUTABLE="$python" -DNORVEX_PYTHON_INSTALL_DIR="$site" >/dev/null
cmake --build "$root/build" --target norvex_python -j2 >/dev/null
# Before the package, norvex was one file: left there it would only confuse.
rm -f "$site"/norvex.cpython-*.so "$site"/norvex.pyi
cmake --install "$root/build" --component python >/dev/null

# The file installed, and the one the interpreter imports, from elsewhere
# than the source tree and with PYTHONPATH and the user's site ignored (-I):
# the same, or the install did not do what it says.
installed="$site/norvex/__init__.py"
grep -qxF "$installed" "$root/build/install_manifest_python.txt" ||
  { echo "install_python.sh: cmake --install did not install $installed" >&2; exit 1; }
cd /
imported="$("$python" -I -c 'import norvex; print(norvex.__file__)' 2>/dev/null || echo "no norvex at all")"
if [[ "$imported" != "$installed" ]]; then
  echo "install_python.sh: installed $installed, but $python imports $imported" >&2
  exit 1
fi
echo "norvex $("$python" -I -c 'import norvex; print(norvex.__version__)') installed: $installed"
