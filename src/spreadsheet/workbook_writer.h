#pragma once

#include "sheet.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The BIFF8 form of a Sheet.
namespace spreadsheet::detail {

// The rows and columns the sheet reaches with its values, merges, settings and column widths;
// saving refuses a sheet beyond kMaxRows or kMaxColumns.
struct Extent {
    int rows = 0;
    int columns = 0;
};
Extent sheetExtent(const Sheet& sheet);

// A cell whose text is longer than kMaxCellTextLength UTF-16 units: 1-based row and column, and the
// text's length in units.
struct LongText {
    int row = 0;
    int column = 0;
    std::size_t units = 0;
};
// The first such cell in row-major order, if any; saving refuses the sheet then.
std::optional<LongText> firstTooLongText(const Sheet& sheet);

// The workbook stream (globals and the one worksheet) of a sheet within the limits. Throws
// biff::FieldOverflow for content that a field of the format cannot hold.
std::string workbookStream(const Sheet& sheet);

// COLINFO's width, in 1/256 of a character, for a width of `characters`: as Excel stores it, the
// characters of the default font's digit width (8 pixels for 宋体 12) plus 5 pixels of padding.
std::uint16_t columnWidthUnits(int characters);

// Row height in twips for text of `points` in a row of automatic height.
std::uint16_t rowHeightTwips(int points);

} // namespace spreadsheet::detail
