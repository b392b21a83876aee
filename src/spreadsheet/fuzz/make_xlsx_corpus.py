#!/usr/bin/python3
"""Writes the seed packages of the .xlsx reader's fuzz target into xlsx-corpus/.

Each package is small and its parts are stored, not deflated, so that the fuzzer's mutations reach
the XML of the parts rather than only breaking the deflate streams. Run again after changing it:
    /usr/bin/python3 make_xlsx_corpus.py
"""
import os
import zipfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xlsx-corpus")
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
STRICT_MAIN = "http://purl.oclc.org/ooxml/spreadsheetml/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
STRICT_REL = "http://purl.oclc.org/ooxml/officeDocument/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
TYPES = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
         'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
         'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override '
         'PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
         'spreadsheetml.sheet.main+xml"/></Types>')


def relationships(items, rel=REL):
    body = "".join(f'<Relationship Id="{i}" Type="{rel}/{t}" Target="{target}"/>' for i, t, target in items)
    return f'<Relationships xmlns="{PKG_REL}">{body}</Relationships>'


def package(name, sheets, parts, rel=REL, main=MAIN):
    """sheets: (sheet name, relationship type, target); parts: part name -> content."""
    listed = "".join(f'<sheet name="{n}" sheetId="{k + 1}" r:id="rIdS{k + 1}"/>' for k, (n, _, _) in enumerate(sheets))
    items = [(f"rIdS{k + 1}", t, target) for k, (_, t, target) in enumerate(sheets)]
    if "xl/sharedStrings.xml" in parts:
        items.append(("rIdT", "sharedStrings", "sharedStrings.xml"))
    if "xl/styles.xml" in parts:
        items.append(("rIdY", "styles", "styles.xml"))
    entries = {
        "[Content_Types].xml": TYPES,
        "_rels/.rels": relationships([("rId1", "officeDocument", "xl/workbook.xml")], rel),
        "xl/workbook.xml": f'<workbook xmlns="{main}" xmlns:r="{rel}"><sheets>{listed}</sheets></workbook>',
        "xl/_rels/workbook.xml.rels": relationships(items, rel),
    }
    entries.update(parts)
    with zipfile.ZipFile(os.path.join(HERE, name), "w", zipfile.ZIP_STORED) as archive:
        for part, content in entries.items():
            info = zipfile.ZipInfo(part, date_time=(1980, 1, 1, 0, 0, 0))
            archive.writestr(info, content.encode("utf-8"))


def sheet(data, main=MAIN):
    return f'<worksheet xmlns="{main}"><sheetData>{data}</sheetData></worksheet>'


package("shared-styles.xlsx", [("成绩", "worksheet", "worksheets/sheet1.xml")], {
    "xl/worksheets/sheet1.xml": sheet(
        '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>'
        '<row r="2"><c r="A2" s="1"><v>10201001</v></c><c r="B2" t="s"><v>3</v></c><c r="C2"><v>85.5</v></c></row>'
        '<row r="3"><c r="A3" s="2"><v>10201002</v></c><c r="B3" t="b"><v>1</v></c><c r="C3" t="e"><f>1/0</f>'
        '<v>#DIV/0!</v></c></row>'),
    "xl/sharedStrings.xml": f'<sst xmlns="{MAIN}" count="4" uniqueCount="4"><si><t>考号</t></si><si><t>姓名</t></si>'
                            '<si><r><t>语</t></r><r><rPr><b/></rPr><t>文</t></r></si>'
                            '<si><t>魏</t><rPh sb="0" eb="1"><t>wei</t></rPh></si></sst>',
    "xl/styles.xml": f'<styleSheet xmlns="{MAIN}"><numFmts count="1"><numFmt numFmtId="164" formatCode="000000000"/>'
                     '</numFmts><cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="2"/></cellXfs>'
                     '</styleSheet>',
})

package("inline-implicit.xlsx", [("Sheet1", "worksheet", "/xl/worksheets/sheet1.xml")], {
    "xl/worksheets/sheet1.xml": sheet(
        '<row><c t="inlineStr"><is><t>010201001</t></is></c><c t="inlineStr"><is><r><t>魏</t></r>'
        '<r><t xml:space="preserve"> 玉芬</t></r></is></c><c t="str"><f>A1</f><v>x</v></c></row>'
        '<row r="4"><c r="C4" t="d"><v>2024-06-01T00:00:00</v></c><c/><c><v>1E3</v></c></row>'),
})

package("strict-chart-first.xlsx",
        [("图表", "chartsheet", "chartsheets/sheet1.xml"), ("数据", "worksheet", "worksheets/sheet1.xml")], {
            "xl/chartsheets/sheet1.xml": f'<chartsheet xmlns="{STRICT_MAIN}"/>',
            "xl/worksheets/sheet1.xml": f'<x:worksheet xmlns:x="{STRICT_MAIN}"><x:sheetData><x:row r="1">'
                                        '<x:c r="A1"><x:v>1</x:v></x:c><x:c r="B1" t="b"><x:v>0</x:v></x:c>'
                                        '</x:row></x:sheetData></x:worksheet>',
        }, STRICT_REL, STRICT_MAIN)
