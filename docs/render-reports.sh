#!/usr/bin/env bash
# Makes the three report workbooks of the demonstration grade with score-report and renders each
# with LibreOffice to a PNG picture under docs/ (student-report.png, class-report.png,
# teacher-report.png); then the same grade with absent students (缺考) under the rule 不计入统计
# (student-report-absent.png, class-report-absent.png, teacher-report-absent.png); and the first
# printed page of the three (printed-student-report.png, ...); and the analysis workbook of the grade
# with absences as .xlsx, with its charts, one picture per sheet (analysis-rates.png,
# analysis-bands.png, analysis-ranks.png). Needs the
# release build (./run.sh builds it), LibreOffice, poppler-utils and python3-xlrd.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build="${BUILD:-build/release}"
if [ ! -x "$build/src/batch/score-report" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCORE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target score-report catalogue-init demo-scores >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/src/catalogue/catalogue-init" --demo "$work/Data.mdb" >/dev/null
"$build/src/tools/demo-scores" "$work/初二成绩.xls" >/dev/null
(cd "$work" && "$top/$build/src/batch/score-report" --scores 初二成绩.xls --percent 90 \
    --student-report 010201=student-report.xls --class-report class-report.xls --teacher-report teacher-report.xls)

# The demonstration grade with absences, as a .csv: every 13th student absent in one subject (in
# turn), the 5th student of class 010202 absent in every subject, and class 020203 absent in 物理.
/usr/bin/python3 - "$work/初二成绩.xls" "$work/初二成绩-缺考.csv" <<'PYTHON'
import csv, sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
rows = [[str(v) if isinstance(v, str) else f"{v:g}" for v in sheet.row_values(r)] for r in range(sheet.nrows)]
for i, row in enumerate(rows[1:], start=1):
    if i % 13 == 0:
        row[2 + (i // 13) % (len(row) - 2)] = "缺考"
    if row[0] == "010202005":
        row[2:] = [""] * (len(row) - 2)
    if row[0].startswith("020203"):
        row[rows[0].index("物理")] = "缺"
with open(sys.argv[2], "w", encoding="utf-8", newline="") as out:
    csv.writer(out).writerows(rows)
PYTHON
(cd "$work" && "$top/$build/src/batch/score-report" --scores 初二成绩-缺考.csv --percent 90 --absent exclude \
    --student-report 010202=student-report-absent.xls --class-report class-report-absent.xls \
    --teacher-report teacher-report-absent.xls --analysis-report analysis.xlsx 2>&1)

for report in student-report class-report teacher-report student-report-absent class-report-absent \
    teacher-report-absent; do
    # Each sheet on one page of its own size, so that the picture shows the report at a size one can
    # read on screen.
    soffice -env:UserInstallation="file://$work/profile" --headless \
        --convert-to 'pdf:calc_pdf_Export:{"SinglePageSheets":{"type":"boolean","value":"true"}}' --outdir "$work" \
        "$work/$report.xls" >/dev/null 2>&1
    pdftoppm -png -r 110 -f 1 -l 1 -singlefile "$work/$report.pdf" "$top/docs/$report"
    echo "docs/$report.png"
done
# The three reports as they print, by their page setup (A4, one page wide, title and header rows on
# every page, the footer): the first page of each.
for report in student-report class-report teacher-report; do
    mkdir -p "$work/print"
    soffice -env:UserInstallation="file://$work/profile" --headless --convert-to pdf --outdir "$work/print" \
        "$work/$report.xls" >/dev/null 2>&1
    pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/print/$report.pdf" "$top/docs/printed-$report"
    echo "docs/printed-$report.png (page 1 of $(pdfinfo "$work/print/$report.pdf" | sed -n 's/^Pages: *//p'))"
done
# The analysis workbook: each sheet on a page of its own size, charts included.
soffice -env:UserInstallation="file://$work/profile" --headless \
    --convert-to 'pdf:calc_pdf_Export:{"SinglePageSheets":{"type":"boolean","value":"true"}}' --outdir "$work" \
    "$work/analysis.xlsx" >/dev/null 2>&1
page=1
for sheet in rates bands ranks; do
    pdftoppm -png -r 80 -f $page -l $page -singlefile "$work/analysis.pdf" "$top/docs/analysis-$sheet"
    echo "docs/analysis-$sheet.png"
    page=$((page + 1))
done
