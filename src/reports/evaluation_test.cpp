/*
 * Checks three parts of the evaluation code on data built by the testing_support helpers.
 * SortStudentsByTotal must move whole students into the exchange order, studentsByGroup must put
 * classes that share a code in one group, and groupFigures must compute averages, rates and
 * weighted scores over the participation count.
 */
#include "evaluation.h"

#include "support/report_support.h"

#include <gtest/gtest.h>

namespace reports {
namespace {

using testing_support::CatalogueBuilder;
using testing_support::RecordingProgress;

// Lists exam numbers in StudentArray's present order, which the tests compare to see where the
// students moved.
std::vector<std::string> examNumbers(const scores::GradeDataSet& data) {
    std::vector<std::string> numbers;
    for (const scores::Student& student : data.StudentArray) {
        numbers.push_back(student.examNumber);
    }
    return numbers;
}

TEST(SortStudentsByTotal, TotalsInSubjectOrderThenTheExchangeOrder) {
    CatalogueBuilder catalogue;
    // Totals A 7, B 5, C 9, D 5 end as C, A, B, D.
    scores::GradeDataSet data = testing_support::buildData(
        catalogue, {"语文", "数学"}, {{"A", {3, 4}}, {"B", {2.5, 2.5}}, {"C", {4.5, 4.5}}, {"D", {5, 0}}});
    RecordingProgress progress;
    // With ten steps announced, the recorder counts the advances, which must come to exactly two.
    progress.reset(10);
    SortStudentsByTotal(data, progress);
    EXPECT_EQ(progress.advances, 2);
    EXPECT_EQ(examNumbers(data), (std::vector<std::string>{"C", "A", "B", "D"}));
    EXPECT_EQ(data.StudentArray[0].total, 9.0);
    EXPECT_EQ(data.StudentArray[3].total, 5.0);
    EXPECT_EQ(data.StudentArray[3].scores[0].value(), 5.0) << "whole students move";
    // The totals now read 9, 7, 5, 5 and never rise, so the second call leaves every student in
    // place.
    SortStudentsByTotal(data, progress);
    EXPECT_EQ(examNumbers(data), (std::vector<std::string>{"C", "A", "B", "D"}))
        << "a second sort of sorted students changes nothing";
}

TEST(StudentsByGroup, ClassesSharingTheirCodesShareTheirStudentsInPresentOrder) {
    CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    catalogue.schoolClass(s, g, "01", "一班");
    catalogue.schoolClass(s, g, "02", "二班");
    catalogue.schoolClass(s, g, "01", "一班（重复）");
    scores::GradeDataSet data = testing_support::buildData(
        catalogue, {"语文"},
        {{"010201001", {1}}, {"010202001", {2}}, {"010299001", {3}}, {"010201002", {4}}, {"010301001", {5}}});
    // The two classes with code 01 share one group, so three classes give two groups, and the
    // duplicate class reports the group's two examinees.
    ASSERT_EQ(data.ClassCount(), 3);
    EXPECT_EQ(data.ClassSumArray[0].group, data.ClassSumArray[2].group);
    EXPECT_EQ(data.ClassSumArray[2].examinees, 2);
    RecordingProgress progress;
    SortStudentsByTotal(data, progress);
    const std::vector<std::vector<int>> groups = studentsByGroup(data);
    ASSERT_EQ(groups.size(), 2u);
    // After the sort: 010301001 (5), 010201002 (4), 010299001 (3), 010202001 (2), 010201001 (1).
    EXPECT_EQ(groups[static_cast<std::size_t>(data.ClassSumArray[0].group)], (std::vector<int>{1, 4}));
    EXPECT_EQ(groups[static_cast<std::size_t>(data.ClassSumArray[1].group)], (std::vector<int>{3}));
}

TEST(GroupFigures, AveragesRatesAndWeightedScoresOverTheParticipationCount) {
    struct Case {
        const char* name;
        std::vector<double> members;
        std::int64_t participants;
        int valuesPerStudent;
        double average;
        double passRate;
        double excellentRate;
        double composite;
    };
    // Lines 60 and 80.
    const Case cases[] = {
        {"three of four, divided by four", {90, 70, 50}, 4, 1, 52.5, 50.0, 25.0, 26.25 + 15 + 5},
        {"per subject: the lines apply to the sum", {180}, 1, 2, 90.0, 100.0, 100.0, 45.0 + 30 + 20},
        {"nobody to count", {}, 0, 1, 0.0, 0.0, 0.0, 0.0},
        {"7 of 15 pass: 46.666... x 0.3 rounds once",
         {60, 60, 60, 60, 60, 60, 60},
         15,
         1,
         28.0,
         7.0 / 15 * 100,
         0.0,
         14.0 + 14.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brace order sets passLine to 60 and excellentLine to 80. In the first case 90 and 70
        // pass and only 90 excels: the average is 210 / 4 = 52.5, the rates are 50 and 25, and the
        // scores are 26.25, 15 and 5.
        GroupTally tally{60, 80};
        for (double member : c.members) {
            tally.add(member);
        }
        // Default settings give weights 50, 30 and 20; in the last case the pass rate 46.666... x
        // 0.3 rounds once to 14 at four places, so the composite is 28.
        const GroupFigures figures = groupFigures(tally, c.participants, c.valuesPerStudent);
        EXPECT_EQ(figures.participants, c.participants);
        EXPECT_EQ(figures.average, c.average);
        EXPECT_EQ(figures.passRate, c.passRate);
        EXPECT_EQ(figures.excellentRate, c.excellentRate);
        EXPECT_EQ(figures.composite().toDouble(), c.composite);
    }
}

} // namespace
} // namespace reports
