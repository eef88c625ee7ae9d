"""fc_scan: Feldman-Cousins critical values of a binned Poisson fit over
a grid of shape nodes and an amplitude, from pseudo-experiments, on one
core, on local processes, or on a dask.distributed cluster.

The points are cut into blocks; each block's critical values are computed
by norvex._core.scan_critical wherever it runs, and depend only on the
seed, the model and the points, never on where or in what order blocks
run. Finished blocks go to the checkpoint file, if one is named, as they
come."""

from __future__ import annotations

import math
import os
import time
import multiprocessing
from collections import namedtuple
from typing import Optional, Union
from concurrent.futures import ProcessPoolExecutor, as_completed

import numpy as np

from norvex import _core
from norvex._checkpoint import Checkpoint
from norvex._progress import Progress
from norvex._scan_inputs import ScanInputs, _whole, read_inputs
from norvex._types import ArrayLike

BestFit = namedtuple("BestFit", ["amplitude", "node"], module="norvex")
BestFit.__doc__ = "The best fit of the observed counts: its amplitude and the index of its node."

ScanResult = namedtuple("ScanResult", ["amplitudes", "nodes", "critical", "critical_se", "observed_stat", "inside",
                                       "best_fit", "toys", "cl"], module="norvex")
ScanResult.__doc__ = """A scan's results. critical, critical_se, observed_stat and inside are arrays over
(amplitude, selected node): len(amplitudes) x len(nodes). critical is the smallest statistic with at least
cl of the toys at or below it, an estimate from `toys` pseudo-experiments whose standard error (from the
order statistics) is critical_se; inside is observed_stat <= critical."""

# The most points in a block: a block is the unit of work handed out, of
# the checkpoint and of the progress shown.
MAX_BLOCK = 16


def critical_block(F, A, s_max, amplitudes, nodes, toys, cl, seed):
    """The critical values and their standard errors at the points
    (amplitudes[j], nodes[j]), and the CPU seconds they took: what a
    worker runs. The engine runs in the calling thread, so the thread's
    CPU time is its cost, also on a worker that runs several threads."""
    started = time.thread_time()
    critical, errors = _core.scan_critical(F, A, s_max, amplitudes, nodes, toys, cl, seed)
    return critical, errors, time.thread_time() - started


def _blocks(todo: np.ndarray, size: int):
    """The points not done, in blocks of at most size (arrays of indices)."""
    return [todo[j:j + size] for j in range(0, len(todo), size)]


def _arguments(inputs: ScanInputs, block):
    amplitudes = inputs.amplitudes[block // len(inputs.nodes)]
    nodes = inputs.nodes[block % len(inputs.nodes)]
    return (inputs.F, inputs.A, inputs.s_max, amplitudes, nodes, inputs.toys, inputs.cl, inputs.seed)


def _run_here(inputs, blocks, finish):
    for block in blocks:
        finish(block, critical_block(*_arguments(inputs, block)))


# A worker process's model, sent once when it starts: a task then carries
# only its points, and no task queued in a pipe is large enough to block
# the executor's exit when Ctrl+C ends the workers.
_worker_model = None


def _keep_model(F, A):
    global _worker_model
    _worker_model = (F, A)


def _block_on_worker(s_max, amplitudes, nodes, toys, cl, seed):
    return critical_block(*_worker_model, s_max, amplitudes, nodes, toys, cl, seed)


def _run_on_processes(inputs, blocks, finish, workers):
    # forkserver: workers forked from a clean process, never from one with threads.
    executor = ProcessPoolExecutor(workers, mp_context=multiprocessing.get_context("forkserver"),
                                   initializer=_keep_model, initargs=(inputs.F, inputs.A))
    try:
        futures = {executor.submit(_block_on_worker, *_arguments(inputs, block)[2:]): block for block in blocks}
        for future in as_completed(futures):
            finish(futures[future], future.result())
    except BaseException:
        _stop_now(executor)
        raise
    executor.shutdown(wait=True)


def _stop_now(executor):
    """Ends the workers at once: a worker interrupted in one block would
    take the next from its queue, and leaving the with-less executor
    would wait for it (Python 3.11 has no public call for this)."""
    processes = list((getattr(executor, "_processes", None) or {}).values())  # shutdown forgets them
    executor.shutdown(wait=False, cancel_futures=True)
    for process in processes:
        process.terminate()


def _run_on_dask(inputs, blocks, finish, client):
    from distributed import as_completed as dask_completed

    futures = {client.submit(critical_block, *_arguments(inputs, block), pure=False): block for block in blocks}
    try:
        for future in dask_completed(list(futures)):
            finish(futures[future], future.result())
    except BaseException:
        client.cancel(list(futures))
        raise


def _workers_of(client, workers):
    if client is None:
        return workers
    try:
        return max(1, sum(client.nthreads().values()))
    except Exception:  # a client whose scheduler is not up yet
        return 1


def fc_scan(F: ArrayLike, A: ArrayLike, observed: ArrayLike, amplitudes: ArrayLike, cl: float = 0.9, *,
            nodes: Optional[ArrayLike] = None, s_max: float = 1.0, toys: int = 10000, seed: int = 0,
            workers: int = 1, client=None, checkpoint: Optional[Union[str, os.PathLike]] = None) -> ScanResult:
    """Feldman-Cousins confidence regions for a binned fit: at each point
    (s, k) of amplitudes x nodes, the critical value of
    Delta chi^2 = -2 ln [L(n | s, k) / L(n | s_best, k_best)] from toys
    n ~ Poisson(F[k] + s A[k]), and the observed counts' statistic.

    F    expected counts without the amplitude: nodes x bins, or 1 x bins
         (or 1-D) for a row every node shares
    A    what the amplitude adds, per unit: the same shapes; mu = F + s A
         must be from 0 to 1e8 in every bin for every s in [0, s_max]
    observed  the bins' counts (whole numbers)
    amplitudes  the values of s computed at, each in [0, s_max]
    cl   the confidence level, strictly between 0 and 1 (0.9 is 90 %)
    nodes  the 0-based indices of the nodes computed at (all by
         default); the fit always ranges over every node
    s_max  the top of the amplitude's physical range [0, s_max]
    toys  pseudo-experiments a point, at least 1
    seed  0 to 2^64 - 1: the same seed gives the same numbers bit for
         bit, however and wherever the points are computed
    workers  local processes to use (1: this one)
    client  a dask.distributed Client: the blocks of points go to its
         workers instead
    checkpoint  a file keeping the finished blocks: a stopped scan
         started again with it resumes, and gives the same numbers

    Returns a ScanResult whose arrays are len(amplitudes) x len(nodes);
    best_fit is the observed counts' (amplitude, node). Shows a progress
    bar at a terminal. Raises ValueError naming what is wrong with an
    argument (TypeError for a value of the wrong kind); Ctrl+C raises
    KeyboardInterrupt, the finished blocks kept in the checkpoint. See
    docs/scan.md.

    >>> result = norvex.fc_scan([[5, 5]], [[9, 1], [1, 9]], [12, 4], [1.0], toys=1000)
    >>> result.critical.round(3), result.inside
    (array([[1.993, 1.807]]), array([[ True, False]]))
    >>> result.best_fit.node
    0
    """
    inputs = read_inputs(F, A, observed, amplitudes, cl, nodes, s_max, toys, seed)
    workers = _whole("workers", workers, 1)
    best, statistics = observed_statistics(inputs)
    critical, errors, _ = critical_values(inputs, np.arange(inputs.point_count), workers, client, checkpoint)
    shape = (len(inputs.amplitudes), len(inputs.nodes))
    observed_stat = statistics.reshape(shape)
    critical, errors = critical.reshape(shape), errors.reshape(shape)
    return ScanResult(inputs.amplitudes.copy(), inputs.nodes.copy(), critical, errors, observed_stat,
                      observed_stat <= critical, best, inputs.toys, inputs.cl)


def observed_statistics(inputs: ScanInputs):
    """The observed counts' best fit, and their statistic at every point
    (amplitude-major). ValueError for a model the engine refuses."""
    amplitude_of, node_of = inputs.point_arrays(0, inputs.point_count)
    best_s, best_node, _, statistics = _core.scan_observed(inputs.F, inputs.A, inputs.s_max, inputs.observed,
                                                           amplitude_of, node_of)
    return BestFit(float(best_s), int(best_node)), statistics


def critical_values(inputs: ScanInputs, indices: np.ndarray, workers=1, client=None, checkpoint=None):
    """The critical values and standard errors at the points of `indices`
    (amplitude-major numbers of points), over every point: NaN at those
    not asked for; and the CPU seconds the blocks computed took."""
    points = inputs.point_count
    critical = np.full(points, np.nan)
    errors = np.full(points, np.nan)
    store = None if checkpoint is None else Checkpoint(checkpoint, inputs.fingerprint(), points)
    if store is not None:
        for block, values, spread in store.load():
            critical[block], errors[block] = values, spread
    wanted = np.zeros(points, dtype=bool)
    wanted[indices] = True
    todo = np.flatnonzero(wanted & np.isnan(critical))
    size = max(1, min(MAX_BLOCK, math.ceil(len(todo) / (4 * _workers_of(client, workers)))))
    blocks = _blocks(todo, size)
    progress = Progress(len(indices), len(indices) - len(todo))
    cpu = [0.0]

    def finish(block, result):
        critical[block], errors[block], seconds = result
        cpu[0] += seconds
        if store is not None:
            store.save(block, result[0], result[1])
        progress.advance(len(block))

    try:
        if client is not None:
            _run_on_dask(inputs, blocks, finish, client)
        elif workers > 1 and len(blocks) > 1:
            _run_on_processes(inputs, blocks, finish, workers)
        else:
            _run_here(inputs, blocks, finish)
    finally:
        progress.close()
    critical[~wanted] = np.nan
    errors[~wanted] = np.nan
    return critical, errors, cpu[0]
