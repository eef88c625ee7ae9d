"""fcscan: a scan's critical values from a file of arrays, as csv.

    fcscan [--output FILE] [--shard I/N] [--workers N] [--scheduler ADDRESS]
           [--checkpoint FILE] INPUT
    fcscan merge [--output FILE] PART...

INPUT is a .npz file whose keys are fc_scan's argument names (F, A,
observed, amplitudes, and any of cl, nodes, s_max, toys, seed), or a .json
file of one object with the same keys, for models written by hand. The
csv has a row a point, amplitude-major:
amplitude,node,critical,critical_se,observed_stat,inside.

--shard I/N computes the I-th of N parts of the points (every N-th point
from the I-th, 1 <= I <= N) into a part file; `fcscan merge` joins the N
parts into the csv one run writes, byte for byte.

Exit status: 0 done; 1 bad input (one message names what is wrong),
nothing written; 2 a usage error; 130 stopped by Ctrl+C (the finished
blocks stay in the checkpoint).
"""

from __future__ import annotations

import argparse
import json
import os
import re
import sys
import zipfile

import numpy as np

from norvex._scan import critical_values, observed_statistics
from norvex._scan_inputs import read_inputs

HEADER = "amplitude,node,critical,critical_se,observed_stat,inside"
KEYS = ("F", "A", "observed", "amplitudes", "cl", "nodes", "s_max", "toys", "seed")
REQUIRED = KEYS[:4]
DEFAULTS = {"cl": 0.9, "nodes": None, "s_max": 1.0, "toys": 10000, "seed": 0}
PART_LINE = re.compile(r"# fcscan part (\d+)/(\d+) of scan ([0-9a-f]{64}), (\d+) points")


class BadInput(Exception):
    """Input that cannot be scanned: its message names what is wrong."""


def number_text(x: float) -> str:
    """The shortest text that reads back to the same double; whole numbers without '.0'."""
    text = repr(float(x))
    return text[:-2] if text.endswith(".0") else text


def _scalar(key, value):
    """A 0-d array read from a file as the Python number it holds."""
    if isinstance(value, np.ndarray) and value.ndim == 0:
        return value.item()
    return value


def read_settings(path: str) -> dict:
    """The arguments of fc_scan from a .npz or .json file."""
    if path.endswith(".npz"):
        try:
            with np.load(path, allow_pickle=False) as archive:
                given = {key: archive[key] for key in archive.files}
        except (OSError, ValueError, zipfile.BadZipFile) as error:
            raise BadInput(f"{path}: cannot read it as a .npz file ({error})") from None
    elif path.endswith(".json"):
        try:
            with open(path, encoding="utf-8") as file:
                given = json.load(file)
        except (OSError, UnicodeDecodeError) as error:
            raise BadInput(f"{path}: cannot read it ({error})") from None
        except json.JSONDecodeError as error:
            raise BadInput(f"{path}: not JSON ({error})") from None
        if not isinstance(given, dict):
            raise BadInput(f"{path}: the JSON must be one object with the keys {', '.join(KEYS)}")
    else:
        raise BadInput(f"{path}: the input must be a .npz or a .json file")
    unknown = sorted(set(given) - set(KEYS))
    if unknown:
        raise BadInput(f"{path}: unknown key {unknown[0]!r} (the keys are {', '.join(KEYS)})")
    missing = [key for key in REQUIRED if key not in given]
    if missing:
        raise BadInput(f"{path}: no {missing[0]!r}, which is required")
    settings = dict(DEFAULTS)
    for key, value in given.items():
        if key in ("F", "A", "observed", "amplitudes", "nodes") and isinstance(value, list):
            try:
                value = np.array(value, dtype=float)
            except (TypeError, ValueError):
                raise BadInput(f"{path}: {key} must be an array of numbers") from None
        settings[key] = _scalar(key, value) if key in ("cl", "s_max", "toys", "seed") else value
    return settings


def csv_rows(inputs, indices, statistics, critical, errors):
    rows = []
    for j in indices:
        amplitude, node = inputs.point(int(j))
        inside = "true" if statistics[j] <= critical[j] else "false"
        rows.append(f"{number_text(amplitude)},{node},{number_text(critical[j])},{number_text(errors[j])},"
                    f"{number_text(statistics[j])},{inside}\n")
    return rows


def write_whole(path, text: str):
    """The text as the file at path, or on standard output for none: a
    file appears only complete (written beside it, then renamed over it;
    through a link, over the file it names). A device or a named pipe is
    written through: renaming over it would put a file in its place."""
    if path is None:
        sys.stdout.write(text)
        sys.stdout.flush()
        return
    target = os.path.realpath(path)
    if os.path.exists(target) and not os.path.isfile(target):
        with open(target, "w", encoding="utf-8") as file:
            file.write(text)
        return
    temporary = f"{target}.partial-{os.getpid()}"
    try:
        with open(temporary, "w", encoding="utf-8") as file:
            file.write(text)
            file.flush()
            os.fsync(file.fileno())
        os.replace(temporary, target)
    except BaseException:
        try:
            os.unlink(temporary)
        except FileNotFoundError:
            pass
        raise


def parse_shard(text: str):
    match = re.fullmatch(r"(\d+)/(\d+)", text)
    if not match or not 1 <= int(match.group(1)) <= int(match.group(2)):
        raise argparse.ArgumentTypeError(f"--shard takes I/N with 1 <= I <= N, not {text!r}")
    return int(match.group(1)), int(match.group(2))


def scan(options) -> int:
    settings = read_settings(options.input)
    try:
        inputs = read_inputs(**settings)
        best, statistics = observed_statistics(inputs)
    except (TypeError, ValueError) as error:
        raise BadInput(f"{options.input}: {error}") from None
    part, parts = options.shard or (1, 1)
    indices = np.arange(part - 1, inputs.point_count, parts)
    client = None
    if options.scheduler:
        from distributed import Client

        client = Client(options.scheduler, timeout="30s")
    try:
        critical, errors, cpu = critical_values(inputs, indices, options.workers, client, options.checkpoint)
    finally:
        if client is not None:
            client.close()
    lines = [HEADER + "\n", *csv_rows(inputs, indices, statistics, critical, errors)]
    if options.shard:
        lines.insert(0, f"# fcscan part {part}/{parts} of scan {inputs.fingerprint()}, {inputs.point_count} points\n")
    write_whole(options.output, "".join(lines))
    print(f"fcscan: best fit of the observed counts: amplitude {number_text(best.amplitude)} at node {best.node}; "
          f"{len(indices)} points, {cpu:.1f} s of CPU", file=sys.stderr)
    return 0


def read_part(path: str):
    try:
        with open(path, encoding="utf-8") as file:
            lines = file.read().splitlines(keepends=True)
    except OSError as error:
        raise BadInput(f"{path}: cannot read it ({error})") from None
    except UnicodeDecodeError:
        lines = []
    match = PART_LINE.fullmatch(lines[0].rstrip("\n")) if lines else None
    if not match or len(lines) < 2 or lines[1] != HEADER + "\n":
        raise BadInput(f"{path}: not a part written by fcscan --shard")
    part, parts, scan_id, points = int(match.group(1)), int(match.group(2)), match.group(3), int(match.group(4))
    rows = lines[2:]
    if len(rows) != len(range(part - 1, points, parts)) or not all(row.endswith("\n") for row in rows):
        raise BadInput(f"{path}: part {part}/{parts} should hold {len(range(part - 1, points, parts))} rows, "
                       f"not {len(rows)}: it is cut short or changed")
    return part, parts, scan_id, points, rows


def merge(options) -> int:
    found = {}
    first = None
    for path in options.parts:
        part, parts, scan_id, points, rows = read_part(path)
        if first is None:
            first = (parts, scan_id, points, path)
        elif (parts, scan_id, points) != first[:3]:
            raise BadInput(f"{path} is a part of another scan or another division than {first[3]}")
        if part in found:
            raise BadInput(f"{path}: part {part}/{parts} is given twice")
        found[part] = rows
    parts, _, points, _ = first
    missing = [i for i in range(1, parts + 1) if i not in found]
    if missing:
        raise BadInput(f"part {missing[0]}/{parts} is missing")
    merged = [HEADER + "\n"] + [found[j % parts + 1][j // parts] for j in range(points)]
    write_whole(options.output, "".join(merged))
    return 0


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        print(f"fcscan: {message}", file=sys.stderr)
        sys.exit(2)


def _positive(text):
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value < 1:
        raise argparse.ArgumentTypeError(f"--workers takes a whole number from 1, not {text!r}")
    return value


def parser_for_scan():
    parser = _Parser(prog="fcscan", description="A scan's critical values, from a .npz or .json file, as csv.",
                     epilog="fcscan merge [--output FILE] PART... joins the parts of --shard runs.")
    parser.add_argument("input", help="the arrays and settings: fc_scan's argument names as keys")
    parser.add_argument("-o", "--output", help="the csv file (default: standard output)")
    parser.add_argument("--shard", type=parse_shard, help="I/N: compute the I-th of N parts into a part file")
    parser.add_argument("--workers", type=_positive, default=1, help="local processes (default 1)")
    parser.add_argument("--scheduler", help="a dask.distributed scheduler's address to run the blocks on")
    parser.add_argument("--checkpoint", help="a file keeping finished blocks; a stopped run resumes from it")
    return parser


def parser_for_merge():
    parser = _Parser(prog="fcscan merge", description="Joins the parts of fcscan --shard runs into the csv.")
    parser.add_argument("parts", nargs="+", help="the part files, in any order")
    parser.add_argument("-o", "--output", help="the csv file (default: standard output)")
    return parser


def main(argv=None) -> int:
    argv = sys.argv[1:] if argv is None else argv
    try:
        if argv[:1] == ["merge"]:
            return merge(parser_for_merge().parse_args(argv[1:]))
        return scan(parser_for_scan().parse_args(argv))
    except BadInput as error:
        print(f"fcscan: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("\nfcscan: stopped; nothing written (a checkpoint keeps the finished blocks)", file=sys.stderr)
        return 130
    except OSError as error:
        print(f"fcscan: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
