#pragma once

#include "participation.h"
#include "settings.h"

#include "common/progress.h"
#include "import/grade_data_set.h"
#include "spreadsheet/sheet.h"

#include <optional>
#include <string>
#include <vector>

namespace reports {

// The class a student score report is for: its codes, as the catalogue holds them, and the names
// of its school, grade and class.
struct SelectedClass {
    std::string schoolCode;
    std::string schoolName;
    std::string gradeCode;
    std::string gradeName;
    std::string classCode;
    std::string className;
};

// What a report is made from: the imported grade (which a report may sort and rank in place), the
// checked participation rule (for the reports that use one) and the selected class (for those that
// are made for one), the title the export frame chose, and the evaluation settings in force.
struct ReportInput {
    scores::GradeDataSet& data;
    ParticipationRule rule;
    std::optional<SelectedClass> selected;
    std::string title;
    EvaluationSettings settings = {};
};

// The rows and columns the grid of a written report covers, from row 2 and column 1.
struct GridExtent {
    int lastRow = 0;
    int lastColumn = 0;
};

// One report the program writes: everything the export frame and the batch command need to know of
// it. Each report's file defines its definition; reportDefinitions() lists them all.
struct ReportDefinition {
    const char* name;         // "班级评估表": ends the offered file name and the title
    const char* savedMessage; // "班级评估表导出成功！"
    const char* batchOption;  // "--class-report"
    // Made for the class selected in the window (or named by the batch command): the export asks for
    // one, and the title starts with the class's school, grade and class names; the report uses no
    // participation count, so only the blank check of the participation boxes is made.
    bool forSelectedClass;
    // How the report prints: its orientation on A4 (a portrait report whose columns do not fit the
    // page's width prints in landscape) and the rows at its top repeated on every page (the title
    // row and the header rows).
    spreadsheet::Orientation orientation;
    int titleRows;
    // How many times `write` advances the progress bar.
    int (*progressSteps)(const scores::GradeDataSet& data);
    // Computes the report's figures and lays them out on the sheet, title, header and data rows;
    // the export frame then draws the grid over the returned extent.
    GridExtent (*write)(const ReportInput& input, spreadsheet::Sheet& sheet, common::Progress& progress);
    // A report of several sheets makes them all instead, in tab order, each named, with its grid and
    // page setup (`write`, `orientation` and `titleRows` are then not used); the export frame
    // selects A1 of each and saves them as one workbook. Null for a report of one sheet.
    std::vector<spreadsheet::Sheet> (*writeSheets)(const ReportInput& input, common::Progress& progress) = nullptr;
    // Whether the report's figures use the participation count (a report for a selected class uses
    // none either way): the export then checks the participation parameters first.
    bool usesParticipation = true;
};

extern const ReportDefinition kStudentReport;
extern const ReportDefinition kClassReport;
extern const ReportDefinition kTeacherReport;
extern const ReportDefinition kAnalysisReport;

// Every report, in the order the window's buttons and the batch command's help name them.
const std::vector<const ReportDefinition*>& reportDefinitions();

} // namespace reports
