#!/usr/bin/env python3
"""Scaling report: how the time of one region grows with the number of points.

Runs the benchmark binary once per case (so that every peak of resident
memory belongs to one case), for one weight notion, d = 2, 3, 4 and a range
of n, and prints a table per case and, per dimension, the log-log slopes of
time and of the facet count against n (least squares over the cases run).
Within a dimension the sizes grow, and a size whose time, extrapolated from
the two cases before it, exceeds --max-seconds is left out with the larger
ones.

    python3 bench/scaling_report.py                  # zonoid, alpha 0.3
    python3 bench/scaling_report.py --notion ECH --alpha 0.2 --dims 2,3
    python3 bench/scaling_report.py --sizes 3=100,200,400
"""

import argparse
import json
import math
import os
import subprocess
import sys
import time

DEFAULT_SIZES = {
    2: [100, 200, 500, 1000, 2000, 5000, 10000],
    3: [100, 200, 300, 500, 700, 1000],
    4: [30, 50, 70, 100, 150],
    5: [20, 30, 40, 50],
}


def parse_args():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default=os.path.join(here, "..", "build", "bench", "quorvel_bench"),
                        help="the benchmark binary (default: build/bench/quorvel_bench)")
    parser.add_argument("--notion", default="zonoid")
    parser.add_argument("--alpha", default="0.3")
    parser.add_argument("--dims", default="2,3,4", help="comma-separated dimensions")
    parser.add_argument("--sizes", action="append", default=[], metavar="D=N,N,...",
                        help="the sizes for one dimension (repeatable)")
    parser.add_argument("--max-seconds", type=float, default=200.0,
                        help="leave out the sizes of a dimension expected to take longer")
    parser.add_argument("--timeout", type=float, default=600.0, help="stop a single case after this many seconds")
    parser.add_argument("--json", metavar="FILE", help="also write the rows as JSON to FILE")
    return parser.parse_args()


def sizes_by_dimension(args):
    sizes = dict(DEFAULT_SIZES)
    for item in args.sizes:
        d, _, values = item.partition("=")
        sizes[int(d)] = [int(n) for n in values.split(",") if n]
    return sizes


def run_case(args, d, n):
    """One case in a process of its own; a dict of its results, or None."""
    case = "%d,%s,%s,%d" % (d, args.notion, args.alpha, n)
    command = [args.bench, "--quorvel_case=" + case, "--benchmark_format=json"]
    started = time.monotonic()
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=args.timeout)
    except subprocess.TimeoutExpired:
        print("  d=%d n=%d: stopped after %.0f s" % (d, n, args.timeout), file=sys.stderr)
        return None
    wall = time.monotonic() - started
    if done.returncode != 0:
        print("  d=%d n=%d: exit %d: %s" % (d, n, done.returncode, done.stderr.strip()[-300:]), file=sys.stderr)
        return None
    bench = json.loads(done.stdout)["benchmarks"][0]
    if bench.get("error_occurred"):
        print("  d=%d n=%d: %s" % (d, n, bench.get("error_message")), file=sys.stderr)
        return None
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[bench["time_unit"]]
    return {
        "d": d,
        "n": n,
        "facets": int(bench["facets"]),
        "seconds": bench["real_time"] * scale,
        "s_per_facet": bench["s_per_facet"],
        "R_walk": bench["R_walk"],
        "R_total": bench["R_total"],
        "R_floor_total": bench["R_floor_total"],
        "certificate_share": bench["certificate_share"],
        "peak_MiB": bench["peak_MiB"],
        "growth_MiB": bench["growth_MiB"],
        "process_seconds": wall,
    }


def predicted_seconds(done, n):
    """The time of size n on the power law through the last two cases run
    (the last time itself after a single case, 0 before any)."""
    if not done:
        return 0.0
    last = done[-1]
    if len(done) < 2:
        return last["seconds"]
    before = done[-2]
    k = math.log(last["seconds"] / before["seconds"]) / math.log(last["n"] / before["n"])
    return last["seconds"] * (n / last["n"]) ** max(k, 1.0)


def slope(xs, ys):
    """Least-squares slope of log(y) against log(x)."""
    pairs = [(math.log(x), math.log(y)) for x, y in zip(xs, ys) if x > 0 and y > 0]
    if len(pairs) < 2:
        return float("nan")
    mx = sum(p[0] for p in pairs) / len(pairs)
    my = sum(p[1] for p in pairs) / len(pairs)
    sxx = sum((p[0] - mx) ** 2 for p in pairs)
    sxy = sum((p[0] - mx) * (p[1] - my) for p in pairs)
    return sxy / sxx if sxx > 0 else float("nan")


def main():
    args = parse_args()
    if not os.access(args.bench, os.X_OK):
        sys.exit("no benchmark binary at %s (build the target quorvel_bench, or pass --bench)" % args.bench)
    dims = [int(d) for d in args.dims.split(",") if d]
    sizes = sizes_by_dimension(args)
    label = args.notion if args.notion == "general" else "%s, alpha %s" % (args.notion, args.alpha)
    print("Scaling of %s\n" % label)
    header = "%3s %6s %10s %10s %12s %7s %8s %8s %6s %9s %10s" % (
        "d", "n", "facets", "time s", "us/facet", "R_walk", "R_total", "R_floor", "cert", "peak MiB", "growth MiB")
    print(header)
    print("-" * len(header))
    rows = []
    for d in dims:
        mine = []
        for n in sizes.get(d, []):
            expected = predicted_seconds(mine, n)
            if expected > args.max_seconds:
                print("%3d %6d   (left out: about %.0f s expected)" % (d, n, expected), flush=True)
                break
            row = run_case(args, d, n)
            if row is None:
                break
            mine.append(row)
            print("%3d %6d %10d %10.3f %12.3f %7.2f %8.2f %8.1f %6.2f %9.1f %10.1f" % (
                d, n, row["facets"], row["seconds"], row["s_per_facet"] * 1e6, row["R_walk"], row["R_total"],
                row["R_floor_total"], row["certificate_share"], row["peak_MiB"], row["growth_MiB"]), flush=True)
        rows.extend(mine)
    print("\nLog-log slopes against n (least squares):")
    for d in dims:
        mine = [r for r in rows if r["d"] == d]
        if len(mine) < 2:
            print("  d=%d: fewer than two cases" % d)
            continue
        ns = [r["n"] for r in mine]
        print("  d=%d: time %.2f, facets %.2f, time per facet %.2f  (n %d..%d)" % (
            d, slope(ns, [r["seconds"] for r in mine]), slope(ns, [r["facets"] for r in mine]),
            slope(ns, [r["s_per_facet"] for r in mine]), ns[0], ns[-1]))
    if args.json:
        with open(args.json, "w") as out:
            json.dump(rows, out, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
