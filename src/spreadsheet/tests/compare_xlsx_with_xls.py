#!/usr/bin/python3
"""Reads one sheet saved as .xlsx (openpyxl, with its warnings turned into errors) and as .xls (xlrd,
formatting information on) and has them agree cell by cell: kind and value, number format, font name
and size, borders, alignments, then merges, column widths, row heights and the sheet name. The .xlsx
is also compared with the model's content that the C++ test wrote as JSON (the cells as
check_with_xlrd.py takes them, and the selection and the page setup, which xlrd does not read).
The JSON's optional "sheet" (0-based, 0 when absent) and "sheets" (1 when absent) say which sheet
it describes and how many the workbooks have; an optional "tabSelected" says whether that sheet's
tab is selected in both. Exits 1 with a list of differences.

usage: compare_xlsx_with_xls.py XLSX XLS EXPECTED_JSON"""

import json
import os
import sys
import warnings

import openpyxl
import xlrd
from openpyxl.cell import Cell
from openpyxl.worksheet.worksheet import Worksheet

# openpyxl puts empty placeholders with borders of their own in place of the cells a merge covers,
# dropping what the file stores there; the sheet model keeps those cells, as both files do.
Worksheet._clean_merge_range = lambda self, merged: None

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_with_xlrd import DIGIT_WIDTH, HORIZONTAL, VERTICAL, shown_xf  # noqa: E402

PADDING = 5  # pixels that Excel adds to a column's characters
BORDER_STYLES = {None: 0, "thin": 1}


def xlsx_styled(sheet, row, column):
    """What holds the look a spreadsheet shows for a cell: the cell, else its row when the row has a
    format, else the column's settings (openpyxl gives the default look to a column without any)."""
    cell = sheet._cells.get((row, column))
    if cell is not None:
        return cell
    if row in sheet.row_dimensions and sheet.row_dimensions[row].customFormat:
        return sheet.row_dimensions[row]
    for dimension in sheet.column_dimensions.values():
        if dimension.min is not None and dimension.min <= column <= dimension.max:
            return dimension
    return Cell(sheet)  # the default look, without adding a cell to the sheet


def xlsx_cell(sheet, row, column):
    """A cell as [kind, value, number format, font, size, borders, horizontal, vertical]."""
    cell = sheet._cells.get((row, column))
    value = cell.value if cell is not None else None
    if value is None:
        kind, value = "empty", None
    elif isinstance(value, str):
        kind = "text"
    elif isinstance(value, (int, float)) and not isinstance(value, bool):
        kind, value = "number", float(value)
    else:
        kind = "other %r" % type(value)
    styled = xlsx_styled(sheet, row, column)
    border = styled.border
    styles = tuple(BORDER_STYLES.get(side.style, side.style)
                   for side in (border.left, border.right, border.top, border.bottom))
    horizontal = styled.alignment.horizontal or "general"
    vertical = styled.alignment.vertical or "bottom"
    return [kind, value, styled.number_format, styled.font.name, float(styled.font.sz), styles, horizontal,
            vertical]


def xls_cell(book, sheet, row, column):
    """The same, as xlrd reads the .xls."""
    r, c = row - 1, column - 1
    inside = r < sheet.nrows and c < sheet.ncols
    ctype = sheet.cell_type(r, c) if inside else xlrd.XL_CELL_EMPTY
    if ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        kind, value = "empty", None
    elif ctype == xlrd.XL_CELL_NUMBER:
        kind, value = "number", float(sheet.cell_value(r, c))
    elif ctype == xlrd.XL_CELL_TEXT:
        kind, value = "text", sheet.cell_value(r, c)
    else:
        kind, value = "other %d" % ctype, sheet.cell_value(r, c)
    xf = book.xf_list[shown_xf(sheet, r, c)]
    font = book.font_list[xf.font_index]
    styles = (xf.border.left_line_style, xf.border.right_line_style, xf.border.top_line_style,
              xf.border.bottom_line_style)
    horizontal = {v: k for k, v in HORIZONTAL.items()}.get(xf.alignment.hor_align, xf.alignment.hor_align)
    vertical = {v: k for k, v in VERTICAL.items()}.get(xf.alignment.vert_align, xf.alignment.vert_align)
    return [kind, value, book.format_map[xf.format_key].format_str, font.name, font.height / 20, styles,
            horizontal, vertical]


def model_cell(entry):
    """A cell of the model as the JSON gives it."""
    _, _, kind, value, number_format, font, size, borders, horizontal, vertical = entry
    return [kind, None if kind == "empty" else (float(value) if kind == "number" else value), number_format, font,
            float(size), (1, 1, 1, 1) if borders else (0, 0, 0, 0), horizontal, vertical]


def xlsx_width(sheet, column):
    """The characters a column shows, and its width in pixels with the default font's 8-pixel
    digits (Excel: round(8 W)); 0 for a hidden column."""
    for dimension in sheet.column_dimensions.values():
        if dimension.min is not None and dimension.min <= column <= dimension.max:
            if dimension.hidden:
                return 0, 0
            if dimension.width:
                pixels = int(dimension.width * DIGIT_WIDTH + 0.5)
                return (pixels - PADDING) / DIGIT_WIDTH, pixels
    base = sheet.sheet_format.baseColWidth or 8
    return base, base * DIGIT_WIDTH + PADDING


def xls_width(sheet, column):
    info = sheet.colinfo_map.get(column - 1)
    if info is None:
        return sheet.defcolwidth, sheet.defcolwidth * DIGIT_WIDTH + PADDING
    if info.hidden:
        return 0, 0
    pixels = info.width * DIGIT_WIDTH / 256
    return (pixels - PADDING) / DIGIT_WIDTH, pixels


def xlsx_height(sheet, row):
    if row in sheet.row_dimensions and sheet.row_dimensions[row].ht is not None:
        return sheet.row_dimensions[row].ht
    return sheet.sheet_format.defaultRowHeight


def xls_height(sheet, row):
    info = sheet.rowinfo_map.get(row - 1)
    return (info.height if info is not None else sheet.default_row_height) / 20


def compare_page(sheet, page, problems):
    """The page setup as openpyxl reads it, against the model's (None for a sheet without one)."""
    setup = sheet.page_setup
    fit = sheet.sheet_properties.pageSetUpPr
    fits = bool(fit is not None and fit.fitToPage)
    if page is None:
        found = (setup.paperSize, setup.orientation, fits, sheet.print_title_rows, str(sheet.oddFooter),
                 sheet.print_options.horizontalCentered)
        if found != (None, None, False, None, "", None):
            problems.append("a page setup where there is none: %r" % (found,))
        return
    footer = page["footer"]
    expected = {
        "paperSize": 9,
        "orientation": page["orientation"],
        "fitToPage": page["fitToWidth"],
        "fitToWidth": 1 if page["fitToWidth"] else None,
        "fitToHeight": 0 if page["fitToWidth"] else None,
        "print_title_rows": "1:%d" % page["titleRows"] if page["titleRows"] else None,
        "footer": footer,
        "footer centre": footer[2:] if footer.startswith("&C") else None,
        "horizontalCentered": page["centredHorizontally"] or None,
        "margins": page["margins"],
    }
    margins = sheet.page_margins
    found = {
        "paperSize": None if setup.paperSize is None else int(setup.paperSize),
        "orientation": setup.orientation,
        "fitToPage": fits,
        # An absent fitToWidth means 1 page wide.
        "fitToWidth": (1 if setup.fitToWidth is None else int(setup.fitToWidth)) if fits else None,
        "fitToHeight": (1 if setup.fitToHeight is None else int(setup.fitToHeight)) if fits else None,
        "print_title_rows": sheet.print_title_rows.replace("$", "") if sheet.print_title_rows else None,
        "footer": str(sheet.oddFooter),
        "footer centre": sheet.oddFooter.center.text,
        "horizontalCentered": sheet.print_options.horizontalCentered,
        "margins": [margins.left, margins.right, margins.top, margins.bottom, margins.header, margins.footer],
    }
    for key in expected:
        if found[key] != expected[key]:
            problems.append("page setup %s %r != %r" % (key, found[key], expected[key]))


def main(xlsx_path, xls_path, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        workbook = openpyxl.load_workbook(xlsx_path)
    book = xlrd.open_workbook(xls_path, formatting_info=True, on_demand=False)
    problems = []
    count = expected.get("sheets", 1)
    if len(workbook.worksheets) != count or book.nsheets != count:
        problems.append("worksheets: %d, %d" % (len(workbook.worksheets), book.nsheets))
    sheet = workbook.worksheets[expected.get("sheet", 0)]
    xls = book.sheet_by_index(expected.get("sheet", 0))
    if "tabSelected" in expected:
        selected = (bool(sheet.sheet_view.tabSelected), bool(xls.sheet_selected))
        if selected != (expected["tabSelected"], expected["tabSelected"]):
            problems.append("tab selected (.xlsx, .xls) %r, expected %r" % (selected, expected["tabSelected"]))
    if not (sheet.title == xls.name == expected["name"]):
        problems.append("names %r, %r, expected %r" % (sheet.title, xls.name, expected["name"]))

    rows = cols = 0
    for entry in expected["cells"]:
        row, column = entry[0], entry[1]
        rows, cols = max(rows, row), max(cols, column)
        in_xlsx = xlsx_cell(sheet, row, column)
        in_xls = xls_cell(book, xls, row, column)
        if in_xlsx != in_xls:
            problems.append("(%d,%d) .xlsx %r != .xls %r" % (row, column, in_xlsx, in_xls))
        if in_xlsx != model_cell(entry):
            problems.append("(%d,%d) .xlsx %r != model %r" % (row, column, in_xlsx, model_cell(entry)))

    merges = sorted((m.min_row, m.min_col, m.max_row, m.max_col) for m in sheet.merged_cells.ranges)
    xls_merges = sorted((rlo + 1, clo + 1, rhi, chi) for rlo, rhi, clo, chi in xls.merged_cells)
    model_merges = sorted(tuple(m) for m in expected["merges"])
    if not (merges == xls_merges == model_merges):
        problems.append("merges %r, %r, expected %r" % (merges, xls_merges, model_merges))

    widths = dict(expected["widths"])
    for column in range(1, max(cols, max(widths, default=0)) + 1):
        characters, pixels = xlsx_width(sheet, column)
        xls_characters, xls_pixels = xls_width(xls, column)
        if pixels != xls_pixels or abs(characters - xls_characters) > 1 / DIGIT_WIDTH:
            problems.append("column %d: .xlsx %.3f characters (%d pixels), .xls %.3f (%d pixels)" % (
                column, characters, pixels, xls_characters, xls_pixels))
        if column in widths and abs(characters - widths[column]) > 1 / DIGIT_WIDTH:
            problems.append("column %d: %.3f characters, expected %d" % (column, characters, widths[column]))

    for row in range(1, rows + 1):
        if xlsx_height(sheet, row) != xls_height(xls, row):
            problems.append("row %d height .xlsx %r != .xls %r" % (row, xlsx_height(sheet, row), xls_height(xls, row)))

    selection = sheet.sheet_view.selection[0]
    if str(selection.sqref) != expected["selection"] or selection.activeCell != expected["selection"].split(":")[0]:
        problems.append("selection %s (active %s) != %s" % (selection.sqref, selection.activeCell,
                                                            expected["selection"]))
    compare_page(sheet, expected["page"], problems)

    for p in problems[:50]:
        print(p)
    if problems:
        print("%d differences" % len(problems))
        return 1
    print("openpyxl and xlrd read %d cells, %d merges and %d columns alike" % (
        len(expected["cells"]), len(merges), len(widths)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
