#pragma once

#include "common/platform.h"
#include "sheet.h"

#include <string>
#include <vector>

// Excel workbooks (.xlsx): a sheet's layout (sheet_layout.h) written with libxlsxwriter as one
// worksheet, looking as the same sheet does in an .xls (biff8_writer.h): the same cells, number
// formats, fonts, borders, alignments, merges, column widths, row heights, selection and name, and
// the page setup when the sheet has one.
namespace spreadsheet::xlsx {

// The rows and columns of an .xlsx worksheet: those of the sheet model.
inline constexpr int kMaxRows = kSheetMaxRows;
inline constexpr int kMaxColumns = kSheetMaxColumns;
// The longest text a cell holds, in UTF-16 code units as spreadsheet programs count them (a
// character beyond U+FFFF counts twice).
inline constexpr int kMaxCellTextLength = 32767;
// The longest font name, in UTF-16 code units, as the .xls's: a longer one is cut to it.
inline constexpr int kMaxFontNameLength = 31;
// The extension of the format's files.
inline constexpr const char* kFileExtension = ".xlsx";

// Saves the sheet as an Excel workbook. A path without any extension gets ".xlsx". The file is
// written beside the target under a temporary name of ASCII characters and renamed over it, so a
// failure leaves an older file of that name intact and no partial file. Throws common::Refusal when
// the sheet exceeds kMaxRows or kMaxColumns or a cell's text exceeds kMaxCellTextLength (naming the
// first such cell), before anything is written, and common::Failure when the file cannot be
// written: an older file of that name is read-only, the content exceeds a limit that the .xls has
// too (messages::kXlsxFormatLimitExceeded: a page setup's footer of more than 255 UTF-16 units, or
// a margin outside 0 to 49 inches), the folder's name has
// no spelling in the system's code page (Windows, messages::kFolderNameUnsupported), or a file
// operation fails. Both texts name the file. Returns the path written. `operations` are the system
// calls of the replacement, for tests that make a step fail.
//
// A sheet with a page setup prints as it says, on A4 paper, its title rows repeated on every page; a
// sheet without one is written with the default page margins and nothing else of a page setup.
//
// The sheet's charts are written as clustered column charts over the worksheet, their series
// referring to the worksheet's cells.
std::string
saveWorkbook(const Sheet& sheet, const std::string& path,
             const common::platform::FileOperations& operations = common::platform::FileOperations::system());

// The sheets as one workbook, one worksheet each in tab order, as saveWorkbook does one sheet (a
// workbook of one sheet is the same file); the first worksheet is the active and selected one. A
// refusal names the first sheet beyond a limit (for a workbook of several). Throws
// std::invalid_argument for what layout::checkWorkbookSheets refuses (no sheet, a null one, names
// equal but for letter case).
std::string
saveWorkbook(const std::vector<const Sheet*>& sheets, const std::string& path,
             const common::platform::FileOperations& operations = common::platform::FileOperations::system());

// The file saveWorkbook writes for `path`: the path itself, or with ".xlsx" when it has no extension.
std::string workbookFileName(const std::string& path);

// The width libxlsxwriter is given for a column of `characters` (1 to 255) characters of the
// default font, so that Excel shows it as wide as the .xls does (biff8::columnWidthUnits): 8 pixels
// a character and 5 of padding. libxlsxwriter stores the width it is given in sevenths of a
// character of Calibri 11 (w >= 1: (round(7 w) + 5) / 7; below 1: round(12 w) / 7, cut to 1/256),
// and Excel shows a stored width W as round(8 W) pixels with a default font of 8-pixel digits (宋体
// 12): the stored (7 c + 4) / 7 shows as 8 c + 5 pixels.
double libraryColumnWidth(int characters);

// Row height in points for text of `points` in a row of automatic height, as the .xls has it
// (biff8::rowHeightTwips / 20).
double rowHeightPoints(int points);

} // namespace spreadsheet::xlsx
