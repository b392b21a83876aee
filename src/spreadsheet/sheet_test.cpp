/*
 * Checks the Sheet model through its public calls: what cell puts store, how formatting settings
 * resolve per cell, merges, sheet names, column widths, selection, extent, page setup and charts.
 * Each parameterised suite pairs a case struct whose first field is a name with a PrintTo that
 * prints only that name. The last argument of each instantiation makes the same name the test's
 * suffix. Every test starts from a fresh Sheet, so no state passes between cases. Refusals are
 * checked as exceptions: std::out_of_range for rows or columns below one, and
 * std::invalid_argument for charts.
 */
#include "sheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace spreadsheet {
namespace {

// --- Cell puts ---

struct PutCase {
    // Printed by PrintTo and used as the test-name suffix, so it must be unique within its suite
    // and hold only letters, digits and underscores.
    const char* name;
    // Run on a fresh sheet; every case writes cell (2, 3), the only cell the test reads back.
    std::function<void(Sheet&)> put;
    // Number and text below are checked whatever the kind, so a Text cell must keep number 0 and a
    // Number cell an empty text.
    CellKind kind;
    // Compared with exact double equality: 74.15 put at one decimal must store the very double of
    // the literal 74.2.
    double number;
    std::string text;
    NumberFormat format;
};
void PrintTo(const PutCase& c, std::ostream* out) {
    *out << c.name;
}

class Put : public ::testing::TestWithParam<PutCase> {};

TEST_P(Put, StoresTheValueAsASpreadsheetCellWould) {
    const PutCase& c = GetParam();
    Sheet sheet;
    c.put(sheet);
    CellValue value = sheet.value(2, 3);
    EXPECT_EQ(value.kind, c.kind);
    EXPECT_EQ(value.number, c.number);
    EXPECT_EQ(value.text, c.text);
    EXPECT_EQ(value.format, c.format);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Put,
    ::testing::Values(
        PutCase{"TextAsGiven", [](Sheet& s) { s.putText(2, 3, "'考号 "); }, CellKind::Text, 0, "'考号 ",
                NumberFormat::General},
        PutCase{"EntryWithApostropheKeepsLeadingZeros", [](Sheet& s) { s.putEntry(2, 3, "'010201001"); },
                CellKind::Text, 0, "010201001", NumberFormat::General},
        PutCase{"EntryWithoutApostrophe", [](Sheet& s) { s.putEntry(2, 3, "85.5"); }, CellKind::Text, 0, "85.5",
                NumberFormat::General},
        PutCase{"OneDecimalStoresTheRoundedValue", [](Sheet& s) { s.putNumber(2, 3, 74.15, NumberFormat::OneDecimal); },
                CellKind::Number, 74.2, "", NumberFormat::OneDecimal},
        PutCase{"OneDecimalHalfAwayFromZero", [](Sheet& s) { s.putNumber(2, 3, 85.25, NumberFormat::OneDecimal); },
                CellKind::Number, 85.3, "", NumberFormat::OneDecimal},
        PutCase{"TwoDecimalsHalfAwayFromZero", [](Sheet& s) { s.putNumber(2, 3, 74.125, NumberFormat::TwoDecimals); },
                CellKind::Number, 74.13, "", NumberFormat::TwoDecimals},
        // 2.675 is 2.67499999... in binary: rounded as the decimal text the cell shows.
        PutCase{"TwoDecimalsRoundTheShownDigits", [](Sheet& s) { s.putNumber(2, 3, 2.675, NumberFormat::TwoDecimals); },
                CellKind::Number, 2.68, "", NumberFormat::TwoDecimals},
        PutCase{"TwoDecimalsNoNegativeZero", [](Sheet& s) { s.putNumber(2, 3, -0.004, NumberFormat::TwoDecimals); },
                CellKind::Number, 0, "", NumberFormat::TwoDecimals},
        PutCase{"WholeNumber", [](Sheet& s) { s.putNumber(2, 3, 40.5, NumberFormat::Whole); }, CellKind::Number, 41, "",
                NumberFormat::Whole},
        PutCase{"NoNegativeZero", [](Sheet& s) { s.putNumber(2, 3, -0.04, NumberFormat::OneDecimal); },
                CellKind::Number, 0, "", NumberFormat::OneDecimal},
        PutCase{"GeneralAtFifteenDigits", [](Sheet& s) { s.putNumber(2, 3, 0.1 + 0.2); }, CellKind::Number, 0.3, "",
                NumberFormat::General},
        PutCase{"NoFiniteNumber", [](Sheet& s) { s.putNumber(2, 3, 1.0 / 0.0); }, CellKind::Text, 0, "#NUM!",
                NumberFormat::General},
        PutCase{"CodeOfDigitsIsANumber", [](Sheet& s) { s.putCode(2, 3, "05"); }, CellKind::Number, 5, "",
                NumberFormat::General},
        PutCase{"CodeWithLettersIsText", [](Sheet& s) { s.putCode(2, 3, "0A"); }, CellKind::Text, 0, "0A",
                NumberFormat::General},
        PutCase{"CodeWithSpaceIsText", [](Sheet& s) { s.putCode(2, 3, " 5"); }, CellKind::Text, 0, " 5",
                NumberFormat::General},
        PutCase{"LaterPutReplaces",
                [](Sheet& s) {
                    // A number put over a text replaces it entirely: kind Number and an empty
                    // text.
                    s.putText(2, 3, "旧");
                    s.putNumber(2, 3, 7);
                },
                CellKind::Number, 7, "", NumberFormat::General},
        PutCase{"EmptyTextEmptiesTheCell",
                [](Sheet& s) {
                    // An empty text put over a number leaves the cell Empty, not Text with an
                    // empty string.
                    s.putNumber(2, 3, 7);
                    s.putText(2, 3, "");
                },
                CellKind::Empty, 0, "", NumberFormat::General}),
    [](const ::testing::TestParamInfo<PutCase>& instance) { return instance.param.name; });

// Rows and columns count from one; anything lower throws std::out_of_range, whether putting,
// formatting a range or reading.
TEST(Put, RowsAndColumnsBelowOneAreRefused) {
    Sheet sheet;
    EXPECT_THROW(sheet.putText(0, 1, "x"), std::out_of_range);
    EXPECT_THROW(sheet.putNumber(1, 0, 1), std::out_of_range);
    EXPECT_THROW(sheet.setBorders(Range::cells(0, 1, 2, 2)), std::out_of_range);
    EXPECT_THROW(sheet.value(1, -1), std::out_of_range);
}

// The kSheetMax limits are not checked when putting: cells past them are stored, read back and
// counted by lastRow and lastColumn.
TEST(Put, CellsBeyondTheLimitsAreKept) {
    Sheet sheet;
    sheet.putText(kSheetMaxRows + 10, 2, "远");
    EXPECT_EQ(sheet.value(kSheetMaxRows + 10, 2).text, "远");
    EXPECT_EQ(sheet.lastRow(), kSheetMaxRows + 10);
    sheet.putNumber(3, kSheetMaxColumns + 1, 5);
    EXPECT_EQ(sheet.value(3, kSheetMaxColumns + 1).number, 5);
    EXPECT_EQ(sheet.lastColumn(), kSheetMaxColumns + 1);
}

// --- Formatting ---

CellFormat look(const char* font, int size, bool borders, HorizontalAlignment h, VerticalAlignment v) {
    // CellFormat's field order is font name, font size, borders, horizontal alignment, then
    // vertical alignment.
    return CellFormat{font, size, borders, h, v};
}
constexpr auto kGeneral = HorizontalAlignment::General;
constexpr auto kCentre = HorizontalAlignment::Center;
constexpr auto kBottom = VerticalAlignment::Bottom;
constexpr auto kMiddle = VerticalAlignment::Center;

// Each setting changes one property over its range, so overlapping settings combine property by
// property, and a cell put before the settings resolves the same as one put after them.
TEST(Format, TheReportsOrderOfCallsGivesTheSpreadsheetsLook) {
    Sheet sheet;
    sheet.putText(5, 2, "早于格式的单元格");
    sheet.setHorizontalAlignment(Range::row(1), kCentre);
    sheet.setFontName(Range::cells(1, 1, 1, 14), "黑体");
    sheet.setFontSize(Range::cells(1, 1, 1, 14), 12);
    sheet.setHorizontalAlignment(Range::row(2), kCentre);
    for (int c = 1; c <= 14; ++c) {
        sheet.setVerticalAlignment(Range::column(c), kMiddle);
        sheet.setHorizontalAlignment(Range::column(c), kCentre);
    }
    sheet.setBorders(Range::cells(2, 1, 10, 14));
    sheet.setFontSize(Range::cells(2, 1, 10, 14), 9);

    // Row 1 got 黑体 12 and centring; the later column settings change only alignment, adding
    // vertical centring, and the borders start at row 2.
    EXPECT_EQ(sheet.format(1, 1), look("黑体", 12, false, kCentre, kMiddle)) << "keeps 黑体 when its column is centred";
    EXPECT_EQ(sheet.format(1, 20), look("宋体", 12, false, kCentre, kBottom)) << "row 1 only";
    EXPECT_EQ(sheet.format(2, 20), look("宋体", 12, false, kCentre, kBottom)) << "row 2 only";
    EXPECT_EQ(sheet.format(5, 2), look("宋体", 9, true, kCentre, kMiddle)) << "a cell put before the settings";
    EXPECT_EQ(sheet.format(10, 14), look("宋体", 9, true, kCentre, kMiddle));
    // Row 11 lies below the bordered 9-point grid of rows 2 to 10, so it keeps the default font
    // and no borders, yet column 14's centring still reaches it.
    EXPECT_EQ(sheet.format(11, 14), look("宋体", 12, false, kCentre, kMiddle)) << "below the grid";
    EXPECT_EQ(sheet.format(11, 15), look("宋体", 12, false, kGeneral, kBottom)) << "untouched";
    sheet.putText(9, 9, "后放入的单元格");
    EXPECT_EQ(sheet.format(9, 9), look("宋体", 9, true, kCentre, kMiddle)) << "a cell put after the settings";
}

// Settings apply in call order: row 4's General, set after column 3's centring, wins at (4, 3) but
// not at (5, 3), and the cell's own 14 and 楷体 override the earlier 9 and 黑体.
TEST(Format, TheLatestSettingOfAPropertyWins) {
    Sheet sheet;
    sheet.setHorizontalAlignment(Range::column(3), kCentre);
    sheet.setHorizontalAlignment(Range::row(4), kGeneral);
    sheet.setFontSize(Range::cells(1, 1, 9, 9), 9);
    sheet.setFontSize(Range::cell(4, 3), 14);
    sheet.setFontName(Range::cell(4, 3), "黑体");
    sheet.setFontName(Range::cell(4, 3), "楷体");
    EXPECT_EQ(sheet.format(4, 3), look("楷体", 14, false, kGeneral, kBottom));
    EXPECT_EQ(sheet.format(5, 3), look("宋体", 9, false, kCentre, kBottom));
    EXPECT_EQ(sheet.format(4, 4), look("宋体", 9, false, kGeneral, kBottom));
}

// A range given from (5, 4) to (2, 1) covers rows 2 to 5 and columns 1 to 4, and a cell-range
// setting alone makes the extent reach its far corner.
TEST(Format, RangesInEitherCornerOrder) {
    Sheet sheet;
    sheet.setBorders(Range::cells(5, 4, 2, 1));
    EXPECT_TRUE(sheet.format(2, 1).borders);
    EXPECT_TRUE(sheet.format(5, 4).borders);
    EXPECT_FALSE(sheet.format(6, 4).borders);
    EXPECT_EQ(sheet.lastRow(), 5);
    EXPECT_EQ(sheet.lastColumn(), 4);
}

// Sizes outside 1 to 409 are clamped to the nearer end rather than refused.
TEST(Format, FontSizesStayWithinTheFormatsRange) {
    Sheet sheet;
    sheet.setFontSize(Range::cell(1, 1), 0);
    sheet.setFontSize(Range::cell(1, 2), 1000);
    EXPECT_EQ(sheet.format(1, 1).fontSize, 1);
    EXPECT_EQ(sheet.format(1, 2).fontSize, 409);
}

// --- Merges ---

TEST(Merge, ReplacesOverlappedMergesAndNeverDuplicates) {
    // merge ignores a range already merged and removes every earlier merge the new one overlaps,
    // even at a single corner cell. It appends the new range last and ignores a one-cell range;
    // merges also count toward lastRow.
    Sheet sheet;
    sheet.merge(Range::cells(2, 1, 3, 1));
    sheet.merge(Range::cells(2, 2, 3, 2));
    sheet.merge(Range::cells(5, 5, 6, 6));
    sheet.merge(Range::cells(2, 1, 3, 1)); // the same again: nothing changes
    EXPECT_EQ(sheet.merges().size(), 3u);
    sheet.merge(Range::cells(1, 1, 3, 4)); // covers the first two
    std::vector<Range> expected{Range::cells(5, 5, 6, 6), Range::cells(1, 1, 3, 4)};
    EXPECT_EQ(sheet.merges(), expected);
    sheet.merge(Range::cells(6, 6, 7, 7)); // overlaps a corner of (5,5)-(6,6)
    expected = {Range::cells(1, 1, 3, 4), Range::cells(6, 6, 7, 7)};
    EXPECT_EQ(sheet.merges(), expected);
    sheet.merge(Range::cell(1, 1)); // a single cell is no merge
    EXPECT_EQ(sheet.merges(), expected);
    EXPECT_EQ(sheet.lastRow(), 7);
}

// --- Name, widths, selection, extent ---

struct NameCase {
    const char* name;
    std::string given;
    std::string stored;
};
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class Name : public ::testing::TestWithParam<NameCase> {};

TEST_P(Name, IsOneTheFormatAllows) {
    Sheet sheet;
    sheet.setName(GetParam().given);
    EXPECT_EQ(sheet.name(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Name,
    ::testing::Values(NameCase{"Kept", "高二班级评估表", "高二班级评估表"}, NameCase{"Empty", "", "Sheet1"},
                      NameCase{"ForbiddenCharacters", "a:b\\c/d?e*f[g]h", "a_b_c_d_e_f_g_h"},
                      NameCase{"Apostrophes", "'引号'", "_引号_"},
                      NameCase{"ThirtyOneCharacters", std::string(40, 'x'), std::string(31, 'x')},
                      NameCase{"ThirtyOneChineseCharacters",
                               "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五",
                               "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"}),
    [](const ::testing::TestParamInfo<NameCase>& instance) { return instance.param.name; });

// An empty sheet has extent 0 by 0 and selects A1. A width of 300 is stored as 255, and a column
// never given a width reads nullopt. Whole-row and whole-column settings leave lastRow and
// lastColumn alone, while a value or a cell-range setting extends them; select stores its corners
// in order.
TEST(Sheet, WidthsSelectionAndExtent) {
    Sheet sheet;
    EXPECT_EQ(sheet.lastRow(), 0);
    EXPECT_EQ(sheet.lastColumn(), 0);
    EXPECT_EQ(sheet.selection(), Range::cell(1, 1));
    sheet.setColumnWidth(3, 6);
    sheet.setColumnWidth(4, 300);
    EXPECT_EQ(sheet.columnWidth(3), 6);
    EXPECT_EQ(sheet.columnWidth(4), 255);
    EXPECT_EQ(sheet.columnWidth(5), std::nullopt);
    sheet.setHorizontalAlignment(Range::row(40), kCentre); // whole rows and columns do not count
    sheet.setVerticalAlignment(Range::column(30), kMiddle);
    EXPECT_EQ(sheet.lastRow(), 0);
    EXPECT_EQ(sheet.lastColumn(), 0);
    sheet.putNumber(3, 2, 1);
    sheet.setBorders(Range::cells(2, 1, 6, 5));
    sheet.select(Range::cells(6, 5, 2, 1));
    EXPECT_EQ(sheet.lastRow(), 6);
    EXPECT_EQ(sheet.lastColumn(), 5);
    EXPECT_EQ(sheet.selection(), Range::cells(2, 1, 6, 5));
}

// pageSetup stays nullopt until a setup is set, then returns it unchanged, also from a sheet it
// was moved into.
TEST(Sheet, APageSetupOnlyWhenOneIsSet) {
    Sheet sheet;
    EXPECT_EQ(sheet.pageSetup(), std::nullopt);
    PageSetup setup;
    setup.orientation = Orientation::Landscape;
    setup.fitToWidth = true;
    setup.titleRows = 3;
    setup.footer = "&C第 &P 页，共 &N 页";
    sheet.setPageSetup(setup);
    EXPECT_EQ(sheet.pageSetup(), setup);
    Sheet moved = std::move(sheet);
    EXPECT_EQ(moved.pageSetup(), setup);
}

// A valid chart with two series, the first with its categories and values in columns and the
// second in rows, placed at row 7, column 2.
Chart columnChart() {
    Chart chart;
    chart.title = "各班平均分";
    chart.categoryAxisTitle = "班级";
    chart.valueAxisTitle = "分数";
    chart.series = {{"语文", Range::cells(2, 1, 5, 1), Range::cells(2, 2, 5, 2)},
                    {"数学", Range::cells(1, 1, 1, 4), Range::cells(3, 1, 3, 4)}};
    chart.row = 7;
    chart.column = 2;
    return chart;
}

// Charts keep the order they were added in, and a series range given with its corners reversed is
// stored with them in order.
TEST(Chart, KeptInTheOrderAddedWithTheirCornersInOrder) {
    Sheet sheet;
    EXPECT_TRUE(sheet.charts().empty());
    Chart first = columnChart();
    Chart second = columnChart();
    second.title = "第二张";
    second.series.resize(1);
    second.series[0].categories = Range::cells(5, 1, 2, 1);
    second.series[0].values = Range::cells(5, 2, 2, 2);
    sheet.addChart(first);
    sheet.addChart(second);
    // The stored chart already has (2, 1)-(5, 1) and (2, 2)-(5, 2), so the local chart is set to
    // that form for the comparison below.
    second.series[0].categories = Range::cells(2, 1, 5, 1);
    second.series[0].values = Range::cells(2, 2, 5, 2);
    ASSERT_EQ(sheet.charts().size(), 2U);
    EXPECT_EQ(sheet.charts()[0], first);
    EXPECT_EQ(sheet.charts()[1], second);
    // A chart is no content of the cells: the extent stays that of the values.
    EXPECT_EQ(sheet.lastRow(), 0);
    Sheet moved = std::move(sheet);
    EXPECT_EQ(moved.charts().size(), 2U);
}

struct ChartCase {
    const char* name;
    // A captureless lambda converts to this plain function pointer; each case spoils one field of
    // a valid chart.
    void (*spoil)(Chart&);
};
void PrintTo(const ChartCase& c, std::ostream* out) {
    *out << c.name;
}

class InvalidChart : public ::testing::TestWithParam<ChartCase> {};

// A refused chart must leave the sheet's chart list as it was, here empty.
TEST_P(InvalidChart, IsRefusedAsAProgrammingError) {
    Sheet sheet;
    Chart chart = columnChart();
    GetParam().spoil(chart);
    EXPECT_THROW(sheet.addChart(chart), std::invalid_argument);
    EXPECT_TRUE(sheet.charts().empty());
}

// Refused cases: no series; a value or category range spanning more than one row and more than one
// column; a range reaching past kSheetMaxRows or kSheetMaxColumns, or starting at row 0; a chart
// placed at column 0 or with no height; a title or series name written like a formula.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidChart,
    ::testing::Values(
        ChartCase{"NoSeries", [](Chart& c) { c.series.clear(); }},
        ChartCase{"ValuesInARectangle", [](Chart& c) { c.series[1].values = Range::cells(2, 2, 5, 3); }},
        ChartCase{"CategoriesInARectangle", [](Chart& c) { c.series[0].categories = Range::cells(1, 1, 2, 2); }},
        ChartCase{"ValuesBelowTheSheet",
                  [](Chart& c) { c.series[0].values = Range::cells(kSheetMaxRows, 2, kSheetMaxRows + 1, 2); }},
        ChartCase{"CategoriesRightOfTheSheet",
                  [](Chart& c) { c.series[1].categories = Range::cells(1, 1, 1, kSheetMaxColumns + 1); }},
        ChartCase{"RowZero", [](Chart& c) { c.series[0].values = Range::cells(0, 2, 5, 2); }},
        ChartCase{"PlacedLeftOfTheSheet", [](Chart& c) { c.column = 0; }},
        ChartCase{"NoHeight", [](Chart& c) { c.heightPixels = 0; }},
        ChartCase{"TitleLikeAFormula", [](Chart& c) { c.title = "=A1"; }},
        ChartCase{"SeriesNameLikeAFormula", [](Chart& c) { c.series[1].name = "=B1"; }}),
    [](const ::testing::TestParamInfo<ChartCase>& instance) { return instance.param.name; });

} // namespace
} // namespace spreadsheet
