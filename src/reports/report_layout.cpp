/*
 * Holds the formatting steps the report writers share: the merged title row, merged blocks,
 * centred evaluation columns of width 6, the bordered grid in size 9, and the A4 page setup.
 * reportPageSetup sums each column's printed width from the widths set on the sheet, or the
 * default, to choose the orientation, so it should run after the columns are sized.
 */
#include "report_layout.h"

#include "common/messages.h"

namespace reports {

using spreadsheet::HorizontalAlignment;
using spreadsheet::Range;
using spreadsheet::VerticalAlignment;

namespace {

constexpr const char* kTitleFont = "黑体";
constexpr int kTitleFontSize = 12;
constexpr int kGridFontSize = 9;
constexpr int kEvaluationColumnWidth = 6;

// A4's width in inches, and the margins of a report: modest, so that the figures stay large.
constexpr double kA4Width = 210 / 25.4;
// Margins are in inches; the two side margins leave 8.27 - 2 x 0.5 = 7.27 inches of A4 width for
// the columns.
constexpr double kSideMargin = 0.5;
constexpr double kTopMargin = 0.75;
constexpr double kBottomMargin = 0.75;
constexpr double kHeaderFooterMargin = 0.3;

// A column's printed width in inches at 100 %: as wide as `characters` digits of the default font
// (8 pixels each at 96 pixels per inch) plus 5 pixels of padding, as spreadsheet programs show it.
double printedWidth(int characters) {
    // Whole characters times 8, plus 5, over 96: a width of 6 gives 53 / 96 ≈ 0.552 inches.
    return (characters * 8 + 5) / 96.0;
}

} // namespace

void putTitleRow(spreadsheet::Sheet& sheet, int lastColumn, const std::string& title) {
    sheet.setHorizontalAlignment(Range::row(1), HorizontalAlignment::Center);
    const Range titleCells = Range::cells(1, 1, 1, lastColumn);
    sheet.setFontName(titleCells, kTitleFont);
    sheet.setFontSize(titleCells, kTitleFontSize);
    sheet.merge(titleCells);
    sheet.putText(1, 1, title);
}

void putMergedBlock(spreadsheet::Sheet& sheet, const Range& block, std::optional<std::string> text) {
    if (block.firstRow != block.lastRow || block.firstColumn != block.lastColumn) {
        sheet.merge(block);
    }
    if (text) {
        sheet.putText(block.firstRow, block.firstColumn, std::move(*text));
    }
}

void setUpEvaluationColumns(spreadsheet::Sheet& sheet, int lastColumn) {
    sheet.setHorizontalAlignment(Range::row(2), HorizontalAlignment::Center);
    for (int column = 1; column <= lastColumn; ++column) {
        sheet.setColumnWidth(column, kEvaluationColumnWidth);
        sheet.setVerticalAlignment(Range::column(column), VerticalAlignment::Center);
        sheet.setHorizontalAlignment(Range::column(column), HorizontalAlignment::Center);
    }
}

spreadsheet::PageSetup reportPageSetup(const spreadsheet::Sheet& sheet, int lastColumn,
                                       spreadsheet::Orientation orientation, int titleRows) {
    spreadsheet::PageSetup setup;
    double width = 0;
    for (int column = 1; column <= lastColumn; ++column) {
        // A column with no width set is measured at the sheet's default width.
        width += printedWidth(sheet.columnWidth(column).value_or(spreadsheet::kDefaultColumnWidth));
    }
    // For example, 14 columns of width 6 sum to about 7.73 inches, more than the 7.27 inches the
    // margins leave, so a portrait report turns landscape. With lastColumn 0 the width is 0, so
    // the report stays portrait.
    const bool fitsPortrait = width <= kA4Width - 2 * kSideMargin;
    // Only portrait can switch; a report asked for in landscape keeps it even when narrow.
    setup.orientation = orientation == spreadsheet::Orientation::Portrait && !fitsPortrait
                            ? spreadsheet::Orientation::Landscape
                            : orientation;
    setup.fitToWidth = true;
    setup.titleRows = titleRows;
    setup.centredHorizontally = true;
    setup.footer = messages::kReportFooter;
    setup.leftMargin = kSideMargin;
    setup.rightMargin = kSideMargin;
    setup.topMargin = kTopMargin;
    setup.bottomMargin = kBottomMargin;
    setup.headerMargin = kHeaderFooterMargin;
    setup.footerMargin = kHeaderFooterMargin;
    return setup;
}

void drawGrid(spreadsheet::Sheet& sheet, int lastRow, int lastColumn) {
    // The grid starts at row 2, so the title row gets neither borders nor size 9 and keeps its
    // size 12.
    const Range grid = Range::cells(2, 1, lastRow, lastColumn);
    sheet.setBorders(grid);
    sheet.setFontSize(grid, kGridFontSize);
}

} // namespace reports
