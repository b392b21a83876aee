#include "class_report.h"
#include "export_frame.h"
#include "student_report.h"
#include "teacher_report.h"

#include "support/report_support.h"
#include "support/temp_dir.h"

#include "common/errors.h"

#include <gtest/gtest.h>

namespace reports {
namespace {

using testing_support::buildData;
using testing_support::CatalogueBuilder;
using testing_support::kAbsent;
using testing_support::RecordingProgress;
using testing_support::shownRow;
using Row = std::vector<std::string>;

// Grade 02 of 一中: class 01 (catalogue count 4) with one student absent in 数学 and one absent in
// both subjects, class 02 (count 5) absent as a whole in 数学, class 03 (count 1) complete. 语文 and
// 数学 have full marks 100 (lines 60 and 80; a class's totals: 120 and 160).
class Absence : public ::testing::Test {
protected:
    void SetUp() override {
        const auto s = catalogue.school("01", "一中");
        const auto g = catalogue.grade(s, "02", "初二");
        for (const auto& [code, count] : {std::pair{"01", 4}, std::pair{"02", 5}, std::pair{"03", 1}}) {
            const auto c = catalogue.schoolClass(s, g, code, "班", count);
            catalogue.subject(s, g, c, "语文", "王老师", 100);
            catalogue.subject(s, g, c, "数学", "李老师", 100);
        }
        data = buildData(catalogue, {"语文", "数学"},
                         {{"010201001", {90, 80}},
                          {"010201002", {70, kAbsent}},
                          {"010201003", {kAbsent, kAbsent}},
                          {"010201004", {50, 60}},
                          {"010202001", {80, kAbsent}},
                          {"010202002", {60, kAbsent}},
                          {"010203001", {100, 100}}});
    }

    static EvaluationSettings under(AbsenceRule rule) {
        EvaluationSettings settings;
        settings.absence = rule;
        return settings;
    }

    CatalogueBuilder catalogue;
    scores::GradeDataSet data;
    RecordingProgress progress;
};

struct ReportCase {
    const char* name;
    AbsenceRule rule;
    bool catalogueCounts; // participation: the catalogue's counts, else 100 % of the examinees
    std::vector<Row> rows;
};

std::string caseName(const ::testing::TestParamInfo<ReportCase>& param) {
    return param.param.name;
}

class AbsenceClassReport : public Absence, public ::testing::WithParamInterface<ReportCase> {};

// 不能导入 and 按0分计 count an absent score as 0; 不计入统计 leaves every student with an absent score
// out of the class figures, which work on totals (class 02 then has n = 0).
TEST_P(AbsenceClassReport, ExamineesGroupsAndFigures) {
    const ReportCase& c = GetParam();
    spreadsheet::Sheet sheet;
    progress.reset(100);
    testing_support::writeClassReport(
        data, c.catalogueCounts ? testing_support::catalogueRule() : testing_support::percentRule("100"),
        "初二班级评估表", sheet, progress, under(c.rule));
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        EXPECT_EQ(shownRow(sheet, static_cast<int>(k) + 4, 14), c.rows[k]) << "class row " << k + 1;
    }
}

const Row kZeroClass1{"一中", "1", "4", "350.0", "43.8", "21.9", "1", "25.0", "7.5", "1", "25.0", "5.0", "34.4", "2"};
const Row kZeroClass2{"一中", "2", "2", "140.0", "35.0", "17.5", "0", "0.0", "0.0", "0", "0.0", "0.0", "17.5", "3"};
const Row kClass3{"一中", "3", "1", "200.0", "100.0", "50.0", "1", "100.0", "30.0", "1", "100.0", "20.0", "100.0", "1"};

INSTANTIATE_TEST_SUITE_P(
    Reports, AbsenceClassReport,
    ::testing::Values(
        ReportCase{"Refuse", AbsenceRule::Refuse, false, {kZeroClass1, kZeroClass2, kClass3}},
        ReportCase{"Zero", AbsenceRule::Zero, false, {kZeroClass1, kZeroClass2, kClass3}},
        ReportCase{"Exclude",
                   AbsenceRule::Exclude,
                   false,
                   {{"一中", "1", "2", "280.0", "70.0", "35.0", "1", "50.0", "15.0", "1", "50.0", "10.0", "60.0", "2"},
                    {"一中", "2", "0", "0.0", "0.0", "0.0", "0", "0.0", "0.0", "0", "0.0", "0.0", "0.0", "3"},
                    kClass3}},
        // The catalogue's count stays N; the group is the present students, fewer than N.
        ReportCase{"ExcludeWithCatalogueCounts",
                   AbsenceRule::Exclude,
                   true,
                   {{"一中", "1", "4", "280.0", "35.0", "17.5", "1", "25.0", "7.5", "1", "25.0", "5.0", "30.0", "2"},
                    {"一中", "2", "5", "0.0", "0.0", "0.0", "0", "0.0", "0.0", "0", "0.0", "0.0", "0.0", "3"},
                    kClass3}}),
    caseName);

class AbsenceTeacherReport : public Absence, public ::testing::WithParamInterface<ReportCase> {};

// Per subject, 不计入统计 counts the students present in it (n_s) and takes N_s from that; when some
// N_s differs from the class's N, every subject block shows N_s after its teacher.
TEST_P(AbsenceTeacherReport, SubjectCountsGroupsAndFigures) {
    const ReportCase& c = GetParam();
    spreadsheet::Sheet sheet;
    progress.reset(100);
    testing_support::writeTeacherReport(
        data, c.catalogueCounts ? testing_support::catalogueRule() : testing_support::percentRule("100"),
        "初二教师评估表", sheet, progress, under(c.rule));
    const int lastColumn = static_cast<int>(c.rows.front().size());
    const bool subjectCounts = lastColumn == 17;
    EXPECT_EQ(shownRow(sheet, 3, lastColumn)[4], subjectCounts ? "参评人数" : "平均分");
    EXPECT_EQ(sheet.value(2, lastColumn + 1).kind, spreadsheet::CellKind::Empty) << "no column beyond the layout";
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        EXPECT_EQ(shownRow(sheet, static_cast<int>(k) + 4, lastColumn), c.rows[k]) << "class row " << k + 1;
    }
}

const Row kZeroTeachers1{"一中", "1",      "4",    "王老师", "52.5", "50.0", "25.0", "46.3",
                         "3",    "李老师", "35.0", "50.0",   "25.0", "37.5", "2"};
const Row kZeroTeachers2{"一中", "2",      "2",   "王老师", "70.0", "100.0", "50.0", "75.0",
                         "2",    "李老师", "0.0", "0.0",    "0.0",  "0.0",   "3"};
const Row kTeachers3{"一中", "3",      "1",     "王老师", "100.0", "100.0", "100.0", "100.0",
                     "1",    "李老师", "100.0", "100.0",  "100.0", "100.0", "1"};

INSTANTIATE_TEST_SUITE_P(
    Reports, AbsenceTeacherReport,
    ::testing::Values(ReportCase{"Refuse", AbsenceRule::Refuse, false, {kZeroTeachers1, kZeroTeachers2, kTeachers3}},
                      ReportCase{"Zero", AbsenceRule::Zero, false, {kZeroTeachers1, kZeroTeachers2, kTeachers3}},
                      // Class 01: N = 3 (present in some subject), 语文 N_s = 3, 数学 N_s = 2; class 02: 数学 N_s = 0.
                      ReportCase{"Exclude",
                                 AbsenceRule::Exclude,
                                 false,
                                 {{"一中", "1", "3", "王老师", "3", "70.0", "66.7", "33.3", "61.7", "3", "李老师", "2",
                                   "70.0", "100.0", "50.0", "75.0", "2"},
                                  {"一中", "2", "2", "王老师", "2", "70.0", "100.0", "50.0", "75.0", "2", "李老师", "0",
                                   "0.0", "0.0", "0.0", "0.0", "3"},
                                  {"一中", "3", "1", "王老师", "1", "100.0", "100.0", "100.0", "100.0", "1", "李老师",
                                   "1", "100.0", "100.0", "100.0", "100.0", "1"}}},
                      // The catalogue's count is every N_s: no count differs, so the layout is the usual one.
                      ReportCase{"ExcludeWithCatalogueCounts",
                                 AbsenceRule::Exclude,
                                 true,
                                 {{"一中", "1", "4", "王老师", "52.5", "50.0", "25.0", "46.3", "2", "李老师", "35.0",
                                   "50.0", "25.0", "37.5", "2"},
                                  {"一中", "2", "5", "王老师", "28.0", "40.0", "20.0", "30.0", "3", "李老师", "0.0",
                                   "0.0", "0.0", "0.0", "3"},
                                  kTeachers3}}),
    caseName);

class AbsenceStudentReport : public Absence, public ::testing::WithParamInterface<ReportCase> {};

// Absent cells show "缺考" and totals add the scores present under every rule; under 不计入统计 a
// student absent anywhere has no ranks and takes no rank position.
TEST_P(AbsenceStudentReport, AbsentCellsTotalsAndRanks) {
    const ReportCase& c = GetParam();
    spreadsheet::Sheet sheet;
    progress.reset(100);
    const int lastRow = testing_support::writeStudentReport(data, {"01", "一中", "02", "初二", "01", "一班"},
                                                            "一中初二一班学生成绩表", sheet, progress, under(c.rule));
    ASSERT_EQ(lastRow, 6);
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        EXPECT_EQ(shownRow(sheet, static_cast<int>(k) + 3, 7), c.rows[k]) << "student row " << k + 1;
    }
}

const std::vector<Row> kRankedStudents{{"010201001", "某生", "90", "80", "170", "1", "2"},
                                       {"010201004", "某生", "50", "60", "110", "2", "3"},
                                       {"010201002", "某生", "70", "缺考", "70", "3", "5"},
                                       {"010201003", "某生", "缺考", "缺考", "0", "4", "7"}};

INSTANTIATE_TEST_SUITE_P(Reports, AbsenceStudentReport,
                         ::testing::Values(ReportCase{"Refuse", AbsenceRule::Refuse, false, kRankedStudents},
                                           ReportCase{"Zero", AbsenceRule::Zero, false, kRankedStudents},
                                           ReportCase{"Exclude",
                                                      AbsenceRule::Exclude,
                                                      false,
                                                      {{"010201001", "某生", "90", "80", "170", "1", "2"},
                                                       {"010201004", "某生", "50", "60", "110", "2", "3"},
                                                       {"010201002", "某生", "70", "缺考", "70", "", ""},
                                                       {"010201003", "某生", "缺考", "缺考", "0", "", ""}}}),
                         caseName);

// A grade imported with absent scores cannot be exported once the settings say "不能导入": the user
// is told to change the settings or import again, and no file is asked for.
TEST_F(Absence, AnExportUnderTheRefusingRuleOfAGradeWithAbsentScoresIsRefused) {
    testing_support::TempDir dir;
    for (const ReportDefinition* report : reportDefinitions()) {
        testing_support::RecordingHost host;
        host.fileName = dir.file("report.xls");
        try {
            exportReport(*report, &data, host);
            ADD_FAILURE() << report->name << " was exported";
        } catch (const common::Warning& e) {
            EXPECT_STREQ(e.what(), messages::kAbsentScoresButRefused);
        }
        EXPECT_TRUE(host.offered.empty());
        host.settings.absence = AbsenceRule::Exclude;
        exportReport(*report, &data, host);
        EXPECT_EQ(host.messages.size(), 1U) << report->name;
    }
}

// Without an absent score, every rule writes the very bytes of the rule that refuses absent scores.
TEST(AbsenceRules, AGradeWithoutAbsentScoresGivesTheSameWorkbooksUnderEveryRule) {
    CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    for (const char* code : {"01", "02"}) {
        const auto c = catalogue.schoolClass(s, g, code, "班", 2);
        catalogue.subject(s, g, c, "语文", "王老师", 150);
        catalogue.subject(s, g, c, "数学", "李老师", 100);
    }
    testing_support::TempDir dir;
    for (const ReportDefinition* report : reportDefinitions()) {
        std::vector<std::string> written;
        for (AbsenceRule rule : {AbsenceRule::Refuse, AbsenceRule::Exclude, AbsenceRule::Zero}) {
            scores::GradeDataSet data = buildData(catalogue, {"语文", "数学"},
                                                  {{"010201001", {120, 59.5}},
                                                   {"010201002", {0, 100}},
                                                   {"010201003", {90, 80}},
                                                   {"010202001", {150, 0}}});
            testing_support::RecordingHost host;
            host.settings.absence = rule;
            host.fileName = dir.file(std::string(absenceRuleName(rule)) + ".xls");
            exportReport(*report, &data, host);
            written.push_back(testing_support::readFile(*host.fileName));
        }
        ASSERT_FALSE(written[0].empty());
        EXPECT_EQ(written[1], written[0]) << report->name << " under 不计入统计";
        EXPECT_EQ(written[2], written[0]) << report->name << " under 按0分计";
    }
}

} // namespace
} // namespace reports
