#!/bin/sh
# demo-scores prints its usage for --help and takes no option for a file name: in an empty folder,
# neither call may leave a workbook behind. The arguments: the demo-scores program, after the
# emulator that runs it in a cross build (cmake/wine-run.sh and its arguments).
set -u
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
"$@" --help > help.txt || { echo "--help failed"; exit 1; }
grep -q 'usage: demo-scores' help.txt || { echo "--help printed no usage"; exit 1; }
"$@" --frobnicate 2> error.txt
[ $? -eq 2 ] || { echo "an unknown option is no usage error"; exit 1; }
grep -q 'usage: demo-scores' error.txt || { echo "no usage after an unknown option"; exit 1; }
if ls ./*.xls > /dev/null 2>&1; then
    echo "a workbook was written:"; ls -a
    exit 1
fi
"$@" scores.xls > /dev/null && [ -s scores.xls ] || { echo "no workbook for a file name"; exit 1; }
echo "demo-scores: usage and file name checked"
