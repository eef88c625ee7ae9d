"""fcscan, run as a batch job runs it: shards merged equal one run byte
for byte, JSON and .npz read alike, and bad input refused with one
message, exit status 1 and no output file."""

import json
import os
import stat
import subprocess

import numpy as np
import pytest

SETTINGS = {"F": [[20.0, 20.0, 20.0]], "A": [[30.0, 5.0, 1.0], [1.0, 30.0, 5.0], [5.0, 1.0, 30.0], [9, 9, 9]],
            "observed": [25, 31, 18], "amplitudes": [0.0, 0.2, 0.5, 1.0], "toys": 300, "seed": 4, "cl": 0.68,
            "s_max": 1.0}


@pytest.fixture(scope="module")
def fcscan():
    path = os.path.join(os.environ.get("NORVEX_BUILD", ""), "tools", "fcscan")
    if not os.access(path, os.X_OK):
        pytest.fail(f"{path} is not the built fcscan (ctest sets NORVEX_BUILD)")
    return path


def run(command, cwd):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, cwd=cwd, stdin=subprocess.DEVNULL)


def write_npz(path, settings):
    np.savez(path, **{key: np.asarray(value) for key, value in settings.items()})


def test_shards_merged_equal_one_run_byte_for_byte_and_json_reads_as_npz(fcscan, tmp_path):
    write_npz(tmp_path / "scan.npz", SETTINGS)
    (tmp_path / "scan.json").write_text(json.dumps(SETTINGS))
    whole = run([fcscan, "-o", "whole.csv", "scan.npz"], tmp_path)
    assert whole.returncode == 0, whole.stderr
    for part in (1, 2, 3):
        done = run([fcscan, "--shard", f"{part}/3", "-o", f"part{part}.csv", "--workers", "2", "scan.npz"], tmp_path)
        assert done.returncode == 0, done.stderr
    merged = run([fcscan, "merge", "-o", "merged.csv", "part3.csv", "part1.csv", "part2.csv"], tmp_path)
    assert merged.returncode == 0, merged.stderr
    text = (tmp_path / "whole.csv").read_bytes()
    assert (tmp_path / "merged.csv").read_bytes() == text
    from_json = run([fcscan, "scan.json"], tmp_path)
    assert from_json.returncode == 0 and from_json.stdout.encode() == text
    lines = text.decode().splitlines()
    assert lines[0] == "amplitude,node,critical,critical_se,observed_stat,inside"
    assert len(lines) == 1 + 4 * 4
    assert lines[1].startswith("0,0,") and lines[-1].startswith("1,3,")
    for line in lines[1:]:
        amplitude, node, critical, spread, statistic, inside = line.split(",")
        assert inside == ("true" if float(statistic) <= float(critical) else "false")
        assert float(spread) >= 0


def test_output_through_a_pipe_or_a_link_leaves_them_in_place(fcscan, tmp_path):
    (tmp_path / "scan.json").write_text(json.dumps(dict(SETTINGS, amplitudes=[0.5])))
    whole = run([fcscan, "scan.json"], tmp_path)
    assert whole.returncode == 0, whole.stderr
    # a named pipe is written through, not renamed over by a file
    os.mkfifo(tmp_path / "pipe")
    reader = subprocess.Popen(["cat", str(tmp_path / "pipe")], stdout=subprocess.PIPE, text=True)
    piped = run([fcscan, "-o", "pipe", "scan.json"], tmp_path)
    assert piped.returncode == 0, piped.stderr
    assert reader.communicate(timeout=60)[0] == whole.stdout
    assert stat.S_ISFIFO(os.lstat(tmp_path / "pipe").st_mode)
    # a link keeps linking: the file it names takes the result
    (tmp_path / "kept.csv").write_text("old\n")
    os.symlink("kept.csv", tmp_path / "link.csv")
    linked = run([fcscan, "-o", "link.csv", "scan.json"], tmp_path)
    assert linked.returncode == 0, linked.stderr
    assert os.path.islink(tmp_path / "link.csv")
    assert (tmp_path / "kept.csv").read_text() == whole.stdout
    assert sorted(os.listdir(tmp_path)) == ["kept.csv", "link.csv", "pipe", "scan.json"]


def test_merge_refuses_parts_that_do_not_make_one_scan(fcscan, tmp_path):
    write_npz(tmp_path / "scan.npz", SETTINGS)
    write_npz(tmp_path / "other.npz", {**SETTINGS, "seed": 5})
    for name, source, shard in (("a1", "scan.npz", "1/2"), ("a2", "scan.npz", "2/2"), ("b2", "other.npz", "2/2"),
                                ("c1", "scan.npz", "1/3")):
        assert run([fcscan, "--shard", shard, "-o", f"{name}.csv", source], tmp_path).returncode == 0
    (tmp_path / "cut.csv").write_text("".join((tmp_path / "a2.csv").read_text().splitlines(keepends=True)[:-1]))
    for parts, message in ((["a1.csv"], "part 2/2 is missing"), (["a1.csv", "a1.csv"], "given twice"),
                           (["a1.csv", "b2.csv"], "another scan"), (["a1.csv", "c1.csv"], "another"),
                           (["a1.csv", "cut.csv"], "cut short"), (["scan.npz"], "not a part")):
        done = run([fcscan, "merge", "-o", "merged.csv", *parts], tmp_path)
        assert done.returncode == 1 and message in done.stderr, (parts, done.stderr)
        assert not (tmp_path / "merged.csv").exists()


BAD_INPUTS = [
    ({"A": [[1.0, 2.0]]}, "bins"),
    ({"F": [[20.0, 20.0, 20.0]] * 2}, "rows"),
    ({"F": [[20.0, -1.0, 20.0]]}, "negative"),
    ({"A": [[30.0, -25.0, 1.0]]}, "s_max"),
    ({"F": [[20.0, float("inf"), 20.0]]}, "not finite"),
    ({"observed": [25, 31.5, 18]}, "observed[1] = 31.5"),
    ({"s_max": 0.0}, "s_max"),
    ({"s_max": -1.0}, "s_max"),
    ({"toys": 0}, "toys"),
    ({"toys": 2.5}, "toys"),
    ({"nodes": [4]}, "nodes[0]"),
    ({"colour": 1}, "unknown key 'colour'"),
]


@pytest.mark.parametrize("change, message", BAD_INPUTS)
@pytest.mark.parametrize("kind", ["npz", "json"])
def test_bad_input_gets_one_message_status_1_and_no_output(fcscan, tmp_path, change, message, kind):
    settings = {**SETTINGS, **change}
    if kind == "npz":
        write_npz(tmp_path / "scan.npz", settings)
    else:
        (tmp_path / "scan.json").write_text(json.dumps(settings).replace("Infinity", "1e999"))
    done = run([fcscan, "-o", "out.csv", f"scan.{kind}"], tmp_path)
    assert done.returncode == 1
    assert done.stderr.count("\n") == 1 and message in done.stderr, done.stderr
    assert done.stdout == ""
    assert sorted(os.listdir(tmp_path)) == [f"scan.{kind}"]


def test_unreadable_inputs_are_refused(fcscan, tmp_path):
    (tmp_path / "list.json").write_text("[1, 2]")
    (tmp_path / "broken.json").write_text("{")
    (tmp_path / "broken.npz").write_bytes(b"no archive")
    (tmp_path / "scan.txt").write_text("")
    (tmp_path / "missing.json").write_text(json.dumps({k: v for k, v in SETTINGS.items() if k != "observed"}))
    for name, message in (("list.json", "one object"), ("broken.json", "not JSON"), ("broken.npz", ".npz"),
                          ("scan.txt", ".npz or a .json"), ("missing.json", "no 'observed'"),
                          ("absent.npz", "cannot read")):
        done = run([fcscan, "-o", "out.csv", name], tmp_path)
        assert done.returncode == 1 and message in done.stderr, (name, done.stderr)
        assert not (tmp_path / "out.csv").exists()
    for options in (["--shard", "0/2", "x.npz"], ["--shard", "3/2", "x.npz"], ["--workers", "0", "x.npz"], []):
        assert run([fcscan, *options], tmp_path).returncode == 2
