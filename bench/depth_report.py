#!/usr/bin/python3
"""Depth against R's ddalpha, side by side in one run: the seconds of
`quorvel depth` (1 and 8 threads, every notion) and of ddalpha's
depth.zonoid on the same standard normal clouds, and their ratios.

    /usr/bin/python3 bench/depth_report.py [--quorvel build/quorvel] [--dims 2,3,4,6]
        [--sizes 1000,10000] [--queries 1000] [--notions zonoid,ECH,ECH*,geometrical]

The data go through files of 17-digit decimals of single-precision values,
so both programs see the same numbers. ddalpha's time is that of
depth.zonoid alone (R started and the files read before the clock starts);
quorvel's is that of the whole command, reading included."""
import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np


def write(path, points):
    np.savetxt(path, points.astype(np.float32).astype(np.float64), fmt="%.17g", delimiter=",")


def quorvel_seconds(command, data, query, notion, threads):
    start = time.perf_counter()
    result = subprocess.run([command, "depth", data, "--points", query, "--notion", notion, "--threads",
                             str(threads)], capture_output=True, text=True)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"quorvel depth failed: {result.stderr}")
    values = np.array([float(line.split(",")[1]) for line in result.stdout.splitlines()[1:]])
    return seconds, values


def ddalpha_seconds(data, query):
    script = (f'suppressMessages(library(ddalpha)); x <- as.matrix(read.csv("{data}", header = FALSE)); '
              f'q <- as.matrix(read.csv("{query}", header = FALSE)); '
              f't <- system.time(d <- depth.zonoid(q, x))[["elapsed"]]; '
              f'cat(t, "\\n"); cat(sprintf("%.17g", d), sep = "\\n")')
    result = subprocess.run(["Rscript", "-e", script], capture_output=True, text=True)
    if result.returncode != 0:
        return None, None
    lines = result.stdout.split()
    return float(lines[0]), np.array([float(v) for v in lines[1:]])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quorvel", default=os.path.join(os.path.dirname(__file__), "..", "build", "quorvel"))
    parser.add_argument("--dims", default="2,3,4,6")
    parser.add_argument("--sizes", default="1000,10000")
    parser.add_argument("--queries", default="1000")
    parser.add_argument("--notions", default="zonoid,ECH,ECH*,geometrical")
    parser.add_argument("--threads", default="1,8")
    parser.add_argument("--no-ddalpha", action="store_true", help="leave ddalpha out")
    args = parser.parse_args()
    notions = args.notions.split(",")
    threads = [int(t) for t in args.threads.split(",")]
    header = ["d", "n", "m", "ddalpha_s"] + [f"{notion}_t{t}_s" for notion in notions for t in threads]
    header += ["zonoid_max_diff"]
    print(" | ".join(header))
    with tempfile.TemporaryDirectory() as directory:
        for m in [int(v) for v in args.queries.split(",")]:
            for n in [int(v) for v in args.sizes.split(",")]:
                for d in [int(v) for v in args.dims.split(",")]:
                    rng = np.random.default_rng(1000 * d + n)
                    data = os.path.join(directory, "data.csv")
                    query = os.path.join(directory, "query.csv")
                    write(data, rng.normal(size=(n, d)))
                    write(query, rng.normal(size=(m, d)))
                    dd_seconds, dd_values = (None, None) if args.no_ddalpha else ddalpha_seconds(data, query)
                    row = [str(d), str(n), str(m), "-" if dd_seconds is None else f"{dd_seconds:.2f}"]
                    zonoid = None
                    for notion in notions:
                        for t in threads:
                            seconds, values = quorvel_seconds(args.quorvel, data, query, notion, t)
                            if notion == "zonoid":
                                zonoid = values
                            row.append(f"{seconds:.2f}")
                    difference = "-"
                    if dd_values is not None and zonoid is not None:
                        difference = f"{np.max(np.abs(dd_values - zonoid)):.1e}"
                    row.append(difference)
                    print(" | ".join(row), flush=True)


if __name__ == "__main__":
    main()
