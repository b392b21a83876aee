#pragma once

#include <freexl.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace bench {

// A bare FreeXL scan: opens the workbook, asks for every cell of its first sheet and counts those
// that are not empty. The yardstick of the grade benchmark, in its process and in one of its own.
inline std::size_t freexlScan(const std::string& path) {
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
        throw std::runtime_error("FreeXL cannot open " + path);
    }
    freexl_select_active_worksheet(handle, 0);
    unsigned int rows = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(handle, &rows, &columns);
    std::size_t filled = 0;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, r, c, &value) == FREEXL_OK && value.type != FREEXL_CELL_NULL) {
                ++filled;
            }
        }
    }
    freexl_close(handle);
    return filled;
}

} // namespace bench
