/*
 * Helpers for report tests. Each write function runs a report's two steps in order: it computes
 * the figures, lays them out on the sheet, and hands back the figures (or the student grid's last
 * row) for checks. shown and shownRow read back the text a cell displays, formatting numbers by
 * the cell's number format. hasMerge looks for a merged range.
 */
#include "report_support.h"

#include "common/number_format.h"

#include <algorithm>

namespace testing_support {

using reports::ClassEvalArray;
using reports::ParticipationRule;
using reports::SelectedClass;
using reports::TeacherEvaluation;

ClassEvalArray writeClassReport(scores::GradeDataSet& data, const ParticipationRule& rule, const std::string& title,
                                spreadsheet::Sheet& sheet, common::Progress& progress,
                                const reports::EvaluationSettings& settings) {
    // The evaluations are computed first because layOutClassReport draws from them. The same array
    // is returned so a test can check the figures beside the sheet.
    ClassEvalArray evaluations = reports::evaluateClasses(data, rule, progress, settings);
    reports::layOutClassReport(data, evaluations, title, sheet, progress);
    return evaluations;
}

TeacherEvaluation writeTeacherReport(scores::GradeDataSet& data, const ParticipationRule& rule,
                                     const std::string& title, spreadsheet::Sheet& sheet, common::Progress& progress,
                                     const reports::EvaluationSettings& settings) {
    TeacherEvaluation evaluation = reports::evaluateTeachers(data, rule, progress, settings);
    reports::layOutTeacherReport(data, evaluation, title, sheet, progress);
    return evaluation;
}

int writeStudentReport(scores::GradeDataSet& data, const SelectedClass& selected, const std::string& title,
                       spreadsheet::Sheet& sheet, common::Progress& progress,
                       const reports::EvaluationSettings& settings) {
    // The students come back as a vector of ints, which layOutStudentReport lays out. Of its
    // result only lastRow is kept.
    const std::vector<int> students = reports::rankStudents(data, selected, progress, settings);
    return reports::layOutStudentReport(data, students, title, sheet).lastRow;
}

std::string shown(const spreadsheet::Sheet& sheet, int row, int column) {
    const spreadsheet::CellValue value = sheet.value(row, column);
    // Empty cells show an empty string and text cells their text; only numbers go on to the format
    // switch below.
    switch (value.kind) {
    case spreadsheet::CellKind::Empty:
        return {};
    case spreadsheet::CellKind::Text:
        return value.text;
    case spreadsheet::CellKind::Number:
        break;
    }
    // Whole, OneDecimal and TwoDecimals pass 0, 1 and 2 places to formatFixed; for example, 12.25
    // in TwoDecimals goes to formatFixed(12.25, 2).
    switch (value.format) {
    case spreadsheet::NumberFormat::Whole:
        return common::formatFixed(value.number, 0);
    case spreadsheet::NumberFormat::OneDecimal:
        return common::formatFixed(value.number, 1);
    case spreadsheet::NumberFormat::TwoDecimals:
        return common::formatFixed(value.number, 2);
    case spreadsheet::NumberFormat::General:
        break;
    }
    // Reached for General and for any format value the switch does not name.
    return common::formatGeneral(value.number);
}

std::vector<std::string> shownRow(const spreadsheet::Sheet& sheet, int row, int lastColumn) {
    std::vector<std::string> texts;
    // Columns count from 1, so a lastColumn of 0 or less gives an empty vector.
    for (int column = 1; column <= lastColumn; ++column) {
        texts.push_back(shown(sheet, row, column));
    }
    return texts;
}

bool hasMerge(const spreadsheet::Sheet& sheet, const spreadsheet::Range& range) {
    const auto& merges = sheet.merges();
    // The range must compare equal to a stored merge; a range lying inside or overlapping a merge
    // is not found.
    return std::find(merges.begin(), merges.end(), range) != merges.end();
}

} // namespace testing_support
