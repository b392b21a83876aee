/*
 * Chooses the writer by the path's extension: workbookFormat compares it, ignoring letter case,
 * with the Xlsx writer's extension, and any other extension, or none, means Xls. Saving and naming
 * each call workbookFormat again, so the format written and the file name reported come from the
 * same choice.
 */
#include "workbook_file.h"

#include "biff8_writer.h"
#include "common/platform.h"
#include "common/text.h"
#include "xlsx_writer.h"

namespace spreadsheet {

WorkbookFormat workbookFormat(const std::string& path) {
    const std::string extension = common::platform::utf8Of(common::platform::pathOf(path).extension());
    return common::equalsIgnoringCase(extension, xlsx::kFileExtension) ? WorkbookFormat::Xlsx : WorkbookFormat::Xls;
}

std::string saveWorkbook(const Sheet& sheet, const std::string& path) {
    return workbookFormat(path) == WorkbookFormat::Xlsx ? xlsx::saveWorkbook(sheet, path)
                                                        : biff8::saveWorkbook(sheet, path);
}

std::string saveWorkbook(const std::vector<const Sheet*>& sheets, const std::string& path) {
    return workbookFormat(path) == WorkbookFormat::Xlsx ? xlsx::saveWorkbook(sheets, path)
                                                        : biff8::saveWorkbook(sheets, path);
}

std::string workbookFileName(const std::string& path) {
    return workbookFormat(path) == WorkbookFormat::Xlsx ? xlsx::workbookFileName(path) : biff8::workbookFileName(path);
}

} // namespace spreadsheet
