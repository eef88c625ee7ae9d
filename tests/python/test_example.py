"""examples/belt.py runs headless and writes the picture it promises."""

import os
import subprocess
import sys

import matplotlib.image

EXAMPLE = os.path.join(os.environ["NORVEX_SOURCE"], "examples", "belt.py")


def test_the_belt_example_writes_a_png(tmp_path):
    picture = tmp_path / "belt.png"
    environment = dict(os.environ)
    environment.pop("DISPLAY", None)
    done = subprocess.run([sys.executable, EXAMPLE, str(picture), "--x", "0.5", "--n", "6"], env=environment,
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""
    image = matplotlib.image.imread(picture)
    assert image.shape[:2] == (480, 1100)
    # Drawn on, not blank: the belts' colour covers a good part of it.
    belt_colour = (image[:, :, :3] * 255).round().astype(int) == [0x9e, 0xca, 0xe1]
    assert belt_colour.all(axis=2).mean() > 0.1


def test_a_bad_command_line_fails_with_usage(tmp_path):
    done = subprocess.run([sys.executable, EXAMPLE], capture_output=True, text=True, timeout=60)
    assert done.returncode == 2 and "usage" in done.stderr
