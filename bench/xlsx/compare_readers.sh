#!/bin/sh
# Reads the same two workbooks (shared.xlsx and inline.xlsx of a folder kept by bench-xlsx --keep 1)
# with the reader of several commits, in alternating rounds, and prints for each workbook and commit
# the medians of the wall time and the CPU time (user + system) of `bench-xlsx --peak open`, and its
# peak memory. Each commit is built once, as a Release tree without tests, under
# /tmp/bench-xlsx-builds/COMMIT (bench-xlsx and score-report, which bench/alternate.py can then run
# in turns); name commits by their hash, as a name such as HEAD moves.
#
#   bench/xlsx/compare_readers.sh ROUNDS FOLDER COMMIT...
set -eu
rounds=$1
folder=$2
shift 2
source=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
results=$(mktemp)
for commit in "$@"; do
    tree=/tmp/bench-xlsx-builds/$commit
    if [ ! -x "$tree/build/bench/xlsx/bench-xlsx" ] || [ ! -x "$tree/build/src/batch/score-report" ]; then
        mkdir -p "$tree"
        git -C "$source" archive "$commit" | tar -x -C "$tree"
        cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCORE_BUILD_TESTS=OFF \
            -DSCORE_BUILD_BENCH=ON >/dev/null
        ninja -C "$tree/build" -j2 bench-xlsx score-report >/dev/null
    fi
done
echo "load at the start: $(cat /proc/loadavg)"
round=0
while [ "$round" -lt "$rounds" ]; do
    for workbook in shared inline; do
        for commit in "$@"; do
            /usr/bin/time -a -o "$results" -f "$workbook $commit %e %U %S %M" \
                "/tmp/bench-xlsx-builds/$commit/build/bench/xlsx/bench-xlsx" --peak open \
                "$folder/$workbook.xlsx" "$folder/Data.mdb"
        done
    done
    round=$((round + 1))
done
echo "load at the end: $(cat /proc/loadavg)"
/usr/bin/python3 - "$results" "$@" <<'EOF'
import statistics
import sys

rows = [line.split() for line in open(sys.argv[1])]
print("| workbook | commit | wall s | CPU s | peak MiB |")
print("|---|---|---:|---:|---:|")
for workbook in ("shared", "inline"):
    for commit in sys.argv[2:]:
        runs = [r for r in rows if r[0] == workbook and r[1] == commit]
        wall = statistics.median(float(r[2]) for r in runs)
        cpu = statistics.median(float(r[3]) + float(r[4]) for r in runs)
        peak = max(int(r[5]) for r in runs) / 1024
        print(f"| {workbook} | {commit} | {wall:.2f} | {cpu:.2f} | {peak:.1f} |")
EOF
rm -f "$results"
