#pragma once

#include "sheet.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The form of a Sheet that a workbook writer encodes, whatever the format: the look each cell ends
// up with, which cells need a record, the formats of whole rows and columns, the column widths, the
// merges, the selection and the name. It follows how spreadsheet programs show a stored sheet: a
// cell without a record shows its row's format when the row has one, or else its column's; so an
// empty cell needs a record of its own (a blank) exactly where its resolved look differs from
// that, and every cell with a value needs one. How the sheet prints comes with it.
//
// The distinct looks are listed once, and cells, rows and columns name theirs by index. A writer
// takes the columns, then the rows one at a time (nextRow), and the complete list of looks once the
// last row is taken: it can write the records of the cells as it goes and its table of formats at
// the end.
namespace spreadsheet::layout {

// The rows and columns a format holds. A setting reaching its last row covers whole columns and
// becomes the columns' format; one reaching its last column (and not its last row) covers whole
// rows and becomes the rows' format; any other is a setting of the cells of its range.
struct Grid {
    int rows = 0;
    int columns = 0;
};

// The resolved look of a cell, or the format of a row or a column.
struct Look {
    std::uint32_t fontName = 0;      // index into SheetLayout::fontNames(); 0 is kDefaultFontName
    int fontSize = kDefaultFontSize; // points
    bool borders = false;            // a continuous thin line on all four edges
    HorizontalAlignment horizontal = HorizontalAlignment::General;
    VerticalAlignment vertical = VerticalAlignment::Bottom;
    NumberFormat numberFormat = NumberFormat::General;
    bool operator==(const Look&) const = default;
};

// The index of the default look (Look{}), first in SheetLayout::looks().
inline constexpr std::uint32_t kDefaultLook = 0;

enum class CellType : std::uint8_t { Number, Text, Blank };

// A cell that needs a record.
struct Cell {
    double number = 0; // of a Number cell, as the sheet stores it
    int column = 0;    // 1-based
    std::uint32_t look = kDefaultLook;
    std::uint32_t text = 0;          // of a Text cell: its index for SheetLayout::text()
    CellType type = CellType::Blank; // Number and Text cells have the look of their value's number format
};

// A row that needs a record: one with cells that do, or with a format of its own.
struct Row {
    int row = 0;                       // 1-based
    std::optional<std::uint32_t> look; // the row's own format (from settings on whole rows)
    // The largest font size (points) of its cells; without cells, that of its format or the
    // default. A row of automatic height is as tall as this font needs.
    int tallestFont = kDefaultFontSize;
    std::vector<Cell> cells; // in column order
};

// Neighbouring columns with the same width and format; only columns with either are listed.
struct ColumnRun {
    int first = 0; // 1-based, both included
    int last = 0;
    std::optional<int> width;          // characters of the default font, when set
    std::optional<std::uint32_t> look; // the columns' own format (from settings on whole columns)
};

// The rows and columns a sheet reaches in a grid: the last row and column holding a value, a merge,
// a setting (whole columns count their first row, whole rows their first column) or a width.
struct Extent {
    int rows = 0;
    int columns = 0;
};
Extent sheetExtent(const Sheet& sheet, Grid grid);

// A cell whose text is longer than a limit: 1-based row and column, and the text's length in UTF-16
// code units.
struct LongText {
    int row = 0;
    int column = 0;
    std::size_t units = 0;
};
// The first cell in row-major order whose text is longer than `maxUnits` UTF-16 code units, as
// spreadsheet programs count them (a character beyond U+FFFF counts twice), if any. Both writers
// refuse such a sheet before writing.
std::optional<LongText> firstTooLongText(const Sheet& sheet, std::size_t maxUnits);

// Checks the sheets of one workbook: at least one, none null, and names that differ as spreadsheet
// programs compare them, ignoring letter case (of the Latin, Greek and Cyrillic letters and of the
// full-width Latin ones). Throws std::invalid_argument otherwise.
void checkWorkbookSheets(const std::vector<const Sheet*>& sheets);

class SheetLayout {
public:
    // The layout of a sheet whose extent lies within the grid (std::logic_error otherwise: the
    // writer refuses such a sheet first). The sheet must outlive the layout and stay unchanged.
    SheetLayout(const Sheet& sheet, Grid grid);
    SheetLayout(const SheetLayout&) = delete;
    SheetLayout& operator=(const SheetLayout&) = delete;
    ~SheetLayout();

    const std::string& name() const;
    // Every font name the sheet's settings have named, the default first; looks index into it.
    const std::vector<std::string>& fontNames() const;
    // The columns with a width or a format of their own, in column order.
    const std::vector<ColumnRun>& columns() const;
    // The merged ranges, never overlapping, within the grid.
    const std::vector<Range>& merges() const;
    // The selection, moved into the grid.
    Range selection() const;
    // How the sheet prints, if it has a page setup: the sheet's, its title rows kept within the grid
    // (0 to the grid's rows).
    const std::optional<PageSetup>& pageSetup() const;
    // The last row and column whose cells nextRow goes through: no record lies beyond them.
    int lastRow() const;
    int lastColumn() const;

    // Fills `row` with the next row that needs a record, in row order; false after the last.
    bool nextRow(Row& row);

    // The distinct looks, kDefaultLook first and the others in the order the columns, then the rows
    // and their cells first need them. Grows while the rows are taken; complete once nextRow has
    // returned false.
    const std::vector<Look>& looks() const;
    // The text of a Text cell. Equal texts have one index; indices are below textCount().
    std::string_view text(std::uint32_t index) const;
    std::size_t textCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace spreadsheet::layout
