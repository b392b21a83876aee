/*
 * Builds the score report for one selected class. rankStudents calls SortStudentsByTotal, gives
 * grade and class competition ranks, and returns the class's students in that order.
 * layOutStudentReport then writes one row per student under a title row and a header row.
 * rankStudents must run first, because the layout only reads the stored ranks and the order it is
 * given. kStudentReport ties these to the export through write and a fixed progress count.
 */
#include "student_report.h"

#include "evaluation.h"
#include "report_layout.h"

#include "common/messages.h"
#include "common/text.h"

namespace reports {

using spreadsheet::HorizontalAlignment;
using spreadsheet::Range;
using spreadsheet::VerticalAlignment;

namespace {

bool inClass(const scores::Student& student, const SelectedClass& selected) {
    // Compares the school, grade and class codes that examCodes gives for the exam number with the
    // selected class's codes.
    const scores::ExamCodes codes = scores::examCodes(student.examNumber);
    return codes.school == selected.schoolCode && codes.grade == selected.gradeCode &&
           codes.schoolClass == selected.classCode;
}

// Competition ranks of the students in the given order by total: equal totals share the rank of
// the first of them.
template <typename Store> void rankByTotal(scores::GradeDataSet& data, const std::vector<int>& students, Store store) {
    // `students` must already be in total order. The rank restarts at position + 1 whenever the
    // total changes, so totals 90, 90, 85 give ranks 1, 1, 3. Ties are decided by exact equality
    // of the doubles.
    std::int64_t rank = 0;
    double kept = 0;
    for (std::size_t position = 0; position < students.size(); ++position) {
        scores::Student& student = data.StudentArray[static_cast<std::size_t>(students[position])];
        if (position == 0 || student.total != kept) {
            kept = student.total;
            rank = static_cast<std::int64_t>(position) + 1;
        }
        store(student, rank);
    }
}

int progressSteps(const scores::GradeDataSet&) {
    // A fixed count that does not depend on the data.
    return 4;
}

GridExtent write(const ReportInput& input, spreadsheet::Sheet& sheet, common::Progress& progress) {
    // input.selected is dereferenced, so this writer needs a selected class.
    const std::vector<int> students = rankStudents(input.data, *input.selected, progress, input.settings);
    return layOutStudentReport(input.data, students, input.title, sheet);
}

} // namespace

const ReportDefinition kStudentReport{messages::kStudentReportName,
                                      messages::kStudentReportSaved,
                                      "--student-report",
                                      true,
                                      spreadsheet::Orientation::Portrait,
                                      2,
                                      progressSteps,
                                      write};

std::optional<SelectedClass> findClassByCodes(const scores::GradeDataSet& data, std::string_view schoolCode,
                                              std::string_view gradeCode, std::string_view classCode) {
    // Matches codes ignoring case: the school first, then a grade of that school, then a class of
    // that grade. The first match wins and returns the catalogue's own spelling of each code,
    // along with its name.
    for (const catalogue::SchoolRow& school : data.SchoolArray) {
        if (!common::equalsIgnoringCase(school.code, schoolCode)) {
            continue;
        }
        for (const catalogue::GradeRow& grade : data.GradeArray) {
            if (grade.schoolId != school.id || !common::equalsIgnoringCase(grade.code, gradeCode)) {
                continue;
            }
            for (const catalogue::ClassRow& schoolClass : data.ClassArray) {
                if (schoolClass.gradeId == grade.id && common::equalsIgnoringCase(schoolClass.code, classCode)) {
                    return SelectedClass{school.code, school.name,      grade.code,
                                         grade.name,  schoolClass.code, schoolClass.name};
                }
            }
        }
    }
    return std::nullopt;
}

std::vector<int> rankStudents(scores::GradeDataSet& data, const SelectedClass& selected, common::Progress& progress,
                              const EvaluationSettings& settings) {
    SortStudentsByTotal(data, progress);
    // The students ranked: every one, or, when absent students are left out, those with a score in
    // every subject; the others get no rank (0) and take no rank position.
    std::vector<int> ranked;
    std::vector<int> rankedMembers;
    std::vector<int> members;
    // i runs up the array after sorting, so `ranked` and `rankedMembers` keep the total order that
    // rankByTotal needs.
    ranked.reserve(data.StudentArray.size());
    for (int i = 0; i < data.StudentCount(); ++i) {
        scores::Student& student = data.StudentArray[static_cast<std::size_t>(i)];
        const bool takesRank = !leavesOutAbsent(settings) || presentInEverySubject(student);
        const bool member = inClass(student, selected);
        if (takesRank) {
            ranked.push_back(i);
        } else {
            // Unranked students are set to 0 explicitly, so a rank left from an earlier call does
            // not show.
            student.gradeRank = 0;
        }
        if (member) {
            members.push_back(i);
            if (takesRank) {
                rankedMembers.push_back(i);
            } else {
                // Only members have their class rank reset or written. Other students keep
                // whatever classRank they already had.
                student.classRank = 0;
            }
        }
    }
    rankByTotal(data, ranked, [](scores::Student& student, std::int64_t rank) { student.gradeRank = rank; });
    progress.advance();
    rankByTotal(data, rankedMembers, [](scores::Student& student, std::int64_t rank) { student.classRank = rank; });
    progress.advance();
    // Every member is returned, unranked ones included, so each still gets a row.
    return members;
}

GridExtent layOutStudentReport(const scores::GradeDataSet& data, const std::vector<int>& students,
                               const std::string& title, spreadsheet::Sheet& sheet) {
    const int sc = data.SubjectCount();
    // Columns are exam number, name, one per subject, then total, class rank and grade rank, so
    // the last column is subjects + 5. With one subject that is 6.
    const int lastColumn = sc + 5;
    putTitleRow(sheet, lastColumn, title);
    std::vector<std::string> headers{"考号", "姓名"};
    headers.insert(headers.end(), data.subjects.begin(), data.subjects.end());
    headers.insert(headers.end(), {"总分", "班次", "级次"});
    for (int column = 1; column <= lastColumn; ++column) {
        // Alignment is set on each whole column, not on single cells.
        sheet.setVerticalAlignment(Range::column(column), VerticalAlignment::Center);
        sheet.setHorizontalAlignment(Range::column(column), HorizontalAlignment::Center);
        sheet.putText(2, column, headers[static_cast<std::size_t>(column - 1)]);
    }
    int row = 2;
    for (int index : students) {
        const scores::Student& student = data.StudentArray[static_cast<std::size_t>(index)];
        ++row;
        // The leading apostrophe goes through putEntry. The workbook test expects the result as
        // text, such as "010201002", with its leading zero.
        sheet.putEntry(row, 1, "'" + student.examNumber);
        sheet.putText(row, 2, student.name);
        for (int j = 0; j < sc; ++j) {
            const scores::Score score = student.scores[static_cast<std::size_t>(j)];
            // An absent score is written as the absence label text, not as a number.
            if (score.absent()) {
                sheet.putText(row, j + 3, messages::kAbsenceLabel);
            } else {
                sheet.putNumber(row, j + 3, score.value());
            }
        }
        sheet.putNumber(row, sc + 3, student.total);
        // A student without a rank (left out as absent) has empty rank cells.
        for (const auto& [column, rank] :
             {std::pair{sc + 4, student.classRank}, std::pair{sc + 5, student.gradeRank}}) {
            if (rank > 0) {
                sheet.putNumber(row, column, static_cast<double>(rank));
            }
        }
    }
    // Returns the last row written (2 when there are no students) and the last column.
    return {row, lastColumn};
}

} // namespace reports
