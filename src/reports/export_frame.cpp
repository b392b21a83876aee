/*
 * Runs one report export end to end. It checks that a data set was imported and that no absent
 * score conflicts with the absence rule, then gathers the selected class or the participation rule
 * and a title. It asks the host for a file name and refuses unusable targets. It then writes
 * either the report's own sheets or one sheet with grid and page setup, saves, and tells the host.
 * The progress bar gets the report's steps plus two of its own.
 */
#include "export_frame.h"

#include "evaluation.h"
#include "report_layout.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/platform.h"
#include "spreadsheet/sheet.h"

#include <filesystem>
#include <system_error>

namespace reports {

namespace {

// The steps the frame itself advances the progress bar: once before and once after the report.
constexpr int kFrameSteps = 2;

// Refuses a chosen report name that names no file, or whose file is the score workbook of the
// import (however either path is written: relative, absolute, through a link).
void checkTarget(const std::string& chosen, const scores::GradeDataSet& data) {
    const std::filesystem::path name = common::platform::pathOf(chosen);
    const std::filesystem::path file = name.filename();
    // A name ending in a separator, or in . or .., has no file part to write to.
    if (file.empty() || file == "." || file == "..") {
        throw common::Refusal(messages::reportNameWithoutFile(chosen));
    }
    // The comparison uses the workbook file name derived from the chosen name, not the name as
    // typed.
    const std::string target = spreadsheet::workbookFileName(chosen);
    std::error_code error;
    // With the error_code overload, equivalent returns false instead of throwing when either file
    // does not exist, as for a new report, so the export goes on.
    if (!data.SourceWorkbook.empty() &&
        std::filesystem::equivalent(common::platform::pathOf(target), common::platform::pathOf(data.SourceWorkbook),
                                    error)) {
        throw common::Refusal(messages::reportIsScoreWorkbook(target));
    }
}

} // namespace

void exportReport(const ReportDefinition& report, scores::GradeDataSet* data, ExportHost& host) {
    if (data == nullptr) {
        throw common::Warning(messages::kImportFirst);
    }
    ReportInput input{*data, {}, std::nullopt, {}, host.evaluationSettings()};
    // Absent scores come only from an import under another absence rule than the one now in force.
    if (input.settings.absence == AbsenceRule::Refuse && hasAbsentScores(*data)) {
        throw common::Warning(messages::kAbsentScoresButRefused);
    }
    // A selected-class report only checks that participation was filled in; the rule itself is
    // read only for grade reports that use it.
    if (report.forSelectedClass) {
        CheckParticipationFilled(host.participationInput());
        input.selected = host.selectedClass();
        if (!input.selected) {
            throw common::Warning(messages::kSelectClassFirst);
        }
        const SelectedClass& selected = *input.selected;
        input.title = selected.schoolName + selected.gradeName + selected.className + report.name;
    } else {
        if (report.usesParticipation) {
            input.rule = CheckParticipationParameters(host.participationInput());
        }
        input.title = data->GradeName + report.name;
    }
    const std::optional<std::string> path = host.chooseFileName(input.title);
    // A cancelled choice returns before the progress bar is reset or anything is written.
    if (!path) {
        return;
    }
    checkTarget(*path, *data);

    common::Progress& progress = host.progress();
    progress.reset(kFrameSteps + report.progressSteps(*data));
    if (report.writeSheets != nullptr) {
        progress.advance();
        std::vector<spreadsheet::Sheet> sheets = report.writeSheets(input, progress);
        std::vector<const spreadsheet::Sheet*> workbook;
        for (spreadsheet::Sheet& sheet : sheets) {
            sheet.select(spreadsheet::Range::cell(1, 1));
            workbook.push_back(&sheet);
        }
        progress.advance();
        spreadsheet::saveWorkbook(workbook, *path);
    } else {
        spreadsheet::Sheet sheet;
        sheet.setName(report.forSelectedClass ? std::string(report.name) : input.title);
        progress.advance();
        const GridExtent grid = report.write(input, sheet, progress);
        // The grid and page setup use the extent the writer returned, so they cover exactly the
        // rows and columns it wrote.
        drawGrid(sheet, grid.lastRow, grid.lastColumn);
        sheet.setPageSetup(reportPageSetup(sheet, grid.lastColumn, report.orientation, report.titleRows));
        progress.advance();
        sheet.select(spreadsheet::Range::cell(1, 1));
        spreadsheet::saveWorkbook(sheet, *path);
    }
    host.reportSaved(report.savedMessage);
}

} // namespace reports
