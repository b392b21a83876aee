#include "teacher_report.h"

#include "exchange_order.h"
#include "report_layout.h"

#include "common/messages.h"
#include "common/text.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace reports {

using common::Fixed4;
using spreadsheet::NumberFormat;
using spreadsheet::Range;

namespace {

// Whether some class's N_s in some subject differs from the class's N: then every subject block
// shows its N_s in a column of its own, so that every count a figure divides by can be seen.
bool showsSubjectParticipants(const TeacherEvaluation& evaluation) {
    return std::any_of(evaluation.SubjectStatArray.begin(), evaluation.SubjectStatArray.end(),
                       [&evaluation](const SubjectStatistics& statistics) {
                           return statistics.figures.participants !=
                                  evaluation.participants[static_cast<std::size_t>(statistics.classRow)];
                       });
}

int progressSteps(const scores::GradeDataSet& data) {
    return 2 * data.ClassCount() + 2;
}

GridExtent write(const ReportInput& input, spreadsheet::Sheet& sheet, common::Progress& progress) {
    const TeacherEvaluation evaluation = evaluateTeachers(input.data, input.rule, progress, input.settings);
    return layOutTeacherReport(input.data, evaluation, input.title, sheet, progress);
}

} // namespace

const ReportDefinition kTeacherReport{messages::kTeacherReportName,
                                      messages::kTeacherReportSaved,
                                      "--teacher-report",
                                      false,
                                      spreadsheet::Orientation::Landscape,
                                      3,
                                      progressSteps,
                                      write};

TeacherEvaluation evaluateTeachers(const scores::GradeDataSet& data, const ParticipationRule& rule,
                                   common::Progress& progress, const EvaluationSettings& settings) {
    const int sc = data.SubjectCount();
    const std::vector<std::vector<int>> members = studentsByGroup(data);
    const bool leaveOut = leavesOutAbsent(settings);
    TeacherEvaluation result;
    // A class's N: from its students present in at least one subject when absent students are left
    // out (every student otherwise).
    std::vector<std::int64_t> examinees;
    for (const std::vector<int>& group : members) {
        examinees.push_back(static_cast<std::int64_t>(
            leaveOut
                ? std::count_if(group.begin(), group.end(),
                                [&data](int student) {
                                    return presentInSomeSubject(data.StudentArray[static_cast<std::size_t>(student)]);
                                })
                : static_cast<std::ptrdiff_t>(group.size())));
    }
    result.participants = participationCounts(data, rule, &examinees);

    std::vector<SubjectStatistics> pairs;
    std::vector<Fixed4> weighted;
    // The scores of a class, subject by subject (all of subject 0's students, then subject 1's...),
    // gathered in one walk over its students; an absent score is left out when absent students are
    // left out, so each subject has as many scores as students present in it.
    std::vector<double> scoresBySubject;
    std::vector<std::size_t> presentInSubject(static_cast<std::size_t>(sc));
    std::vector<double> classScores;
    for (int k = 0; k < data.ClassCount(); ++k) {
        const scores::ClassSummary& summary = data.ClassSumArray[static_cast<std::size_t>(k)];
        const std::vector<int>& classMembers = members[static_cast<std::size_t>(summary.group)];
        const std::vector<const catalogue::SubjectRow*> records = recordsOfClass(data, summary.keys);
        const std::size_t size = classMembers.size();
        scoresBySubject.resize(size * static_cast<std::size_t>(sc));
        std::fill(presentInSubject.begin(), presentInSubject.end(), 0);
        for (std::size_t m = 0; m < size; ++m) {
            const scores::Student& student = data.StudentArray[static_cast<std::size_t>(classMembers[m])];
            for (std::size_t j = 0; j < static_cast<std::size_t>(sc); ++j) {
                const scores::Score score = student.scores[j];
                if (!leaveOut || !score.absent()) {
                    scoresBySubject[j * size + presentInSubject[j]++] = score.value();
                }
            }
        }
        for (int j = 0; j < sc; ++j) {
            // N_s follows from the subject's examinees n_s as a class's N from its n; without absent
            // students left out n_s is the class's n, and N_s its N.
            const std::size_t present = presentInSubject[static_cast<std::size_t>(j)];
            const std::int64_t n = ParticipationCount(rule, static_cast<std::int64_t>(present), summary.catalogueCount);
            // The group is the subject's N_s best students present, added up best first as the
            // exchange sort would order them. Students with equal scores add the same to every
            // figure, so their order among themselves does not matter; and where every score is a
            // multiple of 1/1024 (halves and quarters are) the sum is exact in any order, so only
            // the choice of the N_s best is needed, not their order.
            const auto subjectScores =
                scoresBySubject.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(j) * size);
            classScores.assign(subjectScores, subjectScores + static_cast<std::ptrdiff_t>(present));
            bool exactSum = true;
            for (const double value : classScores) {
                exactSum = exactSum && std::fabs(value) < 1024 &&
                           value * 1024 == static_cast<double>(static_cast<std::int64_t>(value * 1024));
            }
            const auto admitted =
                static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(classScores.size())));
            const auto chosen = classScores.begin() + static_cast<std::ptrdiff_t>(admitted);
            if (!exactSum) {
                std::partial_sort(classScores.begin(), chosen, classScores.end(), std::greater<>());
            } else if (admitted < classScores.size()) {
                std::nth_element(classScores.begin(), chosen, classScores.end(), std::greater<>());
            }

            const catalogue::SubjectRow* record = subjectRecord(records, data.subjects[static_cast<std::size_t>(j)]);
            GroupTally group{record != nullptr ? markLine(record->fullMarks, settings.passPercent) : 0.0,
                             record != nullptr ? markLine(record->fullMarks, settings.excellentPercent) : 0.0};
            for (std::size_t a = 0; a < admitted; ++a) {
                group.add(classScores[a]);
            }
            pairs.push_back({k, j, record, groupFigures(group, n, 1, settings), 0});
            weighted.push_back(pairs.back().figures.composite());
        }
        progress.advance();
    }

    const std::vector<std::size_t> order = exchangeOrder(weighted);
    result.SubjectStatArray.reserve(pairs.size());
    for (std::size_t position : order) {
        result.SubjectStatArray.push_back(pairs[position]);
    }
    progress.advance();
    // Ranks within each subject column, over the sorted rows of that column.
    for (int j = 0; j < sc; ++j) {
        std::vector<Fixed4> keys;
        std::vector<std::size_t> rows;
        for (std::size_t position = 0; position < order.size(); ++position) {
            if (result.SubjectStatArray[position].subject == j) {
                keys.push_back(weighted[order[position]]);
                rows.push_back(position);
            }
        }
        const std::vector<std::int64_t> ranks = competitionRanks(keys);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            result.SubjectStatArray[rows[r]].rank = ranks[r];
        }
    }
    progress.advance();
    return result;
}

GridExtent layOutTeacherReport(const scores::GradeDataSet& data, const TeacherEvaluation& evaluation,
                               const std::string& title, spreadsheet::Sheet& sheet, common::Progress& progress) {
    const int sc = data.SubjectCount();
    const int cc = data.ClassCount();
    // Per subject: teacher, then N_s when it is shown, then the figures and the rank.
    const bool subjectParticipants = showsSubjectParticipants(evaluation);
    std::vector<const char*> subjectHeaders{"任课教师", "平均分", "合格率", "优生率", "得分", "位次"};
    if (subjectParticipants) {
        subjectHeaders.insert(subjectHeaders.begin() + 1, "参评人数");
    }
    const int columnsPerSubject = static_cast<int>(subjectHeaders.size());
    const int figuresFrom = subjectParticipants ? 2 : 1; // the average's place in a subject block
    const int lastColumn = sc * columnsPerSubject + 3;
    putTitleRow(sheet, lastColumn, title);
    putMergedBlock(sheet, Range::cells(2, 1, 3, 1), "学校");
    putMergedBlock(sheet, Range::cells(2, 2, 3, 2), "班级");
    putMergedBlock(sheet, Range::cells(2, 3, 3, 3), "参评人数");
    for (int j = 0; j < sc; ++j) {
        const int first = columnsPerSubject * j + 4;
        putMergedBlock(sheet, Range::cells(2, first, 2, first + columnsPerSubject - 1),
                       data.subjects[static_cast<std::size_t>(j)]);
        for (int h = 0; h < columnsPerSubject; ++h) {
            sheet.putText(3, first + h, subjectHeaders[static_cast<std::size_t>(h)]);
        }
    }
    setUpEvaluationColumns(sheet, lastColumn);
    // School blocks by school code, before any data row.
    putSchoolBlocks(sheet, data);

    std::vector<const SubjectStatistics*> ofPair(evaluation.SubjectStatArray.size());
    for (const SubjectStatistics& statistics : evaluation.SubjectStatArray) {
        ofPair[static_cast<std::size_t>(statistics.classRow * sc + statistics.subject)] = &statistics;
    }
    // Data rows; after each, runs of equal school names in column 1 are merged as well, so schools
    // shown under one name stand in one block.
    int runStart = 0;
    std::string runName;
    for (int k = 0; k < cc; ++k) {
        const scores::ClassSummary& summary = data.ClassSumArray[static_cast<std::size_t>(k)];
        const int r = k + 4;
        const std::string school = lastSchoolName(data, summary.schoolCode);
        sheet.putText(r, 1, school);
        sheet.putCode(r, 2, summary.classCode);
        sheet.putNumber(r, 3, static_cast<double>(evaluation.participants[static_cast<std::size_t>(k)]),
                        NumberFormat::Whole);
        for (int j = 0; j < sc; ++j) {
            const SubjectStatistics& statistics = *ofPair[static_cast<std::size_t>(k * sc + j)];
            const GroupFigures& f = statistics.figures;
            const int first = columnsPerSubject * j + 4;
            if (statistics.record != nullptr) {
                sheet.putText(r, first, common::trimmed(statistics.record->teacher));
            }
            if (subjectParticipants) {
                sheet.putNumber(r, first + 1, static_cast<double>(f.participants), NumberFormat::Whole);
            }
            const int figures = first + figuresFrom;
            sheet.putNumber(r, figures, f.average, NumberFormat::OneDecimal);
            sheet.putNumber(r, figures + 1, f.passRate, NumberFormat::OneDecimal);
            sheet.putNumber(r, figures + 2, f.excellentRate, NumberFormat::OneDecimal);
            sheet.putNumber(r, figures + 3, f.composite().toDouble(), NumberFormat::OneDecimal);
            sheet.putNumber(r, figures + 4, static_cast<double>(statistics.rank));
        }
        if (runStart == 0) {
            runStart = r;
            runName = school;
        } else if (school != runName) {
            putMergedBlock(sheet, Range::cells(runStart, 1, r - 1, 1), std::nullopt);
            runStart = r;
            runName = school;
        }
        progress.advance();
    }
    if (runStart != 0) {
        putMergedBlock(sheet, Range::cells(runStart, 1, cc + 3, 1), std::nullopt);
    }
    return {cc + 3, lastColumn};
}

} // namespace reports
