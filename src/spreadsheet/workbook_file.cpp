#include "workbook_file.h"

#include "biff8_writer.h"

namespace spreadsheet {

std::string saveWorkbook(const Sheet& sheet, const std::string& path) {
    return biff8::saveWorkbook(sheet, path);
}

std::string workbookFileName(const std::string& path) {
    return biff8::workbookFileName(path);
}

} // namespace spreadsheet
