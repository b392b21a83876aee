#pragma once

#include <string>
#include <vector>

// Saving a sheet as a workbook file, whatever the format: the one entry that the reports and tools
// use. The path's extension chooses the format: ".xlsx" (in any letter case) an Excel workbook,
// written by xlsx::saveWorkbook (xlsx_writer.h); any other an Excel 97-2003 workbook, written by
// biff8::saveWorkbook (biff8_writer.h), as is a path without an extension, which gets ".xls". The
// writers' headers state their contracts.
namespace spreadsheet {

class Sheet;

enum class WorkbookFormat { Xls, Xlsx };

// The format saveWorkbook writes for `path`.
WorkbookFormat workbookFormat(const std::string& path);

// The sheet as a workbook of the path's format, replacing the file atomically; returns the path
// written.
std::string saveWorkbook(const Sheet& sheet, const std::string& path);

// The sheets, in tab order, as one workbook of the path's format, replacing the file atomically; the
// first sheet is the active one. The contracts are the one-sheet saveWorkbook's, over all sheets:
// a sheet beyond a limit of the format is refused before anything is written, naming the first
// such sheet (and the cell, for a text too long). Names must differ as spreadsheet programs compare
// them (ignoring letter case); equal names, no sheet or a null sheet throw std::invalid_argument.
// Returns the path written.
std::string saveWorkbook(const std::vector<const Sheet*>& sheets, const std::string& path);

// The file saveWorkbook writes for `path`: the path itself, or with ".xls" when it has no extension.
std::string workbookFileName(const std::string& path);

} // namespace spreadsheet
