// The score import and the exports as the user drives them in the window.
#include "main_window.h"

#include "catalogue_list.h"
#include "scripted_dialogs.h"
#include "startup.h"

#include "catalogue/demo.h"
#include "catalogue/settings_table.h"
#include "common/messages.h"
#include "spreadsheet/worksheet.h"
#include "support/score_workbook.h"
#include "support/temp_dir.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace app {
namespace {

using testing_support::TempDir;
using testing_support::WorkbookCell;
using testing_support::WorkbookRows;

// Wraps a literal as a text cell. Scores go in as doubles and WorkbookCell{} stays a blank cell,
// so the rows below mix all three kinds.
WorkbookCell text(const char* value) {
    return std::string(value);
}

// The demonstration catalogue (schools 01 and 02, grade 02, classes 01-03) and two workbooks: a
// good one of grade 02 and one whose score cell is blank.
class ReportsWindow : public ::testing::Test {
protected:
    // Every test starts from the demonstration catalogue and three workbooks in a fresh temporary
    // directory. It then starts the program with the scripted dialogs and waits until the window
    // is active, so clicks and keys reach it. An ASSERT failing here stops the test before its
    // body runs.
    void SetUp() override {
        catalogue::createDemoCatalogue(dir.file("Data.mdb"));
        WorkbookRows rows{{text("考号"), text("姓名"), text("语文"), text("数学")}};
        // The first six digits of each number name a school, grade and class. These five students
        // fill classes 010201, 010202, 020201 and 020203, which leaves 010203 and 020202 of the
        // catalogue without students, as the import check reports.
        const char* numbers[] = {"010201001", "010201002", "010202001", "020201001", "020203001"};
        // Scores rise by 5 from 80 to 100, and the second subject takes half of each, 40 to 50, so
        // no two students have the same total.
        double score = 80;
        for (const char* number : numbers) {
            rows.push_back({text(number), text("生"), score, score / 2});
            score += 5;
        }
        testing_support::writeWorkbook(dir.file("good.xls"), rows);
        testing_support::writeWorkbook(dir.file("blank.xls"), {{text("考号"), text("姓名"), text("语文")},
                                                               {text("010201001"), text("甲"), WorkbookCell{}}});
        // A header with no records, which the import refuses because the record count is zero.
        testing_support::writeWorkbook(dir.file("none.xls"), {{text("考号"), text("姓名"), text("语文")}});
        // The scripted dialogs record every message as "kind:text" in `shown` and hand out the
        // queued `fileNames` to the open and save dialogs. With no name queued, a dialog counts as
        // cancelled.
        program = startProgram(dialogs, dir.file("Data.mdb"));
        ASSERT_TRUE(program);
        form().show();
        form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    }

    TMainForm& form() { return program->mainForm(); }
    // EXPECT rather than ASSERT, since gtest's ASSERT macros work only in functions returning
    // void; a missing widget still fails the test and null is returned.
    template <typename Widget> Widget* control(const char* name) {
        auto* widget = form().findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    void clickRow(int list, int row) {
        auto* view = control<CatalogueList>(list == 1 ? "ListView1" : list == 2 ? "ListView2" : "ListView3");
        // Clicks the centre of the row's cell in column 1, as a user picks a row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(view->model()->index(row, 1)).center());
    }
    void clickEmptyArea(int list) {
        auto* view = control<CatalogueList>(list == 1 ? "ListView1" : "ListView2");
        // A point 10 pixels in and 5 above the bottom of the viewport lies below the few rows
        // these lists hold. The click lands on no item and clears the list's selection.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, view->viewport()->height() - 5));
    }
    // Queues the name before the click, so the open dialog raised by the import returns it.
    void importWorkbook(const char* name) {
        dialogs.fileNames.push_back(dir.file(name));
        click("IDataBtn");
    }
    QProgressBar* bar() { return control<QProgressBar>("ProgressBar1"); }

    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> program;
};

TEST_F(ReportsWindow, ImportReplacesTheDataSetOnlyWhenItSucceeds) {
    click("IDataBtn"); // cancelled: the dialog gets no file name
    // Only the open dialog, with the score filter, was shown, and no data set exists yet.
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{std::string("打开:") + messages::kOpenScoresFilter}));
    EXPECT_EQ(form().gradeData(), nullptr);

    dialogs.shown.clear();
    importWorkbook("good.xls");
    // The success, then what the import check found: two classes without students, and the demo
    // catalogue's subjects that the workbook lacks.
    ASSERT_EQ(dialogs.shown.size(), 3u);
    // Entry 0 is the open dialog; after it come the success message and the import check's
    // findings.
    EXPECT_EQ(dialogs.shown[1], "信息:年级成绩数据导入成功！");
    EXPECT_EQ(dialogs.shown[2],
              "导入检查:导入已完成，但发现以下情况，请核对：\n"
              "2 个班级在工作簿中没有学生：010203 三班、020202 二班\n"
              "6 个班级的目录中有工作簿没有的科目：010201 一班：英语、物理、化学、010202 二班：英语、物理、"
              "化学、010203 三班：英语、物理、化学、020201 一班：英语、物理、化学、020202 二班：英语、"
              "物理、化学、020203 三班：英语、物理、化学");
    ASSERT_NE(form().gradeData(), nullptr);
    // Five students, while all six classes of grade 02 in the catalogue count, the two without
    // students included.
    EXPECT_EQ(form().gradeData()->StudentCount(), 5);
    EXPECT_EQ(form().gradeData()->ClassCount(), 6);
    // One progress step per imported student, and the bar ends full.
    EXPECT_EQ(bar()->maximum(), 5);
    EXPECT_EQ(bar()->value(), 5);

    // Each failing import is matched only by the start of its last message. After each one, the
    // data set of the good import must still be in place.
    const struct {
        const char* file;
        const char* shown;
    } refusals[] = {
        {"none.xls", "警告:对不起，成绩记录数为0，不能导入！"},
        {"blank.xls", "出错:'' is 不是一个有效的浮点值"},
        {"missing.xls", "出错:无法打开工作簿"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.file);
        importWorkbook(refusal.file);
        // rfind with position 0 only finds a match that starts the string, so this is a
        // starts-with test.
        EXPECT_EQ(dialogs.shown.back().rfind(refusal.shown, 0), 0u) << dialogs.shown.back();
        ASSERT_NE(form().gradeData(), nullptr);
        EXPECT_EQ(form().gradeData()->StudentCount(), 5) << "the first grade's data stays";
        // The two subjects of good.xls, not the one of the refused workbooks.
        EXPECT_EQ(form().gradeData()->SubjectCount(), 2);
    }
}

// The absence rule stored in the catalogue decides at the import whether a blank score is absent;
// a grade imported with absent scores is not exported once the rule refuses them again.
TEST_F(ReportsWindow, TheStoredAbsenceRuleDecidesTheImportAndTheExport) {
    // Writes the rule through a second connection to the same catalogue file. The running program
    // sees it at its next import or export, which the steps below rely on.
    const auto storeAbsence = [this](const char* rule) {
        catalogue::TDM dm(dir.file("Data.mdb"));
        catalogue::saveSettings(dm.connection(), {{"absence", rule}});
    };
    // Under "exclude" the blank score of blank.xls is imported as absent, where the first test saw
    // it refused.
    storeAbsence("exclude");
    importWorkbook("blank.xls");
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[1], "信息:年级成绩数据导入成功！");
    EXPECT_NE(dialogs.shown[2].find("共有 1 个缺考成绩（空白、“缺考”或“缺”）：语文 1 个"), std::string::npos)
        << dialogs.shown[2];
    ASSERT_NE(form().gradeData(), nullptr);
    EXPECT_TRUE(form().gradeData()->StudentArray[0].scores[0].absent());

    dialogs.shown.clear();
    // Queues the save name for the class report, which is written with the absent score left out.
    dialogs.fileNames.push_back(dir.file("class.xls"));
    click("EBJBtn");
    EXPECT_EQ(dialogs.shown.back(), "信息:班级评估表导出成功！");
    EXPECT_EQ(spreadsheet::Worksheet::open(dir.file("class.xls")).text(4, 3), "0") << "nobody present";

    // Switching to "refuse" after the import makes the same export stop at a warning before any
    // save dialog, although the data set already holds the absent score.
    storeAbsence("refuse");
    dialogs.shown.clear();
    click("EBJBtn");
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{std::string("警告:") + messages::kAbsentScoresButRefused}));
}

TEST_F(ReportsWindow, ExportsCheckFirstThenAskForTheFileAndSave) {
    // Without imported data, the export stops at a warning before the save dialog.
    click("EBJBtn");
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"警告:对不起，请先导入年级成绩数据！"}));

    importWorkbook("good.xls");
    dialogs.shown.clear();
    // Two spaces count as an empty percentage, so the teacher report refuses to start.
    control<QLineEdit>("Edit21")->setText(QStringLiteral("  "));
    click("EJSBtn");
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"警告:对不起，请先输入参评人数定义参数！"}));

    dialogs.shown.clear();
    // With the third participation rule chosen, its boxes are read as integers, and "6o" fails
    // before any dialog opens.
    control<QRadioButton>("RadioButton3")->setChecked(true);
    control<QLineEdit>("Edit32")->setText(QStringLiteral("6o"));
    click("EBJBtn");
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"出错:'6o' 不是一个有效的整形值"}))
        << "refused before the dialog";

    dialogs.shown.clear();
    control<QLineEdit>("Edit32")->setText(QStringLiteral("60"));
    // The student report needs a class selected in the class list, and none is.
    click("EXSBtn");
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"警告:对不起，请先在班级列表中选择相应的班级！"}));

    dialogs.shown.clear();
    dialogs.fileNames.push_back(dir.file("class.xls"));
    click("EBJBtn");
    // The save dialog offers .xls first and .xlsx second, with the report title as the suggested
    // name.
    EXPECT_EQ(dialogs.shown,
              (std::vector<std::string>{
                  "保存:Microsoft Excel 报表工作簿(*.xls)|*.xls|Excel 工作簿(*.xlsx)|*.xlsx|初二年级班级评估表",
                  "信息:班级评估表导出成功！"}));
    EXPECT_EQ(spreadsheet::Worksheet::open(dir.file("class.xls")).text(1, 1), "初二年级班级评估表");
    // 2 × 6 + 6 = 18 steps for the six classes of the grade.
    EXPECT_EQ(bar()->maximum(), 2 * 6 + 6) << "every step of the class report";
    EXPECT_EQ(bar()->value(), bar()->maximum());

    // A name ending in .xlsx (the second filter's extension) saves an Excel workbook.
    dialogs.shown.clear();
    dialogs.fileNames.push_back(dir.file("teacher.xlsx"));
    click("EJSBtn");
    EXPECT_EQ(dialogs.shown.back(), "信息:教师评估表导出成功！");
    const std::string teacher = testing_support::readFile(dir.file("teacher.xlsx"));
    // An .xlsx file is a zip package, and zip packages begin with the bytes "PK".
    EXPECT_EQ(teacher.substr(0, 2), "PK") << "a zip package";
    EXPECT_EQ(spreadsheet::Worksheet::open(dir.file("teacher.xlsx")).text(1, 1), "初二年级教师评估表");

    dialogs.shown.clear();
    click("EJSBtn"); // cancelled
    // Only the save dialog was shown; no success message follows.
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(bar()->value(), bar()->maximum()) << "a cancelled export leaves the bar alone";
}

// The fifth button: the analysis workbook, whatever the participation boxes hold.
TEST_F(ReportsWindow, TheAnalysisWorkbookNeedsNoParticipationCount) {
    importWorkbook("good.xls");
    dialogs.shown.clear();
    // The class and teacher reports refuse a blank participation box, but the analysis export does
    // not.
    control<QLineEdit>("Edit21")->setText(QStringLiteral("  "));
    dialogs.fileNames.push_back(dir.file("analysis.xlsx"));
    click("AnalysisBtn");
    EXPECT_EQ(dialogs.shown,
              (std::vector<std::string>{
                  "保存:Microsoft Excel 报表工作簿(*.xls)|*.xls|Excel 工作簿(*.xlsx)|*.xlsx|初二年级成绩分析表",
                  "信息:成绩分析表导出成功！"}));
    const spreadsheet::Worksheet rates = spreadsheet::Worksheet::open(dir.file("analysis.xlsx"));
    // The first sheet is named after the rates it holds.
    EXPECT_EQ(rates.name(), "一分四率");
    EXPECT_EQ(rates.text(1, 1), "初二年级成绩分析表（一分四率）");
    EXPECT_EQ(bar()->value(), bar()->maximum());
}

TEST_F(ReportsWindow, NoReportReplacesTheScoreWorkbookAndTheStudentReportTakesAnyParticipationText) {
    importWorkbook("good.xls");
    const std::string scores = testing_support::readFile(dir.file("good.xls"));
    dialogs.shown.clear();
    // A name given without an extension is completed to good.xls and refused, because it is the
    // imported workbook. The file's bytes stay as they were read before.
    dialogs.fileNames.push_back(dir.file("good"));
    click("EBJBtn");
    EXPECT_EQ(dialogs.shown.back(),
              "出错:不能把报表保存为“" + dir.file("good.xls") + "”：它是当前导入的成绩工作簿，请换一个文件名");
    EXPECT_EQ(testing_support::readFile(dir.file("good.xls")), scores);

    clickRow(1, 0);
    clickRow(2, 0);
    clickRow(3, 0);
    // A participation text that is not a number does not matter to the student report.
    control<QLineEdit>("Edit21")->setText(QStringLiteral("5x"));
    dialogs.shown.clear();
    dialogs.fileNames.push_back(dir.file("student.xls"));
    click("EXSBtn");
    EXPECT_EQ(dialogs.shown.back(), "信息:学生成绩表导出成功！") << "the student report uses no participation count";
}

TEST_F(ReportsWindow, StudentReportOfTheSelectedClassAlsoWithoutSchoolAndGradeSelection) {
    importWorkbook("good.xls");
    // School 01, grade 02, class 01, which holds students 010201001 and 010201002.
    clickRow(1, 0);
    clickRow(2, 0);
    clickRow(3, 0);
    dialogs.shown.clear();
    dialogs.fileNames.push_back(dir.file("one.xls"));
    click("EXSBtn");
    EXPECT_EQ(
        dialogs.shown.front(),
        "保存:Microsoft Excel 报表工作簿(*.xls)|*.xls|Excel 工作簿(*.xlsx)|*.xlsx|第一中学初二年级一班学生成绩表");
    EXPECT_EQ(dialogs.shown.back(), "信息:学生成绩表导出成功！");
    const spreadsheet::Worksheet first = spreadsheet::Worksheet::open(dir.file("one.xls"));
    // 010201002's total of 85 + 42.5 = 127.5 outranks 010201001's 80 + 40 = 120. Row 5 is empty
    // because the class has only two students.
    EXPECT_EQ(first.text(3, 1), "010201002") << "best total first";
    EXPECT_EQ(first.text(4, 1), "010201001");
    EXPECT_EQ(first.text(5, 1), "");

    // Clearing the school and grade selections leaves the class list and its selection in place,
    // since clicks on empty area do not touch the lists to the right.
    clickEmptyArea(1);
    clickEmptyArea(2);
    ASSERT_FALSE(control<CatalogueList>("ListView1")->selectedRow().has_value());
    ASSERT_TRUE(control<CatalogueList>("ListView3")->selectedRow().has_value());
    dialogs.shown.clear();
    dialogs.fileNames.push_back(dir.file("two.xls"));
    click("EXSBtn");
    EXPECT_EQ(dialogs.shown.front(),
              "保存:Microsoft Excel 报表工作簿(*.xls)|*.xls|Excel 工作簿(*.xlsx)|*.xlsx|第一中学初二年级一班学生成绩表")
        << "the names come from the class's own catalogue rows";
    EXPECT_EQ(spreadsheet::Worksheet::open(dir.file("two.xls")).text(3, 1), "010201002");
}

} // namespace
} // namespace app
