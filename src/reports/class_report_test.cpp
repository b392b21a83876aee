/*
 * Tests the class report end to end on a small catalogue: the cell values and formats, the sort
 * and ranks of the returned evaluations, the title and header merges, and the progress count. A
 * parameterised suite checks how each participation rule changes N and the figures divided by it.
 * Further tests cover the settings' lines and weights, markLine's rounding, totals lying exactly
 * on a line, and two classes that share all their codes. run rebuilds the data set before every
 * report, since evaluation reorders its students.
 */
#include "class_report.h"

#include "support/report_support.h"

#include <gtest/gtest.h>

namespace reports {
namespace {

using spreadsheet::HorizontalAlignment;
using spreadsheet::Range;
using spreadsheet::VerticalAlignment;
using testing_support::buildData;
using testing_support::CatalogueBuilder;
using testing_support::RecordingProgress;
using testing_support::shown;
using testing_support::shownRow;
using testing_support::writeClassReport;

// School 一中 with classes 01, 02, 03 and school 二中 (its name stored with blanks) with class A1, all
// in grade 02 with one subject 语文 of full marks 100: pass line 60, excellence line 80.
class ClassReport : public ::testing::Test {
protected:
    void SetUp() override {
        const auto s1 = catalogue.school("01", "一中");
        const auto s2 = catalogue.school("02", " 二中 ");
        const auto g1 = catalogue.grade(s1, "02", "初二");
        const auto g2 = catalogue.grade(s2, "02", "初二");
        const std::pair<std::int64_t, std::int64_t> parents[] = {{s1, g1}, {s1, g1}, {s1, g1}, {s2, g2}};
        const char* codes[] = {"01", "02", "03", "A1"};
        // Catalogue counts, read only by catalogueRule: 40 for class 01 and 0 for the rest.
        const std::int64_t counts[] = {40, 0, 0, 0};
        for (int c = 0; c < 4; ++c) {
            const auto id = catalogue.schoolClass(parents[c].first, parents[c].second, codes[c], "班", counts[c]);
            catalogue.subject(parents[c].first, parents[c].second, id, "语文", "师", 100);
        }
        // Class 01: 80, 85, 86, 90 (average 85.25); classes 02 and 03: 100 and 50 (a tie);
        // class A1: seven of 60 and eight of 0 (pass rate 7/15).
        students = {{"010201001", {86}}, {"010202001", {100}}, {"010201002", {80}},  {"010203001", {50}},
                    {"010201003", {90}}, {"010202002", {50}},  {"010203002", {100}}, {"010201004", {85}}};
        // Fifteen A1 students: indices 0 to 6 score 60, the other eight score 0.
        for (int i = 0; i < 15; ++i) {
            students.push_back({"0202A1" + std::to_string(100 + i), {i < 7 ? 60.0 : 0.0}});
        }
    }

    // The data is rebuilt from catalogue and students on each call, so a test that edits students
    // before calling sees its changes.
    spreadsheet::Sheet run(const ParticipationRule& rule) {
        data = buildData(catalogue, {"语文"}, students);
        spreadsheet::Sheet sheet;
        evaluations = writeClassReport(data, rule, "初二班级评估表", sheet, progress);
        return sheet;
    }

    CatalogueBuilder catalogue;
    std::vector<testing_support::Student> students;
    scores::GradeDataSet data;
    ClassEvalArray evaluations;
    RecordingProgress progress;
};

// The expected figures work out with weights 0.5, 0.3 and 0.2. Class 01: 341 / 4 = 85.25 gives
// 42.625, plus 100 % x 0.3 = 30 and 100 % x 0.2 = 20, for a composite of 92.625.
TEST_F(ClassReport, FiguresRanksAndRowsInCatalogueOrder) {
    progress.reset(100);
    const spreadsheet::Sheet sheet = run(testing_support::percentRule("100"));
    using Row = std::vector<std::string>;
    EXPECT_EQ(shownRow(sheet, 4, 14), (Row{"一中", "1", "4", "341.0", "85.3", "42.6", "4", "100.0", "30.0", "4",
                                           "100.0", "20.0", "92.6", "1"}));
    // Class 02 (100 and 50): average 75 gives 37.5; one of two passes and one of two is excellent,
    // giving 15 and 10 and a composite of 62.5. Class 03 has the same totals and ties.
    EXPECT_EQ(shownRow(sheet, 5, 14),
              (Row{"一中", "2", "2", "150.0", "75.0", "37.5", "1", "50.0", "15.0", "1", "50.0", "10.0", "62.5", "2"}));
    EXPECT_EQ(shownRow(sheet, 6, 14),
              (Row{"一中", "3", "2", "150.0", "75.0", "37.5", "1", "50.0", "15.0", "1", "50.0", "10.0", "62.5", "2"}));
    // A1: 420 / 15 = 28 gives 14.0; the pass rate 46.666... x 0.3 also gives 14.0, so the
    // composite is 28. The school name shows without its stored blanks.
    EXPECT_EQ(shownRow(sheet, 7, 14),
              (Row{"二中", "A1", "15", "420.0", "28.0", "14.0", "7", "46.7", "14.0", "0", "0.0", "0.0", "28.0", "4"}));
    // Four classes end on row 4 + 3 = 7.
    EXPECT_EQ(sheet.lastRow(), 7);

    EXPECT_EQ(sheet.value(4, 2).kind, spreadsheet::CellKind::Number) << "a digit code is a number";
    EXPECT_EQ(sheet.value(4, 2).number, 1.0);
    EXPECT_EQ(sheet.value(7, 2).kind, spreadsheet::CellKind::Text);
    EXPECT_EQ(sheet.value(4, 5).number, 85.3) << "stored as the rounded value";
    EXPECT_EQ(sheet.value(4, 5).format, spreadsheet::NumberFormat::OneDecimal);
    EXPECT_EQ(sheet.value(4, 3).format, spreadsheet::NumberFormat::Whole);
    EXPECT_EQ(sheet.value(4, 7).format, spreadsheet::NumberFormat::General);

    // The evaluations come sorted by composite score, their weighted scores exact.
    ASSERT_EQ(evaluations.size(), 4u);
    // Class 01 comes first and A1 last because the evaluations are in composite order.
    EXPECT_EQ(data.ClassSumArray[static_cast<std::size_t>(evaluations[0].classRow)].classCode, "01");
    EXPECT_EQ(data.ClassSumArray[static_cast<std::size_t>(evaluations[3].classRow)].classCode, "A1");
    EXPECT_EQ(evaluations[0].figures.average, 85.25);
    EXPECT_EQ(evaluations[0].figures.averageScore.toDouble(), 42.625);
    EXPECT_EQ(evaluations[0].figures.composite().toDouble(), 92.625);
    EXPECT_EQ(evaluations[3].figures.passRate, 7.0 / 15 * 100);
    EXPECT_EQ(evaluations[3].figures.passScore.toDouble(), 14.0) << "13.999... rounded once to four places";
    EXPECT_EQ(evaluations[3].figures.composite().toDouble(), 28.0);
    EXPECT_EQ(evaluations[1].rank, 2);
    EXPECT_EQ(evaluations[2].rank, 2);
    EXPECT_EQ(evaluations[3].rank, 4);

    // Matches progressSteps for four classes.
    EXPECT_EQ(progress.advances, 2 * 4 + 4);
    // Sorting the students is a lasting side effect on data: 010202001 with 100 is now first.
    EXPECT_EQ(data.StudentArray.front().examNumber, "010202001") << "the students stay sorted by total";
}

TEST_F(ClassReport, TitleHeadersColumnsAndSchoolBlocks) {
    const spreadsheet::Sheet sheet = run(testing_support::percentRule("100"));
    EXPECT_EQ(sheet.value(1, 1).text, "初二班级评估表");
    // The title spans all 14 columns of row 1.
    EXPECT_TRUE(testing_support::hasMerge(sheet, Range::cells(1, 1, 1, 14)));
    EXPECT_EQ(sheet.format(1, 1).fontName, "黑体");
    EXPECT_EQ(sheet.format(1, 1).fontSize, 12);
    EXPECT_EQ(sheet.format(1, 1).horizontal, HorizontalAlignment::Center);
    struct Header {
        Range cells;
        const char* text;
    };
    const Header merged[] = {{Range::cells(2, 1, 3, 1), "学校"},     {Range::cells(2, 2, 3, 2), "班级"},
                             {Range::cells(2, 3, 3, 3), "参评人数"}, {Range::cells(2, 4, 3, 4), "总分"},
                             {Range::cells(2, 5, 2, 6), "平均"},     {Range::cells(2, 7, 2, 9), "合格"},
                             {Range::cells(2, 10, 2, 12), "优生"},   {Range::cells(2, 13, 2, 14), "评估"}};
    for (const Header& header : merged) {
        SCOPED_TRACE(header.text);
        EXPECT_TRUE(testing_support::hasMerge(sheet, header.cells));
        EXPECT_EQ(sheet.value(header.cells.firstRow, header.cells.firstColumn).text, header.text);
    }
    const std::vector<std::string> row3{"",       "",         "",     "",       "成绩",     "评估得分", "人数",
                                        "合格率", "评估得分", "人数", "优生率", "评估得分", "综合得分", "综合位次"};
    // Columns 1 to 4 are empty in row 3 because their blocks span rows 2 and 3 and hold their text
    // in row 2.
    EXPECT_EQ(shownRow(sheet, 3, 14), row3);
    for (int column = 1; column <= 14; ++column) {
        EXPECT_EQ(sheet.columnWidth(column), 6) << column;
        EXPECT_EQ(sheet.format(5, column).vertical, VerticalAlignment::Center) << column;
        EXPECT_EQ(sheet.format(5, column).horizontal, HorizontalAlignment::Center) << column;
    }
    EXPECT_EQ(sheet.format(1, 1).fontName, "黑体") << "centring the columns keeps the title font";
    // 一中's three classes on rows 4 to 6 share one block; the count of 10 leaves no further school
    // block.
    EXPECT_TRUE(testing_support::hasMerge(sheet, Range::cells(4, 1, 6, 1)))
        << "one block for the three classes of 一中";
    EXPECT_EQ(sheet.merges().size(), 10u) << "title, eight header blocks, one school block";
}

struct ParticipationCase {
    const char* name;
    ParticipationRule rule;
    std::vector<std::string> counts; // column 3 of the four rows
    std::string firstAverage;        // column 5 of class 01
    std::vector<std::string> ranks;  // column 14
};

// gtest uses this to name each parameter case in its output.
void PrintTo(const ParticipationCase& c, std::ostream* os) {
    *os << c.name;
}

class ClassReportParticipation : public ClassReport, public ::testing::WithParamInterface<ParticipationCase> {};

// At 150 %, the counts 4, 2, 2, 15 become 6, 3, 3, 23 (22.5 shows as 23), and class 01 shows 341 /
// 6 = 56.8. Under the catalogue rule class 01 divides by 40, so 341 / 40 = 8.525 shows as 8.5, and
// the three classes with count 0 tie at rank 2.
TEST_P(ClassReportParticipation, CountsDivideTheFigures) {
    const ParticipationCase& c = GetParam();
    const spreadsheet::Sheet sheet = run(c.rule);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(shown(sheet, 4 + k, 3), c.counts[static_cast<std::size_t>(k)]) << "row " << 4 + k;
        EXPECT_EQ(shown(sheet, 4 + k, 14), c.ranks[static_cast<std::size_t>(k)]) << "row " << 4 + k;
    }
    EXPECT_EQ(shown(sheet, 4, 5), c.firstAverage);
}

// At 50 %, the counts are 2, 1, 1, 8. Classes 02 and 03 each keep their 100 and score 50 + 30 + 20
// = 100. Class 01 keeps 90 and 86, an average of 88, for 44 + 30 + 20 = 94 and rank 3. A1's eight
// are seven 60s and one 0, for 26.25 + 26.25 = 52.5 and rank 4.
INSTANTIATE_TEST_SUITE_P(Reports, ClassReportParticipation,
                         ::testing::Values(ParticipationCase{"p 0: nobody, every figure 0, all share rank 1",
                                                             testing_support::percentRule("0"),
                                                             {"0", "0", "0", "0"},
                                                             "0.0",
                                                             {"1", "1", "1", "1"}},
                                           ParticipationCase{"p 150: more than the class, divided by N",
                                                             testing_support::percentRule("150"),
                                                             {"6", "3", "3", "23"},
                                                             "56.8",
                                                             {"1", "2", "2", "4"}},
                                           ParticipationCase{"catalogue counts: 40 for class 01, 0 for the others",
                                                             testing_support::catalogueRule(),
                                                             {"40", "0", "0", "0"},
                                                             "8.5",
                                                             {"1", "2", "2", "2"}},
                                           ParticipationCase{"gap of the threshold rule takes all examinees",
                                                             testing_support::thresholdRule("50", "50", "3", "90"),
                                                             {"4", "2", "2", "15"},
                                                             "85.3",
                                                             {"1", "2", "2", "4"}},
                                           ParticipationCase{"p 50 takes the best half by total",
                                                             testing_support::percentRule("50"),
                                                             {"2", "1", "1", "8"},
                                                             "88.0",
                                                             {"3", "1", "1", "4"}}));

TEST_F(ClassReport, TheSettingsLinesAndWeights) {
    // Excellence at 85 % and weights 40/40/20: class 01 (80, 85, 86, 90) has 3 excellent of 4; its
    // composite is 85.25 x 0.4 + 100 x 0.4 + 75 x 0.2 = 34.1 + 40 + 15. Class A1 (seven of 60, eight
    // of 0): 28 x 0.4 + 46.666... x 0.4 (18.6667) + 0.
    EvaluationSettings settings;
    settings.excellentPercent = 85;
    settings.averageWeight = 40;
    settings.passWeight = 40;
    data = buildData(catalogue, {"语文"}, students);
    // Settings are passed directly to evaluateClasses here, bypassing the sheet.
    const ClassEvalArray result = evaluateClasses(data, testing_support::percentRule("100"), progress, settings);
    const auto of = [&](int classRow) {
        for (const ClassEvaluation& evaluation : result) {
            if (evaluation.classRow == classRow) {
                return evaluation.figures;
            }
        }
        ADD_FAILURE() << "no class " << classRow;
        return GroupFigures{};
    };
    EXPECT_EQ(of(0).excellent, 3);
    // units() counts ten-thousandths: 341000 is 34.1, or 85.25 x 0.4.
    EXPECT_EQ(of(0).averageScore.units(), 341000);
    EXPECT_EQ(of(0).passScore.units(), 400000);
    EXPECT_EQ(of(0).excellentScore.units(), 150000);
    EXPECT_EQ(of(0).composite().units(), 891000);
    EXPECT_EQ(of(3).passed, 7) << "60 is on the pass line of 60 %";
    // 11.2 from the average plus 46.666... x 0.4 rounded once to 18.6667.
    EXPECT_EQ(of(3).composite().units(), 112000 + 186667);
    // A pass line of 61 % leaves the 60s below it.
    settings.passPercent = 61;
    data = buildData(catalogue, {"语文"}, students);
    // The data is rebuilt because the previous call reordered its students; with a line of 61, the
    // 60s fall below it.
    const ClassEvalArray higher = evaluateClasses(data, testing_support::percentRule("100"), progress, settings);
    for (const ClassEvaluation& evaluation : higher) {
        if (evaluation.classRow == 3) {
            EXPECT_EQ(evaluation.figures.passed, 0);
        }
    }
}

TEST(MarkLine, APercentageOfFullMarksRoundedOnce) {
    // 99 x 60 % is 59.4, and the result must equal the double literal exactly.
    EXPECT_EQ(markLine(99, 60), 59.4) << "the double a typed 59.4 reads as";
    EXPECT_EQ(markLine(150, 85), 127.5);
    EXPECT_EQ(markLine(120, 80), 96.0);
    EXPECT_EQ(markLine(7, 33), 2.31);
    // Every full mark checked, 0 included, must give exactly the value of the integer product
    // divided by ten.
    for (std::int64_t fullMarks : {0, 1, 7, 99, 100, 120, 150, 750, 1350}) {
        EXPECT_EQ(markLine(fullMarks, 60), static_cast<double>(fullMarks * 6) / 10.0) << "60 % is six tenths";
        EXPECT_EQ(markLine(fullMarks, 80), static_cast<double>(fullMarks * 8) / 10.0) << "80 % is eight tenths";
    }
}

TEST(ClassReportLines, TotalsOnTheLinesCountAsPassedAndExcellent) {
    CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    const auto c = catalogue.schoolClass(s, g, "05", "五班");
    for (const char* subject : {"语文", "数学", "英语", "物理", "化学"}) {
        catalogue.subject(s, g, c, subject, "师", 150); // 750 in all: lines 450 and 600
    }
    scores::GradeDataSet data = buildData(catalogue, {"语文", "数学", "英语", "物理", "化学"},
                                          {{"010205001", {90, 90, 90, 90, 90}},
                                           {"010205002", {90, 90, 90, 90, 89.5}},
                                           {"010205003", {120, 120, 120, 120, 120}},
                                           {"010205004", {120, 120, 120, 120, 119.5}}});
    spreadsheet::Sheet sheet;
    RecordingProgress progress;
    writeClassReport(data, testing_support::percentRule("100"), "t", sheet, progress);
    // Totals are 450, 449.5, 600 and 599.5: three reach 450, one reaches 600.
    EXPECT_EQ(shown(sheet, 4, 7), "3");
    EXPECT_EQ(shown(sheet, 4, 10), "1");
    EXPECT_EQ(shown(sheet, 4, 2), "5") << "the code 05 shows as 5";
}

TEST(ClassReportDuplicates, ClassesSharingAllThreeCodesGiveOneRowEachWithTheirOwnFigures) {
    CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    // Both classes have school 01, grade 02 and class 01, so both draw on the same three students.
    catalogue.schoolClass(s, g, "01", "一班", 4);
    catalogue.schoolClass(s, g, "01", "一班（重复）", 2);
    scores::GradeDataSet data =
        buildData(catalogue, {"语文"}, {{"010201001", {100}}, {"010201002", {50}}, {"010201003", {70}}});
    spreadsheet::Sheet sheet;
    RecordingProgress progress;
    writeClassReport(data, testing_support::catalogueRule(), "t", sheet, progress);
    // N = 4 with only three students: the sum is 100 + 50 + 70 = 220.
    EXPECT_EQ(shown(sheet, 4, 3), "4");
    EXPECT_EQ(shown(sheet, 4, 4), "220.0");
    EXPECT_EQ(shown(sheet, 5, 3), "2");
    // N = 2 takes 100 and 70.
    EXPECT_EQ(shown(sheet, 5, 4), "170.0") << "the two best of the same three students";
    EXPECT_EQ(sheet.lastRow(), 5) << "no row beyond the two classes";
}

} // namespace
} // namespace reports
