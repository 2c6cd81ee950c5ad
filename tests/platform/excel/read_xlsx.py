"""Reads an .xlsx file with openpyxl and prints what the tests check, as JSON.

usage: read_xlsx.py FILE [FIRST_ROW LAST_ROW]

Without a row range every cell with a value or a style is listed, with the column widths
and row heights. With a range the file is streamed (for large sheets): only the cells of
those rows are listed, with the sheet's last row, and no widths or heights.
"""
import json
import sys

import openpyxl


def rgb(colour):
    if colour is None or colour.type != "rgb" or not isinstance(colour.rgb, str):
        return None
    return colour.rgb[-6:].upper()


def describe(cell):
    out = {}
    if cell.value is not None:
        out["value"] = cell.value
        out["type"] = "n" if isinstance(cell.value, (int, float)) else "s"
    font = cell.font
    if font is not None:
        if font.b:
            out["bold"] = True
        c = rgb(font.color)
        if c:
            out["font"] = c
    fill = cell.fill
    if fill is not None and fill.fill_type == "solid":
        out["fill"] = rgb(fill.fgColor)
    al = cell.alignment
    if al is not None:
        if al.horizontal:
            out["h"] = al.horizontal
        if al.vertical:
            out["v"] = al.vertical
    return out


def main():
    path = sys.argv[1]
    rows = None
    if len(sys.argv) >= 4:
        rows = (int(sys.argv[2]), int(sys.argv[3]))
    book = openpyxl.load_workbook(path, read_only=rows is not None)
    result = {"sheets": book.sheetnames}
    ws = book.worksheets[0]
    cells = {}
    if rows is None:
        for row in ws.iter_rows():
            for cell in row:
                d = describe(cell)
                if d:
                    cells[cell.coordinate] = d
        result["widths"] = {k: v.width for k, v in ws.column_dimensions.items() if v.width}
        result["heights"] = {str(k): v.height for k, v in ws.row_dimensions.items() if v.height}
        result["maxRow"] = ws.max_row
    else:
        last = 0
        for row in ws.iter_rows():
            for cell in row:
                if not hasattr(cell, "row"):
                    continue
                last = max(last, cell.row)
                if rows[0] <= cell.row <= rows[1]:
                    d = describe(cell)
                    if d:
                        cells[cell.coordinate] = d
        result["maxRow"] = last
    result["cells"] = cells
    json.dump(result, sys.stdout)


main()
