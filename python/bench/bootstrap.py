"""Speed-up of many regions on several workers: 64 zonoid regions of
bootstrap resamples of one cloud (n points drawn with replacement, so that
about a third of them are repeated), on 1 worker and on 8 (threads: the
computation releases the GIL; and processes), wall time of each.

    /usr/bin/python3 python/bench/bootstrap.py [--n 300] [--d 3] [--alpha 0.1]
"""
import argparse
import os
import time
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor

import numpy as np

import quorvel


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--n", type=int, default=300)
    parser.add_argument("--d", type=int, default=3)
    parser.add_argument("--alpha", type=float, default=0.1)
    parser.add_argument("--replicates", type=int, default=64)
    parser.add_argument("--workers", type=int, default=8)
    args = parser.parse_args()

    rng = np.random.default_rng(2024)
    data = rng.normal(size=(args.n, args.d))
    tasks = [(data[rng.choice(args.n, args.n, replace=True)], "zonoid", args.alpha)
             for _ in range(args.replicates)]
    print(f"bootstrap: {args.replicates} zonoid regions, n = {args.n}, d = {args.d}, alpha = {args.alpha}; "
          f"{os.cpu_count()} cores")

    def timed(label, executor_factory, workers):
        with executor_factory(max_workers=workers) as pool:
            start = time.perf_counter()
            regions = quorvel.map_regions(tasks, executor=pool)
            seconds = time.perf_counter() - start
        facets = sum(len(r) for r in regions)
        print(f"| {label:9s} | {workers:7d} | {seconds:9.2f} | {facets:12d} |")
        return seconds, regions

    print("| pool      | workers | seconds   | facets       |")
    print("|-----------|---------|-----------|--------------|")
    one, reference = timed("threads", ThreadPoolExecutor, 1)
    many, regions = timed("threads", ThreadPoolExecutor, args.workers)
    processes, _ = timed("processes", ProcessPoolExecutor, args.workers)
    same = all(np.array_equal(a.equations, b.equations) for a, b in zip(reference, regions))
    print(f"speed-up of {args.workers} threads over 1: {one / many:.2f}; "
          f"of {args.workers} processes: {one / processes:.2f}; same regions: {same}")


if __name__ == "__main__":
    main()
