/*
 * Tests the teacher evaluation report end to end. writeTeacherReport evaluates every class and
 * subject under a participation rule and lays out the sheet; the tests check the shown cells,
 * merges and widths and the returned TeacherEvaluation. The fixture keeps its students in a
 * vector, and run() rebuilds the workbook from it each time, so a test may reorder the students or
 * change the rule between runs. Every expected weighted score below fits average x 0.5 + pass rate
 * x 0.3 + excellence rate x 0.2. For example, 90, 100 and 0 give 45 + 30 + 0 = 75.
 */
#include "teacher_report.h"

#include "support/report_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace reports {
namespace {

using spreadsheet::Range;
using testing_support::buildData;
using testing_support::CatalogueBuilder;
using testing_support::RecordingProgress;
using testing_support::shown;
using testing_support::shownRow;
using testing_support::writeTeacherReport;
using Row = std::vector<std::string>;

// Grade 02 of 一中 (classes 01 to 04) and of 二中 (class 01); subjects 语文 (full marks 150: lines 90
// and 120) and 数学 (100: lines 60 and 80), except that class 02 calls its 数学 "算术".
class TeacherReport : public ::testing::Test {
protected:
    void SetUp() override {
        const auto s1 = catalogue.school("01", "一中");
        const auto s2 = catalogue.school("02", "二中");
        const auto g1 = catalogue.grade(s1, "02", "初二");
        const auto g2 = catalogue.grade(s2, "02", "初二");
        struct ClassRow {
            std::int64_t school, grade;
            const char* code;
            const char* chinese;
            const char* mathsName;
            const char* mathsTeacher;
            std::int64_t count;
        };
        // 李老师 is stored with surrounding spaces, so the tests can check that the sheet shows the
        // name trimmed while the record keeps it as stored.
        const ClassRow classes[] = {{s1, g1, "01", "王老师", "数学", " 李老师 ", 40},
                                    {s1, g1, "02", "赵老师", "算术", "钱老师", 0},
                                    {s1, g1, "03", "孙老师", "数学", "周老师", 0},
                                    {s1, g1, "04", "吴老师", "数学", "郑老师", 0},
                                    {s2, g2, "01", "冯老师", "数学", "陈老师", 0}};
        for (const ClassRow& c : classes) {
            // The last argument is the class's catalogue student count, which catalogueRule uses;
            // only class 0101 has one (40).
            const auto id = catalogue.schoolClass(c.school, c.grade, c.code, "班", c.count);
            catalogue.subject(c.school, c.grade, id, "语文", c.chinese, 150);
            catalogue.subject(c.school, c.grade, id, c.mathsName, c.mathsTeacher, 100);
        }
        // Class 0101: 语文 all 90; 数学 7 x 100, 10 x 72, 66, 2 x 59.5 (average 80.25, pass 90 %,
        // excellence 35 %: 40.125 + 27 + 7 = 74.125).
        for (int i = 0; i < 20; ++i) {
            const double maths = i < 7 ? 100 : i < 17 ? 72 : i == 17 ? 66 : 59.5;
            students.push_back({"010201" + std::to_string(100 + i), {90, maths}});
        }
        students.push_back({"010202001", {120, 50}});
        students.push_back({"010202002", {60, 30}});
        // Class 0103 has only full marks, class 0104 a 语文 of 0, and 二中's student meets 数学's pass
        // line of 60 exactly.
        students.push_back({"010203001", {150, 100}});
        students.push_back({"010204001", {0, 40}});
        students.push_back({"020201001", {90, 60}});
    }

    spreadsheet::Sheet run(const ParticipationRule& rule) {
        data = buildData(catalogue, {"语文", "数学"}, students);
        spreadsheet::Sheet sheet;
        evaluation = writeTeacherReport(data, rule, "初二教师评估表", sheet, progress);
        return sheet;
    }

    CatalogueBuilder catalogue;
    std::vector<testing_support::Student> students;
    scores::GradeDataSet data;
    TeacherEvaluation evaluation;
    RecordingProgress progress;
};

TEST_F(TeacherReport, FiguresTeachersAndRanksPerSubject) {
    progress.reset(100);
    const spreadsheet::Sheet sheet = run(testing_support::percentRule("100"));
    // Class 0101 数学: the average 80.25 shows as 80.3 and the weighted score 74.125 as 74.1; its 语文
    // ties 二中's at 75, so both rank 2.
    EXPECT_EQ(shownRow(sheet, 4, 15), (Row{"一中", "1", "20", "王老师", "90.0", "100.0", "0.0", "75.0", "2", "李老师",
                                           "80.3", "90.0", "35.0", "74.1", "2"}));
    // 语文: 45 + 15 + 10 = 70, rank 4. 数学 with lines of 0: 20 + 30 + 20 = 70, rank 3 behind 100 and
    // 74.125.
    EXPECT_EQ(shownRow(sheet, 5, 15), (Row{"一中", "2", "2", "赵老师", "90.0", "50.0", "50.0", "70.0", "4", "", "40.0",
                                           "100.0", "100.0", "70.0", "3"}))
        << "数学 is spelled 算术 in this class: no teacher, lines 0";
    EXPECT_EQ(shownRow(sheet, 6, 15), (Row{"一中", "3", "1", "孙老师", "150.0", "100.0", "100.0", "125.0", "1",
                                           "周老师", "100.0", "100.0", "100.0", "100.0", "1"}));
    // 语文 0 ranks last (5); 40 in 数学 passes nothing, giving a weighted score of 20, also last.
    EXPECT_EQ(shownRow(sheet, 7, 15), (Row{"一中", "4", "1", "吴老师", "0.0", "0.0", "0.0", "0.0", "5", "郑老师",
                                           "40.0", "0.0", "0.0", "20.0", "5"}));
    // 60 in 数学 passes but does not excel: 30 + 30 = 60, rank 4.
    EXPECT_EQ(shownRow(sheet, 8, 15), (Row{"二中", "1", "1", "冯老师", "90.0", "100.0", "0.0", "75.0", "2", "陈老师",
                                           "60.0", "100.0", "0.0", "60.0", "4"}));
    // Column 10 is class 0102's 数学 teacher cell, left empty because no record matches 数学.
    EXPECT_EQ(sheet.value(5, 10).kind, spreadsheet::CellKind::Empty);
    EXPECT_EQ(sheet.lastRow(), 8);
    // ClassCount + 2 advances from the evaluation and ClassCount from the layout, with 5 classes.
    EXPECT_EQ(progress.advances, 2 * 5 + 2);

    // SubjectStatArray comes sorted by weighted score, with exact weighted scores.
    const std::vector<SubjectStatistics>& stats = evaluation.SubjectStatArray;
    ASSERT_EQ(stats.size(), 10u);
    const auto classOf = [this](const SubjectStatistics& row) -> const scores::ClassSummary& {
        return data.ClassSumArray[static_cast<std::size_t>(row.classRow)];
    };
    // Class 0103's 语文 at 125 is the best weighted score of all ten class and subject pairs.
    EXPECT_EQ(classOf(stats[0]).classCode, "03");
    EXPECT_EQ(data.subjects[static_cast<std::size_t>(stats[0].subject)], "语文");
    EXPECT_EQ(stats[0].figures.composite().toDouble(), 125.0);
    const auto find = [&](const char* schoolClass, const char* subject) {
        for (const SubjectStatistics& row : stats) {
            if (classOf(row).schoolCode == "01" && classOf(row).classCode == schoolClass &&
                data.subjects[static_cast<std::size_t>(row.subject)] == subject) {
                return row;
            }
        }
        ADD_FAILURE() << schoolClass << subject;
        return SubjectStatistics{};
    };
    EXPECT_EQ(find("01", "数学").figures.composite().toDouble(), 74.125);
    EXPECT_EQ(find("01", "数学").rank, 2);
    EXPECT_EQ(find("01", "数学").record->teacher, " 李老师 ");
    EXPECT_EQ(find("02", "数学").record, nullptr) << "class 02 calls it 算术";
    // Under percentRule("100") each class's N is its number of students in the workbook.
    EXPECT_EQ(evaluation.participants, (std::vector<std::int64_t>{20, 2, 1, 1, 1}));
}

TEST_F(TeacherReport, HeadersAndSchoolBlocks) {
    const spreadsheet::Sheet sheet = run(testing_support::percentRule("100"));
    EXPECT_EQ(sheet.value(1, 1).text, "初二教师评估表");
    // 2 subjects x 6 + 3 = 15 columns; no 参评人数 column appears because every N_s equals its class's
    // N.
    EXPECT_TRUE(testing_support::hasMerge(sheet, Range::cells(1, 1, 1, 15)));
    EXPECT_TRUE(testing_support::hasMerge(sheet, Range::cells(2, 1, 3, 1)));
    EXPECT_TRUE(testing_support::hasMerge(sheet, Range::cells(2, 2, 3, 2)));
    EXPECT_TRUE(testing_support::hasMerge(sheet, Range::cells(2, 3, 3, 3)));
    EXPECT_TRUE(testing_support::hasMerge(sheet, Range::cells(2, 4, 2, 9)));
    EXPECT_TRUE(testing_support::hasMerge(sheet, Range::cells(2, 10, 2, 15)));
    EXPECT_EQ(shownRow(sheet, 2, 15),
              (Row{"学校", "班级", "参评人数", "语文", "", "", "", "", "", "数学", "", "", "", "", ""}));
    EXPECT_EQ(shownRow(sheet, 3, 15), (Row{"", "", "", "任课教师", "平均分", "合格率", "优生率", "得分", "位次",
                                           "任课教师", "平均分", "合格率", "优生率", "得分", "位次"}));
    // Rows 4 to 7 hold 一中's four classes in one column-1 block.
    EXPECT_TRUE(testing_support::hasMerge(sheet, Range::cells(4, 1, 7, 1)));
    // The title, three two-row headers, two subject headers and 一中's block make seven; 二中's single
    // row adds none.
    EXPECT_EQ(sheet.merges().size(), 7u);
    for (int column = 1; column <= 15; ++column) {
        EXPECT_EQ(sheet.columnWidth(column), 6) << column;
    }
}

TEST_F(TeacherReport, EachSubjectTakesItsOwnBestStudentsAndRowOrderChangesNothing) {
    const spreadsheet::Sheet half = run(testing_support::percentRule("50"));
    // 50 % of class 0101's 20 students gives N = 10.
    EXPECT_EQ(shown(half, 4, 3), "10");
    // (700 + 216) / 10 = 91.6.
    EXPECT_EQ(shown(half, 4, 11), "91.6") << "the ten best in 数学: seven 100 and three 72";
    EXPECT_EQ(shown(half, 4, 5), "90.0");
    const Row before = shownRow(half, 4, 15);
    // Reversing the students changes their workbook order but not which students are best, so the
    // row must come out unchanged.
    std::reverse(students.begin(), students.end());
    const spreadsheet::Sheet reversed = run(testing_support::percentRule("50"));
    EXPECT_EQ(shownRow(reversed, 4, 15), before);
}

TEST_F(TeacherReport, ParticipationCountsDivideTheFigures) {
    const spreadsheet::Sheet counts = run(testing_support::catalogueRule());
    // catalogueRule takes N = 40 from the catalogue although only 20 students sat, so the 20
    // scores are divided by 40.
    EXPECT_EQ(shown(counts, 4, 3), "40");
    EXPECT_EQ(shown(counts, 4, 11), "40.1") << "1605 / 40 = 40.125";
    EXPECT_EQ(shown(counts, 4, 12), "45.0") << "18 of 40 passed";
    // percentRule("0") gives N = 0 everywhere, so every figure is 0 and the equal keys give every
    // class rank 1 in both subject columns.
    const spreadsheet::Sheet nobody = run(testing_support::percentRule("0"));
    for (int row = 4; row <= 8; ++row) {
        EXPECT_EQ(shown(nobody, row, 3), "0");
        EXPECT_EQ(shown(nobody, row, 8), "0.0");
        EXPECT_EQ(shown(nobody, row, 9), "1") << "all share rank 1";
        EXPECT_EQ(shown(nobody, row, 15), "1");
    }
}

// Both columns find the same record by name, so each shows the class's teacher, yet each column is
// scored and ranked on its own.
TEST(TeacherReportColumns, TwoColumnsWithOneNameAreTwoSubjects) {
    CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    for (const char* code : {"01", "02"}) {
        const auto c = catalogue.schoolClass(s, g, code, "班");
        catalogue.subject(s, g, c, "语文", std::string("师") + code, 100);
    }
    scores::GradeDataSet data =
        buildData(catalogue, {"语文", "语文"}, {{"010201001", {90, 0}}, {"010202001", {0, 90}}});
    spreadsheet::Sheet sheet;
    RecordingProgress progress;
    writeTeacherReport(data, testing_support::percentRule("100"), "t", sheet, progress);
    // Class 01 scores 90 in the first column only: 45 + 30 + 20 = 95 and rank 1 there, 0 and rank
    // 2 in the second; class 02 is the mirror image.
    EXPECT_EQ(shownRow(sheet, 4, 15), (Row{"一中", "1", "1", "师01", "90.0", "100.0", "100.0", "95.0", "1", "师01",
                                           "0.0", "0.0", "0.0", "0.0", "2"}));
    EXPECT_EQ(shownRow(sheet, 5, 15), (Row{"一中", "2", "1", "师02", "0.0", "0.0", "0.0", "0.0", "2", "师02", "90.0",
                                           "100.0", "100.0", "95.0", "1"}));
}

} // namespace
} // namespace reports

namespace reports {
namespace {

TEST(TeacherReportGroups, ScoresThatAreNoBinaryFractionsAreAddedBestFirst) {
    testing_support::CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    // The catalogue count of 2 makes catalogueRule admit the two best, leaving 70.1 out.
    const auto c = catalogue.schoolClass(s, g, "01", "一班", 2);
    catalogue.subject(s, g, c, "语文", "师", 100);
    scores::GradeDataSet data = testing_support::buildData(
        catalogue, {"语文"}, {{"010201001", {70.1}}, {"010201002", {90.7}}, {"010201003", {85.3}}});
    spreadsheet::Sheet sheet;
    testing_support::RecordingProgress progress;
    const TeacherEvaluation evaluation =
        testing_support::writeTeacherReport(data, testing_support::catalogueRule(), "t", sheet, progress);
    // 90.7 and 85.3 are not multiples of 1/1024, so the evaluation sorts the admitted scores best
    // first before adding them, and the average must equal (90.7 + 85.3) / 2 exactly.
    EXPECT_EQ(evaluation.SubjectStatArray.front().figures.average, (90.7 + 85.3) / 2) << "the two best, the best first";
    EXPECT_EQ(testing_support::shown(sheet, 4, 5), "88.0");
}

} // namespace
} // namespace reports
