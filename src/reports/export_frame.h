#pragma once

#include "participation.h"
#include "report.h"

#include "common/progress.h"
#include "import/grade_data_set.h"

#include <optional>
#include <string>

namespace reports {

// What an export needs of whoever starts it: the window or the batch command.
class ExportHost {
public:
    virtual ~ExportHost() = default;
    // The participation mode in force and the texts of its boxes.
    virtual ParticipationInput participationInput() const = 0;
    // The class a report for a selected class is for; std::nullopt when no class is selected. Asked
    // only for such a report, after the participation check.
    virtual std::optional<SelectedClass> selectedClass() = 0;
    // Asks for the report's file name, offering `suggested`; std::nullopt when the user cancels.
    virtual std::optional<std::string> chooseFileName(const std::string& suggested) = 0;
    virtual common::Progress& progress() = 0;
    // Tells the user that the report was written.
    virtual void reportSaved(const std::string& message) = 0;
    // The evaluation settings in force (lines and weights); the defaults unless the host has others.
    virtual EvaluationSettings evaluationSettings() const { return {}; }
};

// One export from the checks to the saved workbook:
// 1. no imported grade (`data` null): common::Warning "对不起，请先导入年级成绩数据！";
// 2. the participation parameters (CheckParticipationParameters: common::Warning or common::Refusal;
//    a report for a selected class, which uses none, only CheckParticipationFilled; a report whose
//    figures use no participation count, none);
// 3. a report for a selected class: no selected class gives common::Warning
//    "对不起，请先在班级列表中选择相应的班级！";
// 4. the file name, offered as the title: school + grade + class name + the report's name for a
//    report for a selected class, GradeName + the report's name otherwise; a cancelled choice ends
//    the export without a word; a name that names no file (empty, or a folder followed by a
//    separator) or whose file is the data set's SourceWorkbook is common::Refusal, before anything is
//    written;
// 5. the progress bar reset to the export's steps (2 + the report's progressSteps), the sheet named
//    after the report (a report for a selected class) or the title, one step, the report written,
//    the grid over rows 2 to its last row and columns 1 to its last column in font size 9, one step,
//    A1 selected: the bar stands full exactly at the end; a report of several sheets makes them
//    itself between the two steps, and each gets A1 selected;
// 6. the workbook saved atomically under the chosen name (spreadsheet::saveWorkbook) and the success
//    message passed to host.reportSaved.
// Any failure after the file name is chosen is thrown (common::Error); no file is then left
// behind and an older file of that name stays as it was. The data set is changed as the reports
// say (totals, student order, ranks).
void exportReport(const ReportDefinition& report, scores::GradeDataSet* data, ExportHost& host);

} // namespace reports
