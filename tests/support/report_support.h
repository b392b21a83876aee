#pragma once

#include "import/score_import.h"
#include "reports/class_report.h"
#include "reports/export_frame.h"
#include "reports/participation.h"
#include "reports/student_report.h"
#include "reports/teacher_report.h"
#include "spreadsheet/sheet.h"
#include "support/catalogue_builder.h"
#include "support/recording_progress.h"

#include <string>
#include <vector>

namespace testing_support {

// A score of Student::scores that stands for an absent score (缺考).
inline constexpr double kAbsent = -1;

struct Student {
    std::string examNumber;
    std::vector<double> scores;
    std::string name = "某生";
};

// The grade data set of these students and subjects over the builder's catalogue.
inline scores::GradeDataSet buildData(testing_support::CatalogueBuilder& catalogue, std::vector<std::string> subjects,
                                      const std::vector<Student>& students) {
    scores::ScoreSheet sheet;
    sheet.subjects = std::move(subjects);
    for (const Student& student : students) {
        sheet.examNumbers.push_back(student.examNumber);
        sheet.names.push_back(student.name);
        for (double score : student.scores) {
            sheet.scores.push_back(score == kAbsent ? scores::Score::missing() : scores::Score::of(score));
        }
    }
    testing_support::RecordingProgress progress;
    return scores::BuildGradeDataSet(catalogue.dm(), sheet, progress);
}

inline reports::ParticipationRule percentRule(const char* p) {
    reports::ParticipationInput input;
    input.percentage = p;
    return reports::CheckParticipationParameters(input);
}

inline reports::ParticipationRule catalogueRule() {
    reports::ParticipationInput input;
    input.mode = reports::ParticipationMode::CatalogueCount;
    return reports::CheckParticipationParameters(input);
}

inline reports::ParticipationRule thresholdRule(const char* t1, const char* c, const char* t2, const char* q) {
    reports::ParticipationInput input;
    input.mode = reports::ParticipationMode::Rule;
    input.threshold = t1;
    input.fixedCount = c;
    input.smallBelow = t2;
    input.smallPercentage = q;
    return reports::CheckParticipationParameters(input);
}

// An export host that answers from its fields and records what it was asked and told.
class RecordingHost : public reports::ExportHost {
public:
    reports::ParticipationInput participationInput() const override { return input; }
    std::optional<reports::SelectedClass> selectedClass() override { return selected; }
    std::optional<std::string> chooseFileName(const std::string& suggested) override {
        offered.push_back(suggested);
        return fileName;
    }
    common::Progress& progress() override { return bar; }
    void reportSaved(const std::string& message) override { messages.push_back(message); }
    reports::EvaluationSettings evaluationSettings() const override { return settings; }

    reports::ParticipationInput input;
    reports::EvaluationSettings settings;
    std::optional<reports::SelectedClass> selected = reports::SelectedClass{"01", "一中", "02", "初二", "01", "一班"};
    std::optional<std::string> fileName;
    std::vector<std::string> offered;
    testing_support::RecordingProgress bar;
    std::vector<std::string> messages;
};

// Each report in its two steps, as the export frame makes it: the figures, then the sheet.
reports::ClassEvalArray writeClassReport(scores::GradeDataSet& data, const reports::ParticipationRule& rule,
                                         const std::string& title, spreadsheet::Sheet& sheet,
                                         common::Progress& progress, const reports::EvaluationSettings& settings = {});
reports::TeacherEvaluation writeTeacherReport(scores::GradeDataSet& data, const reports::ParticipationRule& rule,
                                              const std::string& title, spreadsheet::Sheet& sheet,
                                              common::Progress& progress,
                                              const reports::EvaluationSettings& settings = {});
// Returns the last row of the grid.
int writeStudentReport(scores::GradeDataSet& data, const reports::SelectedClass& selected, const std::string& title,
                       spreadsheet::Sheet& sheet, common::Progress& progress,
                       const reports::EvaluationSettings& settings = {});

// The text a cell shows: its text, or its number in its number format.
std::string shown(const spreadsheet::Sheet& sheet, int row, int column);

// The texts columns 1 to lastColumn of a row show.
std::vector<std::string> shownRow(const spreadsheet::Sheet& sheet, int row, int lastColumn);

// Whether the sheet holds exactly this merged range.
bool hasMerge(const spreadsheet::Sheet& sheet, const spreadsheet::Range& range);

} // namespace testing_support
