"""Reads the first worksheet of an .xlsx workbook with openpyxl in read-only mode, every cell's value,
and prints how many cells hold a value; bench-xlsx times it."""
import sys

import openpyxl

workbook = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
sheet = workbook.worksheets[0]
values = 0
for row in sheet.iter_rows(values_only=True):
    for value in row:
        if value is not None:
            values += 1
workbook.close()
print(values)
