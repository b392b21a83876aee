#include "workbook_file.h"

#include "sheet.h"
#include "support/temp_dir.h"
#include "worksheet.h"

#include <gtest/gtest.h>

#include <string>

namespace spreadsheet {
namespace {

using testing_support::readFile;
using testing_support::TempDir;

struct ExtensionCase {
    const char* given;
    WorkbookFormat format;
    const char* written; // the name of the file written
};

// The extension chooses the format; only ".xlsx", in any letter case, is an Excel workbook.
TEST(WorkbookFile, TheExtensionChoosesTheFormat) {
    const ExtensionCase cases[] = {
        {"a.xlsx", WorkbookFormat::Xlsx, "a.xlsx"}, {"a.XLSX", WorkbookFormat::Xlsx, "a.XLSX"},
        {"a.Xlsx", WorkbookFormat::Xlsx, "a.Xlsx"}, {"a.xls", WorkbookFormat::Xls, "a.xls"},
        {"a", WorkbookFormat::Xls, "a.xls"},        {"a.txt", WorkbookFormat::Xls, "a.txt"},
        {"a.xlsm", WorkbookFormat::Xls, "a.xlsm"},  {"成绩.xlsx", WorkbookFormat::Xlsx, "成绩.xlsx"},
    };
    for (const ExtensionCase& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(workbookFormat(c.given), c.format);
        TempDir dir;
        Sheet sheet;
        sheet.putText(1, 1, c.given);
        sheet.putNumber(2, 1, 88.5, NumberFormat::OneDecimal);
        const std::string path = dir.file(c.given);
        ASSERT_EQ(saveWorkbook(sheet, path), dir.file(c.written));
        EXPECT_EQ(workbookFileName(path), dir.file(c.written));
        // A zip package is an .xlsx, a compound file (its signature D0 CF 11 E0) an .xls.
        const std::string start = readFile(dir.file(c.written)).substr(0, 4);
        EXPECT_EQ(start,
                  c.format == WorkbookFormat::Xlsx ? std::string("PK\x03\x04") : std::string("\xD0\xCF\x11\xE0"));
        Worksheet read = Worksheet::open(dir.file(c.written));
        EXPECT_EQ(read.text(1, 1), c.given);
        EXPECT_EQ(read.cell(2, 1).number, 88.5);
    }
}

} // namespace
} // namespace spreadsheet
