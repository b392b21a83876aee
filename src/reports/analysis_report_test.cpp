/*
 * Tests the analysis workbook end to end. A fixture builds a grade of two schools and three
 * classes with hand-picked scores, runs analyseGrade and then layOutAnalysis, and the
 * parameterised cases compare the shown text of every checked cell on the three sheets with
 * figures worked out by hand under each absence rule. Further tests check the sheet names, titles,
 * headers, merges, number formats and page setups, and the two charts. An edge test covers a class
 * with no examinees, band edges that are not whole numbers, a rank sheet with no cut-offs and the
 * progress count. The last test exports one workbook in each of .xls and .xlsx through
 * exportReport.
 */
#include "analysis_report.h"
#include "export_frame.h"

#include "support/report_support.h"
#include "support/temp_dir.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/platform.h"
#include "spreadsheet/workbook_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace reports {
namespace {

using spreadsheet::Range;
using testing_support::buildData;
using testing_support::CatalogueBuilder;
using testing_support::kAbsent;
using testing_support::RecordingProgress;
using testing_support::shownRow;
using Row = std::vector<std::string>;

// Grade 02 of two schools: 一中 with 一班 (4 students) and 二班 (3), 二中 with 一班 (3). 语文 has full
// marks 150 everywhere (lines 90, 120 and 60); 数学 100 in 一中 (60, 80, 40) and 120 in 二中 (72,
// 96, 48), so the totals' full marks are 250 and 270 (150, 200, 100 and 162, 216, 108). Scores lie
// exactly on the pass and excellence lines and on a low-score line (not low), a 150 and some 0s;
// 二班's second student is absent in 数学; two (under 按0分计 three) totals of 100 tie at rank 7.
class Analysis : public ::testing::Test {
protected:
    // Both schools get a grade coded 02. Each class gets 语文 at 150 under 王老师, plus 数学 with its own
    // teacher and full marks. buildData then lays each student's scores in the subject order it is
    // given.
    void SetUp() override {
        const auto first = catalogue.school("01", "一中");
        const auto second = catalogue.school("02", "二中");
        const auto firstGrade = catalogue.grade(first, "02", "初二");
        const auto secondGrade = catalogue.grade(second, "02", "初二");
        // Only 二中一班 has 数学 at 120. That makes the 数学 and total blocks of 分数段 carry the note on
        // differing full marks.
        for (const auto& [school, classCode, name, mathsTeacher, mathsFull] :
             {std::tuple{first, "01", "一班", "李老师", 100}, std::tuple{first, "02", "二班", "李老师", 100},
              std::tuple{second, "01", "一班", "赵老师", 120}}) {
            // Grades are created per school, so each class must be attached to its own school's
            // grade.
            const auto grade = school == first ? firstGrade : secondGrade;
            const auto c = catalogue.schoolClass(school, grade, classCode, name, 3);
            catalogue.subject(school, grade, c, "语文", "王老师", 150);
            catalogue.subject(school, grade, c, "数学", mathsTeacher, mathsFull);
        }
        // Totals under 按0分计 are 250, 150, 200 and 100 for 一中一班; 59.5, 100 and 220 for 二班; 100, 236
        // and 162 for 二中一班. Sorted, the first six take ranks 1 to 6, the three totals of 100 share
        // rank 7, and 59.5 takes rank 10.
        data = buildData(catalogue, {"语文", "数学"},
                         {{"010201001", {150, 100}},
                          {"010201002", {90, 60}},
                          {"010201003", {120, 80}},
                          {"010201004", {60, 40}},
                          {"010202001", {59.5, 0}},
                          {"010202002", {100, kAbsent}},
                          {"010202003", {130, 90}},
                          {"020201001", {0, 100}},
                          {"020201002", {140, 96}},
                          {"020201003", {90, 72}}});
    }

    // The cut-off 20 exceeds the 10 (under 不计入统计, 9) ranked students and is dropped, which leaves
    // only the 前3 and 前7 columns. Progress is shared, so its advances add up across calls within
    // one test.
    std::vector<spreadsheet::Sheet> sheetsUnder(AbsenceRule rule) {
        EvaluationSettings settings;
        settings.absence = rule;
        settings.rankCutoffs = {3, 7, 20};
        const GradeAnalysis analysis = analyseGrade(data, settings, progress);
        return layOutAnalysis(data, analysis, "初二成绩分析表", progress);
    }

    CatalogueBuilder catalogue;
    scores::GradeDataSet data;
    RecordingProgress progress;
};

// A case lists only the rows it checks, as text the way a reader sees it. Rounding by the number
// formats is therefore part of each expected value.
struct SheetCase {
    const char* name;
    AbsenceRule rule;
    std::vector<std::pair<int, Row>> rates; // sheet row and its shown cells, columns 1 to 18
    std::vector<std::pair<int, Row>> bands; // columns 1 to 10
    std::vector<std::pair<int, Row>> ranks; // columns 1 to 5
};

// gtest appends this name to each instance's test name, so each case needs a distinct name of
// letters, digits or underscores.
std::string caseName(const ::testing::TestParamInfo<SheetCase>& param) {
    return param.param.name;
}

class AnalysisSheets : public Analysis, public ::testing::WithParamInterface<SheetCase> {};

// sheets[0] is 一分四率, sheets[1] 分数段 and sheets[2] 名次段, compared over 18, 10 and 5 columns
// respectively.
TEST_P(AnalysisSheets, EveryFigureOfTheThreeSheets) {
    const SheetCase& c = GetParam();
    const std::vector<spreadsheet::Sheet> sheets = sheetsUnder(c.rule);
    ASSERT_EQ(sheets.size(), 3U);
    for (const auto& [row, cells] : c.rates) {
        EXPECT_EQ(shownRow(sheets[0], row, 18), cells) << "一分四率 row " << row;
    }
    for (const auto& [row, cells] : c.bands) {
        EXPECT_EQ(shownRow(sheets[1], row, 10), cells) << "分数段 row " << row;
    }
    for (const auto& [row, cells] : c.ranks) {
        EXPECT_EQ(shownRow(sheets[2], row, 5), cells) << "名次段 row " << row;
    }
}

// The rows that no absence changes: 语文, and the classes without an absent student.
const std::vector<std::pair<int, Row>> kChinese{
    {3,
     {"语文", "一中", "一班", "王老师", "4", "0", "105.0", "150", "60", "33.54", "3", "75.0", "2", "50.0", "0", "0.0",
      "11.8", "1"}},
    {4,
     {"", "", "二班", "王老师", "3", "0", "96.5", "130", "59.5", "28.89", "2", "66.7", "1", "33.3", "1", "33.3", "2.7",
      "2"}},
    {5,
     {"", "二中", "一班", "王老师", "3", "0", "76.7", "140", "0", "57.93", "2", "66.7", "1", "33.3", "1", "33.3",
      "-18.4", "3"}},
    {6, {"", "年级", "", "", "10", "0", "94.0", "150", "0", "42.98", "7", "70.0", "4", "40.0", "2", "20.0", "0.0", ""}},
};
// Each class has an 人数 column and a 累计 column, then the grade has the same pair. For 一中一班 (150,
// 90, 120, 60): 150 falls in [135, 150]; 120 lies on the lower edge of [120, 135) and counts
// there; 90 falls in [90, 105); 60 falls in [60, 75). This gives the counts 1, 1, 1, 1 with
// running totals 1, 2, 3, 4.
const std::vector<std::pair<int, Row>> kChineseBands{
    {5, {"语文", "[135, 150]", "1", "1", "0", "0", "1", "1", "2", "2"}},
    {6, {"", "[120, 135)", "1", "2", "1", "1", "0", "1", "2", "4"}},
    {7, {"", "[105, 120)", "0", "2", "0", "1", "0", "1", "0", "4"}},
    {8, {"", "[90, 105)", "1", "3", "1", "2", "1", "2", "3", "7"}},
    {9, {"", "[75, 90)", "0", "3", "0", "2", "0", "2", "0", "7"}},
    {10, {"", "[60, 75)", "1", "4", "0", "2", "0", "2", "1", "8"}},
    {11, {"", "[45, 60)", "0", "4", "1", "3", "0", "2", "1", "9"}},
    {12, {"", "[30, 45)", "0", "4", "0", "3", "0", "2", "0", "9"}},
    {13, {"", "[15, 30)", "0", "4", "0", "3", "0", "2", "0", "9"}},
    {14, {"", "[0, 15)", "0", "4", "0", "3", "1", "3", "1", "10"}},
};

// The rows are taken by value, so the shared kChinese and kChineseBands stay unchanged while each
// case appends its own rows.
std::vector<std::pair<int, Row>> joined(std::vector<std::pair<int, Row>> rows,
                                        const std::vector<std::pair<int, Row>>& more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// 按0分计 (and 不能导入, under which an imported absence can only have come from another rule)
// counts the absent 数学 score as 0: 二班 has 3 examinees in 数学 and in the total.
const SheetCase kZeroCase{
    "Zero",
    AbsenceRule::Zero,
    joined(kChinese,
           {
               {7,
                {"数学", "一中", "一班", "李老师", "4", "0", "70.0", "100", "40", "22.36", "3", "75.0", "2", "50.0",
                 "0", "0.0", "9.7", "2"}},
               {8,
                {"", "", "二班", "李老师", "3", "1", "30.0", "90", "0", "42.43", "1", "33.3", "1", "33.3", "2", "66.7",
                 "-53.0", "3"}},
               {9,
                {"", "二中", "一班", "赵老师", "3", "0", "89.3", "100", "72", "12.36", "3", "100.0", "2", "66.7", "0",
                 "0.0", "40.0", "1"}},
               {10,
                {"", "年级", "", "", "10", "1", "63.8", "100", "0", "36.60", "7", "70.0", "5", "50.0", "2", "20.0",
                 "0.0", ""}},
               {11,
                {"总分", "一中", "一班", "", "4", "0", "175.0", "250", "100", "55.90", "3", "75.0", "2", "50.0", "0",
                 "0.0", "10.9", "1"}},
               {12,
                {"", "", "二班", "", "3", "1", "126.5", "220", "59.5", "68.15", "1", "33.3", "1", "33.3", "1", "33.3",
                 "-19.8", "3"}},
               {13,
                {"", "二中", "一班", "", "3", "0", "166.0", "236", "100", "55.59", "2", "66.7", "1", "33.3", "1",
                 "33.3", "5.2", "2"}},
               {14,
                {"", "年级", "", "", "10", "1", "157.8", "250", "59.5", "63.27", "6", "60.0", "4", "40.0", "2", "20.0",
                 "0.0", ""}},
           }),
    joined(kChineseBands,
           {
               {15, {"数学", "[108, 120]", "0", "0", "0", "0", "0", "0", "0", "0"}},
               {16, {"", "[96, 108)", "1", "1", "0", "0", "2", "2", "3", "3"}},
               {17, {"", "[84, 96)", "0", "1", "1", "1", "0", "2", "1", "4"}},
               {18, {"", "[72, 84)", "1", "2", "0", "1", "1", "3", "2", "6"}},
               {19, {"", "[60, 72)", "1", "3", "0", "1", "0", "3", "1", "7"}},
               {20, {"", "[48, 60)", "0", "3", "0", "1", "0", "3", "0", "7"}},
               {21, {"", "[36, 48)", "1", "4", "0", "1", "0", "3", "1", "8"}},
               {22, {"", "[24, 36)", "0", "4", "0", "1", "0", "3", "0", "8"}},
               {23, {"", "[12, 24)", "0", "4", "0", "1", "0", "3", "0", "8"}},
               {24, {"", "[0, 12)", "0", "4", "2", "3", "0", "3", "2", "10"}},
               {25, {"", "注：各班满分不同（100、120），分数段按最高满分 120 划分", "", "", "", "", "", "", "", ""}},
               {26, {"总分", "[243, 270]", "1", "1", "0", "0", "0", "0", "1", "1"}},
               {27, {"", "[216, 243)", "0", "1", "1", "1", "1", "1", "2", "3"}},
               {28, {"", "[189, 216)", "1", "2", "0", "1", "0", "1", "1", "4"}},
               {29, {"", "[162, 189)", "0", "2", "0", "1", "1", "2", "1", "5"}},
               {30, {"", "[135, 162)", "1", "3", "0", "1", "0", "2", "1", "6"}},
               {31, {"", "[108, 135)", "0", "3", "0", "1", "0", "2", "0", "6"}},
               {32, {"", "[81, 108)", "1", "4", "1", "2", "1", "3", "3", "9"}},
               {33, {"", "[54, 81)", "0", "4", "1", "3", "0", "3", "1", "10"}},
               {34, {"", "[27, 54)", "0", "4", "0", "3", "0", "3", "0", "10"}},
               {35, {"", "[0, 27)", "0", "4", "0", "3", "0", "3", "0", "10"}},
               {36, {"", "注：各班满分不同（250、270），分数段按最高满分 270 划分", "", "", "", "", "", "", "", ""}},
           }),
    {
        {2, {"学校", "班级", "参考人数", "前3", "前7"}},
        {3, {"一中", "一班", "4", "1", "4"}},
        {4, {"", "二班", "3", "1", "2"}},
        {5, {"二中", "一班", "3", "1", "3"}},
        // Three totals of 100 share rank 7: all within 前7. 前20 exceeds the 10 ranked students.
        {6, {"年级", "", "10", "3", "9"}},
    }};

// 不能导入 must give exactly the 按0分计 figures, so only the name and the rule change.
SheetCase refuseCase() {
    SheetCase c = kZeroCase;
    c.name = "Refuse";
    c.rule = AbsenceRule::Refuse;
    return c;
}

// Under 不计入统计, 二班's 数学 is averaged over 2 examinees: (0 + 90) / 2 = 45.0. The grade average
// becomes 638 / 9 = 70.9. Because that grade average moves, every class's 超均率 moves too; 一中一班 gets
// (70 − 70.89) / 70.89 = −1.3. Only the band rows that change are listed.
INSTANTIATE_TEST_SUITE_P(
    Reports, AnalysisSheets,
    ::testing::Values(kZeroCase, refuseCase(),
                      // 不计入统计 leaves 二班's absent student out of 数学 and of the total (and of the ranks).
                      SheetCase{"Exclude",
                                AbsenceRule::Exclude,
                                joined(kChinese,
                                       {
                                           {7,
                                            {"数学", "一中", "一班", "李老师", "4", "0", "70.0", "100", "40", "22.36",
                                             "3", "75.0", "2", "50.0", "0", "0.0", "-1.3", "2"}},
                                           {8,
                                            {"", "", "二班", "李老师", "2", "1", "45.0", "90", "0", "45.00", "1",
                                             "50.0", "1", "50.0", "1", "50.0", "-36.5", "3"}},
                                           {9,
                                            {"", "二中", "一班", "赵老师", "3", "0", "89.3", "100", "72", "12.36", "3",
                                             "100.0", "2", "66.7", "0", "0.0", "26.0", "1"}},
                                           {10,
                                            {"", "年级", "", "", "9", "1", "70.9", "100", "0", "31.40", "7", "77.8",
                                             "5", "55.6", "1", "11.1", "0.0", ""}},
                                           {11,
                                            {"总分", "一中", "一班", "", "4", "0", "175.0", "250", "100", "55.90", "3",
                                             "75.0", "2", "50.0", "0", "0.0", "6.6", "1"}},
                                           {12,
                                            {"", "", "二班", "", "2", "1", "139.8", "220", "59.5", "80.25", "1", "50.0",
                                             "1", "50.0", "1", "50.0", "-14.9", "3"}},
                                           {13,
                                            {"", "二中", "一班", "", "3", "0", "166.0", "236", "100", "55.59", "2",
                                             "66.7", "1", "33.3", "1", "33.3", "1.1", "2"}},
                                           {14,
                                            {"", "年级", "", "", "9", "1", "164.2", "250", "59.5", "63.53", "6", "66.7",
                                             "4", "44.4", "2", "22.2", "0.0", ""}},
                                       }),
                                joined(kChineseBands,
                                       {
                                           {17, {"", "[84, 96)", "0", "1", "1", "1", "0", "2", "1", "4"}},
                                           {24, {"", "[0, 12)", "0", "4", "1", "2", "0", "3", "1", "9"}},
                                           {32, {"", "[81, 108)", "1", "4", "0", "1", "1", "3", "2", "8"}},
                                           {33, {"", "[54, 81)", "0", "4", "1", "2", "0", "3", "1", "9"}},
                                           {35, {"", "[0, 27)", "0", "4", "0", "2", "0", "3", "0", "9"}},
                                       }),
                                {
                                    {3, {"一中", "一班", "4", "1", "4"}},
                                    {4, {"", "二班", "2", "1", "1"}},
                                    {5, {"二中", "一班", "3", "1", "3"}},
                                    // Two totals of 100 share rank 7.
                                    {6, {"年级", "", "9", "3", "8"}},
                                }}),
    caseName);

// The chosen absence rule does not affect the layout checked here.
TEST_F(Analysis, SheetsTheirNamesTitlesHeadersAndMerges) {
    const std::vector<spreadsheet::Sheet> sheets = sheetsUnder(AbsenceRule::Exclude);
    EXPECT_EQ(sheets[0].name(), "一分四率");
    EXPECT_EQ(sheets[1].name(), "分数段");
    EXPECT_EQ(sheets[2].name(), "名次段");
    EXPECT_EQ(sheets[0].value(1, 1).text, "初二成绩分析表（一分四率）");
    EXPECT_EQ(shownRow(sheets[0], 2, 18),
              (Row{"科目", "学校", "班级", "任课教师", "参考人数", "缺考人数", "平均分", "最高分", "最低分", "标准差",
                   "及格人数", "及格率", "优秀人数", "优秀率", "低分人数", "低分率", "超均率", "平均分名次"}));
    // A subject's block, a school's run of classes and the grade's label are merged.
    for (const Range& merged : {Range::cells(3, 1, 6, 1), Range::cells(3, 2, 4, 2), Range::cells(6, 2, 6, 4)}) {
        EXPECT_TRUE(testing_support::hasMerge(sheets[0], merged));
    }
    // The header of 分数段 takes three rows: the schools, then the classes under them, then 人数 and 累计
    // under each class. 年级 sits in the first row and spans the two rows below it.
    EXPECT_EQ(shownRow(sheets[1], 2, 10), (Row{"科目", "分数段", "一中", "", "", "", "二中", "", "年级", ""}));
    EXPECT_EQ(shownRow(sheets[1], 3, 10), (Row{"", "", "一班", "", "二班", "", "一班", "", "", ""}));
    EXPECT_EQ(shownRow(sheets[1], 4, 10),
              (Row{"", "", "人数", "累计", "人数", "累计", "人数", "累计", "人数", "累计"}));
    // The 数学 label spans its ten band rows plus note row 25, and the note text spans every column
    // from the band label onward.
    for (const Range& merged : {Range::cells(2, 3, 2, 6), Range::cells(3, 3, 3, 4), Range::cells(2, 9, 3, 10),
                                Range::cells(15, 1, 25, 1), Range::cells(25, 2, 25, 10)}) {
        EXPECT_TRUE(testing_support::hasMerge(sheets[1], merged));
    }
    // Formats: counts "0", averages "0.0", the standard deviation "0.00".
    EXPECT_EQ(sheets[0].value(3, 5).format, spreadsheet::NumberFormat::Whole);
    EXPECT_EQ(sheets[0].value(3, 7).format, spreadsheet::NumberFormat::OneDecimal);
    EXPECT_EQ(sheets[0].value(3, 10).format, spreadsheet::NumberFormat::TwoDecimals);
    // Every sheet prints on A4 across one page with its title and header rows on every page.
    for (const auto& [index, titleRows] : {std::pair{0, 2}, std::pair{1, 4}, std::pair{2, 2}}) {
        // 分数段 repeats four rows on each page because its header takes rows 2 to 4 under the title.
        // The other two sheets repeat only the title and a single header row.
        const auto& setup = sheets[static_cast<std::size_t>(index)].pageSetup();
        ASSERT_TRUE(setup.has_value());
        EXPECT_TRUE(setup->fitToWidth);
        EXPECT_EQ(setup->titleRows, titleRows);
    }
}

TEST_F(Analysis, ChartsShowTheAveragesTableAndTheTotalsBands) {
    const std::vector<spreadsheet::Sheet> sheets = sheetsUnder(AbsenceRule::Exclude);
    // Under the blocks, after an empty row: a class per row, a subject per column, each average.
    EXPECT_EQ(shownRow(sheets[0], 15, 3), (Row{"", "", ""}));
    EXPECT_EQ(shownRow(sheets[0], 16, 4), (Row{"各班各科平均分", "语文", "数学", ""}));
    // Rows are labelled by school and class together, so that classes with the same name in
    // different schools stay apart. The averages are those of the 不计入统计 case.
    EXPECT_EQ(shownRow(sheets[0], 17, 3), (Row{"一中一班", "105.0", "70.0"}));
    EXPECT_EQ(shownRow(sheets[0], 18, 3), (Row{"一中二班", "96.5", "45.0"}));
    EXPECT_EQ(shownRow(sheets[0], 19, 3), (Row{"二中一班", "76.7", "89.3"}));

    ASSERT_EQ(sheets[0].charts().size(), 1U);
    const spreadsheet::Chart& averages = sheets[0].charts()[0];
    EXPECT_EQ(averages.title, "各班各科平均分");
    EXPECT_EQ(averages.categoryAxisTitle, "科目");
    EXPECT_EQ(averages.valueAxisTitle, "平均分");
    // The table fills rows 16 to 19, and the chart starts at row 21, leaving row 20 empty.
    EXPECT_EQ(std::pair(averages.row, averages.column), std::pair(21, 1)) << "under the table";
    ASSERT_EQ(averages.series.size(), 3U);
    for (int k = 0; k < 3; ++k) {
        const spreadsheet::ChartSeries& series = averages.series[static_cast<std::size_t>(k)];
        // Each series is one class: named after its label in column 1, using the subject headers
        // as categories and its own row of averages as values.
        EXPECT_EQ(series.name, shownRow(sheets[0], 17 + k, 1)[0]);
        EXPECT_EQ(series.categories, Range::cells(16, 2, 16, 3));
        EXPECT_EQ(series.values, Range::cells(17 + k, 2, 17 + k, 3));
    }

    ASSERT_EQ(sheets[1].charts().size(), 1U);
    const spreadsheet::Chart& bands = sheets[1].charts()[0];
    EXPECT_EQ(bands.title, "年级总分分数段人数");
    ASSERT_EQ(bands.series.size(), 1U);
    // The categories are the band labels of the total block (rows 26 to 35). The values come from
    // column 9, the grade's 人数, not the cumulative 累计 in column 10.
    EXPECT_EQ(bands.series[0].categories, Range::cells(26, 2, 35, 2));
    EXPECT_EQ(bands.series[0].values, Range::cells(26, 9, 35, 9));
    // The blocks end with the total's note in row 36. Row 37 is left empty, and the chart starts
    // at row 38.
    EXPECT_EQ(std::pair(bands.row, bands.column), std::pair(38, 1)) << "under the blocks";
    // 名次段 has no chart.
    EXPECT_TRUE(sheets[2].charts().empty());
}

// A class whose students are all absent in a subject under 不计入统计 shows its counts and empty
// figures (no division by zero), takes no rank and no part in 超均率; bands of a subject of full
// marks 95 have edges that are no whole numbers.
TEST(AnalysisEdges, ClassWithoutExamineesAndFractionalBandEdges) {
    // Two classes of one school, both taking 英语 at full marks 95.
    CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    for (const char* code : {"01", "02"}) {
        const auto c = catalogue.schoolClass(s, g, code, std::string(code) + "班", 2);
        catalogue.subject(s, g, c, "英语", "孙老师", 95);
    }
    // 02班's only student is absent. Under 不计入统计 that class has 0 examinees and 1 absence.
    scores::GradeDataSet data =
        buildData(catalogue, {"英语"}, {{"010201001", {95}}, {"010201002", {85.5}}, {"010202001", {kAbsent}}});
    EvaluationSettings settings;
    settings.absence = AbsenceRule::Exclude;
    RecordingProgress progress;
    const GradeAnalysis analysis = analyseGrade(data, settings, progress);
    const std::vector<spreadsheet::Sheet> sheets = layOutAnalysis(data, analysis, "初二成绩分析表", progress);
    // Every figure that would need a division, and the rank, is shown as an empty cell.
    EXPECT_EQ(shownRow(sheets[0], 4, 18),
              (Row{"", "", "02班", "孙老师", "0", "1", "", "", "", "", "", "", "", "", "", "", "", ""}));
    // 01班 is the only class with examinees, so its average takes rank 1.
    EXPECT_EQ(shownRow(sheets[0], 3, 18)[17], "1");
    // The edges are 95, then 0.9 × 95 = 85.5, then 0.8 × 95 = 76. Labels print them without
    // trailing zeros.
    EXPECT_EQ(bandLabel(analysis.blocks[0].bands, 0), "[85.5, 95]");
    EXPECT_EQ(bandLabel(analysis.blocks[0].bands, 1), "[76, 85.5)");
    EXPECT_EQ(analysis.blocks[0].bands.gradeCounts[0], 2); // 95 and 85.5, on the lower edge
    // Every cut-off exceeds the 2 ranked students: none is shown.
    EXPECT_TRUE(analysis.ranks.cutoffs.empty());
    // With no cut-offs, the rank sheet's header stops after 参考人数.
    EXPECT_EQ(shownRow(sheets[2], 2, 4), (Row{"学校", "班级", "参考人数", ""}));
    // analyseGrade advances SubjectCount + 2 times and layOutAnalysis 3 times, giving SubjectCount
    // + 5 on this fresh progress.
    EXPECT_EQ(progress.advances, data.SubjectCount() + 5);
}

// The export: no participation check (blank boxes are fine), the preset name, three sheets in one
// workbook of each format.
TEST_F(Analysis, ExportWritesOneWorkbookOfThreeSheets) {
    testing_support::TempDir folder;
    // Each format gets its own host, so offered names and messages are checked per export.
    for (const char* name : {"分析.xls", "分析.xlsx"}) {
        testing_support::RecordingHost host;
        host.input.percentage = "";
        host.settings.absence = AbsenceRule::Exclude;
        host.fileName = folder.file(name);
        // The report is chosen through kAnalysisReport, and the host supplies the settings, the
        // input and the file name to write.
        exportReport(kAnalysisReport, &data, host);
        // The name offered for the file is the workbook's title.
        EXPECT_EQ(host.offered, (std::vector<std::string>{"初二成绩分析表"}));
        EXPECT_EQ(host.messages, (std::vector<std::string>{"成绩分析表导出成功！"}));
        EXPECT_TRUE(std::filesystem::exists(common::platform::pathOf(folder.file(name))));
    }
}

} // namespace
} // namespace reports
