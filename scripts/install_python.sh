#!/usr/bin/env bash
# Builds the Python module norvex and installs it, with its type stubs,
# where Debian's /usr/bin/python3 imports it (its local site directory,
# /usr/local/lib/python3.X/dist-packages), so that `import norvex` works.
# Installs the Debian packages it needs with apt-get when they are missing
# (run as root); nothing comes from anywhere but Debian's archive. Builds
# in build/, as the other scripts do.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" run pybind11-dev python3-dev python3-numpy

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DNORVEX_PYTHON=ON >/dev/null
cmake --build "$root/build" --target norvex_python -j2 >/dev/null
cmake --install "$root/build" --component python >/dev/null
# From elsewhere than the source tree, so that only the installed module
# can answer.
cd /
/usr/bin/python3 -c 'import norvex; print("norvex", norvex.__version__, "installed:", norvex.__file__)'
