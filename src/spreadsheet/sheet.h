#pragma once

#include "workbook_file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The in-memory workbook of one sheet that the reports write and saveWorkbook stores. Its
// formatting follows the spreadsheet's own rules, so that a sequence of calls gives the look it
// would give in a spreadsheet program:
// - a setting on a range applies to every cell of the range, including cells put later; a setting
//   on a whole row or column also covers the cells put there later;
// - a later setting of one property leaves the other properties of the cells alone (a cell of row 1
//   keeps 黑体 12 when its column is centred afterwards);
// - for one property, the latest setting covering a cell wins.
// Rows and columns are 1-based; an index below 1 throws std::out_of_range. Ranges may name their
// corners in either order. The sheet addresses kSheetMaxRows x kSheetMaxColumns cells; cells and
// settings beyond are kept too, so that saving refuses them. Each workbook format has limits of its
// own, and its writer refuses a sheet beyond them (biff8::kMaxRows x biff8::kMaxColumns for .xls).
namespace spreadsheet {

// The rows and columns of a sheet: those of the largest workbook format spreadsheet programs read
// (.xlsx).
inline constexpr int kSheetMaxRows = 1048576;
inline constexpr int kSheetMaxColumns = 16384;

// A rectangle of cells, both corners included. Whole rows span columns 1 to kSheetMaxColumns,
// whole columns rows 1 to kSheetMaxRows.
struct Range {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;

    static Range cell(int row, int column) { return {row, column, row, column}; }
    static Range cells(int firstRow, int firstColumn, int lastRow, int lastColumn) {
        return {firstRow, firstColumn, lastRow, lastColumn};
    }
    static Range row(int row) { return {row, 1, row, kSheetMaxColumns}; }
    static Range column(int column) { return {1, column, kSheetMaxRows, column}; }

    bool contains(int row, int column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool operator==(const Range&) const = default;
};

enum class HorizontalAlignment { General, Center };
enum class VerticalAlignment { Bottom, Center };
// "General", "0" (a whole number), "0.0" (one decimal place) and "0.00" (two decimal places).
enum class NumberFormat { General, Whole, OneDecimal, TwoDecimals };

enum class CellKind { Empty, Number, Text };

struct CellValue {
    CellKind kind = CellKind::Empty;
    double number = 0;
    std::string text;
    NumberFormat format = NumberFormat::General;
};

// The resolved look of one cell.
struct CellFormat {
    std::string fontName; // the default face is 宋体
    int fontSize = 12;    // points
    bool borders = false; // continuous thin line on all four edges
    HorizontalAlignment horizontal = HorizontalAlignment::General;
    VerticalAlignment vertical = VerticalAlignment::Bottom;
    bool operator==(const CellFormat&) const = default;
};

enum class Orientation { Portrait, Landscape };

// How the sheet prints. A sheet without one prints with the reader's defaults, and its workbook
// holds no page setup at all.
struct PageSetup {
    // The paper is A4.
    Orientation orientation = Orientation::Portrait;
    // Scaled to fit one page wide, as many pages tall as it takes; else printed at 100 %.
    bool fitToWidth = false;
    // Rows repeated at the top of every printed page (print titles): 1 to titleRows; 0 for none.
    int titleRows = 0;
    bool centredHorizontally = false;
    // The footer in the spreadsheet's header and footer codes ("&C第 &P 页，共 &N 页": centred,
    // page number and page count); empty for none.
    std::string footer;
    // Margins in inches.
    double leftMargin = 0.7;
    double rightMargin = 0.7;
    double topMargin = 0.75;
    double bottomMargin = 0.75;
    double headerMargin = 0.3;
    double footerMargin = 0.3;

    bool operator==(const PageSetup&) const = default;
};

// A series of a chart: its legend text and the cells of the same sheet that hold its category labels
// and its numbers (each one row or one column of cells).
struct ChartSeries {
    std::string name;
    Range categories;
    Range values;
    bool operator==(const ChartSeries&) const = default;
};

// A clustered column chart placed over the sheet with its top-left corner at (row, column). Only
// the .xlsx holds charts; the .xls of a sheet with charts has its cells without them.
struct Chart {
    std::string title;             // above the chart
    std::string categoryAxisTitle; // under the horizontal axis
    std::string valueAxisTitle;    // beside the vertical axis
    std::vector<ChartSeries> series;
    int row = 1; // top-left cell
    int column = 1;
    int widthPixels = 480;
    int heightPixels = 288;
    bool operator==(const Chart&) const = default;
};

inline constexpr const char* kDefaultFontName = "宋体";
inline constexpr int kDefaultFontSize = 12;
// The width of a column whose width is not set, in characters of the default font.
inline constexpr int kDefaultColumnWidth = 8;

class Sheet {
public:
    Sheet();
    Sheet(Sheet&&) noexcept;
    Sheet& operator=(Sheet&&) noexcept;
    ~Sheet();

    // The tab's name. Names longer than 31 characters are shortened to 31 and the characters a
    // sheet name may not hold ( : \ / ? * [ ], and an apostrophe at its start or end) are replaced
    // by "_"; an empty name becomes "Sheet1".
    void setName(std::string_view name);
    const std::string& name() const;

    // Cell puts, one cell each; a put replaces the cell's value and keeps its formatting.
    // Text exactly as given; the empty text empties the cell, as in a spreadsheet.
    void putText(int row, int column, std::string text);
    // Text entered as into a spreadsheet cell: a leading apostrophe marks it as text and is not
    // stored ("'010201001" stores the text 010201001); other text is stored as given.
    void putEntry(int row, int column, std::string_view text);
    // A number with its number format. Under "0", "0.0" and "0.00" the stored value is the rounded one
    // (common::roundFixed: 74.15 is stored as 74.2 under "0.0"), so that the cell shows exactly the formatted
    // text; under General it is the value at 15 significant digits (common::roundGeneral). A
    // value that is no finite number is stored as the text "#NUM!".
    void putNumber(int row, int column, double value, NumberFormat format = NumberFormat::General);
    // A code read as a number: a number in General format when it is all ASCII digits ("05" is the
    // number 5), otherwise the text as given.
    void putCode(int row, int column, std::string_view code);

    // Merges the range into one cell. Earlier merged ranges that overlap it are replaced by it, and
    // merging the same range again changes nothing, so the merges never overlap. A range of a
    // single cell is no merge and changes nothing. The cells keep their values.
    void merge(const Range& range);
    void setFontName(const Range& range, std::string_view name);
    // Sizes are kept within 1 to 409 points, the range of the format.
    void setFontSize(const Range& range, int points);
    // Continuous thin borders on every edge of every cell of the range.
    void setBorders(const Range& range);
    void setHorizontalAlignment(const Range& range, HorizontalAlignment alignment);
    void setVerticalAlignment(const Range& range, VerticalAlignment alignment);
    // Width of a column in characters of the default font (0 to 255).
    void setColumnWidth(int column, int characters);
    // The selection the workbook is saved with (A1 unless set).
    void select(const Range& range);
    // How the sheet prints (none unless set).
    void setPageSetup(const PageSetup& setup);
    // Adds a chart over the sheet; charts are kept in the order added. The charts come from the
    // reports, never from the user, so a chart the workbook cannot hold is a programming error and
    // throws std::invalid_argument: no series, a series whose categories or values are not one row
    // or one column of cells within kSheetMaxRows x kSheetMaxColumns, a top-left cell outside them,
    // a width or height below 1 pixel, or a title, axis title or series name beginning with "="
    // (which the .xlsx would take for a formula). Ranges may name their corners in either order;
    // the chart keeps them with the top-left corner first.
    void addChart(Chart chart);

    // Reading the model back.
    CellValue value(int row, int column) const;
    CellFormat format(int row, int column) const;
    const std::vector<Range>& merges() const;
    std::optional<int> columnWidth(int column) const;
    const Range& selection() const;
    const std::optional<PageSetup>& pageSetup() const;
    const std::vector<Chart>& charts() const;
    // The last row and column holding a value, a merge or a setting on a range that is not whole
    // rows or whole columns; 0 when there is none.
    int lastRow() const;
    int lastColumn() const;

private:
    friend class SheetAccess; // the writer's view of the storage
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace spreadsheet
