#!/usr/bin/python3
"""Runs several commands in turn, round after round, and prints for each the median wall time and the
median CPU time (user + system, all its threads); then runs each once more under GNU time for its peak
memory (maximum resident set size) and its page faults. Commands that run alternately meet the same
load on a shared machine, so their figures can be set against each other; the load average is printed
at the start and the end.

    bench/alternate.py ROUNDS NAME=COMMAND [NAME=COMMAND ...]

A COMMAND is split at blanks (no quoting); its output is discarded. A command that fails stops the run.
The peak comes from GNU time because a process started from this one would report this one's memory
as its own peak: it holds that memory until its exec. Starting a command from this script costs
about 3 ms of wall time, the same for every command.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(name, argv, devnull):
    """Runs argv, returns its wall and CPU time in milliseconds."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=devnull, stderr=devnull)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{name} failed: {' '.join(argv)}")
    return wall * 1000, (usage.ru_utime + usage.ru_stime) * 1000


def main():
    if len(sys.argv) < 3 or not sys.argv[1].isdigit() or any("=" not in a for a in sys.argv[2:]):
        sys.exit(__doc__)
    rounds = int(sys.argv[1])
    commands = [(a.split("=", 1)[0], a.split("=", 1)[1].split()) for a in sys.argv[2:]]
    times = {name: [] for name, _ in commands}
    memory = {}
    print("load at the start:", open("/proc/loadavg").read().strip())
    with open(os.devnull, "w") as devnull, tempfile.NamedTemporaryFile("r") as figures:
        for _ in range(rounds):
            for name, argv in commands:
                times[name].append(run(name, argv, devnull))
        for name, argv in commands:
            run(name, ["/usr/bin/time", "-f", "%M %R", "-o", figures.name] + argv, devnull)
            figures.seek(0)
            peak_kib, faults = figures.read().split()[-2:]
            memory[name] = (int(peak_kib) / 1024, int(faults))
    print("load at the end:", open("/proc/loadavg").read().strip())
    print("| command | wall ms | CPU ms | peak MiB | page faults |")
    print("|---|---:|---:|---:|---:|")
    for name, _ in commands:
        wall = statistics.median(t[0] for t in times[name])
        cpu = statistics.median(t[1] for t in times[name])
        print(f"| {name} | {wall:.1f} | {cpu:.1f} | {memory[name][0]:.1f} | {memory[name][1]} |")


if __name__ == "__main__":
    main()
