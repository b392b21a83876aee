// libFuzzer target for the .xlsx reader: any bytes must give a sheet or a refusal, never a crash, a
// hang, an unbounded allocation or a read outside the input.
#include "cell_store.h"
#include "common/errors.h"
#include "xlsx_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        spreadsheet::detail::CellStore store;
        spreadsheet::xlsx::readWorkbook(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xlsx",
                                        store);
        // Read cells back as the import does: along row 1 and column 1 up to the first empty cell,
        // then the block they span (bounded, so that one run stays short), and the last cell.
        auto text = [&](int row, int column) { return store.cell(row, column).text.size(); };
        auto present = [&](int row, int column) {
            return store.cell(row, column).kind != spreadsheet::ReadKind::Empty;
        };
        std::size_t total = store.name().size();
        int columns = 0;
        while (columns < 256 && present(1, columns + 1)) {
            ++columns;
        }
        int rows = 0;
        while (rows < 2000 && present(rows + 1, 1)) {
            ++rows;
        }
        for (int row = 1; row <= rows; ++row) {
            for (int column = 1; column <= columns; ++column) {
                total += text(row, column);
            }
        }
        total += text(store.lastRow(), store.lastColumn());
        if (total == static_cast<std::size_t>(-1)) {
            return 1;
        }
    } catch (const common::Refusal&) {
    }
    return 0;
}
