#!/usr/bin/env python3
"""Shared helpers of the comparison scripts (see the convention at the top of bench/run-all).

As a library (`sys.path.insert(0, bench_dir); import figures`):
  figures.figure(name, value, unit, op, target)   prints one FIGURE line
  figures.gbench(exe, repetitions=5)              runs a Google Benchmark program, its benchmarks
                                                  interleaved, and returns {name: median run}
  figures.interleave(cmd_a, cmd_b, runs=10)       runs two commands A B A B ..., returns the wall
                                                  seconds of each and the median of the A/B ratios
From a shell:
  bench/figures.py figure NAME VALUE UNIT OP TARGET
  bench/figures.py interleave RUNS 'COMMAND A' 'COMMAND B'   prints "median_a median_b median_ratio"
"""
import json
import shlex
import statistics
import subprocess
import sys
import time

OPS = ("<=", ">=", "<", ">")


def figure(name, value, unit, op, target):
    if op not in OPS:
        raise ValueError(f"figure {name}: goal operator {op!r} is not one of {OPS}")
    print(f"FIGURE {name} {value:.4g} {unit} goal {op} {target:g}", flush=True)


def meets(value, op, target):
    return {"<=": value <= target, ">=": value >= target, "<": value < target, ">": value > target}[op]


def gbench(exe, repetitions=5, extra=()):
    """Median of each benchmark; repetitions of different benchmarks run interleaved in random
    order, so a drift in the machine's speed falls on both sides of a comparison."""
    out = subprocess.run([exe, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
                          "--benchmark_enable_random_interleaving=true",
                          "--benchmark_report_aggregates_only=true", *extra],
                         check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b
            medians.setdefault(plain_name(b["run_name"]), b)
    return medians


# Run options that Google Benchmark writes into a run's name ("BM_x/min_time:2.000/real_time"); a
# script names the benchmark without them, so a change of options does not break the lookup.
_OPTION_PARTS = ("min_time:", "min_warmup_time:", "iterations:", "repeats:", "real_time", "process_time",
                 "manual_time")


def plain_name(run_name):
    return "/".join(p for p in run_name.split("/") if not p.startswith(_OPTION_PARTS))


def _run(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def interleave(cmd_a, cmd_b, runs=10, warmup=1):
    """Wall seconds of A and of B, run in turn A B A B ..., and the median of the pairwise ratios."""
    a, b = (shlex.split(c) if isinstance(c, str) else list(c) for c in (cmd_a, cmd_b))
    for _ in range(warmup):
        _run(a)
        _run(b)
    ta, tb = [], []
    for _ in range(runs):
        ta.append(_run(a))
        tb.append(_run(b))
    ratio = statistics.median(x / y for x, y in zip(ta, tb))
    return ta, tb, ratio


if __name__ == "__main__":
    if len(sys.argv) == 7 and sys.argv[1] == "figure":
        figure(sys.argv[2], float(sys.argv[3]), sys.argv[4], sys.argv[5], float(sys.argv[6]))
    elif len(sys.argv) == 5 and sys.argv[1] == "interleave":
        ta, tb, r = interleave(sys.argv[3], sys.argv[4], int(sys.argv[2]))
        print(f"{statistics.median(ta):.6f} {statistics.median(tb):.6f} {r:.4f}")
    else:
        sys.exit(__doc__)
