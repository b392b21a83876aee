#pragma once

#include "participation.h"
#include "settings.h"

#include "common/decimal.h"
#include "common/progress.h"
#include "import/grade_data_set.h"
#include "spreadsheet/sheet.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the evaluation reports share: the students' order and ranks, the participating groups and
// the figures computed over them.
namespace reports {

// Recomputes every student's total (the sum of its scores in subject order) and puts the students
// in the order the exchange sort by total leaves them, highest first (see exchangeOrder). Advances
// `progress` twice: after the totals and after the sort.
void SortStudentsByTotal(scores::GradeDataSet& data, common::Progress& progress);

// Competition ranks of keys in the given order: rank[i] = 1 + the number of keys before it that are
// strictly greater, for keys sorted highest first (1, 2, 2, 4).
template <typename Key> std::vector<std::int64_t> competitionRanks(const std::vector<Key>& sortedKeys) {
    std::vector<std::int64_t> ranks(sortedKeys.size());
    for (std::size_t i = 0; i < sortedKeys.size(); ++i) {
        ranks[i] = (i > 0 && sortedKeys[i] == sortedKeys[i - 1]) ? ranks[i - 1] : static_cast<std::int64_t>(i) + 1;
    }
    return ranks;
}

// The students (indices into StudentArray, in their present order) of each class group.
std::vector<std::vector<int>> studentsByGroup(const scores::GradeDataSet& data);

// The participation count N of every class of ClassSumArray under the rule, from its examinee
// count n: the class group's students in `examineesOfGroup` (one count per class group), or the
// class's examinees of the import when none is given.
std::vector<std::int64_t> participationCounts(const scores::GradeDataSet& data, const ParticipationRule& rule,
                                              const std::vector<std::int64_t>* examineesOfGroup = nullptr);

// Whether the figures leave a student out of a subject in which its score is absent (the absence
// rule 不计入统计); otherwise an absent score counts as 0, as if 0 had been typed.
inline bool leavesOutAbsent(const EvaluationSettings& settings) {
    return settings.absence == AbsenceRule::Exclude;
}
// Whether an import under the settings accepts absent scores: under every rule but 不能导入.
inline scores::AbsentScores absentScoresUnder(const EvaluationSettings& settings) {
    return settings.absence == AbsenceRule::Refuse ? scores::AbsentScores::Refused : scores::AbsentScores::Accepted;
}
// Whether the student has a score in every subject, or in at least one.
bool presentInEverySubject(const scores::Student& student);
bool presentInSomeSubject(const scores::Student& student);
// Whether any student of the grade has an absent score.
bool hasAbsentScores(const scores::GradeDataSet& data);

// A line of the settings: `percent` % of the full marks, the double nearest to the exact product
// (one correctly rounded division; full marks 99 at 60 % give 59.4, the same double a typed 59.4
// reads as). The pass line is the settings' passPercent (60 by default), the excellence line their
// excellentPercent (80).
double markLine(std::int64_t fullMarks, int percent);

// The figures gathered over a participating group, its members added one by one, best first: the
// sum of their values and how many reached the pass and the excellence line.
struct GroupTally {
    double passLine = 0;
    double excellentLine = 0;
    std::int64_t admitted = 0;
    std::int64_t passed = 0;
    std::int64_t excellent = 0;
    double sum = 0;

    void add(double value) {
        ++admitted;
        sum += value;
        passed += value >= passLine ? 1 : 0;
        excellent += value >= excellentLine ? 1 : 0;
    }
};

// The figures of a participating group of N: the average (sum / N / values per student), the
// rates (count / N x 100), their weighted scores (average x W1 / 100, pass rate x W2 / 100,
// excellence rate x W3 / 100 with the settings' weights, 50, 30 and 20 by default, each rounded
// once to four places, halves to even) and the composite, their exact sum. A group with N <= 0 has
// 0 in every rate, average and score.
struct GroupFigures {
    std::int64_t participants = 0; // N
    double sum = 0;
    double average = 0;
    std::int64_t passed = 0;
    double passRate = 0;
    std::int64_t excellent = 0;
    double excellentRate = 0;
    common::Fixed4 averageScore;
    common::Fixed4 passScore;
    common::Fixed4 excellentScore;

    common::Fixed4 composite() const { return averageScore + passScore + excellentScore; }
};
GroupFigures groupFigures(const GroupTally& group, std::int64_t participants, int valuesPerStudent,
                          const EvaluationSettings& settings = {});

// A count of the group as a percentage of its participation count: count / N x 100.
double rateOf(std::int64_t count, std::int64_t participants);

// One merged block in column 1 over the data rows (class k of ClassSumArray, from 0, is sheet row
// k + 4) of each run of consecutive classes with the same school code, made before any data row.
void putSchoolBlocks(spreadsheet::Sheet& sheet, const scores::GradeDataSet& data);

// The rows of SubjectArray with the class's school, grade and class keys, in their order.
std::vector<const catalogue::SubjectRow*> recordsOfClass(const scores::GradeDataSet& data,
                                                         const scores::ClassKeys& keys);
// The subject record of a class: the first of its rows (recordsOfClass) whose subject name equals
// `subject` exactly; nullptr when there is none.
const catalogue::SubjectRow* subjectRecord(const std::vector<const catalogue::SubjectRow*>& records,
                                           const std::string& subject);

// The trimmed name of the first (or the last) SchoolArray row whose code is `code`; empty when none.
std::string firstSchoolName(const scores::GradeDataSet& data, std::string_view code);
std::string lastSchoolName(const scores::GradeDataSet& data, std::string_view code);

} // namespace reports
