/*
 * Tests batch::run end to end against a fixture that builds a small catalogue and a three-student
 * score workbook in a temporary folder. Each test passes an argument list to run. It then checks
 * the exit status, the exact text on the output and error streams, and the cells of the written
 * reports, read back through spreadsheet::Worksheet. Tests about stored evaluation settings write
 * them through their own catalogue::TDM connection between runs, and then check that a run's
 * options do not change the stored values.
 */
#include "batch.h"

#include "catalogue/settings_table.h"

#include "spreadsheet/worksheet.h"
#include "support/catalogue_builder.h"
#include "support/score_workbook.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace batch {
namespace {

using testing_support::WorkbookCell;

// The catalogue has school 01 (一中) and grade 02 (初二), with classes 01 and A2, each with one 语文
// subject at full marks 100. The score workbook gives class 01 the scores 90 and 70 and class A2
// the score 80.
class Batch : public ::testing::Test {
protected:
    void SetUp() override {
        // The codes make up an exam number: "010201001" is school 01, grade 02, class 01, student
        // 001.
        const auto s = catalogue.school("01", "一中");
        const auto g = catalogue.grade(s, "02", "初二");
        for (const char* code : {"01", "A2"}) {
            // Each class gets a participation count of 1. Under --catalogue-count only a class's
            // best student is counted, so class 01's report shows 1 student and 90 rather than 2
            // students and 80.
            const auto c = catalogue.schoolClass(s, g, code, std::string(code) + "班", 1);
            catalogue.subject(s, g, c, "语文", "王老师", 100);
        }
        // The builder's connection is closed before any run, because run opens the catalogue
        // itself from the path given with --db.
        catalogue.dm().closeConnection();
        workbook = catalogue.dir().file("scores.xls");
        const auto text = [](const char* t) { return WorkbookCell(std::string(t)); };
        // The grade's average over all three rows is (90 + 70 + 80) / 3 = 80, which the analysis
        // test expects.
        testing_support::writeWorkbook(workbook, {{text("考号"), text("姓名"), text("语文")},
                                                  {text("010201001"), text("甲"), 90.0},
                                                  {text("010201002"), text("乙"), 70.0},
                                                  {text("0102A2001"), text("丙"), 80.0}});
    }

    // Both streams are emptied first, so each check sees only the text of this one run. The
    // progress bar stays off, so err holds only messages.
    int runWith(std::vector<std::string> arguments) {
        out.str("");
        err.str("");
        return run(arguments, out, err, false);
    }

    std::string file(const char* name) const { return catalogue.dir().file(name); }

    testing_support::CatalogueBuilder catalogue;
    std::string workbook;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(Batch, WritesTheRequestedReportsAndPrintsTheWindowsMessages) {
    // Adjacent string literals join, so the value is "0102a2=" followed by the path. The
    // lower-case a2 must still find class A2.
    ASSERT_EQ(runWith({"--scores", workbook, "--db", catalogue.path(), "--catalogue-count", "--class-report",
                       file("class.xls"), "--teacher-report", file("teacher.xls"), "--student-report",
                       "01"
                       "02"
                       "a2=" +
                           file("student.xls")}),
              0)
        << err.str();
    EXPECT_EQ(out.str(), "年级成绩数据导入成功！\n班级评估表导出成功！\n教师评估表导出成功！\n学生成绩表导出成功！\n");
    EXPECT_EQ(err.str(), "");
    const spreadsheet::Worksheet classReport = spreadsheet::Worksheet::open(file("class.xls"));
    EXPECT_EQ(classReport.text(1, 1), "初二班级评估表");
    EXPECT_EQ(classReport.text(4, 3), "1") << "the catalogue count of class 01";
    EXPECT_EQ(classReport.text(4, 4), "90") << "its best student only";
    const spreadsheet::Worksheet student = spreadsheet::Worksheet::open(file("student.xls"));
    EXPECT_EQ(student.text(1, 1), "一中初二A2班学生成绩表") << "names from the catalogue, codes case-blind";
    EXPECT_EQ(student.text(3, 1), "0102A2001");
    EXPECT_TRUE(std::filesystem::exists(file("teacher.xls")));
}

// The analysis workbook uses no participation count: a blank percentage does not stop it.
TEST_F(Batch, WritesTheAnalysisWorkbookWithTheRankCutoffsOfTheRun) {
    // A percentage of one blank is given on purpose: a class report would refuse it, but the
    // analysis workbook does not use it. The rank cut-offs 2,1 apply to this run only.
    ASSERT_EQ(runWith({"--scores", workbook, "--db", catalogue.path(), "--percent", " ", "--rank-cutoffs", "2,1",
                       "--analysis-report", file("分析.xlsx")}),
              0)
        << err.str();
    EXPECT_EQ(out.str(), "年级成绩数据导入成功！\n成绩分析表导出成功！\n");
    const spreadsheet::Worksheet rates = spreadsheet::Worksheet::open(file("分析.xlsx"));
    EXPECT_EQ(rates.name(), "一分四率");
    EXPECT_EQ(rates.text(1, 1), "初二成绩分析表（一分四率）");
    EXPECT_EQ(rates.text(3, 1), "语文");
    EXPECT_EQ(rates.text(5, 2), "年级");
    EXPECT_EQ(rates.text(5, 5), "3") << "three students present";
    // (90 + 70 + 80) / 3 = 80.
    EXPECT_EQ(rates.text(5, 7), "80") << "the grade's average";
}

// A report named .xlsx is an Excel workbook with the cells of the .xls of the same report.
TEST_F(Batch, ReportsNamedXlsxAreExcelWorkbooksWithTheSameCells) {
    // The same two reports are written first as .xls and then as .xlsx, so their cells can be
    // compared one by one.
    ASSERT_EQ(runWith({"--scores", workbook, "--db", catalogue.path(), "--catalogue-count", "--class-report",
                       file("class.xls"), "--teacher-report", file("teacher.xls")}),
              0)
        << err.str();
    // An upper-case .XLSX extension is also taken as the newer format. The output check below sees
    // only this second run, because runWith cleared the streams.
    ASSERT_EQ(runWith({"--scores", workbook, "--db", catalogue.path(), "--catalogue-count", "--class-report",
                       file("班级.xlsx"), "--teacher-report", file("teacher.XLSX")}),
              0)
        << err.str();
    EXPECT_EQ(out.str(), "年级成绩数据导入成功！\n班级评估表导出成功！\n教师评估表导出成功！\n");
    for (const auto& [xls, xlsx] : {std::pair{"class.xls", "班级.xlsx"}, std::pair{"teacher.xls", "teacher.XLSX"}}) {
        SCOPED_TRACE(xlsx);
        // Every .xlsx file is a zip package, and a zip file starts with the bytes "PK".
        EXPECT_EQ(testing_support::readFile(file(xlsx)).substr(0, 2), "PK") << "a zip package";
        const spreadsheet::Worksheet old = spreadsheet::Worksheet::open(file(xls));
        const spreadsheet::Worksheet made = spreadsheet::Worksheet::open(file(xlsx));
        ASSERT_EQ(made.lastRow(), old.lastRow());
        ASSERT_EQ(made.lastColumn(), old.lastColumn());
        EXPECT_EQ(made.name(), old.name());
        for (int row = 1; row <= old.lastRow(); ++row) {
            for (int column = 1; column <= old.lastColumn(); ++column) {
                EXPECT_EQ(made.text(row, column), old.text(row, column)) << "(" << row << "," << column << ")";
            }
        }
    }
}

// The text bar of a terminal: each step of an import or export is one line of frames, from 0 to
// the maximum, and a frame is drawn only when the bar grows (and at the start and the end), so a
// large grade sends the terminal a few dozen frames, not one per student.
TEST_F(Batch, TheProgressBarDrawsAFrameOnlyWhenItGrows) {
    const auto text = [](const char* t) { return WorkbookCell(std::string(t)); };
    // 1, 39, 40, 41 and 1000 students lie on both sides of the bar's width of 40 marks, so steps
    // both shorter and longer than the bar are covered.
    for (const int students : {1, 39, 40, 41, 1000}) {
        SCOPED_TRACE(students);
        testing_support::WorkbookRows rows{{text("考号"), text("姓名"), text("语文")}};
        for (int i = 0; i < students; ++i) {
            // Rows alternate between classes 01 and A2, so both classes have students.
            rows.push_back({WorkbookCell("0102" + std::string(i % 2 == 0 ? "01" : "A2") + std::to_string(10000 + i)),
                            text("甲"), 90.0});
        }
        const std::string scores = file("many.xls");
        testing_support::writeWorkbook(scores, rows);
        std::ostringstream silent;
        std::ostringstream bar;
        ASSERT_EQ(
            run({"--scores", scores, "--db", catalogue.path(), "--class-report", file("class.xls")}, silent, bar, true),
            0);
        // The stream is split into lines of frames. A '\r' ends a frame, and a '\n' ends both the
        // frame and the line. Only text starting with '[' counts as a frame, and a newline opens a
        // new line only when the current one already holds frames.
        std::vector<std::vector<std::string>> lines(1);
        std::string frame;
        for (const char c : bar.str()) {
            if (c == '\r' || c == '\n') {
                if (frame.starts_with("[")) {
                    lines.back().push_back(frame); // the import check's warnings are lines of their own
                }
                frame.clear();
                if (c == '\n' && !lines.back().empty()) {
                    lines.emplace_back();
                }
            } else {
                frame += c;
            }
        }
        // The bar's output must end with a newline, with no half-drawn frame after it.
        EXPECT_EQ(frame, "");
        // The last newline always opens one more line, which stays empty and is dropped here.
        lines.pop_back();
        // There are two steps: the score import, then the class report's export.
        ASSERT_EQ(lines.size(), 2u) << bar.str();
        for (std::size_t line = 0; line < lines.size(); ++line) {
            const std::vector<std::string>& frames = lines[line];
            ASSERT_FALSE(frames.empty());
            const std::string maximum = frames.front().substr(frames.front().find('/') + 1);
            if (line == 0) {
                EXPECT_EQ(maximum, std::to_string(students)) << "the import's steps are the students";
            }
            EXPECT_EQ(frames.front(), "[" + std::string(40, '.') + "] 0/" + maximum);
            EXPECT_EQ(frames.back(), "[" + std::string(40, '#') + "] " + maximum + "/" + maximum);
            // The most a line can hold is 42 frames: the start frame, at most one frame for each
            // of the 40 marks, and the end frame.
            EXPECT_LE(frames.size(), 42u);
            std::size_t lastMarks = 0;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                // The marks are counted from just after '['. A full bar gives the position of ']'
                // (41), so 40 marks.
                const std::size_t marks = frames[i].find_first_not_of('#', 1) - 1;
                ASSERT_EQ(frames[i].substr(1 + marks, 40 - marks), std::string(40 - marks, '.')) << frames[i];
                // The first and last frames are left out of the check, because the end frame may
                // repeat a full bar drawn just before it.
                if (i > 0 && i + 1 < frames.size()) {
                    EXPECT_GT(marks, lastMarks) << "a frame is drawn when the bar grows: " << frames[i];
                }
                lastMarks = marks;
            }
        }
    }
}

TEST_F(Batch, TheImportCheckWarnsOnStandardErrorAndTheStatusStaysZero) {
    const auto text = [](const char* t) { return WorkbookCell(std::string(t)); };
    const std::string repeated = file("repeated.xls");
    // Exam number 010201001 appears on rows 2 and 3. Both rows are counted, and the check only
    // warns.
    testing_support::writeWorkbook(repeated, {{text("考号"), text("姓名"), text("语文")},
                                              {text("010201001"), text("甲"), 90.0},
                                              {text("010201001"), text("甲"), 90.0},
                                              {text("0102A2001"), text("丙"), 80.0}});
    ASSERT_EQ(runWith({"--scores", repeated, "--db", catalogue.path(), "--class-report", file("class.xls")}), 0)
        << err.str();
    EXPECT_EQ(err.str(), "警告：1 个考号重复出现，每一行都计入统计：010201001（第2、3行）\n");
    // The output must start with the import message; the class report's message follows it.
    EXPECT_EQ(out.str().rfind("年级成绩数据导入成功！\n", 0), 0u) << out.str();
    EXPECT_TRUE(std::filesystem::exists(file("class.xls")));
}

TEST_F(Batch, TheCataloguesSettingsWithTheOptionsOverThem) {
    // The class report's composite (column 13) of class 01, whose best student has 90: average 90,
    // pass and excellence rates 100 at full marks 100. Defaults: 45 + 30 + 20 = 95.0.
    const auto composite = [&](std::vector<std::string> options) {
        std::vector<std::string> arguments{"--scores",          workbook,         "--db",           catalogue.path(),
                                           "--catalogue-count", "--class-report", file("class.xls")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        EXPECT_EQ(runWith(arguments), 0) << err.str();
        return spreadsheet::Worksheet::open(file("class.xls")).text(4, 13);
    };
    // The default weights 50, 30 and 20 give 50 × 0.9 + 30 × 1 + 20 × 1 = 95.
    EXPECT_EQ(composite({}), "95");
    {
        // The scope closes this connection before the next run opens the catalogue.
        catalogue::TDM dm(catalogue.path());
        catalogue::saveSettings(dm.connection(), {{"averageWeight", "40"}, {"passWeight", "40"}});
    }
    EXPECT_EQ(composite({}), "96") << "the stored weights 40/40/20: 36 + 40 + 20";
    EXPECT_EQ(composite({"--weights", "50,30,20"}), "95") << "the option holds for the run";
    // The stored weights 40/40/20 still apply. The excellence rate drops to 0, so 40 × 0.9 + 40 +
    // 0 = 76.
    EXPECT_EQ(composite({"--excellent", "95"}), "76") << "90 is below 95 % of 100: 36 + 40 + 0";
    // The earlier runs' --weights and --excellent options must leave the stored averageWeight of
    // 40 untouched.
    catalogue::TDM dm(catalogue.path());
    EXPECT_EQ(catalogue::readSettings(dm.connection()).at("averageWeight"), "40") << "the stored settings stay";
}

// A workbook with an absent score: the stored rule decides whether it imports, --absent overrides
// it for the run, and the import check counts the absent cell.
TEST_F(Batch, AbsentScoresUnderTheStoredRuleAndTheOption) {
    const auto text = [](const char* t) { return WorkbookCell(std::string(t)); };
    const std::string absent = file("absent.xls");
    testing_support::writeWorkbook(absent, {{text("考号"), text("姓名"), text("语文")},
                                            {text("010201001"), text("甲"), 90.0},
                                            {text("010201002"), text("乙"), text("缺考")},
                                            {text("0102A2001"), text("丙"), 80.0}});
    const auto classReport = [&](std::vector<std::string> options) {
        std::vector<std::string> arguments{"--scores",       absent,           "--db",
                                           catalogue.path(), "--class-report", file("class.xls")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runWith(arguments);
    };
    // Under the default stored rule, an absent score stops the import. The run ends with status 1
    // and writes no report.
    EXPECT_EQ(classReport({}), 1);
    EXPECT_EQ(err.str(), "'缺考' is 不是一个有效的浮点值（第3行第3列）\n");
    EXPECT_FALSE(std::filesystem::exists(file("class.xls")));
    // Class 01 at 100 %: 甲 90 and 乙 absent. Counted as 0: N = 2, average 45; left out: N = 1.
    ASSERT_EQ(classReport({"--absent", "zero"}), 0) << err.str();
    EXPECT_EQ(err.str(), "警告：共有 1 个缺考成绩（空白、“缺考”或“缺”）：语文 1 个\n");
    EXPECT_EQ(spreadsheet::Worksheet::open(file("class.xls")).text(4, 3), "2");
    // Counted as 0, the class average is (90 + 0) / 2 = 45.
    EXPECT_EQ(spreadsheet::Worksheet::open(file("class.xls")).text(4, 5), "45");
    {
        catalogue::TDM dm(catalogue.path());
        // The stored rule is changed to exclude, so the next run without --absent leaves 乙 out: N
        // = 1 and the average is 90.
        catalogue::saveSettings(dm.connection(), {{"absence", "exclude"}});
    }
    ASSERT_EQ(classReport({}), 0) << err.str();
    EXPECT_EQ(spreadsheet::Worksheet::open(file("class.xls")).text(4, 3), "1") << "the stored rule";
    EXPECT_EQ(spreadsheet::Worksheet::open(file("class.xls")).text(4, 5), "90");
    // --absent refuse overrides the stored exclude for this run only.
    EXPECT_EQ(classReport({"--absent", "refuse"}), 1) << "the option holds for the run";
}

// Each case gives one argument list, the exit status it must end with, and a piece of text its
// error stream must contain.
TEST_F(Batch, ExitStatusesForRefusalsErrorsAndUsage) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        const char* errorText;
    };
    const std::string db = catalogue.path();
    // Status 2 is used for command lines that cannot be understood, including a pass line above
    // the stored excellence line. Status 1 is used for refusals and errors found while running,
    // such as a missing file, a bad percentage, the score workbook named as a report, or an
    // unknown class.
    const Case cases[] = {
        {"no arguments", {}, 2, "--scores"},
        {"unknown option", {"--scores", workbook, "--frobnicate"}, 2, "--frobnicate"},
        {"missing value", {"--scores"}, 2, "--scores"},
        {"two participation modes", {"--scores", workbook, "--percent", "90", "--catalogue-count"}, 2, "--percent"},
        {"rule with three numbers", {"--scores", workbook, "--rule", "60,60,60"}, 2, "T1,C,T2,Q"},
        {"student report without codes", {"--scores", workbook, "--student-report", "010201"}, 2, "SSGGCC=FILE"},
        {"pass above 100", {"--scores", workbook, "--pass", "101"}, 2, "选项 --pass 的值“101”"},
        {"low not a number", {"--scores", workbook, "--low", "四十"}, 2, "选项 --low 的值“四十”"},
        {"excellence without a value", {"--scores", workbook, "--excellent"}, 2, "--excellent"},
        {"weights adding up to 90", {"--scores", workbook, "--weights", "50,30,10"}, 2, "选项 --weights"},
        {"two weights", {"--scores", workbook, "--weights", "50,50"}, 2, "选项 --weights"},
        {"an unknown absence rule", {"--scores", workbook, "--absent", "skip"}, 2, "选项 --absent 的值“skip”"},
        {"an absence rule without a value", {"--scores", workbook, "--absent"}, 2, "--absent"},
        {"a rank cut-off of 0", {"--scores", workbook, "--rank-cutoffs", "0,10"}, 2, "选项 --rank-cutoffs 的值“0,10”"},
        {"a pass line above the stored excellence line",
         {"--scores", workbook, "--db", db, "--pass", "90", "--class-report", file("c.xls")},
         2,
         "优秀线不能低于及格线"},
        {"missing catalogue", {"--scores", workbook, "--db", file("none.mdb")}, 1, "找不到目录数据库文件"},
        {"missing workbook", {"--scores", file("none.xls"), "--db", db}, 1, "无法打开工作簿"},
        {"blank percentage",
         {"--scores", workbook, "--db", db, "--percent", " ", "--class-report", file("c.xls")},
         1,
         "对不起，请先输入参评人数定义参数！"},
        {"percentage no number",
         {"--scores", workbook, "--db", db, "--percent", "9x", "--class-report", file("c.xls")},
         1,
         "'9x' 不是一个有效的整形值"},
        {"the score workbook as a report",
         {"--scores", workbook, "--db", db, "--class-report", workbook},
         1,
         "它是当前导入的成绩工作簿"},
        {"the score workbook without its extension",
         {"--scores", workbook, "--db", db, "--teacher-report", file("scores")},
         1,
         "它是当前导入的成绩工作簿"},
        {"an empty report name", {"--scores", workbook, "--db", db, "--class-report", ""}, 1, "没有指明文件"},
        {"a folder as report name",
         {"--scores", workbook, "--db", db, "--teacher-report", catalogue.dir().path().string() + "/"},
         1,
         "没有指明文件"},
        {"class not in the catalogue",
         {"--scores", workbook, "--db", db, "--student-report", "010209=" + file("s.xls")},
         1,
         "010209"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runWith(c.arguments), c.status);
        EXPECT_NE(err.str().find(c.errorText), std::string::npos) << err.str();
        // Only usage errors print the usage text after the message.
        if (c.status == 2) {
            EXPECT_NE(err.str().find("usage"), std::string::npos) << "the usage follows";
        }
    }
    // None of the refused runs may have written a report. A folder given as the report name must
    // not produce a file named only ".xls". The score workbook named as a report must still hold
    // its original cells.
    EXPECT_FALSE(std::filesystem::exists(file("c.xls")));
    EXPECT_FALSE(std::filesystem::exists(file("s.xls")));
    EXPECT_FALSE(std::filesystem::exists(file(".xls"))) << "no hidden file named after the extension";
    EXPECT_EQ(spreadsheet::Worksheet::open(workbook).text(1, 1), "考号") << "the score workbook is as it was";
}

TEST_F(Batch, HelpExplainsEveryOptionInBothLanguages) {
    // Help returns 0 and writes its text to the output stream. Every option name must appear in
    // it, along with both the Chinese and the English term for the participation count.
    EXPECT_EQ(runWith({"--help"}), 0);
    for (const char* option : {"--scores", "--db", "--percent", "--catalogue-count", "--rule", "--absent", "--pass",
                               "--excellent", "--low", "--weights", "--rank-cutoffs", "--class-report",
                               "--teacher-report", "--student-report", "--analysis-report", "--help"}) {
        EXPECT_NE(out.str().find(option), std::string::npos) << option;
    }
    EXPECT_NE(out.str().find("参评人数"), std::string::npos);
    EXPECT_NE(out.str().find("participation count"), std::string::npos);
}

} // namespace
} // namespace batch
