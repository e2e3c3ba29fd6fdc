#!/usr/bin/env python3
"""Thread report: the time of each case on 1, 2, 4 and 8 threads beside the
sequential walks, from a benchmark run with --quorvel_threads.

    build/bench/quorvel_bench --quorvel_min_facets=20000 \\
        --quorvel_threads=0,1,2,4,8 --benchmark_out=threads.json
    python3 bench/thread_report.py threads.json

Prints one markdown table of total times (walk and vertices, the
certificate included) and one of walk times, each with the speed-up over
the sequential walks (threads 0) in parentheses, and one of the memory a
computation used beyond the region it returned, in bytes per facet, with
"over" where it passed 32 MiB + 64 bytes per facet.
"""

import json
import re
import sys
from collections import OrderedDict


def load(paths):
    cases = OrderedDict()
    for path in paths:
        with open(path) as f:
            report = json.load(f)
        for b in report.get("benchmarks", []):
            match = re.match(r"(.*)/threads:(\d+)", b["name"])
            if not match or "total_s" not in b:
                continue
            case = cases.setdefault(match.group(1), {"facets": int(b["facets"]), "runs": {}})
            case["runs"][int(match.group(2))] = (b["total_s"], b["walk_s"])
            if "beyond_B_per_facet" in b:
                case.setdefault("memory", {})[int(match.group(2))] = (b["beyond_B_per_facet"], b["bound_held"])
    return cases


def table(cases, index, title):
    counts = sorted({t for c in cases.values() for t in c["runs"]})
    lines = [f"{title}", "", "| case | facets | " + " | ".join(
        "sequential" if t == 0 else f"{t} thread{'s' if t > 1 else ''}" for t in counts) + " |",
        "|---|---:|" + "---:|" * len(counts)]
    for name, case in cases.items():
        base = case["runs"].get(0, (None, None))[index]
        cells = []
        for t in counts:
            if t not in case["runs"]:
                cells.append("")
                continue
            seconds = case["runs"][t][index]
            cell = f"{seconds:.3f} s"
            if t != 0 and base:
                cell += f" ({base / seconds:.1f}x)"
            cells.append(cell)
        lines.append(f"| {name} | {case['facets']:,} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def memory_table(cases):
    counts = sorted({t for c in cases.values() for t in c.get("memory", {})})
    if not counts:
        return ""
    lines = ["Memory beyond the region (bytes per facet; over: above 32 MiB + 64 bytes per facet):", "",
             "| case | facets | " + " | ".join(
                 "sequential" if t == 0 else f"{t} thread{'s' if t > 1 else ''}" for t in counts) + " |",
             "|---|---:|" + "---:|" * len(counts)]
    for name, case in cases.items():
        cells = []
        for t in counts:
            if t not in case.get("memory", {}):
                cells.append("")
                continue
            per_facet, held = case["memory"][t]
            cells.append(f"{per_facet:.0f}" + ("" if held else " (over)"))
        lines.append(f"| {name} | {case['facets']:,} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    cases = load(sys.argv[1:])
    print(table(cases, 0, "Walk and vertices (s, speed-up over the sequential walks):"))
    print()
    print(table(cases, 1, "Walk with its certificate (s, speed-up):"))
    memory = memory_table(cases)
    if memory:
        print()
        print(memory)
    return 0


if __name__ == "__main__":
    sys.exit(main())
