/*
 * Tests exportReport end to end against a recording host and a temporary folder. It checks the
 * order of the checks made before any file dialog, how each report reads the participation boxes,
 * and the refusal of names that name no file or reach the imported score workbook. It also covers
 * cancelling, each report's sheet name, title, progress and message, byte-identical repeated
 * output, and what a failure after the choice leaves on disk. Two further tests cover the .xls
 * column limit with its .xlsx way out, and the portrait-or-landscape choice of reportPageSetup.
 */
#include "export_frame.h"
#include "report_layout.h"

#include "support/report_support.h"

#include "common/errors.h"
#include "spreadsheet/worksheet.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace reports {
namespace {

using testing_support::CatalogueBuilder;
using testing_support::RecordingProgress;
using testing_support::TempDir;

using FakeHost = testing_support::RecordingHost;

// Each test gets a fresh temporary folder, a catalogue of one school and grade with three classes
// each offering 语文, data built from that catalogue, and a host whose file dialog answers
// report.xls in that folder.
class ExportFrame : public ::testing::Test {
protected:
    void SetUp() override {
        const auto s = catalogue.school("01", "一中");
        const auto g = catalogue.grade(s, "02", "初二");
        for (const char* code : {"01", "02", "03"}) {
            const auto c = catalogue.schoolClass(s, g, code, "班");
            catalogue.subject(s, g, c, "语文", "师", 150);
        }
        data = testing_support::buildData(
            catalogue, {"语文"}, {{"010201001", {90}}, {"010201002", {80}}, {"010202001", {100}}, {"010203001", {70}}});
        // The dialog's default answer; tests that need another name or a cancel overwrite it.
        host.fileName = dir.file("report.xls");
    }

    // Counts every entry directly in the folder, files and folders alike, so a leftover temporary
    // or partial file would show up.
    std::size_t filesInFolder() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}));
    }

    TempDir dir;
    CatalogueBuilder catalogue;
    scores::GradeDataSet data;
    FakeHost host;
};

// Each case fails one check and passes the ones before it, so its message shows which check comes
// first. Every case must end with no file offered, no progress reset, no message and an empty
// folder.
TEST_F(ExportFrame, ChecksComeBeforeTheFileDialogInTheirOrder) {
    struct Case {
        const char* name;
        const ReportDefinition* report;
        bool imported;
        ParticipationInput input;
        bool classSelected;
        const char* message;
        bool warning;
    };
    // Spaces alone count as blank; the mode stays the default, Percentage.
    ParticipationInput blankPercentage;
    blankPercentage.percentage = "  ";
    ParticipationInput blankRule;
    blankRule.mode = ParticipationMode::Rule;
    blankRule.smallBelow = "";
    // A filled box that is no number passes the blank check and fails the conversion, so it gives
    // a Refusal, not a Warning.
    ParticipationInput pastedRule;
    pastedRule.mode = ParticipationMode::Rule;
    pastedRule.fixedCount = "6o";
    // The first case puts the import check before both others. The third, with no class selected,
    // still warns about the participation boxes, so the blank check runs before the class check.
    const Case cases[] = {
        {"nothing imported, whatever the boxes hold", &kClassReport, false, blankPercentage, true,
         "对不起，请先导入年级成绩数据！", true},
        {"blank percentage", &kTeacherReport, true, blankPercentage, true, "对不起，请先输入参评人数定义参数！", true},
        {"blank rule box", &kStudentReport, true, blankRule, false, "对不起，请先输入参评人数定义参数！", true},
        {"pasted text in a rule box", &kClassReport, true, pastedRule, true, "'6o' 不是一个有效的整形值", false},
        {"student report without a class", &kStudentReport, true, ParticipationInput{}, false,
         "对不起，请先在班级列表中选择相应的班级！", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.input = c.input;
        host.offered.clear();
        if (!c.classSelected) {
            host.selected.reset();
        } else {
            host.selected = SelectedClass{"01", "一中", "02", "初二", "01", "一班"};
        }
        try {
            exportReport(*c.report, c.imported ? &data : nullptr, host);
            ADD_FAILURE() << "exported";
        } catch (const common::Warning& e) {
            EXPECT_TRUE(c.warning);
            EXPECT_STREQ(e.what(), c.message);
        } catch (const common::Refusal& e) {
            EXPECT_FALSE(c.warning);
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_TRUE(host.offered.empty()) << "no file dialog";
        EXPECT_EQ(host.bar.resets, 0);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(filesInFolder(), 0u);
    }
}

// Text that is no whole number ('5x') or lies outside the 32-bit range is ignored by the student
// report, which only tests for blank boxes. The class report refuses it and quotes the text.
TEST_F(ExportFrame, TheStudentReportLooksOnlyForFilledInBoxes) {
    for (const char* pasted : {"5x", "99999999999"}) {
        SCOPED_TRACE(pasted);
        host.input.percentage = pasted;
        host.messages.clear();
        exportReport(kStudentReport, &data, host);
        EXPECT_EQ(host.messages, (std::vector<std::string>{"学生成绩表导出成功！"}));
        EXPECT_EQ(spreadsheet::Worksheet::open(*host.fileName).text(1, 1), "一中初二一班学生成绩表");
        try {
            exportReport(kClassReport, &data, host);
            ADD_FAILURE() << "the class report takes no such value";
        } catch (const common::Refusal& e) {
            EXPECT_EQ(e.what(), "'" + std::string(pasted) + "' 不是一个有效的整形值");
        }
    }
}

// Every name here names no file or reaches the imported workbook, and this holds for each of the
// three reports. Each must be refused before the bar is reset, and the workbook must keep its
// content.
TEST_F(ExportFrame, ANameWithoutAFileOrTheScoreWorkbookIsRefusedBeforeAnythingIsWritten) {
    data.SourceWorkbook = dir.file("scores.xls");
    testing_support::writeFile(data.SourceWorkbook, "score workbook");
    std::filesystem::create_directory(dir.path() / "sub");
#ifdef _WIN32
    // A symbolic link needs a privilege on Windows; a hard link is another path to the same file too.
    std::filesystem::create_hard_link(data.SourceWorkbook, dir.path() / "link.xls");
#else
    // Either link gives a second path to the same file, which the check must see through.
    std::filesystem::create_symlink(data.SourceWorkbook, dir.path() / "link.xls");
#endif
    struct Case {
        const char* name;
        std::string chosen;
        std::string message;
    };
    const auto withoutFile = [](const std::string& chosen) {
        return "报表文件名“" + chosen + "”没有指明文件，请输入一个文件名";
    };
    const auto isScores = [](const std::string& target) {
        return "不能把报表保存为“" + target + "”：它是当前导入的成绩工作簿，请换一个文件名";
    };
    // A forward slash is a separator in both POSIX and Windows paths.
    const std::string folder = dir.path().string() + "/";
    // The case without an extension expects a message naming scores.xls, so .xls is added to a
    // bare name before the comparison. The other messages quote the name as chosen.
    const Case cases[] = {
        {"empty name", "", withoutFile("")},
        {"folder and separator", folder, withoutFile(folder)},
        {"folder and a dot", folder + ".", withoutFile(folder + ".")},
        {"the score workbook", data.SourceWorkbook, isScores(data.SourceWorkbook)},
        {"the score workbook without extension", folder + "scores", isScores(folder + "scores.xls")},
        {"the score workbook by another path", folder + "sub/../scores.xls", isScores(folder + "sub/../scores.xls")},
        {"a link to the score workbook", folder + "link.xls", isScores(folder + "link.xls")},
    };
    for (const ReportDefinition* report : {&kStudentReport, &kClassReport, &kTeacherReport}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            host.fileName = c.chosen;
            try {
                exportReport(*report, &data, host);
                ADD_FAILURE() << "exported";
            } catch (const common::Refusal& e) {
                EXPECT_EQ(e.what(), c.message);
            }
            EXPECT_TRUE(host.messages.empty());
            EXPECT_EQ(host.bar.resets, 0) << "refused before the export starts";
        }
    }
    EXPECT_EQ(testing_support::readFile(data.SourceWorkbook), "score workbook");
    EXPECT_EQ(filesInFolder(), 3u) << "the score workbook, its link and the folder; nothing else";
}

// Mode 2 takes the catalogue count, so its empty boxes pass. With no file name the host answers as
// if cancelled. The bar, set to 77 and advanced once beforehand, shows that the export stopped
// before its reset.
TEST_F(ExportFrame, ModeTwoLooksAtNoBoxAndCancellingChangesNothing) {
    host.input.mode = ParticipationMode::CatalogueCount;
    host.input.percentage = "";
    host.input.threshold = "";
    host.fileName.reset();
    host.bar.reset(77);
    host.bar.advance();
    exportReport(kTeacherReport, &data, host);
    exportReport(kStudentReport, &data, host);
    EXPECT_EQ(host.offered, (std::vector<std::string>{"初二教师评估表", "一中初二一班学生成绩表"}));
    EXPECT_EQ(host.bar.maximum, 77) << "the bar is left as it was";
    EXPECT_EQ(host.bar.position, 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(filesInFolder(), 0u);
}

// Equal maximum, advance count and final position show the bar was reset to the export's step
// count and advanced exactly that many times. The selected-class report names its sheet after the
// report; the others use the title.
TEST_F(ExportFrame, EachReportIsSavedWithItsSheetNameTitleProgressAndMessage) {
    struct Case {
        const ReportDefinition* report;
        const char* offered;
        const char* sheetName;
        const char* message;
        int maximum;
        int advances;
    };
    // The 3 in the class and teacher counts matches the fixture's three classes. The student
    // report's 6 is the frame's two steps plus the report's own.
    const Case cases[] = {
        {&kStudentReport, "一中初二一班学生成绩表", "学生成绩表", "学生成绩表导出成功！", 6, 6},
        {&kClassReport, "初二班级评估表", "初二班级评估表", "班级评估表导出成功！", 2 * 3 + 6, 2 * 3 + 6},
        {&kTeacherReport, "初二教师评估表", "初二教师评估表", "教师评估表导出成功！", 2 * 3 + 4, 2 * 3 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        host.offered.clear();
        host.messages.clear();
        host.fileName = dir.file(std::string(c.offered) + ".xls");
        exportReport(*c.report, &data, host);
        EXPECT_EQ(host.offered, (std::vector<std::string>{c.offered}));
        EXPECT_EQ(host.messages, (std::vector<std::string>{c.message}));
        EXPECT_EQ(host.bar.maximum, c.maximum);
        EXPECT_EQ(host.bar.advances, c.advances);
        EXPECT_EQ(host.bar.position, c.maximum) << "the bar stands full";
        const spreadsheet::Worksheet written = spreadsheet::Worksheet::open(*host.fileName);
        EXPECT_EQ(written.name(), c.sheetName);
        EXPECT_EQ(written.text(1, 1), c.offered) << "the title is the offered name";
    }
}

// The second export runs on the data the first one sorted and ranked in place. Byte-equal files
// therefore show that reordered data gives the same report and that nothing in the file varies
// between runs.
TEST_F(ExportFrame, ExportingTwiceGivesTheSameWorkbook) {
    for (const ReportDefinition* report : {&kClassReport, &kTeacherReport, &kStudentReport}) {
        host.fileName = dir.file("first.xls");
        exportReport(*report, &data, host);
        host.fileName = dir.file("second.xls");
        exportReport(*report, &data, host);
        EXPECT_EQ(testing_support::readFile(dir.file("first.xls")), testing_support::readFile(dir.file("second.xls")));
    }
}

TEST_F(ExportFrame, AFailureAfterTheFileIsChosenLeavesTheOlderFileAndNoMessage) {
    // An older file under the chosen name must survive a refusal that only arises while the report
    // is being written.
    testing_support::writeFile(dir.file("report.xls"), "older report");
    // 43 subjects need 43 x 6 + 3 = 261 columns, more than a sheet holds.
    std::vector<std::string> subjects;
    std::vector<double> marks;
    for (int j = 0; j < 43; ++j) {
        subjects.push_back("科目" + std::to_string(j));
        marks.push_back(1);
    }
    scores::GradeDataSet wide = testing_support::buildData(catalogue, subjects, {{"010201001", marks}});
    EXPECT_THROW(exportReport(kTeacherReport, &wide, host), common::Refusal);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(testing_support::readFile(dir.file("report.xls")), "older report");
    EXPECT_EQ(filesInFolder(), 1u) << "no partial file beside it";
}

// A teacher report of 43 subjects (261 columns) is too wide for an .xls: the refusal suggests an
// .xlsx, which holds it.
TEST(ExportFormats, ATeacherReportTooWideForAnXlsIsWrittenAsXlsx) {
    // Unlike the fixture, this catalogue lists all 43 subjects for its one class.
    CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    const auto c = catalogue.schoolClass(s, g, "01", "一班");
    std::vector<std::string> subjects;
    for (int j = 1; j <= 43; ++j) {
        subjects.push_back("科目" + std::to_string(j));
        catalogue.subject(s, g, c, subjects.back(), "师", 100);
    }
    scores::GradeDataSet data =
        testing_support::buildData(catalogue, subjects, {{"010201001", std::vector<double>(43, 80.0)}});
    TempDir dir;
    FakeHost host;
    host.fileName = dir.file("教师评估表.xls");
    // The .xls attempt must be refused, with a message that names the 256-column limit and points
    // to .xlsx.
    try {
        exportReport(kTeacherReport, &data, host);
        ADD_FAILURE() << "saved as .xls";
    } catch (const common::Refusal& e) {
        EXPECT_NE(
            std::string(e.what()).find("列数超过了 Excel 97-2003 工作表 256 列的上限，请改存为 Excel 工作簿（.xlsx）"),
            std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(*host.fileName));
    // The refusal left no .xls file behind; the same export to an .xlsx name is written.
    host.fileName = dir.file("教师评估表.xlsx");
    exportReport(kTeacherReport, &data, host);
    const spreadsheet::Worksheet written = spreadsheet::Worksheet::open(*host.fileName);
    EXPECT_EQ(written.text(1, 1), "初二教师评估表");
    // With three leading columns and six per subject, subject 43's name lands in column 256 (43 x
    // 6 - 2) of row 2, and its rank lands in column 261.
    EXPECT_EQ(written.text(2, 43 * 6 - 2), "科目43");
    EXPECT_EQ(written.text(4, 43 * 6 + 3), "1") << "the last subject's rank";
}

// A portrait report turns to landscape only when its columns are wider than A4 between the margins
// (7.27 inches; a column of the default width prints 0.72 inches wide, one of width 6 0.55).
TEST(ReportPageSetup, PortraitUnlessTheColumnsDoNotFit) {
    struct Case {
        int columns;
        int width; // 0: the default width
        spreadsheet::Orientation asked;
        spreadsheet::Orientation expected;
    };
    using spreadsheet::Orientation;
    // From the widths above: 10 x 0.72 = 7.19 fits the 7.27 inches but 11 columns do not; 13 x
    // 0.55 = 7.18 fits but 14 do not. A report asked for in landscape stays landscape however
    // narrow.
    const Case cases[] = {
        {10, 0, Orientation::Portrait, Orientation::Portrait},  // 7.19 inches
        {11, 0, Orientation::Portrait, Orientation::Landscape}, // 7.90
        {13, 6, Orientation::Portrait, Orientation::Portrait},  // 7.18
        {14, 6, Orientation::Portrait, Orientation::Landscape}, // 7.73
        {2, 0, Orientation::Landscape, Orientation::Landscape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        spreadsheet::Sheet sheet;
        // Widths are set only when the case width is nonzero, so the default cases leave every
        // column at the sheet's default.
        for (int column = 1; c.width > 0 && column <= c.columns; ++column) {
            sheet.setColumnWidth(column, c.width);
        }
        // The other fields are the same in every case: one page wide, the given title rows,
        // centred, and a footer where &C centres the page number and page count.
        const spreadsheet::PageSetup setup = reportPageSetup(sheet, c.columns, c.asked, 3);
        EXPECT_EQ(setup.orientation, c.expected);
        EXPECT_TRUE(setup.fitToWidth);
        EXPECT_EQ(setup.titleRows, 3);
        EXPECT_TRUE(setup.centredHorizontally);
        EXPECT_EQ(setup.footer, "&C第 &P 页，共 &N 页");
    }
}

} // namespace
} // namespace reports
