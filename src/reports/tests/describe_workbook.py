#!/usr/bin/python3
"""Describes every sheet of a report workbook in tab order, one fact per line, for the report layout
tests: an .xls as xlrd reads it, an .xlsx as openpyxl reads it (any warning of openpyxl is an
error), in the same words, so that the two formats of a report can be compared line by line. Each
sheet gives these lines, in this order:

    sheet NAME
    merge R1 C1 R2 C2                      (1-based, both corners included)
    width C CHARACTERS                     (column width in characters of the default font)
    cell R C KIND VALUE fmt=F font=NAME/SIZE border=L,R,T,B h=H v=V
    chart R C TYPE/GROUPING title=TEXT x=TEXT y=TEXT     (.xlsx only)
    series NAME categories=REF values=REF                (.xlsx only, after its chart)
    print orientation=O paper=P fit=W,H fitToPage=B titles=ROWS footer=TEXT hcentre=B margins=L,R,T,B,H,F

KIND is text, number or blank; F the number format ("General", "0", "0.0", "0.00"); H is general or
center, V bottom or center. A chart line gives the chart's top-left cell (1-based), its type and
grouping as openpyxl names them (a clustered column chart is col/clustered), its title and the
titles of its category (x) and value (y) axes ("-" for none); each of its series follows with its
name ("-" for none) and the references of its categories and values as the file stores them
('成绩'!$A$2:$A$5). An .xls holds no charts. The print line of an .xls comes from the .xlsx
LibreOffice converts it to (xlrd does not read the page setup): the second argument names a scratch
folder for that, and without it there is no print line."""

import os
import subprocess
import sys
import warnings

HORIZONTAL = {0: "general", 2: "center"}
VERTICAL = {2: "bottom", 1: "center"}
DIGIT_WIDTH = 8  # pixels of the default font's digit; a column's width includes 5 pixels of padding


def characters(width):
    return round((width * DIGIT_WIDTH - 5) / DIGIT_WIDTH)


def open_xls(path):
    import xlrd

    return xlrd.open_workbook(path, formatting_info=True)


def describe_xls(book, index):
    import xlrd

    sheet = book.sheet_by_index(index)
    print("sheet %s" % sheet.name)
    # In the order of the .xlsx's merges: by first row, then first column.
    for r1, r2, c1, c2 in sorted(sheet.merged_cells, key=lambda merge: (merge[0], merge[2], merge[1], merge[3])):
        print("merge %d %d %d %d" % (r1 + 1, c1 + 1, r2, c2))
    for column in sorted(sheet.colinfo_map):
        print("width %d %d" % (column + 1, characters(sheet.colinfo_map[column].width / 256)))
    kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_BLANK: "blank",
             xlrd.XL_CELL_EMPTY: "blank"}
    for row in range(sheet.nrows):
        for column in range(sheet.ncols):
            cell = sheet.cell(row, column)
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            border = xf.border
            print("cell %d %d %s %s fmt=%s font=%s/%g border=%d,%d,%d,%d h=%s v=%s" % (
                row + 1, column + 1, kinds.get(cell.ctype, str(cell.ctype)),
                repr(cell.value) if cell.ctype == xlrd.XL_CELL_NUMBER else (cell.value or "-"),
                book.format_map[xf.format_key].format_str, font.name, font.height / 20,
                border.left_line_style, border.right_line_style, border.top_line_style, border.bottom_line_style,
                HORIZONTAL.get(xf.alignment.hor_align, str(xf.alignment.hor_align)),
                VERTICAL.get(xf.alignment.vert_align, str(xf.alignment.vert_align))))


def load_xlsx(path):
    import openpyxl
    from openpyxl.worksheet.worksheet import Worksheet

    # openpyxl puts empty placeholders of the default look in place of the cells a merge covers,
    # dropping what the file stores there, which xlrd reads in an .xls.
    Worksheet._clean_merge_range = lambda self, merged: None
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        return openpyxl.load_workbook(path)


def describe_xlsx(sheet):
    from openpyxl.utils import range_boundaries

    print("sheet %s" % sheet.title)
    merges = []
    for merged in sheet.merged_cells.ranges:
        c1, r1, c2, r2 = range_boundaries(str(merged))
        merges.append((r1, c1, r2, c2))
    for merge in sorted(merges):
        print("merge %d %d %d %d" % merge)
    widths = {}
    for key, dimension in sheet.column_dimensions.items():
        if dimension.customWidth or dimension.width:
            for column in range(dimension.min or 1, (dimension.max or dimension.min or 1) + 1):
                widths[column] = dimension.width
    for column in sorted(widths):
        print("width %d %d" % (column, characters(widths[column])))
    styles = {None: 0, "thin": 1}
    for row in range(1, sheet.max_row + 1):
        for column in range(1, sheet.max_column + 1):
            # A cell without a record looks as its row's format says, or else its column's, as
            # spreadsheet programs show it (openpyxl would give it the default look).
            cell = look = sheet.cell(row, column) if (row, column) in sheet._cells else None
            if cell is None:
                cell = sheet.cell(row, column)
                look = cell
                row_format = sheet.row_dimensions[row] if row in sheet.row_dimensions else None
                # A run of columns of one format is kept under its first column's letter.
                column_format = next((dimension for dimension in sheet.column_dimensions.values()
                                      if (dimension.min or 0) <= column <= (dimension.max or 0)), None)
                if row_format is not None and row_format.customFormat:
                    look = row_format
                elif column_format is not None and column_format.style_id:
                    look = column_format
            value = cell.value
            if isinstance(value, bool) or value is None or value == "":
                kind, shown = "blank", "-"
            elif isinstance(value, (int, float)):
                kind, shown = "number", repr(float(value))
            else:
                kind, shown = "text", value
            border = look.border
            print("cell %d %d %s %s fmt=%s font=%s/%g border=%d,%d,%d,%d h=%s v=%s" % (
                row, column, kind, shown, look.number_format, look.font.name, look.font.sz,
                styles.get(border.left.style, 9), styles.get(border.right.style, 9),
                styles.get(border.top.style, 9), styles.get(border.bottom.style, 9),
                look.alignment.horizontal or "general", look.alignment.vertical or "bottom"))


def rich_text(title):
    """The text of a chart's or an axis's title, "-" for none."""
    if title is None or title.tx is None or title.tx.rich is None:
        return "-"
    return "".join(run.t for paragraph in title.tx.rich.p for run in (paragraph.r or [])) or "-"


def reference(data):
    """The formula of a series' categories or values (a reference to strings or numbers)."""
    if data is None:
        return "-"
    # Categories hold numbers or strings, values numbers only.
    for ref in (getattr(data, "numRef", None), getattr(data, "strRef", None)):
        if ref is not None:
            return ref.f
    return "-"


def describe_charts(sheet):
    for chart in sheet._charts:
        anchor = chart.anchor._from
        print("chart %d %d %s/%s title=%s x=%s y=%s" % (
            anchor.row + 1, anchor.col + 1, getattr(chart, "type", chart.tagname), getattr(chart, "grouping", "-"),
            rich_text(chart.title), rich_text(chart.x_axis.title), rich_text(chart.y_axis.title)))
        for series in chart.series:
            name = "-"
            if series.tx is not None:
                name = series.tx.v if series.tx.v is not None else series.tx.strRef.f
            print("series %s categories=%s values=%s" % (name, reference(series.cat), reference(series.val)))


def describe_print(sheet):
    setup = sheet.page_setup
    properties = sheet.sheet_properties.pageSetUpPr
    margins = sheet.page_margins
    print("print orientation=%s paper=%s fit=%s,%s fitToPage=%s titles=%s footer=%s hcentre=%s "
          "margins=%g,%g,%g,%g,%g,%g" % (
              # An absent fitToWidth or fitToHeight is 1 page.
              setup.orientation, setup.paperSize, 1 if setup.fitToWidth is None else setup.fitToWidth,
              1 if setup.fitToHeight is None else setup.fitToHeight,
              bool(properties is not None and properties.fitToPage), sheet.print_title_rows,
              sheet.oddFooter.center.text, bool(sheet.print_options.horizontalCentered),
              margins.left, margins.right, margins.top, margins.bottom, margins.header, margins.footer))


def main(path, scratch=None):
    if path.lower().endswith(".xlsx"):
        for sheet in load_xlsx(path).worksheets:
            describe_xlsx(sheet)
            describe_charts(sheet)
            describe_print(sheet)
        return 0
    book = open_xls(path)
    converted = None
    if scratch:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.abspath(scratch) + "/profile",
                        "--headless", "--convert-to", "xlsx", "--outdir", scratch, path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        converted = load_xlsx(os.path.join(scratch, os.path.splitext(os.path.basename(path))[0] + ".xlsx"))
    for index in range(book.nsheets):
        describe_xls(book, index)
        if converted is not None:
            describe_print(converted.worksheets[index])
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
