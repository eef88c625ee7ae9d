"""A scan's checkpoint: a file that keeps the finished blocks of points,
so that a scan stopped (Ctrl+C, a lost worker, a killed job) resumes where
it was. One line a block, written whole and flushed to the disk before
the scan counts the block done; the first line names the scan (a digest
of everything its critical values depend on), so a checkpoint is never
applied to another scan. A last line cut short by a kill is dropped.
Values are kept as hexadecimal floats: read back, they are the same
doubles. Only a regular file (or a link to one) is a checkpoint: a
device, a pipe or a directory would be read without end or replaced."""

from __future__ import annotations

import json
import os
import stat
import tempfile

import numpy as np

_FORMAT = "norvex scan checkpoint 1"


class Checkpoint:
    def __init__(self, path, fingerprint: str, points: int):
        self.path = os.fspath(path)
        self.fingerprint = fingerprint
        self.points = points
        self._refuse_unless_regular()

    def _refuse_unless_regular(self):
        try:
            mode = os.stat(self.path).st_mode
        except FileNotFoundError:
            return
        if not stat.S_ISREG(mode):
            raise ValueError(f"checkpoint {self.path} is not a regular file: name a file, or a path where none is")

    def _read(self):
        """The file's text; opened without waiting, so that a pipe put in
        its place since the check is refused rather than waited on."""
        descriptor = os.open(self.path, os.O_RDONLY | os.O_NONBLOCK)
        with open(descriptor, encoding="utf-8") as file:
            if not stat.S_ISREG(os.fstat(descriptor).st_mode):
                raise ValueError(f"checkpoint {self.path} is not a regular file: name a file, or a path where none is")
            return file.read()

    def load(self):
        """The finished blocks as (point indices, critical, critical_se).
        Starts the file when there is none; raises ValueError when it
        belongs to another scan or is no checkpoint."""
        blocks = []
        try:
            lines = self._read().split("\n")
        except FileNotFoundError:
            self._rewrite([])
            return blocks
        complete = lines[:-1]  # the text after the last newline is a cut line, or nothing
        if not complete:
            self._rewrite([])
            return blocks
        try:
            header = json.loads(complete[0])
        except json.JSONDecodeError:
            header = None
        if not isinstance(header, dict) or header.get("format") != _FORMAT:
            raise ValueError(f"checkpoint {self.path} is not a scan's checkpoint")
        if header.get("scan") != self.fingerprint:
            raise ValueError(f"checkpoint {self.path} belongs to another scan (other arrays or settings): "
                             "remove it or name another file")
        for number, line in enumerate(complete[1:], start=2):
            try:
                blocks.append(self._block(json.loads(line)))
            except (ValueError, KeyError, TypeError, IndexError) as error:
                raise ValueError(f"checkpoint {self.path}, line {number}, is damaged: remove the file") from error
        if lines[-1]:
            self._rewrite(complete[1:])
        return blocks

    def _block(self, record):
        points = np.array(record["points"], dtype=np.int64)
        critical = np.array([float.fromhex(x) for x in record["critical"]])
        spread = np.array([float.fromhex(x) for x in record["critical_se"]])
        if not (len(points) == len(critical) == len(spread)) or np.any((points < 0) | (points >= self.points)):
            raise ValueError("a block that does not fit the scan")
        return points, critical, spread

    def _rewrite(self, records):
        """The header and these record lines, replacing the file at once."""
        header = json.dumps({"format": _FORMAT, "scan": self.fingerprint, "points": self.points})
        # Through a link, the file it names is replaced, and the link kept.
        target = os.path.realpath(self.path)
        descriptor, temporary = tempfile.mkstemp(dir=os.path.dirname(target), prefix=os.path.basename(target) + ".",
                                                 suffix=".partial")
        try:
            with open(descriptor, "w", encoding="utf-8") as file:
                file.write("".join(line + "\n" for line in [header, *records]))
                file.flush()
                os.fsync(file.fileno())
            os.replace(temporary, target)
        except BaseException:
            os.unlink(temporary)
            raise

    def save(self, points, critical, critical_se):
        """Appends a finished block, on the disk when this returns."""
        record = json.dumps({"points": [int(j) for j in points], "critical": [float(x).hex() for x in critical],
                             "critical_se": [float(x).hex() for x in critical_se]})
        with open(self.path, "a", encoding="utf-8") as file:
            file.write(record + "\n")
            file.flush()
            os.fsync(file.fileno())
