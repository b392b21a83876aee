#!/usr/bin/python3
"""Runs several commands in turn, round after round, and prints for each the median wall time, the
median CPU time (user + system, all its threads), its largest peak memory (maximum resident set size)
and the median of its page faults. Commands that run alternately meet the same load on a shared
machine, so their figures can be set against each other; the load average is printed at the start
and the end.

    bench/alternate.py ROUNDS NAME=COMMAND [NAME=COMMAND ...]

A COMMAND is split at blanks (no quoting); its output is discarded. A command that fails stops the run.
"""
import os
import statistics
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 3 or not sys.argv[1].isdigit() or any("=" not in a for a in sys.argv[2:]):
        sys.exit(__doc__)
    rounds = int(sys.argv[1])
    commands = [(a.split("=", 1)[0], a.split("=", 1)[1].split()) for a in sys.argv[2:]]
    figures = {name: [] for name, _ in commands}
    print("load at the start:", open("/proc/loadavg").read().strip())
    with open(os.devnull, "w") as devnull:
        for _ in range(rounds):
            for name, argv in commands:
                start = time.perf_counter()
                child = subprocess.Popen(argv, stdout=devnull, stderr=devnull)
                _, status, usage = os.wait4(child.pid, 0)
                wall = time.perf_counter() - start
                if status != 0:
                    sys.exit(f"{name} failed: {' '.join(argv)}")
                figures[name].append(
                    (wall * 1000, (usage.ru_utime + usage.ru_stime) * 1000, usage.ru_maxrss / 1024, usage.ru_minflt))
    print("load at the end:", open("/proc/loadavg").read().strip())
    print("| command | wall ms | CPU ms | peak MiB | page faults |")
    print("|---|---:|---:|---:|---:|")
    for name, _ in commands:
        runs = figures[name]
        print(f"| {name} | {statistics.median(r[0] for r in runs):.1f} | {statistics.median(r[1] for r in runs):.1f} "
              f"| {max(r[2] for r in runs):.1f} | {statistics.median(r[3] for r in runs):.0f} |")


if __name__ == "__main__":
    main()
