#pragma once

#include "sheet.h"

#include <cstdint>
#include <string>
#include <vector>

// Excel 97-2003 workbooks (.xls): a sheet's layout (sheet_layout.h) encoded as the BIFF8 records of
// one worksheet, in an OLE2 compound file.
namespace spreadsheet::biff8 {

// The rows and columns of a BIFF8 worksheet.
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;
// The longest text a cell holds, in UTF-16 code units as spreadsheet programs count them (a
// character beyond U+FFFF counts twice); they hold no longer text in a cell.
inline constexpr int kMaxCellTextLength = 32767;
// The extension of the format's files.
inline constexpr const char* kFileExtension = ".xls";

// Saves the sheet as an Excel 97-2003 workbook. A path without any extension gets ".xls". The file
// is written beside the target under a temporary name and renamed over it, so a failure leaves an
// older file of that name intact and no partial file. Throws common::Refusal when the sheet exceeds
// kMaxRows or kMaxColumns or a cell's text exceeds kMaxCellTextLength (naming the first such cell),
// before anything is written, and common::Failure when the file cannot be written: an older file
// of that name is read-only, the content exceeds another limit of the format (among them a page
// setup's footer of more than 255 UTF-16 units, or a margin outside 0 to 49 inches), or a file
// operation fails. Both texts name the file. Returns the path written.
//
// A sheet with a page setup prints as it says, on A4 paper; its title rows become the sheet's
// print titles. A sheet without one is written with no page setup at all. Charts are left out: the
// format's charts are not written.
std::string saveWorkbook(const Sheet& sheet, const std::string& path);

// The sheets as one workbook, in tab order, as saveWorkbook does one sheet (a workbook of one sheet
// is the same file). The first sheet's tab is the selected and shown one. The globals hold what the
// sheets share: one table of fonts, number formats and XF records, one shared string table, and the
// print titles of each sheet that has them. A refusal names the first sheet beyond a limit (for a
// workbook of several). Throws std::invalid_argument for what layout::checkWorkbookSheets refuses
// (no sheet, a null one, names equal but for letter case).
std::string saveWorkbook(const std::vector<const Sheet*>& sheets, const std::string& path);

// The file saveWorkbook writes for `path`: the path itself, or with ".xls" when it has no extension.
std::string workbookFileName(const std::string& path);

// The workbook stream (globals and the one worksheet) of a sheet within kMaxRows x kMaxColumns.
// Throws biff::FieldOverflow for content that a field of the format cannot hold.
std::string workbookStream(const Sheet& sheet);
// The same of several sheets (at least one), each within kMaxRows x kMaxColumns: the globals, then
// the worksheets in tab order.
std::string workbookStream(const std::vector<const Sheet*>& sheets);

// COLINFO's width, in 1/256 of a character, for a width of `characters`: as Excel stores it, the
// characters of the default font's digit width (8 pixels for 宋体 12) plus 5 pixels of padding.
std::uint16_t columnWidthUnits(int characters);

// Row height in twips for text of `points` in a row of automatic height.
std::uint16_t rowHeightTwips(int points);

} // namespace spreadsheet::biff8
