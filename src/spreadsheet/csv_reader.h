#pragma once

#include <string>
#include <string_view>

namespace spreadsheet::detail {
class CellStore;
}

// Reading comma-separated text (.csv) as a worksheet: UTF-8 with or without a byte-order mark, or GBK
// when the bytes are no valid UTF-8; comma-separated, or tab-separated when the first line holds a
// tab and no comma; fields quoted as RFC 4180 quotes them (a quoted field may hold separators, line
// breaks and doubled quotes). Every field is a Text cell, so exam numbers keep their leading zeros.
namespace spreadsheet::csv {

// True when `name` ends in ".csv" (any letter case): the files read as comma-separated text.
bool hasCsvExtension(std::string_view name);

// Reads the text in `bytes` into `store` (the sheet named after nothing: an empty name), which it
// finishes.
void readWorkbook(std::string_view bytes, detail::CellStore& store);

} // namespace spreadsheet::csv
