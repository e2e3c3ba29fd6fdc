"""Many regions at once: bootstrap replicates, groups of a data set, grids of
alphas, run on a pool of threads or processes, or on a Dask cluster."""
import os
from concurrent.futures import Executor, ThreadPoolExecutor

from ._region import region


def _task_arguments(task):
    if isinstance(task, dict):
        return dict(task)
    task = tuple(task)
    if not 1 <= len(task) <= 4:
        raise ValueError("a task is (points, notion, alpha) or (points, notion, alpha, weights), "
                         f"or a dict of region()'s arguments; given {len(task)} items")
    return dict(zip(("points", "notion", "alpha", "weights"), task))


def _run_task(arguments):
    return region(**arguments)


def _is_dask_client(executor):
    return type(executor).__name__ == "Client" and hasattr(executor, "gather") and hasattr(executor, "map")


def map_regions(tasks, executor=None, max_workers=None):
    """The regions of `tasks`, in their order. A task is (points, notion,
    alpha), (points, notion, alpha, weights) or a dict of region()'s keyword
    arguments.

    executor: None runs them on a thread pool of `max_workers` threads (all
    cores by default; the computation releases the GIL, so threads scale); a
    concurrent.futures executor (thread or process pool) runs them there; a
    dask.distributed Client runs them on its cluster. The first task that
    fails raises its exception here."""
    arguments = [_task_arguments(task) for task in tasks]
    if not arguments:
        return []
    if executor is None:
        workers = max_workers or min(len(arguments), os.cpu_count() or 1)
        with ThreadPoolExecutor(max_workers=workers) as pool:
            return list(pool.map(_run_task, arguments))
    if _is_dask_client(executor):
        futures = executor.map(_run_task, arguments, pure=False)
        return executor.gather(futures)
    if isinstance(executor, Executor):
        return list(executor.map(_run_task, arguments))
    raise TypeError("executor must be None, a concurrent.futures.Executor or a dask.distributed.Client; "
                    f"given {type(executor).__name__}")
