#pragma once

#include <string>

// Saving a sheet as a workbook file, whatever the format: the one entry that the reports and tools
// use. Today every workbook is an Excel 97-2003 workbook, written by biff8::saveWorkbook and named by
// biff8::workbookFileName (biff8_writer.h, which states the contract); a second format is chosen here.
namespace spreadsheet {

class Sheet;

// biff8::saveWorkbook: the sheet as an .xls workbook, replacing the file atomically; returns the
// path written.
std::string saveWorkbook(const Sheet& sheet, const std::string& path);

// biff8::workbookFileName: the path itself, or with ".xls" when it has no extension.
std::string workbookFileName(const std::string& path);

} // namespace spreadsheet
