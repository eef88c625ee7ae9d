"""The progress of a scan on standard error, redrawn in place at a
terminal: points done of all, and the time left at the pace so far.
Elsewhere (a file, a pipe, a batch job's log) it stays silent."""

from __future__ import annotations

import sys
import time


def _clock(seconds):
    seconds = int(round(seconds))
    return f"{seconds // 3600}:{seconds // 60 % 60:02d}:{seconds % 60:02d}"


class Progress:
    def __init__(self, total: int, done: int = 0, stream=None):
        self.stream = sys.stderr if stream is None else stream
        self.total, self.done, self.start_done = total, done, done
        self.started = time.monotonic()
        try:
            self.shown = self.stream.isatty()
        except (AttributeError, ValueError):
            self.shown = False
        self._draw()

    def advance(self, points: int):
        self.done += points
        self._draw()

    def _draw(self):
        if not self.shown:
            return
        width = 30
        filled = width * self.done // max(self.total, 1)
        elapsed = time.monotonic() - self.started
        pace = (self.done - self.start_done) / elapsed if elapsed > 0 else 0
        left = _clock((self.total - self.done) / pace) if pace > 0 else "?"
        self.stream.write(f"\r[{'#' * filled}{'.' * (width - filled)}] {self.done}/{self.total} points, "
                          f"{left} left ")
        self.stream.flush()

    def close(self):
        if self.shown:
            self.stream.write("\n")
            self.stream.flush()
