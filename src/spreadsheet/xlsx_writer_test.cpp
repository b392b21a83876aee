#include "xlsx_writer.h"

#include "biff8_writer.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/platform.h"
#include "support/comma_locale.h"
#include "support/temp_dir.h"
#include "workbook_file.h"
#include "worksheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace spreadsheet {
namespace {

namespace fs = std::filesystem;
using common::platform::FileHandle;
using common::platform::FileOperations;
using common::platform::pathOf;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

std::size_t filesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// --- Sheets to write ---

// Every kind of content and setting the sheet model has, in one sheet: texts the XML must escape or
// keep as they are, numbers in the three formats, fonts of several names and sizes (rows as tall as
// their tallest font), borders, both alignments on cells, rows and columns, merges, widths from 0
// (hidden) to 255 characters, a selection of a range and a page setup with everything set.
Sheet everyFeatureSheet() {
    Sheet sheet;
    sheet.setName("成绩总表 2024");
    const Range title = Range::cells(1, 1, 1, 8);
    sheet.setFontName(title, "黑体");
    sheet.setFontSize(title, 16);
    sheet.setHorizontalAlignment(title, HorizontalAlignment::Center);
    sheet.merge(title);
    sheet.putText(1, 1, "初二年级成绩总表");
    const char* headers[] = {"考号", "姓名", "语文", "数学", "英语", "总分", "备注", "English"};
    for (int c = 1; c <= 8; ++c) {
        sheet.putText(2, c, headers[c - 1]);
    }
    sheet.setFontSize(Range::row(2), 9);
    sheet.setHorizontalAlignment(Range::row(2), HorizontalAlignment::Center);
    sheet.setVerticalAlignment(Range::column(3), VerticalAlignment::Center);
    sheet.setHorizontalAlignment(Range::column(5), HorizontalAlignment::Center);
    sheet.setFontName(Range::column(8), "Times New Roman");
    sheet.setFontSize(Range::column(8), 11);

    sheet.putEntry(3, 1, "'010201001");
    sheet.putText(3, 2, "  前后有空格  ");
    sheet.putNumber(3, 3, 85.25, NumberFormat::OneDecimal);
    sheet.putNumber(3, 4, 74.5, NumberFormat::Whole);
    sheet.putNumber(3, 5, 0.1 + 0.2);
    sheet.putNumber(3, 6, 14, NumberFormat::OneDecimal);
    sheet.putText(3, 7, "第一行\n第二行\t制表");
    sheet.putText(3, 8, "&<>\"' and ]]>");
    sheet.putCode(4, 1, "010201002");
    sheet.putText(4, 2, "\xF0\x9F\x98\x80 表情");
    sheet.putText(4, 3, "坏\xFF字节"); // malformed UTF-8: one U+FFFD, as in the .xls
    sheet.putNumber(4, 4, -123456789.125);
    sheet.putNumber(4, 5, 98765.4321);
    sheet.putNumber(4, 6, -0.0001, NumberFormat::OneDecimal);
    sheet.putNumber(4, 7, 3.14159265358979);
    sheet.putText(4, 8, std::string(9000, 'a'));
    sheet.putNumber(5, 3, 0);
    sheet.putNumber(5, 4, 150, NumberFormat::Whole);
    sheet.putText(5, 5, "大字");
    sheet.setFontSize(Range::cell(5, 5), 20);
    sheet.putText(5, 6, "宋体默认");

    const Range grid = Range::cells(2, 1, 6, 8);
    sheet.setBorders(grid);
    sheet.merge(Range::cells(6, 1, 7, 2)); // reaches beyond the bordered grid
    sheet.merge(Range::cells(5, 7, 6, 8));
    sheet.putText(6, 1, "合并");
    sheet.setBorders(Range::cell(9, 10)); // an empty cell with a look of its own
    sheet.setFontName(Range::row(11), "楷体");
    sheet.putText(11, 2, "第十一行");
    // Cut to 31 UTF-16 units, as the .xls's FONT record holds it; the character beyond U+FFFF that
    // the cut would split is left out.
    sheet.putText(12, 1, "长字体名");
    sheet.setFontName(Range::cell(12, 1), repeated("字", 30) + "\xF0\x9F\x98\x80尾");

    const int widths[] = {10, 8, 6, 6, 1, 2, 12, 0, 255};
    for (int c = 1; c <= 9; ++c) {
        sheet.setColumnWidth(c, widths[c - 1]);
    }
    sheet.setColumnWidth(12, 30);
    sheet.select(Range::cells(6, 4, 3, 2));

    PageSetup setup;
    setup.orientation = Orientation::Landscape;
    setup.fitToWidth = true;
    setup.titleRows = 2;
    setup.centredHorizontally = true;
    setup.footer = "&C第 &P 页，共 &N 页";
    setup.leftMargin = 0.5;
    setup.rightMargin = 0.4;
    setup.topMargin = 0.9;
    setup.bottomMargin = 0.8;
    setup.headerMargin = 0;
    setup.footerMargin = 0.25;
    sheet.setPageSetup(setup);
    return sheet;
}

// A class evaluation report as the reports build it, in their order of calls.
Sheet reportSheet(int classes) {
    const int last = 14;
    const int bottom = classes + 3;
    Sheet sheet;
    sheet.setName("高二班级评估表");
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
    sheet.setHorizontalAlignment(Range::row(2), HorizontalAlignment::Center);
    for (int c = 1; c <= last; ++c) {
        sheet.setColumnWidth(c, 6);
        sheet.setVerticalAlignment(Range::column(c), VerticalAlignment::Center);
        sheet.setHorizontalAlignment(Range::column(c), HorizontalAlignment::Center);
    }
    sheet.merge(Range::cells(4, 1, 3 + classes / 2, 1));
    sheet.merge(Range::cells(4 + classes / 2, 1, bottom, 1));
    for (int k = 1; k <= classes; ++k) {
        int r = k + 3;
        sheet.putText(r, 1, k <= classes / 2 ? "第一中学" : "第二中学");
        sheet.putCode(r, 2, k < 10 ? "0" + std::to_string(k) : std::to_string(k));
        sheet.putNumber(r, 3, 40, NumberFormat::Whole);
        sheet.putNumber(r, 4, 3000 + k * 10.25, NumberFormat::OneDecimal);
        sheet.putNumber(r, 5, 85.25, NumberFormat::OneDecimal);
        sheet.putNumber(r, 13, 14, NumberFormat::OneDecimal);
        sheet.putNumber(r, 14, k);
    }
    Range grid = Range::cells(2, 1, bottom, last);
    sheet.select(grid);
    sheet.setBorders(grid);
    sheet.setFontSize(grid, 9);
    sheet.select(Range::cell(1, 1));
    PageSetup setup;
    setup.fitToWidth = true;
    setup.titleRows = 3;
    setup.footer = "&C第 &P 页，共 &N 页";
    sheet.setPageSetup(setup);
    return sheet;
}

Sheet smallReport() {
    return reportSheet(7);
}

// Settings in an unusual order (a column set after a row, a whole row after cells of it, a range
// setting before the cells are put, a property changed twice) and no page setup.
Sheet layeredSheet() {
    Sheet sheet;
    sheet.setFontName(Range::row(3), "黑体");
    sheet.setVerticalAlignment(Range::column(2), VerticalAlignment::Center);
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
    sheet.setColumnWidth(9, 0);
    return sheet;
}

// Text as a reader gives it back: malformed UTF-8 as U+FFFD, as both writers store it.
std::string readBack(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) == 0xFF) {
            out += "\xEF\xBF\xBD";
        } else {
            out += text[i];
        }
    }
    return out;
}

// The checks by independent readers (python3-openpyxl, python3-xlrd, LibreOffice) run where those
// programs are: not in a Windows build under Wine.
#if SCORE_INDEPENDENT_READERS

// Every column width the model has, 0 to 255 characters, one per column of the .xls, and a page set
// up portrait with the default margins and nothing else.
Sheet everyWidthSheet() {
    Sheet sheet;
    for (int c = 1; c <= biff8::kMaxColumns; ++c) {
        sheet.setColumnWidth(c, c - 1);
        sheet.putNumber(1, c, c - 1, NumberFormat::Whole);
    }
    sheet.setPageSetup(PageSetup{});
    return sheet;
}

// --- The model's content, for the independent readers ---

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
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// A font name as a reader gives it back: its first 31 UTF-16 units, a character beyond U+FFFF that
// the cut would split left out.
std::string fontBack(std::string_view name) {
    std::size_t units = 0;
    std::size_t end = 0;
    while (end < name.size()) {
        const unsigned char lead = static_cast<unsigned char>(name[end]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t needed = length == 4 ? 2 : 1;
        if (units + needed > 31) {
            break;
        }
        units += needed;
        end += length;
    }
    return std::string(name.substr(0, end));
}

// "A1" for row 1, column 1.
std::string cellName(int row, int column) {
    std::string letters;
    for (int c = column; c > 0; c = (c - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return letters + std::to_string(row);
}

// Every cell up to two rows and columns beyond the used area as check_with_xlrd.py takes them, the
// merges, the widths, the selection and the page setup; of a workbook of several sheets, also the
// sheet's position (`index`, 0-based), their count and whether its tab is the selected one (the
// first's).
std::string expectedContent(const Sheet& sheet, int index = 0, int count = 1) {
    std::ostringstream out;
    out << "{\"name\": " << json(sheet.name());
    if (count > 1) {
        out << ", \"sheet\": " << index << ", \"sheets\": " << count
            << ", \"tabSelected\": " << (index == 0 ? "true" : "false");
    }
    out << ", \"cells\": [";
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
                out << "\"text\", " << json(readBack(v.text));
            } else {
                out << "\"empty\", null";
            }
            const char* format = v.kind != CellKind::Number              ? "General"
                                 : v.format == NumberFormat::Whole       ? "0"
                                 : v.format == NumberFormat::OneDecimal  ? "0.0"
                                 : v.format == NumberFormat::TwoDecimals ? "0.00"
                                                                         : "General";
            out << ", " << json(format) << ", " << json(fontBack(f.fontName)) << ", " << f.fontSize << ", "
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
    for (int c = 1; c <= biff8::kMaxColumns; ++c) {
        if (std::optional<int> width = sheet.columnWidth(c)) {
            out << (firstWidth ? "" : ", ") << "[" << c << ", " << *width << "]";
            firstWidth = false;
        }
    }
    const Range& s = sheet.selection();
    const int top = std::min(s.firstRow, s.lastRow);
    const int left = std::min(s.firstColumn, s.lastColumn);
    const int bottom = std::max(s.firstRow, s.lastRow);
    const int right = std::max(s.firstColumn, s.lastColumn);
    std::string selection = cellName(top, left);
    if (bottom != top || right != left) {
        selection += ":" + cellName(bottom, right);
    }
    out << "], \"selection\": " << json(selection) << ", \"page\": ";
    if (const std::optional<PageSetup>& page = sheet.pageSetup()) {
        out << "{\"orientation\": " << (page->orientation == Orientation::Landscape ? "\"landscape\"" : "\"portrait\"")
            << ", \"fitToWidth\": " << (page->fitToWidth ? "true" : "false") << ", \"titleRows\": " << page->titleRows
            << ", \"centredHorizontally\": " << (page->centredHorizontally ? "true" : "false")
            << ", \"footer\": " << json(page->footer) << ", \"margins\": [" << json(page->leftMargin) << ", "
            << json(page->rightMargin) << ", " << json(page->topMargin) << ", " << json(page->bottomMargin) << ", "
            << json(page->headerMargin) << ", " << json(page->footerMargin) << "]}";
    } else {
        out << "null";
    }
    out << "}\n";
    return out.str();
}

#endif

// --- Round trips through the project's own reader (everywhere, also under Wine) ---

void expectSameValues(const Sheet& sheet, const Worksheet& read) {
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
                EXPECT_EQ(cell.text, readBack(v.text));
                break;
            }
        }
    }
}

TEST(XlsxRoundTrip, OurReaderReadsTheValuesAndTheName) {
    for (Sheet (*build)() : {everyFeatureSheet, smallReport, layeredSheet}) {
        TempDir dir;
        Sheet sheet = build();
        SCOPED_TRACE(sheet.name());
        const std::string path = dir.file("往返.xlsx");
        ASSERT_EQ(xlsx::saveWorkbook(sheet, path), path);
        EXPECT_EQ(readFile(path).substr(0, 2), "PK") << "a zip package";
        Worksheet read = Worksheet::open(path);
        EXPECT_EQ(read.name(), sheet.name());
        expectSameValues(sheet, read);
        EXPECT_EQ(filesIn(dir.path()), 1u) << "a temporary file is left";
    }
}

// Paths in Chinese, in the file's name and the folders': libxlsxwriter opens files by narrow names,
// which on Windows are in the system's code page.
TEST(XlsxRoundTrip, ChineseFileAndFolderNames) {
    const char* names[] = {"成绩.xlsx", "初二 班级评估表.xlsx", "报表文件夹/学生成绩表.xlsx",
                           "年级.v2/教师 评估表.XLSX"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TempDir dir;
        const fs::path folder = pathOf(dir.file(name)).parent_path();
        fs::create_directories(folder);
        Sheet sheet;
        sheet.putText(1, 1, name);
        sheet.putNumber(2, 1, 96.5, NumberFormat::OneDecimal);
        const std::string path = dir.file(name);
        ASSERT_EQ(xlsx::saveWorkbook(sheet, path), path);
        Worksheet read = Worksheet::open(path);
        EXPECT_EQ(read.text(1, 1), name);
        EXPECT_EQ(read.cell(2, 1).number, 96.5);
        EXPECT_EQ(filesIn(folder), 1u) << "a temporary file is left";
    }
}

TEST(XlsxRoundTrip, AFileNameWithoutAnExtensionGetsOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"报表", "报表.xlsx"},
        {"报表.xlsx", "报表.xlsx"},
        {"/data/年级.v2/报表", "/data/年级.v2/报表.xlsx"}, // a dot in a folder's name is no extension
        {"/data/报表.", "/data/报表."},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(xlsx::workbookFileName(given), expected) << given;
    }
    TempDir dir;
    Sheet sheet;
    sheet.putText(1, 1, "a");
    EXPECT_EQ(xlsx::saveWorkbook(sheet, dir.file("报表")), dir.file("报表.xlsx"));
    EXPECT_EQ(Worksheet::open(dir.file("报表.xlsx")).text(1, 1), "a");
}

// --- Independent readers: the .xlsx looks as the .xls does ---

#if SCORE_INDEPENDENT_READERS

int run(const std::string& command) {
    int status = std::system(command.c_str());
#ifdef WIFEXITED
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
    return status;
#endif
}

std::string shellQuoted(const std::string& text) {
    return "'" + text + "'";
}

// Numbers under "0.00" beside the other fixed formats: halves away from zero, a value whose binary
// form lies below the half (2.675), a negative one rounding to zero, whole numbers, and the
// format on a bordered, centred cell and on a whole column.
Sheet decimalsSheet() {
    Sheet sheet;
    sheet.setName("两位小数");
    const double values[] = {74.125, 2.675, -0.004, 100, 0.1 + 0.2, -12.345};
    for (int i = 0; i < 6; ++i) {
        sheet.putNumber(i + 1, 1, values[i], NumberFormat::TwoDecimals);
        sheet.putNumber(i + 1, 2, values[i], NumberFormat::OneDecimal);
        sheet.putNumber(i + 1, 3, values[i], NumberFormat::Whole);
        sheet.putNumber(i + 1, 4, values[i]);
    }
    sheet.setBorders(Range::cell(2, 1));
    sheet.setHorizontalAlignment(Range::cell(2, 1), HorizontalAlignment::Center);
    sheet.setFontName(Range::column(5), "黑体");
    sheet.putNumber(3, 5, 9.999, NumberFormat::TwoDecimals);
    return sheet;
}

struct ReaderCase {
    const char* name;
    Sheet (*build)();
};
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

class XlsxAndXls : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(XlsxAndXls, OpenpyxlAndXlrdReadTheSameSheet) {
    TempDir dir;
    Sheet sheet = GetParam().build();
    const std::string xlsx = xlsx::saveWorkbook(sheet, dir.file("表.xlsx"));
    const std::string xls = biff8::saveWorkbook(sheet, dir.file("表.xls"));
    const std::string expected = dir.file("expected.json");
    writeFile(expected, expectedContent(sheet));
    const std::string script = std::string(SCORE_SOURCE_DIR) + "/src/spreadsheet/tests/compare_xlsx_with_xls.py";
    EXPECT_EQ(run("/usr/bin/python3 " + shellQuoted(script) + " " + shellQuoted(xlsx) + " " + shellQuoted(xls) + " " +
                  shellQuoted(expected)),
              0);
}

INSTANTIATE_TEST_SUITE_P(Sheets, XlsxAndXls,
                         ::testing::Values(ReaderCase{"EveryFeature", everyFeatureSheet},
                                           ReaderCase{"SmallReport", smallReport}, ReaderCase{"Layered", layeredSheet},
                                           ReaderCase{"EveryWidth", everyWidthSheet},
                                           ReaderCase{"TwoDecimals", decimalsSheet}),
                         [](const ::testing::TestParamInfo<ReaderCase>& instance) { return instance.param.name; });

// The text a spreadsheet shows for a cell of the model.
std::string shownText(const CellValue& value) {
    if (value.kind == CellKind::Text) {
        return readBack(value.text);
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

// The records of a CSV file (RFC 4180 quoting; a quoted field may hold line breaks).
std::vector<std::vector<std::string>> csvRecords(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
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
        } else if (c == '\n') {
            records.push_back(std::move(fields));
            fields.assign(1, "");
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    if (fields.size() > 1 || !fields[0].empty()) {
        records.push_back(std::move(fields));
    }
    return records;
}

TEST(XlsxIndependentReader, LibreOfficeOpensTheFileAndShowsTheValues) {
    TempDir dir;
    Sheet sheet = everyFeatureSheet();
    const std::string path = xlsx::saveWorkbook(sheet, dir.file("lo.xlsx"));
    const std::string profile = "file://" + dir.file("profile");
    const std::string command = "HOME=" + shellQuoted(dir.path().string()) + " soffice --headless --norestore " +
                                shellQuoted("-env:UserInstallation=" + profile) +
                                " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir " +
                                shellQuoted(dir.file("out")) + " " + shellQuoted(path) + " > " +
                                shellQuoted(dir.file("soffice.log")) + " 2>&1";
    ASSERT_EQ(run(command), 0) << readFile(dir.file("soffice.log"));
    const std::string csv = readFile(dir.file("out/lo.csv"));
    ASSERT_FALSE(csv.empty()) << readFile(dir.file("soffice.log"));
    const std::vector<std::vector<std::string>> records = csvRecords(csv);
    ASSERT_EQ(static_cast<int>(records.size()), sheet.lastRow());
    for (int row = 1; row <= sheet.lastRow(); ++row) {
        const std::vector<std::string>& fields = records[static_cast<std::size_t>(row - 1)];
        for (int c = 1; c <= std::max<int>(static_cast<int>(fields.size()), sheet.lastColumn()); ++c) {
            std::string shown = c <= static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(c - 1)] : "";
            EXPECT_EQ(shown, shownText(sheet.value(row, c))) << "(" << row << "," << c << ")";
        }
    }
}

#endif

// Characters XML has no place for: a control character outside a cell (libxlsxwriter escapes those of
// cells as _xHHHH_), U+FFFF anywhere, and malformed UTF-8. Each becomes U+FFFD; unchanged, they
// would make the workbook unreadable.
TEST(XlsxSave, CharactersXmlCannotHoldBecomeReplacementCharacters) {
    TempDir dir;
    Sheet sheet;
    sheet.setName("表\x01名");
    sheet.putText(1, 1, "文\xEF\xBF\xBF字\xFF");
    sheet.setFontName(Range::cell(1, 1), "字\x02体");
    PageSetup setup;
    setup.footer = "&C页\x03脚";
    sheet.setPageSetup(setup);
    const std::string path = xlsx::saveWorkbook(sheet, dir.file("字符.xlsx"));
    Worksheet read = Worksheet::open(path);
    EXPECT_EQ(read.name(), "表\xEF\xBF\xBD名");
    EXPECT_EQ(read.text(1, 1), "文\xEF\xBF\xBD字\xEF\xBF\xBD");
#if SCORE_INDEPENDENT_READERS
    const std::string check = R"(
import sys, warnings, openpyxl
with warnings.catch_warnings():
    warnings.simplefilter("error")
    sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
found = [sheet.title, sheet["A1"].value, sheet["A1"].font.name, sheet.oddFooter.center.text]
if found != sys.argv[2:]:
    print(found)
    sys.exit(1)
)";
    EXPECT_EQ(run("/usr/bin/python3 -c " + shellQuoted(check) + " " + shellQuoted(path) + " " +
                  shellQuoted("表\xEF\xBF\xBD名") + " " + shellQuoted("文\xEF\xBF\xBD字\xEF\xBF\xBD") + " " +
                  shellQuoted("字\xEF\xBF\xBD体") + " " + shellQuoted("页\xEF\xBF\xBD脚")),
              0);
#endif
}

// --- Limits of the format: refused before anything is written ---

struct LimitCase {
    const char* name;
    Sheet (*build)();
    std::string (*message)(const std::string& path); // the refusal's text; nullptr: the sheet saves
};
void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

Sheet rowBeyond() {
    Sheet sheet;
    sheet.putText(1, 1, "a");
    sheet.putText(xlsx::kMaxRows + 1, 1, "x");
    return sheet;
}
Sheet columnBeyond() {
    Sheet sheet;
    sheet.putNumber(1, xlsx::kMaxColumns + 1, 1);
    return sheet;
}
Sheet settingBeyond() {
    Sheet sheet;
    sheet.setBorders(Range::cells(1, 3, 2, xlsx::kMaxColumns + 5));
    return sheet;
}
Sheet lastCell() {
    Sheet sheet;
    sheet.putText(xlsx::kMaxRows, xlsx::kMaxColumns, "最后一格");
    return sheet;
}
Sheet textAt(std::string text) {
    Sheet sheet;
    sheet.putText(1, 1, "标题");
    sheet.putText(3, 2, std::move(text));
    return sheet;
}
Sheet longestText() {
    return textAt(repeated("字", 32767)); // 98,301 bytes of UTF-8, yet within the limit
}
Sheet textTooLong() {
    return textAt(std::string(32768, 'x'));
}
Sheet emojiTooLong() {
    return textAt(repeated("\xF0\x9F\x98\x80", 16384)); // 32,768 UTF-16 units
}

std::string rowsMessage(const std::string& path) {
    return messages::workbookTooManyRows(path, messages::kXlsxFormatName, xlsx::kMaxRows);
}
std::string columnsMessage(const std::string& path) {
    return messages::workbookTooManyColumns(path, messages::kXlsxFormatName, xlsx::kMaxColumns);
}
std::string textMessage(const std::string& path) {
    return messages::cellTextTooLong(path, 3, 2, 32768);
}

class XlsxLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(XlsxLimits, WithinSavesBeyondIsRefusedBeforeWriting) {
    const LimitCase& c = GetParam();
    TempDir dir;
    Sheet sheet = c.build();
    const std::string path = dir.file("上限.xlsx");
    if (c.message == nullptr) {
        ASSERT_EQ(xlsx::saveWorkbook(sheet, path), path);
        Worksheet read = Worksheet::open(path);
        EXPECT_EQ(read.lastRow(), sheet.lastRow());
        EXPECT_EQ(read.lastColumn(), sheet.lastColumn());
        EXPECT_EQ(read.text(sheet.lastRow(), sheet.lastColumn()),
                  sheet.value(sheet.lastRow(), sheet.lastColumn()).text);
        return;
    }
    try {
        xlsx::saveWorkbook(sheet, path);
        FAIL() << "saved";
    } catch (const common::Refusal& refusal) {
        EXPECT_EQ(refusal.what(), c.message(path));
    }
    EXPECT_EQ(filesIn(dir.path()), 0u) << "a file or a temporary file is written";
}

INSTANTIATE_TEST_SUITE_P(Sheets, XlsxLimits,
                         ::testing::Values(LimitCase{"LastCell", lastCell, nullptr},
                                           LimitCase{"RowBeyond", rowBeyond, rowsMessage},
                                           LimitCase{"ColumnBeyond", columnBeyond, columnsMessage},
                                           LimitCase{"SettingBeyond", settingBeyond, columnsMessage},
                                           LimitCase{"LongestText", longestText, nullptr},
                                           LimitCase{"TextTooLong", textTooLong, textMessage},
                                           LimitCase{"EmojiTooLong", emojiTooLong, textMessage}),
                         [](const ::testing::TestParamInfo<LimitCase>& instance) { return instance.param.name; });

// Content beyond a limit of the format that the .xls has too (its FONT, FOOTER and margin records):
// a failure that leaves the older file, as a failed write does. The .xls saves the same sheets and
// fails on the same ones.
struct ContentCase {
    const char* name;
    std::string fontName;
    std::string footer;
    double margin; // the left and the header margin
    bool saves;
};
void PrintTo(const ContentCase& c, std::ostream* out) {
    *out << c.name;
}

class XlsxContentLimits : public ::testing::TestWithParam<ContentCase> {};

TEST_P(XlsxContentLimits, BeyondFailsAndLeavesTheOlderFileAsTheXlsDoes) {
    const ContentCase& c = GetParam();
    TempDir dir;
    Sheet sheet;
    sheet.putText(1, 1, "a");
    sheet.setFontName(Range::cell(1, 1), c.fontName);
    PageSetup setup;
    setup.footer = c.footer;
    setup.leftMargin = c.margin;
    setup.headerMargin = c.margin;
    sheet.setPageSetup(setup);
    struct Format {
        std::string (*save)(const Sheet&, const std::string&);
        const char* extension;
        const char* limit;
    };
    const Format formats[] = {
        {[](const Sheet& s, const std::string& p) { return xlsx::saveWorkbook(s, p); }, ".xlsx",
         messages::kXlsxFormatLimitExceeded},
        {biff8::saveWorkbook, ".xls", messages::kFormatLimitExceeded},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.extension);
        const std::string path = dir.file(std::string("报表") + format.extension);
        writeFile(path, "the older report");
        if (c.saves) {
            ASSERT_EQ(format.save(sheet, path), path);
            EXPECT_EQ(Worksheet::open(path).text(1, 1), "a");
            continue;
        }
        try {
            format.save(sheet, path);
            FAIL() << "saved";
        } catch (const common::Failure& failure) {
            EXPECT_EQ(failure.what(), messages::workbookSaveFailed(path, format.limit));
        }
        EXPECT_EQ(readFile(path), "the older report");
    }
    EXPECT_EQ(filesIn(dir.path()), 2u) << "a temporary file is left";
}

std::vector<ContentCase> contentCases() {
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    return {
        {"FontNameOf31", repeated("宋", 31), "&C页脚", 0.7, true},
        {"FontNameOf32", repeated("宋", 32), "&C页脚", 0.7, true}, // cut to 31
        {"FooterOf255", "黑体", "&C" + repeated("页", 253), 0.7, true},
        {"FooterOf256", "黑体", "&C" + repeated("页", 254), 0.7, false},
        {"FooterOf256Units", "黑体", "&C" + repeated(emoji, 127), 0.7, false}, // 129 characters
        {"MarginsOf0", "黑体", "", 0, true},
        {"MarginsBelow49", "黑体", "", 48.99, true},
        {"MarginsOf49", "黑体", "", 49, false},
        {"NegativeMargins", "黑体", "", -0.5, false},
    };
}

INSTANTIATE_TEST_SUITE_P(Content, XlsxContentLimits, ::testing::ValuesIn(contentCases()),
                         [](const ::testing::TestParamInfo<ContentCase>& instance) { return instance.param.name; });

// --- Failures while saving: the older file stays as it was, and nothing is left beside it ---

// The system's error numbers of the failures below: errno values on POSIX, GetLastError() values
// on Windows.
#ifdef _WIN32
constexpr int kDiskFullError = 112;    // ERROR_DISK_FULL
constexpr int kAccessError = 5;        // ERROR_ACCESS_DENIED
constexpr int kReadOnlyDiskError = 19; // ERROR_WRITE_PROTECT
constexpr int kInUseError = 32;        // ERROR_SHARING_VIOLATION
constexpr int kOtherError = 1117;      // ERROR_IO_DEVICE
#else
constexpr int kDiskFullError = ENOSPC;
constexpr int kAccessError = EACCES;
constexpr int kReadOnlyDiskError = EROFS;
constexpr int kInUseError = EBUSY;
constexpr int kOtherError = EIO;
#endif

int g_error = 0;
int createFailing(const std::string&, FileHandle&) {
    return g_error;
}
int flushFailing(FileHandle) {
    return g_error;
}
int renameFailing(const std::string&, const std::string&) {
    return g_error;
}

#ifndef _WIN32
// A temporary file whose writes fail as on a full disk: a link to /dev/full, which libxlsxwriter
// opens by its name. The handle is that of another file, which receives the older file's
// permissions.
int createLinkToAFullDisk(const std::string& path, FileHandle& handle) {
    if (::symlink("/dev/full", path.c_str()) != 0) {
        return errno;
    }
    int fd = ::open((path + ".handle").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    ::unlink((path + ".handle").c_str());
    handle = fd;
    return 0;
}
#endif

FileOperations withCreate(int (*create)(const std::string&, FileHandle&)) {
    FileOperations operations = FileOperations::system();
    operations.create = create;
    return operations;
}
FileOperations withFlush(int (*flush)(FileHandle)) {
    FileOperations operations = FileOperations::system();
    operations.flush = flush;
    return operations;
}
FileOperations withRename(int (*rename)(const std::string&, const std::string&)) {
    FileOperations operations = FileOperations::system();
    operations.rename = rename;
    return operations;
}

struct FailureCase {
    const char* name;
    // Makes the target (in the folder) fail; returns the path to save to.
    std::string (*prepare)(const TempDir& dir);
    FileOperations operations;
    int error; // g_error for the failing operation
    const char* reason;
};
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

const char* const kOlder = "the older report";

// An older report of the target's name.
std::string olderFile(const TempDir& dir) {
    writeFile(dir.file("年级报表.xlsx"), kOlder);
    return dir.file("年级报表.xlsx");
}
std::string readOnlyOlderFile(const TempDir& dir) {
    std::string path = olderFile(dir);
    fs::permissions(pathOf(path), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    return path;
}
// A folder of the target's name.
std::string folderInTheWay(const TempDir& dir) {
    fs::create_directory(pathOf(dir.file("年级报表.xlsx")));
    return dir.file("年级报表.xlsx");
}
// A file where the target's folder should be.
std::string fileInTheWay(const TempDir& dir) {
    writeFile(dir.file("报表"), kOlder);
    return dir.file("报表/年级报表.xlsx");
}
std::string missingFolder(const TempDir& dir) {
    return dir.file("没有这个文件夹/年级报表.xlsx");
}

class XlsxFailedSave : public ::testing::TestWithParam<FailureCase> {};

TEST_P(XlsxFailedSave, LeavesWhatWasThereAndNoTemporaryFile) {
    const FailureCase& c = GetParam();
    TempDir dir;
    const std::string path = c.prepare(dir);
    std::vector<std::pair<std::string, std::string>> before; // each file's name and content
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
        before.emplace_back(entry.path().filename().string(), entry.is_regular_file() ? readFile(entry.path()) : "");
    }
    g_error = c.error;
    try {
        xlsx::saveWorkbook(everyFeatureSheet(), path, c.operations);
        FAIL() << "saved";
    } catch (const common::Failure& failure) {
        EXPECT_EQ(failure.what(), messages::workbookSaveFailed(path, c.reason));
    }
    std::vector<std::pair<std::string, std::string>> after;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
        after.emplace_back(entry.path().filename().string(), entry.is_regular_file() ? readFile(entry.path()) : "");
    }
    EXPECT_EQ(after, before);
    if (fs::is_directory(pathOf(path))) {
        EXPECT_EQ(filesIn(pathOf(path)), 0u);
    }
}

std::vector<FailureCase> failureCases() {
    const FileOperations& system = FileOperations::system();
    std::vector<FailureCase> cases = {
        {"ReadOnlyOlderFile", readOnlyOlderFile, system, 0, messages::kFileReadOnly},
        {"FolderOfTheName", folderInTheWay, system, 0, messages::kTargetIsFolder},
        {"FileInTheWayOfTheFolder", fileInTheWay, system, 0, messages::kFolderMissing},
        {"MissingFolder", missingFolder, system, 0, messages::kFolderMissing},
        {"FolderNotWritable", olderFile, withCreate(createFailing), kAccessError, messages::kNoWritePermission},
        {"ReadOnlyDisk", olderFile, withCreate(createFailing), kReadOnlyDiskError, messages::kNoWritePermission},
        {"DiskFullWhileFlushing", olderFile, withFlush(flushFailing), kDiskFullError, messages::kDiskFull},
        {"TargetLocked", olderFile, withRename(renameFailing), kInUseError, messages::kFileInUse},
        {"OtherError", olderFile, withRename(renameFailing), kOtherError, messages::kWriteError},
    };
#ifndef _WIN32
    cases.push_back(
        {"DiskFullWhileTheLibraryWrites", olderFile, withCreate(createLinkToAFullDisk), 0, messages::kDiskFull});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Steps, XlsxFailedSave, ::testing::ValuesIn(failureCases()),
                         [](const ::testing::TestParamInfo<FailureCase>& instance) { return instance.param.name; });

TEST(XlsxSave, ReplacesAnOlderFileKeepingItsPermissions) {
    TempDir dir;
    const std::string path = dir.file("报表.xlsx");
    writeFile(path, "older content");
    const fs::perms chosen = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(pathOf(path), chosen);
    Sheet sheet;
    sheet.putText(1, 1, "新");
    xlsx::saveWorkbook(sheet, path);
    EXPECT_EQ(Worksheet::open(path).text(1, 1), "新");
#ifndef _WIN32
    EXPECT_EQ(fs::status(pathOf(path)).permissions(), chosen);
#endif
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

// --- Workbooks of several sheets ---

std::vector<const Sheet*> pointersTo(const std::vector<Sheet>& sheets) {
    std::vector<const Sheet*> pointers;
    for (const Sheet& sheet : sheets) {
        pointers.push_back(&sheet);
    }
    return pointers;
}

#if SCORE_INDEPENDENT_READERS
// Three sheets with looks, texts and page setups of their own: a report printed landscape with three
// title rows, a sheet of unusual settings without print titles, and one of numbers under "0.00"
// printed portrait with two title rows. Two texts stand in two sheets.
std::vector<Sheet> threeSheets() {
    std::vector<Sheet> sheets;
    sheets.push_back(smallReport());
    PageSetup report;
    report.orientation = Orientation::Landscape;
    report.fitToWidth = true;
    report.titleRows = 3;
    report.footer = "&C第 &P 页，共 &N 页";
    report.leftMargin = 0.4;
    sheets[0].setPageSetup(report);
    sheets.push_back(layeredSheet());
    sheets[1].setName("分层");
    sheets[1].putText(10, 1, "学校");
    PageSetup plain;
    plain.centredHorizontally = true;
    sheets[1].setPageSetup(plain);
    sheets.push_back(decimalsSheet());
    sheets[2].putText(8, 1, "班级");
    PageSetup decimals;
    decimals.titleRows = 2;
    decimals.footer = "&R&P";
    sheets[2].setPageSetup(decimals);
    return sheets;
}

// What check_print_setup.py expects of the page setup of sheet `index`.
std::string expectedPrinting(const PageSetup& page, int index) {
    std::ostringstream out;
    out << "{\"sheet\": " << index
        << ", \"orientation\": " << (page.orientation == Orientation::Landscape ? "\"landscape\"" : "\"portrait\"")
        << ", \"fitToWidth\": " << (page.fitToWidth ? "true" : "false") << ", \"titleRows\": " << page.titleRows
        << ", \"footer\": " << json(page.footer)
        << ", \"footerCentre\": " << (page.footer.rfind("&C", 0) == 0 ? json(page.footer.substr(2)) : "null")
        << ", \"centred\": " << (page.centredHorizontally ? "true" : "false")
        << ", \"margins\": {\"left\": " << json(page.leftMargin) << ", \"right\": " << json(page.rightMargin)
        << ", \"top\": " << json(page.topMargin) << ", \"bottom\": " << json(page.bottomMargin)
        << ", \"footer\": " << json(page.footerMargin) << "}}";
    return out.str();
}

int checkPrinting(const std::string& kind, const std::string& path, const TempDir& dir, const std::string& expected) {
    const std::string file = dir.file("printing.json");
    writeFile(file, expected);
    const std::string script = std::string(SCORE_SOURCE_DIR) + "/src/spreadsheet/tests/check_print_setup.py";
    return run("/usr/bin/python3 " + shellQuoted(script) + " " + kind + " " + shellQuoted(path) + " " +
               shellQuoted(file));
}

// Each sheet of the .xlsx and the .xls reads as the model has it (cells, number formats, fonts,
// borders, alignments, merges, widths, heights, selection and, of the .xlsx, the page setup), in tab
// order, only the first tab selected; the .xls has each sheet's print titles as its own built-in
// name, which LibreOffice keeps with the rest of the page setup when it converts the workbook.
TEST(SeveralSheets, EachSheetReadsAsItsModelInBothFormats) {
    TempDir dir;
    const std::vector<Sheet> sheets = threeSheets();
    const std::vector<const Sheet*> pointers = pointersTo(sheets);
    const std::string xlsx = saveWorkbook(pointers, dir.file("三表.xlsx"));
    const std::string xls = saveWorkbook(pointers, dir.file("三表.xls"));
    const std::string compare = std::string(SCORE_SOURCE_DIR) + "/src/spreadsheet/tests/compare_xlsx_with_xls.py";
    std::string command = "HOME=" + shellQuoted(dir.path().string()) + " soffice --headless --norestore " +
                          shellQuoted("-env:UserInstallation=file://" + dir.file("profile")) +
                          " --convert-to xlsx --outdir " + shellQuoted(dir.file("out")) + " " + shellQuoted(xls) +
                          " > " + shellQuoted(dir.file("soffice.log")) + " 2>&1";
    ASSERT_EQ(run(command), 0) << readFile(dir.file("soffice.log"));
    for (int i = 0; i < 3; ++i) {
        const Sheet& sheet = sheets[static_cast<std::size_t>(i)];
        SCOPED_TRACE(sheet.name());
        const std::string expected = dir.file("expected.json");
        writeFile(expected, expectedContent(sheet, i, 3));
        EXPECT_EQ(run("/usr/bin/python3 " + shellQuoted(compare) + " " + shellQuoted(xlsx) + " " + shellQuoted(xls) +
                      " " + shellQuoted(expected)),
                  0);
        const std::string printing = expectedPrinting(*sheet.pageSetup(), i);
        EXPECT_EQ(checkPrinting("xls", xls, dir, printing), 0);
        EXPECT_EQ(checkPrinting("xlsx", dir.file("out/三表.xlsx"), dir, printing), 0);
    }
}

#endif

// Names equal but for letter case are one name to a spreadsheet program: such sheets, no sheet or a
// null one are refused as a programming error, and nothing is written.
TEST(SeveralSheets, NamesMustDifferIgnoringLetterCase) {
    const std::pair<const char*, const char*> clashes[] = {
        {"Report", "REPORT"}, {"Ärger", "äRGER"}, {"Ωμέγα", "ωμέγα"}, {"Отчёт", "отчЁт"}, {"ＡＢ表", "ａｂ表"}};
    TempDir dir;
    for (const auto& [first, second] : clashes) {
        SCOPED_TRACE(first);
        std::vector<Sheet> sheets(3);
        sheets[0].setName(first);
        sheets[1].setName("其他");
        sheets[2].setName(second);
        for (const char* file : {"重名.xls", "重名.xlsx"}) {
            EXPECT_THROW(saveWorkbook(pointersTo(sheets), dir.file(file)), std::invalid_argument) << file;
        }
        sheets[2].setName(std::string(second) + "2");
        EXPECT_NO_THROW(saveWorkbook(pointersTo(sheets), dir.file("不重名.xlsx")));
    }
    EXPECT_THROW(saveWorkbook(std::vector<const Sheet*>{}, dir.file("空.xls")), std::invalid_argument);
    EXPECT_THROW(saveWorkbook(std::vector<const Sheet*>{nullptr}, dir.file("空.xlsx")), std::invalid_argument);
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

// A refusal names the first sheet beyond a limit of the format, and no file is written: the .xls
// refuses the second sheet's rows (advising the .xlsx), the .xlsx the third sheet's long text.
TEST(SeveralSheets, TheFirstSheetBeyondALimitIsRefusedByName) {
    TempDir dir;
    std::vector<Sheet> sheets(3);
    sheets[0].setName("第一");
    sheets[0].putText(1, 1, "可以");
    sheets[1].setName("第二");
    sheets[1].putNumber(biff8::kMaxRows + 1, 1, 1);
    sheets[2].setName("第三");
    sheets[2].putText(4, 5, std::string(static_cast<std::size_t>(xlsx::kMaxCellTextLength) + 1, 'x'));
    const std::string xls = dir.file("超限.xls");
    const std::string xlsxPath = dir.file("超限.xlsx");
    try {
        saveWorkbook(pointersTo(sheets), xls);
        ADD_FAILURE() << "the .xls is written";
    } catch (const common::Refusal& refusal) {
        EXPECT_EQ(refusal.what(), messages::workbookTooManyRowsInSheet(xls, "第二"));
    }
    try {
        saveWorkbook(pointersTo(sheets), xlsxPath);
        ADD_FAILURE() << "the .xlsx is written";
    } catch (const common::Refusal& refusal) {
        EXPECT_EQ(refusal.what(), messages::cellTextTooLong(
                                      xlsxPath, 4, 5, static_cast<std::size_t>(xlsx::kMaxCellTextLength) + 1, "第三"));
    }
    EXPECT_EQ(filesIn(dir.path()), 0u);
    // A workbook of one sheet names no sheet, as ever.
    try {
        saveWorkbook(std::vector<const Sheet*>{&sheets[1]}, xls);
        ADD_FAILURE() << "the .xls is written";
    } catch (const common::Refusal& refusal) {
        EXPECT_EQ(refusal.what(), messages::workbookTooManyRows(xls));
    }
}

// --- Charts ---

// Two sheets, each with the scores of four classes and charts of them; the first sheet's name has an
// apostrophe, which its references double.
std::vector<Sheet> chartSheets() {
    std::vector<Sheet> sheets(2);
    const char* classes[] = {"一班", "二班", "三班", "四班"};
    for (Sheet& sheet : sheets) {
        sheet.putText(1, 1, "班级");
        sheet.putText(1, 2, "语文");
        sheet.putText(1, 3, "数学");
        for (int r = 2; r <= 5; ++r) {
            sheet.putText(r, 1, classes[r - 2]);
            sheet.putNumber(r, 2, 80 + r * 1.25, NumberFormat::TwoDecimals);
            sheet.putNumber(r, 3, 90 - r * 2.5, NumberFormat::OneDecimal);
        }
    }
    sheets[0].setName("Tom's 成绩");
    Chart both;
    both.title = "各班平均分";
    both.categoryAxisTitle = "班级";
    both.valueAxisTitle = "平均分";
    both.series = {{"语文", Range::cells(2, 1, 5, 1), Range::cells(2, 2, 5, 2)},
                   {"数学", Range::cells(2, 1, 5, 1), Range::cells(2, 3, 5, 3)}};
    both.row = 7;
    both.column = 1;
    sheets[0].addChart(both);
    Chart untitled;
    untitled.series = {{"", Range::cells(2, 1, 5, 1), Range::cells(2, 3, 5, 3)}};
    untitled.row = 7;
    untitled.column = 9;
    untitled.widthPixels = 320;
    sheets[0].addChart(untitled);
    sheets[1].setName("图表二");
    Chart second;
    second.title = "数学";
    second.series = {{"数学", Range::cells(5, 1, 2, 1), Range::cells(2, 3, 5, 3)}};
    second.row = 2;
    second.column = 5;
    sheets[1].addChart(second);
    return sheets;
}

// The .xls leaves the charts out: its stream is that of the same sheets without charts.
TEST(Charts, TheXlsHasTheCellsWithoutTheCharts) {
    const std::vector<Sheet> sheets = chartSheets();
    std::vector<Sheet> bare(2);
    for (std::size_t i = 0; i < 2; ++i) {
        for (int r = 1; r <= 5; ++r) {
            for (int c = 1; c <= 3; ++c) {
                const CellValue v = sheets[i].value(r, c);
                if (v.kind == CellKind::Text) {
                    bare[i].putText(r, c, v.text);
                } else {
                    bare[i].putNumber(r, c, v.number, v.format);
                }
            }
        }
        bare[i].setName(sheets[i].name());
    }
    EXPECT_EQ(biff8::workbookStream(pointersTo(sheets)), biff8::workbookStream(pointersTo(bare)));
}

#if SCORE_INDEPENDENT_READERS
// The lines of src/reports/tests/describe_workbook.py, the report tests' reader of both formats.
std::vector<std::string> described(const std::string& path, const TempDir& dir) {
    const std::string script = std::string(SCORE_SOURCE_DIR) + "/src/reports/tests/describe_workbook.py";
    const std::string output = dir.file("described.txt");
    EXPECT_EQ(run("/usr/bin/python3 " + shellQuoted(script) + " " + shellQuoted(path) + " > " + shellQuoted(output)),
              0);
    std::vector<std::string> lines;
    std::istringstream in(readFile(output));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool isChartLine(const std::string& line) {
    return line.rfind("chart ", 0) == 0 || line.rfind("series ", 0) == 0;
}

// openpyxl reads each chart of the .xlsx where it was placed, as a clustered column chart with its
// titles and its series' names and references; the cells read as those of the .xls.
TEST(Charts, OpenpyxlReadsTheChartsOfTheXlsx) {
    TempDir dir;
    const std::vector<Sheet> sheets = chartSheets();
    const std::vector<std::string> xlsx = described(saveWorkbook(pointersTo(sheets), dir.file("图表.xlsx")), dir);
    std::vector<std::string> charts;
    std::vector<std::string> cells;
    for (const std::string& line : xlsx) {
        if (isChartLine(line)) {
            charts.push_back(line);
        } else if (line.rfind("print ", 0) != 0) {
            cells.push_back(line);
        }
    }
    const std::vector<std::string> expected = {
        "chart 7 1 col/clustered title=各班平均分 x=班级 y=平均分",
        "series 语文 categories='Tom''s 成绩'!$A$2:$A$5 values='Tom''s 成绩'!$B$2:$B$5",
        "series 数学 categories='Tom''s 成绩'!$A$2:$A$5 values='Tom''s 成绩'!$C$2:$C$5",
        "chart 7 9 col/clustered title=- x=- y=-",
        "series - categories='Tom''s 成绩'!$A$2:$A$5 values='Tom''s 成绩'!$C$2:$C$5",
        "chart 2 5 col/clustered title=数学 x=- y=-",
        "series 数学 categories='图表二'!$A$2:$A$5 values='图表二'!$C$2:$C$5",
    };
    EXPECT_EQ(charts, expected);
    EXPECT_EQ(cells, described(saveWorkbook(pointersTo(sheets), dir.file("图表.xls")), dir));
    EXPECT_NE(std::find(cells.begin(), cells.end(),
                        "cell 3 2 number 83.75 fmt=0.00 font=宋体/12 border=0,0,0,0 h=general v=bottom"),
              cells.end());
}
#endif

// --- The program's locale ---

#ifndef _WIN32
// Under a locale whose decimal separator is a comma (as the window sets the user's), the numbers of
// the workbook are written with a full stop all the same, and the locale is the user's afterwards.
TEST(XlsxSave, NumbersUnderALocaleWithADecimalComma) {
    testing_support::CommaDecimalLocale german;
    ASSERT_TRUE(german.active()) << german.problem();
    char shown[16];
    std::snprintf(shown, sizeof shown, "%.1f", 3.5);
    ASSERT_STREQ(shown, "3,5") << "the locale is in force";
    TempDir dir;
    Sheet sheet = everyFeatureSheet();
    const std::string path = xlsx::saveWorkbook(sheet, dir.file("德语.xlsx"));
    std::snprintf(shown, sizeof shown, "%.1f", 3.5);
    EXPECT_STREQ(shown, "3,5") << "the locale is the program's again";
    expectSameValues(sheet, Worksheet::open(path));
}
#endif

} // namespace
} // namespace spreadsheet
