#pragma once

#include "report.h"

#include "common/progress.h"
#include "import/grade_data_set.h"
#include "spreadsheet/sheet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

// The class of the imported grade's catalogue snapshot whose school, grade and class codes equal
// these, letter case ignored, with the codes as stored and the names of its rows; std::nullopt when
// the snapshot has no such class.
std::optional<SelectedClass> findClassByCodes(const scores::GradeDataSet& data, std::string_view schoolCode,
                                              std::string_view gradeCode, std::string_view classCode);

// The figures of the student score report (学生成绩表) of one class: totals and the student order
// (SortStudentsByTotal), 级次 (competition rank over every student of the workbook) written into
// every student and 班次 (competition rank within the class) into the class's students. When the
// settings leave absent students out, a student absent in any subject gets rank 0 (none) and takes
// no rank position: the others are ranked among themselves. Returns the class's students (indices
// into StudentArray), best total first. A student belongs to the class when the codes of its exam
// number equal the class's codes exactly. Advances `progress` 4 times.
std::vector<int> rankStudents(scores::GradeDataSet& data, const SelectedClass& selected, common::Progress& progress,
                              const EvaluationSettings& settings = {});

// The sheet of the student score report: the title row over columns 1 to SubjectCount + 5, the
// column titles in row 2 and one row per student of the class in the given order: exam number and
// name as text, scores (an absent one as the text "缺考"), total and both ranks as numbers (empty
// cells for a rank of 0). The grid ends at the last student row (row
// 2 when the class has no student in the workbook).
GridExtent layOutStudentReport(const scores::GradeDataSet& data, const std::vector<int>& students,
                               const std::string& title, spreadsheet::Sheet& sheet);

} // namespace reports
