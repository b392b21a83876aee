#pragma once

#include <string>
#include <string_view>

namespace spreadsheet::detail {
class CellStore;
}

// Reading Excel 97-2003 workbooks: BIFF8 and BIFF5/7, in an OLE2 compound file or as a bare
// workbook stream.
namespace spreadsheet::biff {

// BIFF sheets have columns 0 to 255; a cell record naming a further column is ignored.
inline constexpr int kReadColumns = 256;

// Reads the cells of the first worksheet (in tab order; chart sheets do not count) and its name into
// `store`, and finishes it. `bytes` are an .xls file's or a bare BIFF5/7/8 workbook stream. Throws
// common::Refusal with a text naming `name` for bytes that are no Excel 97-2003 workbook (an .xlsx,
// a CSV, nothing), a password-protected workbook, a BIFF2-4 file, a truncated or corrupted file and
// a workbook without a worksheet.
void readWorkbook(std::string_view bytes, const std::string& name, detail::CellStore& store);

} // namespace spreadsheet::biff
