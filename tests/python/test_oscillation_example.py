"""examples/oscillation: the paper's model as the text describes it, and
the script that draws the scan's pictures, run small and headless."""

import os
import subprocess
import sys

import matplotlib.image
import numpy as np
import pytest

HERE = os.path.join(os.environ["NORVEX_SOURCE"], "examples", "oscillation")
sys.path.insert(0, HERE)
import model  # noqa: E402


def test_the_model_has_the_papers_nodes_background_and_signal():
    dm2 = model.dm2_nodes()
    assert len(dm2) == 603 and np.all(np.diff(dm2) > 0)
    assert dm2[0] == pytest.approx(0.01) and dm2[-1] == pytest.approx(1e4)
    for value in (5.0, 40.0, 1000.0):
        assert dm2[model.node_of(value, dm2)] == value
    F, A = model.scan_model(np.array([1e-2, 40.0, 1e6]))
    assert np.array_equal(F, np.full((1, 5), 100.0))
    # sin^2 averages to 1/2 once the phase turns fast: <P> = 0.5 s.
    assert A[2] == pytest.approx(np.full(5, 5000.0), rel=1e-3)
    # and grows as dm2^2 while it is slow: 1e4 (1.27 dm2)^2 <L^2> <1/E^2>,
    # <L^2> = (1 - 0.6^3) / (3 * 0.4) and <1/E^2> = 1 / (E1 E2) over a bin.
    low, high = np.arange(10.0, 60.0, 10.0), np.arange(20.0, 70.0, 10.0)
    assert A[0] == pytest.approx(1e4 * (1.27e-2) ** 2 * (1 - 0.6**3) / 1.2 / (low * high), rel=1e-4)
    # A brute-force average over L and E agrees with the quadrature.
    L, E = np.meshgrid(np.linspace(0.6, 1.0, 2001), np.linspace(20.0, 30.0, 2001))
    assert np.mean(np.sin(1.27 * 40.0 * L / E) ** 2) == pytest.approx(model.mean_oscillation(40.0, 20.0, 30.0),
                                                                      abs=2e-4)


def test_the_scan_script_draws_its_three_pictures(tmp_path):
    environment = dict(os.environ)
    environment.pop("DISPLAY", None)
    done = subprocess.run([sys.executable, os.path.join(HERE, "scan.py"), "--toys-40", "50", "--toys-map", "5",
                           "--workers", "1", "--out", str(tmp_path)], env=environment, capture_output=True, text=True,
                          timeout=240)
    assert done.returncode == 0, done.stderr
    for name in ("scan_critical_40.png", "scan_map.png", "scan_regions.png"):
        image = matplotlib.image.imread(tmp_path / name)
        assert image.shape[0] > 200 and image[:, :, :3].std() > 0.05, name
    rows = (tmp_path / "scan_critical_40.csv").read_text().splitlines()
    assert rows[0] == "sin2_2theta,critical,critical_se" and len(rows) > 7
