/*
 * Tests of SheetLayout: each test fills a Sheet through its setters, lays it out in a grid, drains
 * every row with allRows and checks the rows' cells and looks, the column runs, the extent, the
 * selection and the page setup. Look indices are compared only after allRows, since the list of
 * looks grows while rows are taken and is complete only once nextRow has returned false.
 */
#include "sheet_layout.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace spreadsheet::layout {
namespace {

// A setting counts as whole columns or whole rows only where it reaches this grid's last row or
// column.
constexpr Grid kXls{65536, 256};
constexpr auto kCentre = HorizontalAlignment::Center;
constexpr auto kMiddle = VerticalAlignment::Center;

// One Row is reused: nextRow clears its cells and sets every other field before returning true, so
// each copy pushed holds only its own row.
std::vector<Row> allRows(SheetLayout& layout) {
    std::vector<Row> rows;
    Row row;
    while (layout.nextRow(row)) {
        rows.push_back(row);
    }
    return rows;
}

// A cell as (column, type, look).
struct Expected {
    int column;
    CellType type;
    std::uint32_t look;
};

// ASSERT on the count stops the test before indexing past the cells; the trace names the row in
// any later failure.
void expectCells(const Row& row, const std::vector<Expected>& expected) {
    SCOPED_TRACE(::testing::Message() << "row " << row.row);
    ASSERT_EQ(row.cells.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(row.cells[i].column, expected[i].column) << i;
        EXPECT_EQ(row.cells[i].type, expected[i].type) << i;
        EXPECT_EQ(row.cells[i].look, expected[i].look) << i;
    }
}

// The arguments come in a different order from Look's fields (font, borders, alignments, format,
// size), so the size can be left out.
Look look(std::uint32_t font, bool borders, HorizontalAlignment h, VerticalAlignment v,
          NumberFormat format = NumberFormat::General, int size = kDefaultFontSize) {
    return Look{font, size, borders, h, v, format};
}

// Looks are numbered as first needed: column 2's format is 1 (while the columns are built), row
// 1's Whole number in column 2 is 2, row 3's own format is 3, and row 3's text in the centred
// column 2 is 4.
TEST(SheetLayout, LooksAreListedOnceColumnsFirstThenRowsAndCellsAsNeeded) {
    Sheet sheet;
    sheet.setHorizontalAlignment(Range::column(2), kCentre);
    sheet.setFontName(Range::row(3), "黑体");
    sheet.putText(1, 1, "a");
    sheet.putNumber(1, 2, 5, NumberFormat::Whole);
    sheet.putText(2, 2, "b");
    sheet.putText(3, 2, "c");
    SheetLayout layout(sheet, kXls);
    std::vector<Row> rows = allRows(layout);

    const auto general = HorizontalAlignment::General;
    const auto bottom = VerticalAlignment::Bottom;
    std::vector<Look> expected{Look{}, look(0, false, kCentre, bottom),
                               look(0, false, kCentre, bottom, NumberFormat::Whole), look(1, false, general, bottom),
                               look(1, false, kCentre, bottom)};
    EXPECT_EQ(layout.looks(), expected);
    EXPECT_EQ(layout.fontNames(), (std::vector<std::string>{"宋体", "黑体"}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].row, 1);
    EXPECT_EQ(rows[0].look, std::nullopt);
    expectCells(rows[0], {{1, CellType::Text, kDefaultLook}, {2, CellType::Number, 2}});
    EXPECT_EQ(rows[0].cells[1].number, 5);
    expectCells(rows[1], {{2, CellType::Text, 1}});
    EXPECT_EQ(rows[2].row, 3);
    EXPECT_EQ(rows[2].look, 3u);
    // Column 1 of row 3 shows the row's format without a record.
    expectCells(rows[2], {{2, CellType::Text, 4}});
    ASSERT_EQ(layout.columns().size(), 1u);
    EXPECT_EQ(layout.columns()[0].look, 1u);
}

// Settings resolve in call order. In row 5, column 4's middle alignment comes before the row's
// centring and column 6's size 9 after it; both looks then differ from the row's format and need
// blanks. Row 4 is skipped: column 4's cells there show their column's format without one.
TEST(SheetLayout, AnEmptyCellHasABlankExactlyWhereItsLookDiffersFromItsRowsOrColumns) {
    Sheet sheet;
    sheet.setBorders(Range::cells(2, 2, 3, 3));
    sheet.setVerticalAlignment(Range::column(4), kMiddle);
    sheet.setHorizontalAlignment(Range::row(5), kCentre);
    sheet.setFontSize(Range::column(6), 9); // after the row's format: row 5 shows it only with blanks
    sheet.putText(2, 2, "x");
    SheetLayout layout(sheet, kXls);
    std::vector<Row> rows = allRows(layout);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].row, 2);
    EXPECT_EQ(rows[1].row, 3);
    EXPECT_EQ(rows[2].row, 5);
    const std::vector<Look>& looks = layout.looks();
    auto lookOf = [&](const Cell& cell) { return looks[cell.look]; };
    expectCells(rows[0], {{2, CellType::Text, rows[0].cells[0].look}, {3, CellType::Blank, rows[0].cells[0].look}});
    EXPECT_TRUE(lookOf(rows[0].cells[0]).borders);
    expectCells(rows[1], {{2, CellType::Blank, rows[0].cells[0].look}, {3, CellType::Blank, rows[0].cells[0].look}});
    ASSERT_TRUE(rows[2].look.has_value());
    EXPECT_EQ(looks[*rows[2].look], look(0, false, kCentre, VerticalAlignment::Bottom));
    ASSERT_EQ(rows[2].cells.size(), 2u);
    EXPECT_EQ(rows[2].cells[0].column, 4);
    EXPECT_EQ(lookOf(rows[2].cells[0]), look(0, false, kCentre, kMiddle));
    EXPECT_EQ(rows[2].cells[1].column, 6);
    EXPECT_EQ(lookOf(rows[2].cells[1]), look(0, false, kCentre, VerticalAlignment::Bottom, NumberFormat::General, 9));
    // Size 9 is smaller, so the tallest stays the default size of column 4's blank.
    EXPECT_EQ(rows[2].tallestFont, kDefaultFontSize);
}

// Row 2 has no cells and takes the size of its own format; row 3's one cell sets the height even
// though 9 is below the default, because the first cell replaces the starting value.
TEST(SheetLayout, RowsAreAsTallAsTheirLargestFont) {
    Sheet sheet;
    sheet.setFontSize(Range::row(2), 20);
    sheet.setFontSize(Range::cell(3, 1), 9);
    sheet.putText(3, 1, "小");
    sheet.putText(4, 1, "b");
    sheet.setFontSize(Range::cell(4, 2), 16);
    SheetLayout layout(sheet, kXls);
    std::vector<Row> rows = allRows(layout);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].row, 2);
    EXPECT_TRUE(rows[0].cells.empty()) << "a formatted row without cells";
    EXPECT_EQ(rows[0].tallestFont, 20);
    EXPECT_EQ(rows[1].tallestFont, 9);
    // Column 2 of row 4 holds no value but needs a blank for its size 16, which makes the row 16
    // tall.
    expectCells(rows[2], {{1, CellType::Text, kDefaultLook}, {2, CellType::Blank, rows[2].cells[1].look}});
    EXPECT_EQ(rows[2].tallestFont, 16);
}

// The same settings in two grids: a setting that reaches a grid's last row or column formats whole
// columns or rows of that grid, and is one on cells in a larger grid.
TEST(SheetLayout, WholeRowsAndColumnsAreThoseOfTheGrid) {
    Sheet sheet;
    sheet.setBorders(Range::cells(1, 3, 40, 3));
    sheet.setFontName(Range::cells(5, 1, 5, 10), "黑体");
    sheet.putText(1, 1, "a");

    // In the 40-by-10 grid the borders reach row 40 and become column 3's format, and the font
    // reaches column 10 and becomes row 5's. In row 5, column 3 resolves to the font plus borders,
    // unlike the row's format, so it alone needs a blank.
    SheetLayout small(sheet, Grid{40, 10});
    std::vector<Row> rows = allRows(small);
    ASSERT_EQ(small.columns().size(), 1u);
    EXPECT_EQ(small.columns()[0].first, 3);
    EXPECT_EQ(small.columns()[0].last, 3);
    ASSERT_TRUE(small.columns()[0].look.has_value());
    EXPECT_TRUE(small.looks()[*small.columns()[0].look].borders);
    ASSERT_EQ(rows.size(), 2u);
    expectCells(rows[0], {{1, CellType::Text, kDefaultLook}});
    EXPECT_EQ(rows[1].row, 5);
    ASSERT_TRUE(rows[1].look.has_value());
    EXPECT_EQ(small.looks()[*rows[1].look], look(1, false, HorizontalAlignment::General, VerticalAlignment::Bottom));
    ASSERT_EQ(rows[1].cells.size(), 1u) << "only the column with its own format needs a blank";
    EXPECT_EQ(rows[1].cells[0].column, 3);

    // In the larger grid both are cell settings: every bordered row needs a blank in column 3, row
    // 5 needs blanks in all ten columns, and row 1 has its text plus the blank.
    SheetLayout large(sheet, kXls);
    rows = allRows(large);
    EXPECT_TRUE(large.columns().empty());
    ASSERT_EQ(rows.size(), 40u);
    for (const Row& row : rows) {
        EXPECT_EQ(row.look, std::nullopt);
        EXPECT_EQ(row.cells.size(), row.row == 5 ? 10u : row.row == 1 ? 2u : 1u) << row.row;
    }
}

// Columns 1 and 2 share a width, 3 and 4 a format but not a width, and 5 has neither and is left
// out. Column 6's format resolves to the default look yet still forms a run, and a width of 0 is
// kept as a set width.
TEST(SheetLayout, ColumnsWithEqualSettingsMakeOneRun) {
    Sheet sheet;
    sheet.setColumnWidth(1, 6);
    sheet.setColumnWidth(2, 6);
    sheet.setColumnWidth(3, 10);
    sheet.setVerticalAlignment(Range::column(3), kMiddle);
    sheet.setVerticalAlignment(Range::column(4), kMiddle);
    sheet.setFontSize(Range::column(6), kDefaultFontSize); // a format that looks like none
    sheet.setColumnWidth(7, 0);
    SheetLayout layout(sheet, kXls);
    const std::vector<ColumnRun>& runs = layout.columns();
    ASSERT_EQ(runs.size(), 5u);
    auto expectRun = [](const ColumnRun& run, int first, int last, std::optional<int> width,
                        std::optional<std::uint32_t> look) {
        EXPECT_EQ(run.first, first);
        EXPECT_EQ(run.last, last);
        EXPECT_EQ(run.width, width) << first;
        EXPECT_EQ(run.look, look) << first;
    };
    expectRun(runs[0], 1, 2, 6, std::nullopt);
    expectRun(runs[1], 3, 3, 10, 1u);
    expectRun(runs[2], 4, 4, std::nullopt, 1u);
    expectRun(runs[3], 6, 6, std::nullopt, kDefaultLook);
    expectRun(runs[4], 7, 7, 0, std::nullopt);
    EXPECT_EQ(layout.looks()[1], look(0, false, HorizontalAlignment::General, kMiddle));
}

// The rows come from the replaced merge (10); whole column 5 counts only its first row and whole
// row 7 only its first column, so the columns come from the width of column 9.
TEST(SheetLayout, ExtentSelectionAndTexts) {
    Sheet sheet;
    sheet.setBorders(Range::column(5));
    sheet.setBorders(Range::row(7));
    sheet.merge(Range::cells(1, 1, 10, 1));
    sheet.merge(Range::cells(1, 1, 2, 2)); // replaces the merge above, whose rows still count
    sheet.setColumnWidth(9, 3);
    sheet.putText(3, 3, "同");
    sheet.putText(4, 4, "同");
    sheet.select(Range::cells(70000, 300, 2, 2));
    Extent extent = sheetExtent(sheet, kXls);
    EXPECT_EQ(extent.rows, 10);
    EXPECT_EQ(extent.columns, 9);

    SheetLayout layout(sheet, kXls);
    // Each corner of the selection is clamped into the grid: 70000 becomes 65536 and 300 becomes
    // 256.
    EXPECT_EQ(layout.selection(), Range::cells(2, 2, 65536, 256));
    EXPECT_EQ(layout.merges(), std::vector<Range>{Range::cells(1, 1, 2, 2)});
    std::vector<Row> rows = allRows(layout);
    std::vector<std::uint32_t> texts;
    for (const Row& row : rows) {
        for (const Cell& cell : row.cells) {
            if (cell.type == CellType::Text) {
                texts.push_back(cell.text);
            }
        }
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], texts[1]) << "equal texts have one index";
    EXPECT_EQ(layout.text(texts[0]), "同");
    EXPECT_LT(texts[0], layout.textCount());

    Sheet beyond;
    beyond.putText(65537, 1, "x");
    // The extent is not limited by the grid, so a row past it can be detected; the layout then
    // throws for that grid but accepts one large enough.
    EXPECT_EQ(sheetExtent(beyond, kXls).rows, 65537);
    EXPECT_THROW((SheetLayout{beyond, kXls}), std::logic_error);
    EXPECT_NO_THROW((SheetLayout{beyond, Grid{kSheetMaxRows, kSheetMaxColumns}}));
}

// A sheet without a page setup has none in its layout. Title rows are clamped to 0 to the grid's
// rows: 70000 is kept as 65536 and -2 as 0, while every other field of the setup is passed through
// unchanged.
TEST(SheetLayout, ThePageSetupWithItsTitleRowsWithinTheGrid) {
    Sheet sheet;
    sheet.putText(1, 1, "a");
    EXPECT_EQ(SheetLayout(sheet, kXls).pageSetup(), std::nullopt);
    PageSetup page;
    page.orientation = Orientation::Landscape;
    page.fitToWidth = true;
    page.centredHorizontally = true;
    page.footer = "&C第 &P 页";
    page.leftMargin = 0.25;
    const std::pair<int, int> titleRows[] = {{0, 0}, {3, 3}, {65536, 65536}, {70000, 65536}, {-2, 0}};
    for (const auto& [given, kept] : titleRows) {
        SCOPED_TRACE(given);
        page.titleRows = given;
        sheet.setPageSetup(page);
        SheetLayout layout(sheet, kXls);
        ASSERT_TRUE(layout.pageSetup().has_value());
        PageSetup expected = page;
        expected.titleRows = kept;
        EXPECT_EQ(*layout.pageSetup(), expected);
    }
}

} // namespace
} // namespace spreadsheet::layout
