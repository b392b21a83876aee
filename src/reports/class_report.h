#pragma once

#include "evaluation.h"
#include "participation.h"
#include "report.h"

#include "common/progress.h"
#include "import/grade_data_set.h"
#include "spreadsheet/sheet.h"

#include <string>
#include <vector>

namespace reports {

// The evaluation of one class of ClassSumArray (a row of ClassEvalArray).
struct ClassEvaluation {
    int classRow = 0;      // index into ClassSumArray
    GroupFigures figures;  // over its participating group, averaged per subject
    std::int64_t rank = 0; // 评估综合位次: competition rank of the composite score
};

// The class evaluations, best composite score first (the exchange order of the composite scores).
using ClassEvalArray = std::vector<ClassEvaluation>;

// The figures of the class evaluation report (班级评估表): the students' totals and order
// (SortStudentsByTotal), then for every class of ClassSumArray, over its participating group (its N
// best students by total, N from ParticipationCount): the sum of their totals, the average score
// ScoreSum / N / SubjectCount, the pass and excellence counts (total at least 6/10 and 8/10 of the
// class's full marks) and rates, the weighted scores and the composite (see GroupFigures); a class
// with N = 0 gets 0 in every figure. When the settings leave absent students out, a class's n counts
// only its students with a score in every subject, and its group is the best N of those. Sorted by
// composite score with the exchange order and ranked (competition ranks). Advances `progress`
// ClassCount + 4 times.
ClassEvalArray evaluateClasses(scores::GradeDataSet& data, const ParticipationRule& rule, common::Progress& progress,
                               const EvaluationSettings& settings = {});

// The sheet of the class evaluation report: the title over 14 columns, the two header rows, width 6
// and centring, one merged block in column 1 per run of classes of one school, and one row per class
// in ClassSumArray order (each class gives exactly one data row with its own figures). Advances
// `progress` ClassCount times. Returns the grid's extent.
GridExtent layOutClassReport(const scores::GradeDataSet& data, const ClassEvalArray& evaluations,
                             const std::string& title, spreadsheet::Sheet& sheet, common::Progress& progress);

} // namespace reports
