#!/usr/bin/python3
"""Checks how a workbook the writer wrote prints, as programs other than ours read it, against what
the C++ test expects (a JSON file) of one of its sheets: the JSON's optional "sheet" (0-based; 0
when absent). Exits 1 with a list of differences.

  check_print_setup.py xls WORKBOOK.xls EXPECTED.json
      xlrd opens the workbook without a warning and finds the title rows as the built-in name
      Print_Titles of the sheet (none without title rows), and no name of a sheet that is not there.
  check_print_setup.py xlsx WORKBOOK.xlsx EXPECTED.json
      openpyxl reads LibreOffice's conversion of the workbook: orientation, paper, fit to pages, print
      titles, footer, centring and margins.
  check_print_setup.py pdf DOCUMENT.pdf EXPECTED.json
      poppler reads LibreOffice's rendering: A4 pages in the orientation, every row once, each row
      on one page with its last column, the title rows and the footer on every page.
"""

import io
import json
import re
import subprocess
import sys

XLRD_ALL_COLUMNS = 256  # xlrd's end column of a whole row of a BIFF8 sheet
A4_POINTS = (595, 842)


def check_xls(path, expected):
    import xlrd

    log = io.StringIO()
    book = xlrd.open_workbook(path, formatting_info=True, logfile=log, verbosity=0)
    problems = []
    if log.getvalue():
        problems.append("xlrd warned: %r" % log.getvalue())
    index = expected.get("sheet", 0)
    names = [n for n in book.name_obj_list if n.scope == index]
    strays = [n for n in book.name_obj_list if not 0 <= n.scope < book.nsheets]
    if strays:
        problems.append("names of no sheet: %r" % [(n.name, n.scope) for n in strays])
    rows = expected["titleRows"]
    if rows == 0:
        if names:
            problems.append("names without title rows: %r" % [n.name for n in names])
        return problems
    if len(names) != 1:
        return problems + ["names: %r" % [n.name for n in names]]
    name = names[0]
    if name.name != "Print_Titles" or not name.builtin:
        problems.append("name %r, built-in %r" % (name.name, name.builtin))
    result = name.result
    if result is None or result.kind != xlrd.oREF or len(result.value) != 1:
        return problems + ["the name's formula is no single area: %r" % (result,)]
    coords = result.value[0].coords
    wanted = (index, index + 1, 0, rows, 0, XLRD_ALL_COLUMNS)
    if coords != wanted:
        problems.append("area %r != %r" % (coords, wanted))
    return problems


def check_xlsx(path, expected):
    import openpyxl

    sheet = openpyxl.load_workbook(path).worksheets[expected.get("sheet", 0)]
    setup = sheet.page_setup
    problems = []

    def expect(what, actual, wanted):
        if actual != wanted:
            problems.append("%s %r != %r" % (what, actual, wanted))

    expect("orientation", setup.orientation, expected["orientation"])
    expect("paperSize", int(setup.paperSize), 9)
    properties = sheet.sheet_properties.pageSetUpPr
    expect("fitToPage", bool(properties is not None and properties.fitToPage), expected["fitToWidth"])
    if expected["fitToWidth"]:
        expect("fitToWidth", int(setup.fitToWidth), 1)
        expect("fitToHeight", int(setup.fitToHeight), 0)
    else:
        expect("scale", int(setup.scale), 100)
    rows = expected["titleRows"]
    titles = sheet.print_title_rows
    expect("print_title_rows", titles.replace("$", "") if titles else None, "1:%d" % rows if rows else None)
    expect("footer centre", sheet.oddFooter.center.text, expected["footerCentre"])
    expect("horizontalCentered", bool(sheet.print_options.horizontalCentered), expected["centred"])
    margins = sheet.page_margins
    for side in ("left", "right", "top", "bottom", "footer"):
        # LibreOffice keeps the footer's margin only for a footer it shows.
        if side == "footer" and not expected["footer"]:
            continue
        if abs(getattr(margins, side) - expected["margins"][side]) > 1e-9:
            problems.append("%s margin %r != %r" % (side, getattr(margins, side), expected["margins"][side]))
    return problems


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def check_pdf(path, expected):
    info = run("pdfinfo", path)
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    problems = []
    if pages < expected["pagesAtLeast"]:
        problems.append("%d pages, expected at least %d" % (pages, expected["pagesAtLeast"]))
    first_of_row = {row[0]: row for row in expected["rows"]}
    seen = {}
    for page in range(1, pages + 1):
        size = run("pdfinfo", "-f", str(page), "-l", str(page), path)
        width, height = (float(v) for v in re.search(r"Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)", size).groups())
        if sorted(round(v) for v in (width, height)) != list(A4_POINTS):
            problems.append("page %d is %gx%g points, not A4" % (page, width, height))
        if (width > height) != (expected["orientation"] == "landscape"):
            problems.append("page %d is %gx%g points, not %s" % (page, width, height, expected["orientation"]))
        text = run("pdftotext", "-layout", "-f", str(page), "-l", str(page), path, "-")
        tokens = set(text.split())
        for title in expected["titles"]:
            if not set(title) <= tokens:
                problems.append("page %d lacks the title row %r" % (page, title))
        footer = expected["footer"].format(page=page, pages=pages)
        if footer not in text:
            problems.append("page %d lacks the footer %r" % (page, footer))
        for token in tokens & first_of_row.keys():
            seen.setdefault(token, []).append(page)
            if first_of_row[token][1] not in tokens:
                problems.append("page %d has the row of %s without its last column" % (page, token))
    for first in first_of_row:
        if len(seen.get(first, [])) != 1:
            problems.append("the row of %s is on pages %r" % (first, seen.get(first, [])))
    return problems


def main(kind, path, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    problems = {"xls": check_xls, "xlsx": check_xlsx, "pdf": check_pdf}[kind](path, expected)
    for p in problems[:50]:
        print(p)
    if problems:
        print("%d differences" % len(problems))
        return 1
    print("%s: the page setup as expected" % kind)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
