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

// The evaluation of one subject of one class, that is of its teacher (a row of SubjectStatArray).
struct SubjectStatistics {
    int classRow = 0; // index into ClassSumArray
    int subject = 0;  // index into the workbook's subjects
    // The class's subject record in SubjectArray (the first with the class's keys and exactly this
    // subject name); nullptr when the catalogue has none.
    const catalogue::SubjectRow* record = nullptr;
    GroupFigures figures;  // over the class's participating group in the subject
    std::int64_t rank = 0; // 位次: competition rank among the classes in this subject column
};

// The figures of the teacher evaluation report.
struct TeacherEvaluation {
    // The participation count N of each class of ClassSumArray (column 3 of the report).
    std::vector<std::int64_t> participants;
    // One row per class and subject, best weighted score first (the exchange order of the weighted
    // scores over the pairs class by class, subject by subject).
    std::vector<SubjectStatistics> SubjectStatArray;
};

// The figures of the teacher evaluation report (教师评估表). For every class of ClassSumArray and
// every subject of the workbook, over the class's participating group in that subject (its N best
// students by that score): the pass and excellence rates (score at least 6/10 and 8/10 of the
// class's full marks for the subject; no subject record gives lines of 0), the average ScoreSum / N
// and the weighted score (see GroupFigures::composite). The rows are sorted by weighted score with
// the exchange order and every subject column is ranked on its own (competition ranks), also where
// two columns share a name. When the settings leave absent students out, a class's N comes from
// its students with a score in at least one subject, and each subject's group from the students
// present in it: N_s from their count n_s under the rule (GroupFigures::participants), the best N_s
// of them. The students' order is not changed. Advances `progress` ClassCount + 2 times.
TeacherEvaluation evaluateTeachers(const scores::GradeDataSet& data, const ParticipationRule& rule,
                                   common::Progress& progress, const EvaluationSettings& settings = {});

// The sheet of the teacher evaluation report: the title over SubjectCount x 6 + 3 columns, the
// header rows, width 6 and centring, merged school blocks in column 1 and one row per class: school
// name, class code, N, and per subject teacher, average, pass rate, excellence rate, weighted score
// and rank. When some subject's N_s differs from its class's N, every subject block has a column
// "参评人数" with N_s after the teacher (SubjectCount x 7 + 3 columns). Advances `progress` ClassCount times. Returns
// the grid's extent.
GridExtent layOutTeacherReport(const scores::GradeDataSet& data, const TeacherEvaluation& evaluation,
                               const std::string& title, spreadsheet::Sheet& sheet, common::Progress& progress);

} // namespace reports
