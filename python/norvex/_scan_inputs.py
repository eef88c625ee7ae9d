"""The arguments of a scan, read and checked: what fc_scan and fcscan
share. Each check raises ValueError (TypeError for a value of the wrong
kind) with one message naming the argument and what is wrong with it."""

from __future__ import annotations

import hashlib
import numbers
from dataclasses import dataclass

import numpy as np

# The engine's limits: a stream numbers its blocks of toys in 32 bits, and
# a count is at most the largest expectation.
MAX_TOYS = 2**40
MAX_COUNT = 1e8


@dataclass(frozen=True)
class ScanInputs:
    F: np.ndarray            # rows x bins, one row or one a node
    A: np.ndarray            # rows x bins
    observed: np.ndarray     # bins
    amplitudes: np.ndarray   # the values of s computed at
    nodes: np.ndarray        # int64: the nodes computed at
    cl: float
    s_max: float
    toys: int
    seed: int

    @property
    def node_count(self) -> int:
        return max(self.F.shape[0], self.A.shape[0])

    def point(self, index: int) -> tuple[float, int]:
        """The (amplitude, node) of a point: amplitude-major."""
        return float(self.amplitudes[index // len(self.nodes)]), int(self.nodes[index % len(self.nodes)])

    @property
    def point_count(self) -> int:
        return len(self.amplitudes) * len(self.nodes)

    def point_arrays(self, start: int, stop: int) -> tuple[np.ndarray, np.ndarray]:
        index = np.arange(start, stop)
        return self.amplitudes[index // len(self.nodes)], self.nodes[index % len(self.nodes)]

    def fingerprint(self) -> str:
        """A digest of everything the critical values depend on."""
        digest = hashlib.sha256(b"norvex scan 1\0")
        for array in (self.F, self.A, self.amplitudes, self.nodes):
            digest.update(repr(array.shape).encode() + b"\0" + np.ascontiguousarray(array).tobytes())
        digest.update(repr((float(self.cl).hex(), float(self.s_max).hex(), self.toys, self.seed)).encode())
        return digest.hexdigest()


def _numbers(name, value, dimensions):
    """value as a float64 array of one of the given numbers of dimensions."""
    try:
        array = np.asarray(value)
    except ValueError:  # rows of different lengths
        raise ValueError(f"{name} is not a rectangular array: its rows differ in length") from None
    if array.dtype == bool or array.dtype.kind not in "iuf":
        raise TypeError(f"{name} must hold real numbers, not {array.dtype} values")
    if array.ndim not in dimensions:
        raise ValueError(f"{name} must have {' or '.join(map(str, dimensions))} dimensions, not {array.ndim}")
    if array.size == 0:
        raise ValueError(f"{name} is empty")
    values = array.astype(np.float64)
    bad = np.flatnonzero(~np.isfinite(values))
    if bad.size:
        index = np.unravel_index(bad[0], values.shape)
        raise ValueError(f"{name}[{', '.join(map(str, index))}] = {array[index]} is not finite")
    return values


def _whole(name, value, low, high=None):
    """A whole number (an int, or a float or numpy number holding one), low to high."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a whole number, not {type(value).__name__}")
    if isinstance(value, numbers.Integral):
        number = int(value)
    else:
        if not np.isfinite(value) or value != np.floor(value):
            raise ValueError(f"{name} = {value} is not a whole number")
        number = int(value)
    if number < low or (high is not None and number > high):
        raise ValueError(f"{name} = {value} must be from {low}{'' if high is None else f' to {high}'}")
    return number


def _real(name, value):
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a number, not {type(value).__name__}")
    return float(value)


def _rows(name, value):
    array = _numbers(name, value, (1, 2))
    return array.reshape(1, -1) if array.ndim == 1 else array


def read_inputs(F, A, observed, amplitudes, cl, nodes, s_max, toys, seed) -> ScanInputs:
    """The arguments checked; the expectations themselves (negative ones,
    shapes of F against A) are checked by the engine, which names the
    element."""
    F, A = _rows("F", F), _rows("A", A)
    if F.shape[1] != A.shape[1]:
        raise ValueError(f"F has {F.shape[1]} bins and A has {A.shape[1]}: they must agree")
    if F.shape[0] != 1 and A.shape[0] != 1 and F.shape[0] != A.shape[0]:
        raise ValueError(f"F has {F.shape[0]} rows (nodes) and A has {A.shape[0]}: they must agree, "
                         "or one of them have a single row")
    observed = _numbers("observed", observed, (1,))
    if observed.shape[0] != F.shape[1]:
        raise ValueError(f"observed has {observed.shape[0]} bins and F and A have {F.shape[1]}")
    for i, n in enumerate(observed):
        if n < 0 or n != np.floor(n) or n > MAX_COUNT:
            raise ValueError(f"observed[{i}] = {n} is not a count (a whole number from 0 to 1e8)")
    s_max = _real("s_max", s_max)
    if not (np.isfinite(s_max) and s_max > 0):
        raise ValueError(f"s_max = {s_max} must be a finite number above 0")
    cl = _real("cl", cl)
    if not 0 < cl < 1:
        raise ValueError(f"cl = {cl} must be strictly between 0 and 1 (0.9 is 90 %)")
    amplitudes = _numbers("amplitudes", amplitudes, (0, 1)).reshape(-1)
    for j, s in enumerate(amplitudes):
        if not 0 <= s <= s_max:
            raise ValueError(f"amplitudes[{j}] = {s} is outside [0, s_max] = [0, {s_max}]")
    node_count = max(F.shape[0], A.shape[0])
    if nodes is None:
        nodes = np.arange(node_count, dtype=np.int64)
    else:
        chosen = _numbers("nodes", nodes, (0, 1)).reshape(-1)
        for j, k in enumerate(chosen):
            if k != np.floor(k) or not 0 <= k < node_count:
                raise ValueError(f"nodes[{j}] = {k} is not a node index (a whole number from 0 to {node_count - 1})")
        nodes = chosen.astype(np.int64)
    toys = _whole("toys", toys, 1, MAX_TOYS)
    seed = _whole("seed", seed, 0, 2**64 - 1)
    return ScanInputs(F, A, observed, amplitudes + 0.0, nodes, cl, s_max, toys, seed)
