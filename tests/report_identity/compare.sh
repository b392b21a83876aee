#!/usr/bin/env bash
# Writes the demonstration reports and the reports of random grades (make_grades.py) with the
# score-report command of BASE (a commit, default HEAD) and with the working tree's, and compares
# the workbooks byte for byte. Prints one line per difference and exits 1 when there is any.
#   tests/report_identity/compare.sh [BASE] [CASES]
# BASE_BUILD=FOLDER names a release build of BASE to use instead of building one.
# CELLS=1 compares each pair of workbooks as python3-xlrd reads them (every cell's value, number
# format, font, borders and alignment, the merges, widths and the sheet's name) instead of byte for
# byte: for a change that adds to the files on purpose and must leave all that as it was.
# NEW_ARGS="OPTIONS" adds options to the working tree's command lines only (e.g. "--absent exclude":
# an option that must change nothing for these grades).
set -euo pipefail
cd "$(dirname "$0")/../.."
base=$(git rev-parse "${1:-HEAD}" 2>/dev/null || echo "${1:-HEAD}")
cases=${2:-40}
root=$(pwd)
work=$(mktemp -d)
trap 'git worktree remove --force "$work/base-src" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

build() { # source folder, build folder
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCORE_BUILD_TESTS=OFF >/dev/null
    cmake --build "$2" --target score-report catalogue-init demo-scores >/dev/null
}
base_build=${BASE_BUILD:-"$root/build/identity-base-${base:0:12}"}
if [ ! -x "$base_build/src/batch/score-report" ]; then
    git worktree add --detach "$work/base-src" "$base" >/dev/null 2>&1
    build "$work/base-src" "$base_build"
fi
build "$root" "$root/build/release"
new_build="$root/build/release"

/usr/bin/python3 tests/report_identity/make_grades.py "$new_build/src/catalogue/catalogue-init" "$work/cases" "$cases"
mkdir -p "$work/cases/demo"
"$new_build/src/catalogue/catalogue-init" --demo "$work/cases/demo/Data.mdb" >/dev/null
"$new_build/src/tools/demo-scores" "$work/cases/demo/scores.xls" >/dev/null
printf '%s\n' $'--scores\tscores.xls\t--percent\t90\t--class-report\tclass.xls\t--teacher-report\tteacher.xls\t--student-report\t010201=student.xls' \
    $'--scores\tscores.xls\t--rule\t35,30,20,80\t--class-report\tclass-rule.xls\t--teacher-report\tteacher-rule.xls' \
    >"$work/cases/demo/args.txt"

differences=0
compared=0
for folder in "$work"/cases/*/; do
    for side in base new; do
        rm -rf "$work/$side"
        cp -r "$folder" "$work/$side"
        binary="$base_build/src/batch/score-report"
        extra=()
        if [ "$side" = new ]; then
            binary="$new_build/src/batch/score-report"
            read -r -a extra <<<"${NEW_ARGS:-}"
        fi
        while IFS=$'\t' read -r -a arguments; do
            (cd "$work/$side" && "$binary" --db Data.mdb "${arguments[@]}" "${extra[@]}" >>out.txt 2>>err.txt) || echo "status $?" >>"$work/$side/out.txt"
        done <"$folder/args.txt"
    done
    # The import check's warnings ("警告：" lines on standard error) are new beside the base's output
    # and no report: each side's are left out of the comparison of the error output.
    for side in base new; do
        grep -v '^警告：' "$work/$side/err.txt" >"$work/$side/errors.txt" || true
    done
    for file in "$work"/base/*.xls "$work"/base/out.txt "$work"/base/errors.txt; do
        name=$(basename "$file")
        [ "$name" = scores.xls ] && continue
        compared=$((compared + 1))
        if [ "${CELLS:-0}" = 1 ] && [ "${name##*.}" = xls ] && [ -f "$work/new/$name" ]; then
            if ! cmp -s <(/usr/bin/python3 src/reports/tests/describe_workbook.py "$file") \
                <(/usr/bin/python3 src/reports/tests/describe_workbook.py "$work/new/$name"); then
                echo "differs as read: $(basename "$folder")/$name"
                differences=$((differences + 1))
            fi
        elif ! cmp -s "$file" "$work/new/$name"; then
            echo "differs: $(basename "$folder")/$name"
            differences=$((differences + 1))
        fi
    done
    for file in "$work"/new/*.xls; do
        [ -e "$work/base/$(basename "$file")" ] || { echo "only new: $(basename "$folder")/$(basename "$file")"; differences=$((differences + 1)); }
    done
done
echo "compared $compared files of $(ls -d "$work"/cases/*/ | wc -l) grades with ${base:0:12}: $differences differ"
[ "$differences" -eq 0 ]
