#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace spreadsheet::detail {
class CellStore;
}

// Reading Office Open XML workbooks (.xlsx, .xlsm; transitional and strict): the first worksheet in
// the workbook's sheet order (chart sheets and macro sheets do not count), streamed: the sheet part
// is inflated with libzip piece by piece and each piece is handed to expat as it comes, so neither
// the whole XML nor a tree of it is ever held.
namespace spreadsheet::xlsx {

// True when the bytes begin as a zip archive does.
bool hasZipSignature(std::string_view bytes);

// What a package may hold before it is refused as too large: a part that inflates beyond
// `partBytes`, a sheet beyond `rows` rows or `columns` columns (1-based, as a reference counts).
struct Limits {
    std::uint64_t partBytes = std::uint64_t{1} << 30;
    std::uint32_t rows = 1048576;
    std::uint32_t columns = 16384;
};

// Reads the first worksheet of the package in `bytes` (the whole file) into `store`, which it
// finishes. Throws common::Refusal, with a text naming `name` and the reason, for a zip that holds
// no workbook (messages::workbookNotExcel97), an .xlsb (workbookIsXlsb), an .ods (workbookIsOds), a
// workbook without a worksheet, a damaged or truncated zip or part (workbookCorrupt), and a part or
// sheet beyond the limits (workbookTooLarge).
void readWorkbook(std::string_view bytes, const std::string& name, detail::CellStore& store,
                  const Limits& limits = Limits());

} // namespace spreadsheet::xlsx
