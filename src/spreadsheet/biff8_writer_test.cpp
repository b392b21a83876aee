/*
 * Checks the BIFF8 workbook writer from several sides. Builder functions make model sheets: plain
 * values, class reports, layered settings and a tiny sheet. The sheets are saved and read back
 * through the project's own Worksheet reader and, where SCORE_INDEPENDENT_READERS is set, through
 * FreeXL, xlrd scripts and LibreOffice conversions. A sheet without a page setup is pinned by its
 * stream's size and FNV-1a fingerprint. A sheet with one is compared record by record with the
 * same sheet's stream without one. Save failures are forced through FileOperations whose plain
 * functions read the globals g_error and g_allowance, which each case sets before calling
 * detail::writeFileAtomically.
 */
#include "biff8_writer.h"

#include "atomic_file.h"
#include "biff_records.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/platform.h"
#include "support/temp_dir.h"
#include "worksheet.h"

#include <gtest/gtest.h>
#if SCORE_INDEPENDENT_READERS
#include <freexl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace spreadsheet {
namespace {

using biff8::kMaxCellTextLength;
using biff8::kMaxColumns;
using biff8::kMaxRows;
using common::platform::FileHandle;
using common::platform::FileOperations;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// --- Sheets to write ---

// Texts and numbers of every kind the writer stores differently: 8-bit and 16-bit strings, strings
// long enough to cross CONTINUE boundaries (more than 8,224 bytes in all, one string alone longer),
// RK and NUMBER numbers, the two fixed formats, and empty cells between them.
Sheet valuesSheet() {
    // Row 1 leaves column 4 empty and rows 2 to 400 fill column 6 only every third row, so empty
    // cells stand between stored ones in both directions.
    Sheet sheet;
    sheet.setName("成绩往返");
    sheet.putText(1, 1, "考号");
    sheet.putText(1, 2, "姓名");
    sheet.putText(1, 3, "plain ASCII");
    sheet.putEntry(1, 5, "'010201001");
    // Each of the 399 rows adds two distinct strings, a code and a long name, to the shared string
    // table; that is what pushes it past the 8,224 bytes that one record's data can hold.
    for (int row = 2; row <= 400; ++row) {
        std::string name = "学生" + std::to_string(row) + "号，姓名较长以便跨越记录边界";
        sheet.putText(row, 1, std::to_string(10201000 + row));
        sheet.putText(row, 2, name);
        sheet.putNumber(row, 3, row * 0.5);
        sheet.putNumber(row, 4, row / 7.0, NumberFormat::OneDecimal);
        if (row % 3 == 0) {
            sheet.putNumber(row, 6, row * 1.01, NumberFormat::Whole);
        }
        sheet.putNumber(row, 7, 0.1 * row + 1e-9); // no RK form: a NUMBER record
    }
    std::string longText;
    for (int i = 0; i < 5000; ++i) {
        longText += i % 2 ? "长" : "x"; // 16-bit throughout, 10,000 bytes: crosses a boundary
    }
    sheet.putText(401, 2, longText);
    sheet.putText(402, 2, std::string(9000, 'a')); // 8-bit, crosses a boundary
    // Row 403 holds extremes: a negative number with a fraction, a huge exponent, and 2^29 − 1 and
    // −2^29, the two ends of a 30-bit signed integer.
    sheet.putNumber(403, 3, -123456789.125);
    sheet.putNumber(403, 4, 1e300);
    sheet.putNumber(403, 5, 536870911);
    sheet.putNumber(403, 6, -536870912);
    sheet.putNumber(403, 7, 14, NumberFormat::OneDecimal);
    return sheet;
}

// A class evaluation report as the reports build it, in their order of calls.
Sheet reportSheet(int classes) {
    // Rows 1 to 3 hold the title and the two header rows, so the classes take rows 4 to classes +
    // 3; with 7 classes, bottom is row 10.
    const int last = 14;
    const int bottom = classes + 3;
    Sheet sheet;
    sheet.setName("高二班级评估表");
    // The title's alignment, font and merge are set on the range before its text is put, which is
    // the order the reports use.
    sheet.setHorizontalAlignment(Range::row(1), HorizontalAlignment::Center);
    Range title = Range::cells(1, 1, 1, last);
    sheet.select(title);
    sheet.setFontName(title, "黑体");
    sheet.setFontSize(title, 12);
    sheet.merge(title);
    sheet.putText(1, 1, "高二班级评估表");
    const char* headers[] = {"学校", "班级", "参评人数", "总分"};
    for (int c = 1; c <= 4; ++c) {
        sheet.merge(Range::cells(2, c, 3, c));
        sheet.putText(2, c, headers[c - 1]);
    }
    sheet.merge(Range::cells(2, 5, 2, 6));
    sheet.putText(2, 5, "平均");
    sheet.putText(3, 5, "成绩");
    sheet.putText(3, 6, "评估得分");
    sheet.merge(Range::cells(2, 7, 2, 9));
    sheet.putText(2, 7, "合格");
    sheet.merge(Range::cells(2, 13, 2, 14));
    sheet.putText(2, 13, "评估");
    sheet.setHorizontalAlignment(Range::row(2), HorizontalAlignment::Center);
    for (int c = 1; c <= last; ++c) {
        sheet.setColumnWidth(c, 6);
        sheet.setVerticalAlignment(Range::column(c), VerticalAlignment::Center);
        sheet.setHorizontalAlignment(Range::column(c), HorizontalAlignment::Center);
    }
    // The classes are split at classes / 2 between two schools, each with a merged name cell; with
    // 7 classes, rows 4 to 6 hold the first school and rows 7 to 10 the second.
    sheet.merge(Range::cells(4, 1, 3 + classes / 2, 1));
    sheet.merge(Range::cells(4 + classes / 2, 1, bottom, 1));
    for (int k = 1; k <= classes; ++k) {
        int r = k + 3;
        sheet.putText(r, 1, k <= classes / 2 ? "第一中学" : "第二中学");
        // Codes below 10 get a leading zero ("01" to "09"), so they stay text and are not stored
        // as numbers.
        sheet.putCode(r, 2, k < 10 ? "0" + std::to_string(k) : std::to_string(k));
        sheet.putNumber(r, 3, 40, NumberFormat::Whole);
        sheet.putNumber(r, 4, 3000 + k * 10.25, NumberFormat::OneDecimal);
        sheet.putNumber(r, 5, 85.25, NumberFormat::OneDecimal);
        sheet.putNumber(r, 7, 30 + k);
        sheet.putNumber(r, 13, 14, NumberFormat::OneDecimal);
        sheet.putNumber(r, 14, k);
    }
    // The grid starts at row 2 because the title row has no borders. The selection ends back on
    // A1, so the saved selection is a single cell.
    Range grid = Range::cells(2, 1, bottom, last);
    sheet.select(grid);
    sheet.setBorders(grid);
    sheet.setFontSize(grid, 9);
    sheet.select(Range::cell(1, 1));
    return sheet;
}

// Seven classes give a report of ten rows: two merged school blocks of three and four rows.
Sheet smallReport() {
    return reportSheet(7);
}
// Two hundred classes give 203 rows, enough for the cell records and the shared strings to span
// many blocks.
Sheet tallReport() {
    return reportSheet(200);
}
// Settings in an unusual order: a column set after a row, a whole row after cells of it, a range
// setting before the cells are put, and a property changed twice.
Sheet layeredSheet() {
    Sheet sheet;
    sheet.setFontName(Range::row(3), "黑体");
    sheet.setVerticalAlignment(Range::column(2), VerticalAlignment::Center);
    // The borders go on rows 5 and 6 before a number is put at (5, 2), so that cell gets its look
    // from the earlier range setting.
    sheet.setBorders(Range::cells(5, 1, 6, 3));
    sheet.putNumber(5, 2, 7.25, NumberFormat::Whole);
    sheet.putText(3, 2, "三行二列");
    sheet.setHorizontalAlignment(Range::column(3), HorizontalAlignment::Center);
    sheet.setFontSize(Range::cells(3, 1, 3, 4), 9);
    sheet.setFontSize(Range::cell(3, 2), 14);
    sheet.setHorizontalAlignment(Range::row(6), HorizontalAlignment::Center);
    sheet.putText(8, 6, "右下");
    sheet.merge(Range::cells(7, 1, 8, 2));
    sheet.merge(Range::cells(7, 1, 9, 3)); // replaces the merge above
    sheet.setColumnWidth(3, 12);
    // A column width of 0 makes a hidden column; the XLRD expectations list it like any other set
    // width.
    sheet.setColumnWidth(9, 0);
    return sheet;
}

// A sheet so small that its workbook stream is padded to the size of a regular stream.
Sheet tinySheet() {
    Sheet sheet;
    sheet.putText(1, 1, "小");
    sheet.putNumber(2, 2, 3.5);
    return sheet;
}

// --- The model's content, for the independent readers ---

// The checks by independent readers (FreeXL, python3-xlrd, LibreOffice) run where those programs are:
// not in a Windows build under Wine, whose workbooks are compared byte for byte with Linux's instead.
#if SCORE_INDEPENDENT_READERS

std::string json(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string json(double value) {
    // Seventeen significant digits are enough to give back the same double, so the script can
    // compare numbers exactly.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Every cell up to two rows and columns beyond the used area, the merges and the widths.
std::string expectedContent(const Sheet& sheet) {
    // The extra two rows and columns check that a reader finds nothing beyond the used area. For
    // tallReport that means 205 rows of 16 cells.
    std::ostringstream out;
    out << "{\"name\": " << json(sheet.name()) << ", \"cells\": [";
    bool first = true;
    for (int r = 1; r <= sheet.lastRow() + 2; ++r) {
        for (int c = 1; c <= sheet.lastColumn() + 2; ++c) {
            CellValue v = sheet.value(r, c);
            CellFormat f = sheet.format(r, c);
            out << (first ? "" : ",") << "\n[" << r << ", " << c << ", ";
            first = false;
            if (v.kind == CellKind::Number) {
                out << "\"number\", " << json(v.number);
            } else if (v.kind == CellKind::Text) {
                out << "\"text\", " << json(v.text);
            } else {
                out << "\"empty\", null";
            }
            // Only number cells carry a number format; the codes "0", "0.0" and "0.00" are the
            // ones the FORMAT records hold, and text or empty cells expect General.
            const char* format = v.kind != CellKind::Number              ? "General"
                                 : v.format == NumberFormat::Whole       ? "0"
                                 : v.format == NumberFormat::OneDecimal  ? "0.0"
                                 : v.format == NumberFormat::TwoDecimals ? "0.00"
                                                                         : "General";
            out << ", " << json(format) << ", " << json(f.fontName) << ", " << f.fontSize << ", "
                << (f.borders ? "true" : "false") << ", "
                << (f.horizontal == HorizontalAlignment::Center ? "\"center\"" : "\"general\"") << ", "
                << (f.vertical == VerticalAlignment::Center ? "\"center\"" : "\"bottom\"") << "]";
        }
    }
    out << "], \"merges\": [";
    for (std::size_t i = 0; i < sheet.merges().size(); ++i) {
        const Range& m = sheet.merges()[i];
        out << (i ? ", " : "") << "[" << m.firstRow << ", " << m.firstColumn << ", " << m.lastRow << ", "
            << m.lastColumn << "]";
    }
    out << "], \"widths\": [";
    bool firstWidth = true;
    // Every one of the 256 columns is visited, but only the columns with a width set are listed. A
    // width of 0 is listed too, because the optional has a value.
    for (int c = 1; c <= kMaxColumns; ++c) {
        if (std::optional<int> width = sheet.columnWidth(c)) {
            out << (firstWidth ? "" : ", ") << "[" << c << ", " << *width << "]";
            firstWidth = false;
        }
    }
    out << "]}\n";
    return out.str();
}

// The text a spreadsheet shows for a cell of the model.
std::string shownText(const CellValue& value) {
    // This gives the text LibreOffice's CSV export should show: text as it is, an empty cell as an
    // empty field, and numbers fixed to the digits of their format or in general form.
    if (value.kind == CellKind::Text) {
        return value.text;
    }
    if (value.kind != CellKind::Number) {
        return "";
    }
    switch (value.format) {
    case NumberFormat::Whole:
        return common::formatFixed(value.number, 0);
    case NumberFormat::OneDecimal:
        return common::formatFixed(value.number, 1);
    case NumberFormat::TwoDecimals:
        return common::formatFixed(value.number, 2);
    case NumberFormat::General:
        break;
    }
    return common::formatGeneral(value.number);
}

int run(const std::string& command) {
    // On POSIX, std::system returns a wait status; WEXITSTATUS takes the command's exit code from
    // it, and a command ended by a signal gives -1.
    int status = std::system(command.c_str());
#ifdef WIFEXITED
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
    return status; // the command's own exit code
#endif
}

std::string shellQuoted(const std::string& text) {
    // Single quotes make the shell take spaces and non-ASCII bytes in the path as one literal
    // word.
    return "'" + text + "'";
}
#endif

// --- Round trips ---

void expectSameValues(const Sheet& sheet, const Worksheet& read) {
    // One row and one column beyond the used area are read as well, and must come back empty.
    // Numbers are compared with exact equality, so RK and NUMBER records must both give back the
    // very double that was put.
    for (int r = 1; r <= sheet.lastRow() + 1; ++r) {
        for (int c = 1; c <= sheet.lastColumn() + 1; ++c) {
            CellValue v = sheet.value(r, c);
            ReadCell cell = read.cell(r, c);
            SCOPED_TRACE(::testing::Message() << "(" << r << "," << c << ")");
            switch (v.kind) {
            case CellKind::Empty:
                EXPECT_EQ(cell.kind, ReadKind::Empty);
                break;
            case CellKind::Number:
                EXPECT_EQ(cell.kind, ReadKind::Number);
                EXPECT_EQ(cell.number, v.number);
                break;
            case CellKind::Text:
                EXPECT_EQ(cell.kind, ReadKind::Text);
                EXPECT_EQ(cell.text, v.text);
                break;
            }
        }
    }
}

TEST(RoundTrip, ThroughOurReader) {
    // The reader must find the sheet's name and the same last row and column as the model, not
    // just the values.
    TempDir dir;
    Sheet sheet = valuesSheet();
    std::string path = saveWorkbook(sheet, dir.file("round.xls"));
    Worksheet read = Worksheet::open(path);
    EXPECT_EQ(read.name(), sheet.name());
    EXPECT_EQ(read.lastRow(), sheet.lastRow());
    EXPECT_EQ(read.lastColumn(), sheet.lastColumn());
    expectSameValues(sheet, read);
}

// Thirty classes bring merges, borders and centred formats; only the values are compared here.
TEST(RoundTrip, ReportSheetThroughOurReader) {
    TempDir dir;
    Sheet sheet = reportSheet(30);
    Worksheet read = Worksheet::open(saveWorkbook(sheet, dir.file("report.xls")));
    expectSameValues(sheet, read);
}

// --- The workbook stream of a sheet without a page setup ---

// FNV-1a (64 bits) of the bytes: a fingerprint of a whole workbook stream.
std::uint64_t fingerprint(std::string_view bytes) {
    // FNV-1a: each byte is XORed into the hash, which is then multiplied by the prime, wrapping
    // modulo 2^64. Any changed byte or length changes the result in practice.
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    }
    return hash;
}

// A sheet with no cells still gives a complete stream of globals and one worksheet, 805 bytes by
// the table below.
Sheet emptySheet() {
    return Sheet{};
}

struct StreamCase {
    const char* name;
    // A plain function pointer, so the cases can be built as constant initialisers.
    Sheet (*build)();
    std::size_t size;     // bytes of the workbook stream
    std::uint64_t stream; // its fingerprint
};
// Makes gtest print a case by its name rather than by its raw bytes.
void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

class WithoutPageSetup : public ::testing::TestWithParam<StreamCase> {};

// Sheets without a page setup (every sheet but the reports') are written exactly as before the
// writer knew page setups: the sizes and fingerprints are those of the streams that the writer of
// commit 324272a gave for these sheets.
TEST_P(WithoutPageSetup, TheStreamIsTheOneOfBefore) {
    const StreamCase& c = GetParam();
    Sheet sheet = c.build();
    // A builder that gained a page setup would take this comparison off its subject, so the check
    // stops here first.
    ASSERT_FALSE(sheet.pageSetup().has_value());
    std::string stream = biff8::workbookStream(sheet);
    EXPECT_EQ(stream.size(), c.size);
    // On a mismatch the fingerprint is printed in hex, ready to be compared with the table.
    EXPECT_EQ(fingerprint(stream), c.stream) << std::hex << "0x" << fingerprint(stream);
}

// The last argument names each instance after its case, e.g.
// Sheets/WithoutPageSetup.TheStreamIsTheOneOfBefore/Tiny.
INSTANTIATE_TEST_SUITE_P(Sheets, WithoutPageSetup,
                         ::testing::Values(StreamCase{"Empty", emptySheet, 805, 0xDE6FC7B68AACF5E9u},
                                           StreamCase{"Tiny", tinySheet, 886, 0x22EE4CF879CEE498u},
                                           StreamCase{"Values", valuesSheet, 78467, 0x5B17293DBDD5456Du},
                                           StreamCase{"SmallReport", smallReport, 2491, 0x8248634AE908091Eu},
                                           StreamCase{"TallReport", tallReport, 28353, 0x01F95AEE9C219AF4u},
                                           StreamCase{"Layered", layeredSheet, 1387, 0x570286A8A558CD9Eu}),
                         [](const ::testing::TestParamInfo<StreamCase>& instance) { return instance.param.name; });

// --- A sheet with a page setup ---

namespace rec = biff::record;

struct PageCase {
    const char* name;
    PageSetup page;
    // It is null where openpyxl finds no centre section: no footer at all, or one with only left
    // and right sections.
    const char* footerCentre; // the footer's centre section, as openpyxl reads it; nullptr for none
};
void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.name;
}

// The margins keep PageSetup's own defaults; only reportPage sets them.
PageSetup pageSetup(Orientation orientation, bool fit, int titleRows, std::string footer, bool centred) {
    PageSetup page;
    page.orientation = orientation;
    page.fitToWidth = fit;
    page.titleRows = titleRows;
    page.footer = std::move(footer);
    page.centredHorizontally = centred;
    return page;
}

// The page setup the reports are to have: landscape, one page wide, three title rows, the page
// number and count centred in the footer, with margins of their own.
PageSetup reportPage() {
    // &C opens the footer's centre section, and &P and &N stand for the page number and the page
    // count.
    PageSetup page = pageSetup(Orientation::Landscape, true, 3, "&C第 &P 页，共 &N 页", true);
    page.leftMargin = 0.4;
    page.rightMargin = 0.45;
    page.topMargin = 0.6;
    page.bottomMargin = 0.65;
    page.headerMargin = 0.2;
    page.footerMargin = 0.25;
    return page;
}

// TitleRowsBeyondTheSheet asks for 70,000 title rows, more than the 65,536 a sheet has, so the
// written range is clamped to the whole sheet. Defaults has a page setup with every field at its
// default, which still adds the page records.
std::vector<PageCase> pageCases() {
    return {
        {"Defaults", PageSetup{}, nullptr},
        {"Report", reportPage(), "第 &P 页，共 &N 页"},
        {"PortraitFittedTwoTitleRows", pageSetup(Orientation::Portrait, true, 2, "", false), nullptr},
        {"LandscapeFooterAtTheSides", pageSetup(Orientation::Landscape, false, 0, "&L成绩表&R&P/&N", true), nullptr},
        {"TitleRowsBeyondTheSheet", pageSetup(Orientation::Portrait, false, 70000, "&C&P", false), "&P"},
    };
}

// This reads every record from the stream's start until the cursor reaches the end; each record
// takes a 4-byte header plus its data, which the offset arithmetic below relies on.
std::vector<biff::Record> recordsOf(std::string_view stream) {
    std::vector<biff::Record> records;
    biff::RecordCursor cursor(stream, 0);
    while (!cursor.atEnd()) {
        records.push_back(cursor.next());
    }
    return records;
}

// --- Number formats ---

// The FORMAT records of a workbook stream (ifmt and its 8-bit code) and the ifmt of each XF, in
// record order.
struct FormatTables {
    std::vector<std::pair<std::uint16_t, std::string>> formats;
    std::vector<std::uint16_t> xfFormats;
};
// A FORMAT record holds ifmt at offset 0 and the code's length at 2, then a flag byte at 4, where
// 0 means 8-bit characters, and then the characters. An XF record holds its ifmt at offset 2.
FormatTables formatTables(const std::vector<biff::Record>& records) {
    FormatTables tables;
    for (const biff::Record& r : records) {
        if (r.id == rec::kFormat) {
            EXPECT_EQ(static_cast<std::uint8_t>(r.data[4]), 0) << "an 8-bit code";
            tables.formats.emplace_back(biff::u16At(r.data, 0), r.data.substr(5, biff::u16At(r.data, 2)));
        } else if (r.id == rec::kXf) {
            tables.xfFormats.push_back(biff::u16At(r.data, 2));
        }
    }
    return tables;
}

// "0.00" is a custom format of its own (166) after "0" and "0.0", written only into the workbook of
// a sheet that uses it; the cells under it have an XF of that format.
TEST(NumberFormats, TwoDecimalsHaveTheirOwnFormatRecordOnlyWhereUsed) {
    Sheet sheet;
    sheet.putNumber(1, 1, 74.125, NumberFormat::TwoDecimals);
    sheet.putNumber(1, 2, 0.1 + 0.2, NumberFormat::TwoDecimals); // no RK form: a NUMBER record
    sheet.putNumber(1, 3, 7, NumberFormat::OneDecimal);
    const std::string stream = biff8::workbookStream(sheet);
    const std::vector<biff::Record> records = recordsOf(stream);
    const FormatTables tables = formatTables(records);
    using Format = std::pair<std::uint16_t, std::string>;
    EXPECT_EQ(tables.formats, (std::vector<Format>{{164, "0"}, {165, "0.0"}, {166, "0.00"}}));
    std::vector<std::uint16_t> cellFormats;
    for (const biff::Record& r : records) {
        // RK and NUMBER records start with a row and a column, so the XF index is at offset 4; it
        // indexes the XF records in the order they are written.
        if (r.id == rec::kRk || r.id == rec::kNumber) {
            cellFormats.push_back(tables.xfFormats.at(biff::u16At(r.data, 4)));
        } else if (r.id == rec::kMulRk) {
            // After a MULRK's row and first column come 6-byte pairs of XF and RK value, and then
            // a 2-byte last column. For two cells, 18 bytes: at = 4 and 10 are read, and at = 16
            // stops because 18 < 18 fails.
            for (std::size_t at = 4; at + 2 < r.data.size(); at += 6) {
                cellFormats.push_back(tables.xfFormats.at(biff::u16At(r.data, at)));
            }
        }
    }
    // The cells come in column order: 74.125 as RK and 0.3… as NUMBER both under 0.00, then 7
    // under 0.0.
    EXPECT_EQ(cellFormats, (std::vector<std::uint16_t>{166, 166, 165}));

    Sheet without;
    without.putNumber(1, 1, 74.125, NumberFormat::OneDecimal);
    const std::string withoutStream = biff8::workbookStream(without);
    // Without a TwoDecimals cell, only the formats 164 and 165 are written.
    EXPECT_EQ(formatTables(recordsOf(withoutStream)).formats, (std::vector<Format>{{164, "0"}, {165, "0.0"}}));
}

// Record ids in the order Excel writes them, where the page setup puts its records among those the
// writer writes for every sheet: the print titles' references and name after COUNTRY in the
// globals; PRINTHEADERS and PRINTGRIDLINES before GRIDSET, GUTS after it, and the page setup group
// from HEADER to SETUP after WSBOOL in the worksheet.
std::vector<std::uint16_t> idsWithPageSetup(const std::vector<biff::Record>& without, bool titles) {
    // The expected id sequence is built from the stream without a page setup by inserting ids
    // around three anchors. This works because a single-sheet stream holds COUNTRY, GRIDSET and
    // WSBOOL once each. The name records are added only when there are title rows.
    std::vector<std::uint16_t> ids;
    for (const biff::Record& r : without) {
        if (r.id == rec::kGridSet) {
            ids.insert(ids.end(), {rec::kPrintHeaders, rec::kPrintGridlines});
        }
        ids.push_back(r.id);
        if (r.id == rec::kCountry && titles) {
            ids.insert(ids.end(), {rec::kSupBook, rec::kExternSheet, rec::kName});
        } else if (r.id == rec::kGridSet) {
            ids.push_back(rec::kGuts);
        } else if (r.id == rec::kWsBool) {
            ids.insert(ids.end(), {rec::kHeader, rec::kFooter, rec::kHCenter, rec::kVCenter, rec::kLeftMargin,
                                   rec::kRightMargin, rec::kTopMargin, rec::kBottomMargin, rec::kSetup});
        }
    }
    return ids;
}

// These are the 15 ids idsWithPageSetup can insert. Skipping them leaves exactly the records that
// the stream without a page setup also has.
bool isPageSetupRecord(std::uint16_t id) {
    for (std::uint16_t added : {rec::kSupBook, rec::kExternSheet, rec::kName, rec::kPrintHeaders, rec::kPrintGridlines,
                                rec::kGuts, rec::kHeader, rec::kFooter, rec::kHCenter, rec::kVCenter, rec::kLeftMargin,
                                rec::kRightMargin, rec::kTopMargin, rec::kBottomMargin, rec::kSetup}) {
        if (id == added) {
            return true;
        }
    }
    return false;
}

class PageSetupRecords : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageSetupRecords, StandInExcelsPlacesAmongTheRecordsOfBeforeAndDecodeAsSet) {
    const PageSetup& page = GetParam().page;
    Sheet sheet = smallReport();
    const std::string before = biff8::workbookStream(sheet);
    // The same sheet is written twice, so any difference between the two streams comes from the
    // page setup alone.
    sheet.setPageSetup(page);
    const std::string after = biff8::workbookStream(sheet);
    const std::vector<biff::Record> without = recordsOf(before);
    const std::vector<biff::Record> with = recordsOf(after);
    const bool titles = page.titleRows > 0;

    std::vector<std::uint16_t> ids;
    for (const biff::Record& r : with) {
        ids.push_back(r.id);
    }
    // An exact match is required, since the pairing below takes the old records in order and would
    // misalign after any extra or missing id.
    ASSERT_EQ(ids, idsWithPageSetup(without, titles));

    // The records of before are there as before, but for where the globals' growth moved the
    // worksheet and the shared strings, and the fit to pages in WSBOOL.
    std::size_t added = 0; // bytes of the records added to the globals
    std::size_t old = 0;
    std::size_t sheetStart = 0;
    // at is the byte offset of record i. The second BOF starts the worksheet, so sheetStart stays
    // 0 while the globals are walked.
    for (std::size_t i = 0, at = 0; i < with.size(); at += 4 + with[i].data.size(), ++i) {
        const biff::Record& r = with[i];
        if (r.id == rec::kBof && i > 0) {
            sheetStart = at;
        }
        if (isPageSetupRecord(r.id)) {
            // Only records added to the globals are counted, because those alone move the
            // worksheet's position and the shared strings' absolute offsets.
            added += sheetStart == 0 ? 4 + r.data.size() : 0;
            continue;
        }
        const biff::Record& o = without[old++];
        SCOPED_TRACE(::testing::Message() << "record " << i << ", id 0x" << std::hex << r.id);
        if (r.id == rec::kWsBool) {
            EXPECT_EQ(biff::decodeU16Record(r.data),
                      page.fitToWidth ? biff::kWsBoolDefault | biff::kWsBoolFitToPage : biff::kWsBoolDefault);
        } else if (r.id == rec::kBoundSheet) {
            EXPECT_EQ(r.data.substr(4), o.data.substr(4));
        } else if (r.id == rec::kExtSst) {
            ASSERT_EQ(r.data.size(), o.data.size());
            EXPECT_EQ(biff::u16At(r.data, 0), biff::u16At(o.data, 0));
            for (std::size_t b = 2; b < r.data.size(); b += 8) {
                EXPECT_EQ(biff::u32At(r.data, b), biff::u32At(o.data, b) + added) << "bucket " << b / 8;
                EXPECT_EQ(r.data.substr(b + 4, 4), o.data.substr(b + 4, 4)) << "bucket " << b / 8;
            }
        } else {
            EXPECT_EQ(r.data, o.data);
        }
    }
    // The three name records add 4-byte headers to data of 4, 8 and 27 bytes, so 8 + 12 + 31 = 51
    // bytes, and nothing when there are no title rows.
    EXPECT_EQ(added, titles ? (4 + 4) + (4 + 8) + (4 + 27) : 0u);
    auto boundSheet =
        std::find_if(with.begin(), with.end(), [](const biff::Record& r) { return r.id == rec::kBoundSheet; });
    ASSERT_NE(boundSheet, with.end());
    // The worksheet's BOF must be where BOUNDSHEET says, or a reader would find no sheet there.
    EXPECT_EQ(biff::decodeBoundSheet(boundSheet->data).position, sheetStart) << "the worksheet's BOF";

    // Each added record holds what the page setup says.
    for (const biff::Record& r : with) {
        SCOPED_TRACE(::testing::Message() << "id 0x" << std::hex << r.id);
        switch (r.id) {
        case rec::kPrintHeaders:
        case rec::kPrintGridlines:
        case rec::kVCenter:
            EXPECT_EQ(biff::decodeU16Record(r.data), 0);
            break;
        case rec::kHCenter:
            EXPECT_EQ(biff::decodeU16Record(r.data), page.centredHorizontally ? 1 : 0);
            break;
        case rec::kGuts:
            EXPECT_EQ(biff::decodeGuts(r.data), biff::Guts{});
            break;
        case rec::kHeader:
            // No header is set in the model, so HEADER is written with no data at all.
            EXPECT_TRUE(r.data.empty());
            break;
        case rec::kFooter:
            EXPECT_EQ(biff::decodeHeaderFooter(r.data), page.footer);
            // An empty footer gives FOOTER with empty data rather than a zero-length string.
            EXPECT_EQ(r.data.empty(), page.footer.empty());
            break;
        case rec::kLeftMargin:
            // Margins are stored as doubles, so they must decode to exactly the value set.
            EXPECT_EQ(biff::decodeMargin(r.data), page.leftMargin);
            break;
        case rec::kRightMargin:
            EXPECT_EQ(biff::decodeMargin(r.data), page.rightMargin);
            break;
        case rec::kTopMargin:
            EXPECT_EQ(biff::decodeMargin(r.data), page.topMargin);
            break;
        case rec::kBottomMargin:
            EXPECT_EQ(biff::decodeMargin(r.data), page.bottomMargin);
            break;
        case rec::kSetup: {
            biff::PrintSetup setup = biff::decodeSetup(r.data);
            EXPECT_EQ(setup.paperSize, biff::kPaperA4);
            EXPECT_EQ(setup.scale, 100);
            EXPECT_EQ(setup.fitWidth, 1);
            // fitHeight is 0 when fitting to one page wide, so the page count in height is not
            // bounded; without fitting, it is 1.
            EXPECT_EQ(setup.fitHeight, page.fitToWidth ? 0 : 1);
            // Only fPortrait: the paper and the orientation are valid (fNoPls and fNoOrient clear).
            EXPECT_EQ(setup.flags, page.orientation == Orientation::Portrait ? biff::kSetupPortrait : 0);
            EXPECT_EQ(setup.headerMargin, page.headerMargin);
            EXPECT_EQ(setup.footerMargin, page.footerMargin);
            EXPECT_EQ(setup.copies, 1);
            break;
        }
        case rec::kSupBook: {
            biff::SupBook book = biff::decodeSupBook(r.data);
            // The SUPBOOK refers to the workbook itself and counts its one sheet.
            EXPECT_EQ(book.sheets, 1);
            EXPECT_TRUE(book.self);
            break;
        }
        case rec::kExternSheet:
            // This is one reference with all fields zero, which the print titles' formula uses
            // through externSheetIndex 0.
            EXPECT_EQ(biff::decodeExternSheet(r.data), (std::vector<biff::SheetReference>{{0, 0, 0}}));
            break;
        case rec::kName: {
            biff::DefinedName name = biff::decodeName(r.data);
            EXPECT_EQ(name.flags, biff::kNameBuiltIn);
            // The NAME record names the sheet 1-based, so the first sheet is 1.
            EXPECT_EQ(name.sheet, 1);
            EXPECT_EQ(name.name, std::string(1, static_cast<char>(biff::kBuiltInPrintTitles)));
            std::optional<biff::Area3d> area = biff::decodeArea3d(name.formula);
            ASSERT_TRUE(area.has_value());
            EXPECT_EQ(area->externSheetIndex, 0);
            // The rows are clamped to the sheet and made 0-based: 3 title rows give rows 0 to 2,
            // and 70,000 give 0 to 65,535. The range spans all 256 columns, as whole rows.
            std::uint16_t lastRow = static_cast<std::uint16_t>(std::min(page.titleRows, kMaxRows) - 1);
            EXPECT_EQ(area->area, (biff::CellRange{0, lastRow, 0, kMaxColumns - 1}));
            EXPECT_FALSE(area->relative);
            break;
        }
        default:
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageSetupRecords, ::testing::ValuesIn(pageCases()),
                         [](const ::testing::TestParamInfo<PageCase>& instance) { return instance.param.name; });

// A page setup beyond what the format holds: a footer of more than 255 UTF-16 units, a margin
// outside 0 to 49 inches.
struct PageLimitCase {
    const char* name;
    void (*change)(PageSetup& page);
    // If true, the changed setup is within the format and the save must succeed and replace the
    // older file.
    bool saves;
};
void PrintTo(const PageLimitCase& c, std::ostream* out) {
    *out << c.name;
}

class PageSetupLimit : public ::testing::TestWithParam<PageLimitCase> {};

TEST_P(PageSetupLimit, BeyondItTheSaveFailsAndLeavesTheOlderFile) {
    const PageLimitCase& c = GetParam();
    Sheet sheet = smallReport();
    PageSetup page = reportPage();
    c.change(page);
    sheet.setPageSetup(page);
    TempDir dir;
    std::string path = dir.file("打印.xls");
    // An older file is placed first, so a failed save can be checked to leave it intact and to
    // leave no temporary file beside it.
    writeFile(path, "the older report");
    if (c.saves) {
        ASSERT_EQ(saveWorkbook(sheet, path), path);
        // Reading A1 shows that the older text was really replaced by a workbook.
        EXPECT_EQ(Worksheet::open(path).text(1, 1), "高二班级评估表");
        return;
    }
    try {
        saveWorkbook(sheet, path);
        FAIL() << "saved";
    } catch (const common::Failure& failure) {
        EXPECT_EQ(failure.what(), messages::workbookSaveFailed(path, messages::kFormatLimitExceeded));
    }
    EXPECT_EQ(readFile(path), "the older report");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageSetupLimit,
    ::testing::Values(
        PageLimitCase{"Footer255", [](PageSetup& page) { page.footer = "&C" + std::string(253, 'f'); }, true},
        PageLimitCase{"Footer256", [](PageSetup& page) { page.footer = "&C" + std::string(254, 'f'); }, false},
        PageLimitCase{"FooterOf128Emoji",
                      [](PageSetup& page) {
                          page.footer.clear();
                          for (int i = 0; i < 128; ++i) {
                              // There are 128 characters but 256 UTF-16 units, so the count is in
                              // units, not characters.
                              page.footer += "\xF0\x9F\x98\x80"; // two units each
                          }
                      },
                      false},
        PageLimitCase{"LeftMarginOf49", [](PageSetup& page) { page.leftMargin = 49; }, false},
        PageLimitCase{"NegativeBottomMargin", [](PageSetup& page) { page.bottomMargin = -0.1; }, false},
        PageLimitCase{"HeaderMarginThatIsNoNumber", [](PageSetup& page) { page.headerMargin = std::nan(""); }, false},
        PageLimitCase{"FooterMarginOf100", [](PageSetup& page) { page.footerMargin = 100; }, false},
        PageLimitCase{"MarginsOfNothing",
                      [](PageSetup& page) {
                          page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = 0;
                          page.headerMargin = page.footerMargin = 0;
                      },
                      true}),
    [](const ::testing::TestParamInfo<PageLimitCase>& instance) { return instance.param.name; });

#if SCORE_INDEPENDENT_READERS
void expectFreeXlReads(const Sheet& sheet, const std::string& path) {
    const void* handle = nullptr;
    // FreeXL counts rows and columns from 0, so cell (r, c) of the model is (r − 1, c − 1). The
    // dimensions are counts and equal lastRow and lastColumn.
    ASSERT_EQ(freexl_open(path.c_str(), &handle), FREEXL_OK);
    ASSERT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    const char* name = nullptr;
    ASSERT_EQ(freexl_get_worksheet_name(handle, 0, &name), FREEXL_OK);
    EXPECT_EQ(std::string(name), sheet.name());
    unsigned int rows = 0;
    unsigned short columns = 0;
    ASSERT_EQ(freexl_worksheet_dimensions(handle, &rows, &columns), FREEXL_OK);
    EXPECT_EQ(static_cast<int>(rows), sheet.lastRow());
    EXPECT_EQ(static_cast<int>(columns), sheet.lastColumn());
    for (int r = 1; r <= sheet.lastRow(); ++r) {
        for (int c = 1; c <= sheet.lastColumn(); ++c) {
            FreeXL_CellValue cell;
            ASSERT_EQ(
                freexl_get_cell_value(handle, static_cast<unsigned>(r - 1), static_cast<unsigned short>(c - 1), &cell),
                FREEXL_OK);
            CellValue v = sheet.value(r, c);
            SCOPED_TRACE(::testing::Message() << "(" << r << "," << c << ")");
            if (v.kind == CellKind::Empty) {
                EXPECT_EQ(cell.type, FREEXL_CELL_NULL);
            } else if (v.kind == CellKind::Text) {
                // A text cell may come from the shared string table or be stored inline; either is
                // accepted.
                ASSERT_TRUE(cell.type == FREEXL_CELL_SST_TEXT || cell.type == FREEXL_CELL_TEXT);
                EXPECT_EQ(std::string(cell.value.text_value), v.text);
            } else if (cell.type == FREEXL_CELL_INT) {
                EXPECT_EQ(cell.value.int_value, v.number);
            } else {
                ASSERT_EQ(cell.type, FREEXL_CELL_DOUBLE);
                EXPECT_EQ(cell.value.double_value, v.number);
            }
        }
    }
    freexl_close(handle);
}

TEST(RoundTrip, ThroughFreeXl) {
    TempDir dir;
    Sheet values = valuesSheet();
    expectFreeXlReads(values, saveWorkbook(values, dir.file("values.xls")));
    // The tiny sheet covers a stream too small to cross a record boundary.
    Sheet tiny = tinySheet();
    expectFreeXlReads(tiny, saveWorkbook(tiny, dir.file("tiny.xls")));
}

// --- Independent readers: what we write is a real workbook ---

struct ReaderCase {
    const char* name;
    Sheet (*build)();
};
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

class IndependentReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(IndependentReader, XlrdReadsBackTheModel) {
    TempDir dir;
    // The model is written as JSON beside the workbook, and the Python script compares what xlrd
    // reads with it; exit code 0 means all matched.
    Sheet sheet = GetParam().build();
    std::string path = saveWorkbook(sheet, dir.file("xlrd.xls"));
    std::string expected = dir.file("expected.json");
    writeFile(expected, expectedContent(sheet));
    std::string script = std::string(SCORE_SOURCE_DIR) + "/src/spreadsheet/tests/check_with_xlrd.py";
    EXPECT_EQ(run("/usr/bin/python3 " + shellQuoted(script) + " " + shellQuoted(path) + " " + shellQuoted(expected)),
              0);
}

INSTANTIATE_TEST_SUITE_P(Sheets, IndependentReader,
                         ::testing::Values(ReaderCase{"Values", valuesSheet}, ReaderCase{"SmallReport", smallReport},
                                           ReaderCase{"TallReport", tallReport}, ReaderCase{"Layered", layeredSheet}),
                         [](const ::testing::TestParamInfo<ReaderCase>& instance) { return instance.param.name; });

// One CSV line split into its fields (RFC 4180 quoting).
std::vector<std::string> csvFields(const std::string& line) {
    // Starts with one empty field, so an empty line gives one field and each comma outside quotes
    // starts another. Traced on a,"b,""c""": a; a new field; b, the quoted comma, a quote, c, a
    // quote; the result is a and b,"c".
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

TEST(IndependentReader, LibreOfficeOpensTheFileAndShowsTheValues) {
    TempDir dir;
    Sheet sheet = reportSheet(12);
    // The comma and the quotes make LibreOffice quote this field, which csvFields must undo. Row
    // 20 also extends the sheet beyond the report's 15 rows.
    sheet.putText(20, 3, "逗号,与\"引号\"");
    std::string path = saveWorkbook(sheet, dir.file("lo.xls"));
    std::string profile = "file://" + dir.file("profile");
    // HOME and the user installation point into the temporary folder, so the conversion uses a
    // private profile.
    std::string command = "HOME=" + shellQuoted(dir.path().string()) + " soffice --headless --norestore " +
                          shellQuoted("-env:UserInstallation=" + profile) +
                          " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir " +
                          shellQuoted(dir.file("out")) + " " + shellQuoted(path) + " > " +
                          shellQuoted(dir.file("soffice.log")) + " 2>&1";
    ASSERT_EQ(run(command), 0) << readFile(dir.file("soffice.log"));
    std::ifstream csv(dir.file("out/lo.csv"));
    ASSERT_TRUE(csv.good()) << readFile(dir.file("soffice.log"));
    std::string line;
    int row = 0;
    while (std::getline(csv, line)) {
        ++row;
        std::vector<std::string> fields = csvFields(line);
        // The column bound takes the larger of the fields and lastColumn, so a missing field is
        // compared as "" and an extra field must match an empty cell.
        for (int c = 1; c <= std::max<int>(static_cast<int>(fields.size()), sheet.lastColumn()); ++c) {
            std::string shown = c <= static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(c - 1)] : "";
            EXPECT_EQ(shown, shownText(sheet.value(row, c))) << "(" << row << "," << c << ")";
        }
    }
    // Every row up to the last is expected as one line, including empty rows 16 to 19.
    EXPECT_EQ(row, sheet.lastRow());
}
#endif

// --- Saving ---

TEST(Save, RefusesSheetsBeyondTheLimitsBeforeWriting) {
    TempDir dir;
    Sheet rows;
    rows.putText(kMaxRows + 1, 1, "x");
    Sheet columns;
    columns.putNumber(1, kMaxColumns + 1, 1);
    Sheet wideSetting;
    // No cell lies beyond column 256 here, only borders, yet the range setting alone is refused as
    // too many columns.
    wideSetting.setBorders(Range::cells(1, 3, 2, kMaxColumns + 5));
    std::string path = dir.file("limits.xls");
    try {
        saveWorkbook(rows, path);
        FAIL();
    } catch (const common::Refusal& refusal) {
        EXPECT_EQ(refusal.what(), messages::workbookTooManyRows(path));
    }
    for (const Sheet* sheet : {&columns, &wideSetting}) {
        try {
            saveWorkbook(*sheet, path);
            FAIL();
        } catch (const common::Refusal& refusal) {
            EXPECT_EQ(refusal.what(), messages::workbookTooManyColumns(path));
        }
    }
    // The folder is still empty, so every refusal came before any file, even a temporary one, was
    // made.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    Sheet full;
    // A cell at exactly row 65,536 and column 256 is within the limits and is read back.
    full.putText(kMaxRows, kMaxColumns, "最后一格");
    Worksheet read = Worksheet::open(saveWorkbook(full, path));
    EXPECT_EQ(read.text(kMaxRows, kMaxColumns), "最后一格");
}

TEST(Save, AddsTheExtensionOnlyToANameWithout) {
    TempDir dir;
    Sheet sheet;
    sheet.putText(1, 1, "a");
    EXPECT_EQ(saveWorkbook(sheet, dir.file("报表")), dir.file("报表.xls"));
    EXPECT_EQ(saveWorkbook(sheet, dir.file("报表.xls")), dir.file("报表.xls"));
    // "a.b" already has an extension and is written under that very name, not "a.b.xls".
    EXPECT_EQ(saveWorkbook(sheet, dir.file("a.b")), dir.file("a.b"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("a.b")));
}

TEST(Save, TheFileNameHasAnExtensionOrGetsOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"报表", "报表.xls"},
        {"报表.xls", "报表.xls"},
        {"/data/年级.v2/报表", "/data/年级.v2/报表.xls"}, // a dot in a folder's name is no extension
        {"/data/报表.", "/data/报表."},
        {"/data/.report", "/data/.report.xls"}, // a name that starts with its only dot has none
        {"/data/..x", "/data/..x"},
        {"/data/", "/data/.xls"},
    };
    for (const auto& [given, expected] : cases) {
        // Both the biff8 function and the spreadsheet one must agree on every case. A trailing dot
        // and "..x" count as extensions, and a path ending in a slash gets ".xls" as its file
        // name.
        EXPECT_EQ(biff8::workbookFileName(given), expected) << given;
        EXPECT_EQ(workbookFileName(given), expected) << given;
    }
}

TEST(Save, ReplacesAnOlderFile) {
    TempDir dir;
    std::string path = dir.file("old.xls");
    writeFile(path, "older content");
    Sheet sheet;
    sheet.putText(1, 1, "新");
    saveWorkbook(sheet, path);
    EXPECT_EQ(Worksheet::open(path).text(1, 1), "新");
    // Only the new file remains: the temporary file was renamed over the old one, not left beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

std::size_t filesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    // Reserves the whole length in bytes up front, e.g. 3 bytes × 70,000 for repeated("校", 70000).
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Has xlrd compare the written file with the model (where xlrd is there).
void expectXlrdReads([[maybe_unused]] const Sheet& sheet, [[maybe_unused]] const TempDir& dir,
                     [[maybe_unused]] const std::string& path) {
#if SCORE_INDEPENDENT_READERS
    std::string expected = dir.file("expected.json");
    writeFile(expected, expectedContent(sheet));
    std::string script = std::string(SCORE_SOURCE_DIR) + "/src/spreadsheet/tests/check_with_xlrd.py";
    EXPECT_EQ(run("/usr/bin/python3 " + shellQuoted(script) + " " + shellQuoted(path) + " " + shellQuoted(expected)),
              0);
    // The expected file is removed again, so the folder holds only what the caller wrote.
    std::filesystem::remove(expected);
#endif
}

// --- The longest cell text ---

struct TextLengthCase {
    const char* name;
    std::string text;
    std::size_t units; // UTF-16 code units, as a spreadsheet counts the text
};
void PrintTo(const TextLengthCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<TextLengthCase> textLengthCases() {
    // Each name is 32,767 characters, the longest a cell may hold on its own.
    const std::string name = std::string(32767, 'n');
    return {
        {"Ascii32767", std::string(32767, 'x'), 32767},
        {"Ascii32768", std::string(32768, 'x'), 32768},
        // 98,301 bytes of UTF-8, yet within the limit: the units count, not the bytes.
        {"Chinese32767", repeated("字", 32767), 32767},
        {"SchoolNameOf70000InATitle", "高二" + repeated("校", 70000) + "评估表", 70005},
        // Three names of 32,767 characters: 98,306 units, which a 16-bit length would take for 32,770.
        {"ThreeLongNamesJoined", name + "、" + name + "、" + name + "评估表", 98306},
        // Characters beyond U+FFFF take two units each.
        {"Emoji16383AndALetter", repeated("\xF0\x9F\x98\x80", 16383) + "x", 32767},
        {"Emoji16384", repeated("\xF0\x9F\x98\x80", 16384), 32768},
    };
}

class CellTextLength : public ::testing::TestWithParam<TextLengthCase> {};

TEST_P(CellTextLength, UpToTheLimitSavesAndBeyondItIsRefusedNamingTheCell) {
    const TextLengthCase& c = GetParam();
    TempDir dir;
    Sheet sheet;
    sheet.putText(1, 1, "标题");
    // The long text sits at (3, 2), among other cells, so a refusal must name that cell and its
    // unit count.
    sheet.putText(3, 2, c.text);
    sheet.putNumber(4, 1, 1);
    std::string path = dir.file("长文字.xls");
    if (c.units <= static_cast<std::size_t>(kMaxCellTextLength)) {
        ASSERT_EQ(saveWorkbook(sheet, path), path);
        EXPECT_EQ(Worksheet::open(path).text(3, 2), c.text);
        expectXlrdReads(sheet, dir, path);
        return;
    }
    try {
        saveWorkbook(sheet, path);
        FAIL() << "saved";
    } catch (const common::Refusal& refusal) {
        EXPECT_EQ(refusal.what(), messages::cellTextTooLong(path, 3, 2, c.units));
    }
    // Unlike the other failure cases, no older file was written, so nothing at all may remain.
    EXPECT_EQ(filesIn(dir.path()), 0u) << "a file or a temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Texts, CellTextLength, ::testing::ValuesIn(textLengthCases()),
                         [](const ::testing::TestParamInfo<TextLengthCase>& instance) { return instance.param.name; });

TEST(CellTextLength, TheFirstTooLongCellInRowMajorOrderIsNamed) {
    TempDir dir;
    std::string path = dir.file("报表.xls");
    std::string first(40000, 'a');
    std::string second = repeated("长", 33000);
    Sheet sheet;
    sheet.putText(1, 1, std::string(50000, 'r'));
    // The long text put first is replaced, so it no longer counts.
    sheet.putText(1, 1, "已替换"); // the long text is no longer in a cell
    // Both (2, 3) with 40,000 units and (2, 7) with 33,000 exceed the limit. Row-major order takes
    // row 2 before rows 4 and 5, and column 3 before 7, so (2, 3) is named.
    sheet.putText(4, 1, second);
    sheet.putText(2, 7, second);
    sheet.putText(2, 3, first);
    sheet.putText(5, 1, first);
    try {
        saveWorkbook(sheet, path);
        FAIL() << "saved";
    } catch (const common::Refusal& refusal) {
        EXPECT_EQ(refusal.what(), messages::cellTextTooLong(path, 2, 3, 40000));
    }
    // Emptied and replaced, the long texts stand in no cell: the sheet saves.
    for (auto [row, column] : {std::pair{4, 1}, std::pair{2, 7}, std::pair{2, 3}, std::pair{5, 1}}) {
        // Putting empty text clears the cell, so no long text remains and the sheet saves.
        sheet.putText(row, column, "");
    }
    Worksheet read = Worksheet::open(saveWorkbook(sheet, path));
    EXPECT_EQ(read.text(1, 1), "已替换");
}

// --- Limits of the format's fields ---

TEST(Save, ContentBeyondAFieldOfTheFormatFailsAndLeavesTheOlderFile) {
    // Every row formatted with a look of its own: the ROW record's 12-bit XF index cannot reach
    // the XF of the rows beyond about 4,080.
    Sheet sheet;
    // Row = 400 × (row / 400) + row % 400, so each of the 4,200 rows gets its own pair of font
    // name and size, and with it its own XF.
    for (int row = 1; row <= 4200; ++row) {
        sheet.setFontName(Range::row(row), "字体" + std::to_string(row / 400));
        sheet.setFontSize(Range::row(row), 1 + row % 400);
    }
    sheet.putText(1, 1, "a");
    TempDir dir;
    std::string path = dir.file("格式.xls");
    writeFile(path, "the older report");
    try {
        saveWorkbook(sheet, path);
        FAIL() << "saved";
    } catch (const common::Failure& failure) {
        EXPECT_EQ(failure.what(), messages::workbookSaveFailed(path, messages::kFormatLimitExceeded));
    }
    EXPECT_EQ(readFile(path), "the older report");
    EXPECT_EQ(filesIn(dir.path()), 1u) << "a temporary file is left";
}

// --- File names and older files ---

TEST(Save, NamesUpTo255BytesSave) {
    // 80 × 3 bytes + 4 = 244 bytes, and 251 + 4 = 255 bytes: names of many multi-byte characters
    // and of the longest single-byte length both save.
    for (const std::string& name : {repeated("班", 80) + ".xls", std::string(251, 'a') + ".xls"}) {
        SCOPED_TRACE(name.size());
        TempDir dir;
        Sheet sheet;
        sheet.putText(1, 1, "长文件名");
        std::string path = dir.file(name);
        ASSERT_EQ(saveWorkbook(sheet, path), path);
        EXPECT_EQ(Worksheet::open(path).text(1, 1), "长文件名");
        EXPECT_EQ(filesIn(dir.path()), 1u) << "a temporary file is left";
    }
}

TEST(Save, AReadOnlyOlderFileIsNotReplaced) {
    TempDir dir;
    std::string path = dir.file("只读.xls");
    writeFile(path, "the older report");
    namespace fs = std::filesystem;
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // pathOf turns the path into one the platform's file functions take, which matters for the
    // Chinese name on Windows.
    const fs::path file = common::platform::pathOf(path);
    fs::permissions(file, readOnly);
    Sheet sheet;
    sheet.putText(1, 1, "新");
    try {
        saveWorkbook(sheet, path);
        FAIL() << "replaced";
    } catch (const common::Failure& failure) {
        EXPECT_EQ(failure.what(), messages::workbookSaveFailed(path, messages::kFileReadOnly));
    }
    EXPECT_EQ(readFile(path), "the older report");
#ifndef _WIN32
    EXPECT_EQ(fs::status(file).permissions(), readOnly); // Windows has the read-only attribute alone
#endif
    // The save failed before any temporary file was left behind.
    EXPECT_EQ(filesIn(dir.path()), 1u) << "a temporary file is left";
    // With a write bit again, it is replaced as before.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    saveWorkbook(sheet, path);
    EXPECT_EQ(Worksheet::open(path).text(1, 1), "新");
}

// The system's error numbers of the failures below: errno values on POSIX, GetLastError() values
// on Windows.
#ifdef _WIN32
constexpr int kDiskFullError = 112;    // ERROR_DISK_FULL
constexpr int kQuotaError = 39;        // ERROR_HANDLE_DISK_FULL
constexpr int kAccessError = 5;        // ERROR_ACCESS_DENIED
constexpr int kReadOnlyDiskError = 19; // ERROR_WRITE_PROTECT
constexpr int kInUseError = 32;        // ERROR_SHARING_VIOLATION
constexpr int kOtherError = 1117;      // ERROR_IO_DEVICE
#else
constexpr int kDiskFullError = ENOSPC;
constexpr int kQuotaError = EDQUOT;
constexpr int kAccessError = EACCES;
constexpr int kReadOnlyDiskError = EROFS;
constexpr int kInUseError = EBUSY;
constexpr int kOtherError = EIO;
#endif

// Failing file operations: each fails its step with a given error after an allowance.
int g_error = 0;
std::size_t g_allowance = 0;
int writeUntilFull(FileHandle handle, const char* data, std::size_t size, std::size_t& written) {
    // Once the allowance is spent, each call fails with g_error without writing.
    if (g_allowance == 0) {
        return g_error;
    }
    // Only up to the remaining allowance goes to the real write; with 5,000 bytes allowed of
    // 100,000, the temporary file exists and holds part of the data when the error comes.
    std::size_t part = std::min(size, g_allowance);
    g_allowance -= part;
    return FileOperations::system().write(handle, data, part, written);
}
// createFailing ignores its arguments and reports g_error, as do renameFailing and flushFailing:
// the step fails at once.
int createFailing(const std::string&, FileHandle&) {
    return g_error;
}
int renameFailing(const std::string&, const std::string&) {
    return g_error;
}
int flushFailing(FileHandle) {
    return g_error;
}

struct FailureCase {
    const char* name;
    FileOperations operations;
    int error;
    // The message text the failure must carry for this error.
    const char* reason;
};
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class FailedSave : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedSave, LeavesTheOldFileAndNoTemporaryFile) {
    const FailureCase& c = GetParam();
    TempDir dir;
    std::string path = dir.file("年级报表.xls");
    writeFile(path, "the older report");
    g_error = c.error;
    g_allowance = 5000;
    try {
        // The atomic writer is called directly with 100,000 bytes, not a workbook, because only
        // its handling of failing steps is checked here.
        detail::writeFileAtomically(path, std::string(100000, 'n'), c.operations);
        FAIL() << "no failure";
    } catch (const common::Failure& failure) {
        EXPECT_EQ(failure.what(), messages::workbookSaveFailed(path, c.reason));
    }
    EXPECT_EQ(readFile(path), "the older report");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a temporary file is left";
}

// Each helper starts from the system's operations and replaces one step, so every other step
// really runs.
FileOperations with(int (*write)(FileHandle, const char*, std::size_t, std::size_t&)) {
    FileOperations operations = FileOperations::system();
    operations.write = write;
    return operations;
}
FileOperations withCreate(int (*create)(const std::string&, FileHandle&)) {
    FileOperations operations = FileOperations::system();
    operations.create = create;
    return operations;
}
FileOperations withRename(int (*rename)(const std::string&, const std::string&)) {
    FileOperations operations = FileOperations::system();
    operations.rename = rename;
    return operations;
}
FileOperations withFlush(int (*flush)(FileHandle)) {
    FileOperations operations = FileOperations::system();
    operations.flush = flush;
    return operations;
}

// Disk full and quota both read as a full disk; no access and a read-only disk as no write
// permission; a busy target as in use; any other error as a write error.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedSave,
    ::testing::Values(
        FailureCase{"DiskFullWhileWriting", with(writeUntilFull), kDiskFullError, messages::kDiskFull},
        FailureCase{"QuotaWhileWriting", with(writeUntilFull), kQuotaError, messages::kDiskFull},
        FailureCase{"FolderNotWritable", withCreate(createFailing), kAccessError, messages::kNoWritePermission},
        FailureCase{"ReadOnlyDisk", withCreate(createFailing), kReadOnlyDiskError, messages::kNoWritePermission},
        FailureCase{"DiskFullWhileFlushing", withFlush(flushFailing), kDiskFullError, messages::kDiskFull},
        FailureCase{"TargetLocked", withRename(renameFailing), kInUseError, messages::kFileInUse},
        FailureCase{"OtherError", withRename(renameFailing), kOtherError, messages::kWriteError}),
    [](const ::testing::TestParamInfo<FailureCase>& instance) { return instance.param.name; });

TEST(Save, TargetIsAFolderOrInAMissingFolder) {
    TempDir dir;
    Sheet sheet;
    sheet.putText(1, 1, "a");
    // A folder occupies the target's name, so the save must fail with kTargetIsFolder rather than
    // write into it.
    std::filesystem::create_directory(common::platform::pathOf(dir.file("报表.xls")));
    try {
        saveWorkbook(sheet, dir.file("报表.xls"));
        FAIL();
    } catch (const common::Failure& failure) {
        EXPECT_EQ(failure.what(), messages::workbookSaveFailed(dir.file("报表.xls"), messages::kTargetIsFolder));
    }
    std::string missing = dir.file("没有这个文件夹/报表.xls");
    try {
        saveWorkbook(sheet, missing);
        FAIL();
    } catch (const common::Failure& failure) {
        EXPECT_EQ(failure.what(), messages::workbookSaveFailed(missing, messages::kFolderMissing));
    }
    // Only the folder made above remains; neither failure left a file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// --- A page setup, as independent programs read it ---

#if SCORE_INDEPENDENT_READERS
// What check_print_setup.py expects of a page setup.
std::string expectedPrinting(const PageCase& c) {
    const PageSetup& page = c.page;
    std::ostringstream out;
    out << "{\"orientation\": " << (page.orientation == Orientation::Landscape ? "\"landscape\"" : "\"portrait\"")
        << ", \"fitToWidth\": " << (page.fitToWidth ? "true" : "false")
        << ", \"titleRows\": " << std::min(page.titleRows, kMaxRows) << ", \"footer\": " << json(page.footer)
        << ", \"footerCentre\": " << (c.footerCentre ? json(c.footerCentre) : "null")
        << ", \"centred\": " << (page.centredHorizontally ? "true" : "false")
        << ", \"margins\": {\"left\": " << json(page.leftMargin) << ", \"right\": " << json(page.rightMargin)
        << ", \"top\": " << json(page.topMargin) << ", \"bottom\": " << json(page.bottomMargin)
        << ", \"footer\": " << json(page.footerMargin) << "}}";
    return out.str();
}

int checkPrinting(const std::string& kind, const std::string& path, const TempDir& dir, const std::string& expected) {
    std::string file = dir.file("printing.json");
    writeFile(file, expected);
    std::string script = std::string(SCORE_SOURCE_DIR) + "/src/spreadsheet/tests/check_print_setup.py";
    // kind is one of xls, xlsx or pdf, unquoted, and chooses what the script reads. The result is
    // the script's exit code, 0 when all matched.
    return run("/usr/bin/python3 " + shellQuoted(script) + " " + kind + " " + shellQuoted(path) + " " +
               shellQuoted(file));
}

// LibreOffice converts the workbooks into `format` in the folder out/ of `dir`; a private profile,
// so that a running LibreOffice of the user's neither interferes nor is touched.
void convertWithLibreOffice(const TempDir& dir, const std::string& format, const std::vector<std::string>& paths) {
    std::string files;
    for (const std::string& path : paths) {
        files += " " + shellQuoted(path);
    }
    // All files go through one LibreOffice run, with its output sent to soffice.log so that a
    // failure can show it.
    std::string command = "HOME=" + shellQuoted(dir.path().string()) + " soffice --headless --norestore " +
                          shellQuoted("-env:UserInstallation=file://" + dir.file("profile")) + " --convert-to " +
                          format + " --outdir " + shellQuoted(dir.file("out")) + files + " > " +
                          shellQuoted(dir.file("soffice.log")) + " 2>&1";
    ASSERT_EQ(run(command), 0) << readFile(dir.file("soffice.log"));
}

class PageSetupRead : public ::testing::TestWithParam<PageCase> {};

// xlrd reads the same cells as without a page setup, without a warning, and the title rows as
// the built-in name Print_Titles.
TEST_P(PageSetupRead, ByXlrd) {
    TempDir dir;
    Sheet sheet = smallReport();
    sheet.setPageSetup(GetParam().page);
    std::string path = saveWorkbook(sheet, dir.file("打印.xls"));
    expectXlrdReads(sheet, dir, path);
    EXPECT_EQ(checkPrinting("xls", path, dir, expectedPrinting(GetParam())), 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageSetupRead, ::testing::ValuesIn(pageCases()),
                         [](const ::testing::TestParamInfo<PageCase>& instance) { return instance.param.name; });

// LibreOffice keeps the page setup of every case when it converts the workbooks to .xlsx, as
// openpyxl reads them.
TEST(PageSetupRead, ByLibreOfficeIntoXlsx) {
    // Each case's workbook is named after the case, so each converted .xlsx can be found in out/
    // again.
    TempDir dir;
    std::vector<std::string> paths;
    for (const PageCase& c : pageCases()) {
        Sheet sheet = smallReport();
        sheet.setPageSetup(c.page);
        paths.push_back(saveWorkbook(sheet, dir.file(std::string(c.name) + ".xls")));
    }
    convertWithLibreOffice(dir, "xlsx", paths);
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkPrinting("xlsx", dir.file("out/" + std::string(c.name) + ".xlsx"), dir, expectedPrinting(c)), 0)
            << readFile(dir.file("soffice.log"));
    }
}

// A sheet far wider than a page (the title rows fill 60 columns), printed by LibreOffice: A4 landscape pages one page
// wide, every row once and whole, the three title rows and the footer "第 n 页，共 N 页" on every page.
TEST(PageSetupRead, ByLibreOfficeIntoPdf) {
    constexpr int kColumns = 60;
    constexpr int kRows = 600;
    Sheet sheet;
    std::ostringstream expected;
    expected << "{\"orientation\": \"landscape\", \"pagesAtLeast\": 2, \"footer\": \"第 {page} 页，共 {pages} 页\", "
                "\"titles\": [";
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            // Each title cell holds its row and column, so the expected titles are the first and
            // last cell of each of the three rows.
            sheet.putText(r, c, "标题" + std::to_string(r) + "-" + std::to_string(c));
        }
        expected << (r > 1 ? ", " : "") << "[" << json("标题" + std::to_string(r) + "-1") << ", "
                 << json("标题" + std::to_string(r) + "-" + std::to_string(kColumns)) << "]";
    }
    expected << "], \"rows\": [";
    for (int r = 4; r <= kRows; ++r) {
        // Numbers at the sides and in the middle only: a page of numbers in every cell holds more
        // characters than pdftotext reads of a page. Each number stands once in the sheet.
        for (int c : {1, kColumns / 2, kColumns}) {
            // r × 100 + c is unique because c stays below 100; row 4 holds 401, 430 and 460, and
            // the first and last of these are what each page must show.
            sheet.putNumber(r, c, r * 100 + c);
        }
        expected << (r > 4 ? ", " : "") << "[\"" << r * 100 + 1 << "\", \"" << r * 100 + kColumns << "\"]";
    }
    expected << "]}";
    // reportPage gives landscape, one page wide and three title rows, so the 60 columns must fit
    // across one page.
    sheet.setPageSetup(reportPage());
    TempDir dir;
    std::string path = saveWorkbook(sheet, dir.file("wide.xls"));
    convertWithLibreOffice(dir, "pdf", {path});
    EXPECT_EQ(checkPrinting("pdf", dir.file("out/wide.pdf"), dir, expected.str()), 0);
}
#endif

} // namespace
} // namespace spreadsheet
