/*
 * Builds the class evaluation report: per class, figures over its best N students by total, then a
 * sheet with one row per class. The internal write first runs evaluateClasses, which sorts the
 * data set's students and returns the classes ordered by composite score with ranks set. It then
 * hands them to layOutClassReport, which writes them back in ClassSumArray order under the title
 * and two header rows. progressSteps gives the progress total as two steps per class plus four,
 * which is 12 for the test's four classes.
 */
#include "class_report.h"

#include "exchange_order.h"
#include "report_layout.h"

#include "common/messages.h"

namespace reports {

using common::Fixed4;
using spreadsheet::NumberFormat;
using spreadsheet::Range;

namespace {

// A merged entry covers its whole block through putMergedBlock; an unmerged entry puts its text
// only at the first row and column of its range.
struct HeaderCell {
    Range cells;
    bool merged;
    const char* text;
};

// The two header rows, made in this order.
const HeaderCell kHeader[] = {
    {Range::cells(2, 1, 3, 1), true, "学校"},     {Range::cells(2, 2, 3, 2), true, "班级"},
    {Range::cells(2, 3, 3, 3), true, "参评人数"}, {Range::cells(2, 4, 3, 4), true, "总分"},
    {Range::cells(2, 5, 2, 6), true, "平均"},     {Range::cell(3, 5), false, "成绩"},
    {Range::cell(3, 6), false, "评估得分"},       {Range::cells(2, 7, 2, 9), true, "合格"},
    {Range::cell(3, 7), false, "人数"},           {Range::cell(3, 8), false, "合格率"},
    {Range::cell(3, 9), false, "评估得分"},       {Range::cells(2, 10, 2, 12), true, "优生"},
    {Range::cell(3, 10), false, "人数"},          {Range::cell(3, 11), false, "优生率"},
    {Range::cell(3, 12), false, "评估得分"},      {Range::cells(2, 13, 2, 14), true, "评估"},
    {Range::cell(3, 13), false, "综合得分"},      {Range::cell(3, 14), false, "综合位次"},
};

// Width of the report: the title merge, the column setup and the returned extent all use it.
constexpr int kLastColumn = 14;

int progressSteps(const scores::GradeDataSet& data) {
    return 2 * data.ClassCount() + 4;
}

// The evaluation must come first: it reorders input.data's students, and the layout only reads the
// data and the evaluations.
GridExtent write(const ReportInput& input, spreadsheet::Sheet& sheet, common::Progress& progress) {
    const ClassEvalArray evaluations = evaluateClasses(input.data, input.rule, progress, input.settings);
    return layOutClassReport(input.data, evaluations, input.title, sheet, progress);
}

} // namespace

const ReportDefinition kClassReport{messages::kClassReportName,
                                    messages::kClassReportSaved,
                                    "--class-report",
                                    false,
                                    spreadsheet::Orientation::Landscape,
                                    3,
                                    progressSteps,
                                    write};

ClassEvalArray evaluateClasses(scores::GradeDataSet& data, const ParticipationRule& rule, common::Progress& progress,
                               const EvaluationSettings& settings) {
    // Students end up best total first, since the test finds the 100 at the front, so walking a
    // group in order below admits its best N.
    SortStudentsByTotal(data, progress);
    // Lists are indexed by summary.group, not by class index, so two classes with the same group
    // read the same students, as the duplicate-code test shows.
    std::vector<std::vector<int>> members = studentsByGroup(data);
    // The class figures work on totals: a student absent in any subject has no total to compare
    // when absent students are left out, and counts neither among the examinees nor in the group.
    std::vector<std::int64_t> examinees;
    // Absent students are erased before the size is taken, so the examinee count and the walk
    // below both skip them.
    for (std::vector<int>& group : members) {
        if (leavesOutAbsent(settings)) {
            std::erase_if(group, [&data](int student) {
                return !presentInEverySubject(data.StudentArray[static_cast<std::size_t>(student)]);
            });
        }
        examinees.push_back(static_cast<std::int64_t>(group.size()));
    }
    // One count per class index k, derived from the per-group examinee sizes.
    const std::vector<std::int64_t> counts = participationCounts(data, rule, &examinees);

    ClassEvalArray evaluations;
    std::vector<Fixed4> composite;
    for (int k = 0; k < data.ClassCount(); ++k) {
        const scores::ClassSummary& summary = data.ClassSumArray[static_cast<std::size_t>(k)];
        const std::int64_t n = counts[static_cast<std::size_t>(k)];
        // Lines come from the class's full marks: 100 at 60 % and 80 % gives 60 and 80, and a
        // total on a line counts.
        GroupTally group{markLine(summary.fullMarks, settings.passPercent),
                         markLine(summary.fullMarks, settings.excellentPercent)};
        for (int student : members[static_cast<std::size_t>(summary.group)]) {
            // The walk stops once N are admitted; if N exceeds the group, it ends early, but
            // groupFigures still divides by n (341 over 6 gives 56.8 at 150 %).
            if (group.admitted >= n) {
                break;
            }
            group.add(data.StudentArray[static_cast<std::size_t>(student)].total);
        }
        // Rank stays 0 here and is set only after sorting.
        evaluations.push_back({k, groupFigures(group, n, data.SubjectCount(), settings), 0});
        composite.push_back(evaluations.back().figures.composite());
        progress.advance();
    }

    // Positions into evaluations, best composite first; composite is permuted alongside so the
    // ranks below line up with the sorted rows.
    const std::vector<std::size_t> order = exchangeOrder(composite);
    ClassEvalArray sorted;
    std::vector<Fixed4> sortedComposite;
    for (std::size_t position : order) {
        sorted.push_back(evaluations[position]);
        sortedComposite.push_back(composite[position]);
    }
    progress.advance();
    // Competition ranks share a rank on ties and skip the next: composites 92.625, 62.5, 62.5, 28
    // give 1, 2, 2, 4.
    const std::vector<std::int64_t> ranks = competitionRanks(sortedComposite);
    for (std::size_t row = 0; row < sorted.size(); ++row) {
        sorted[row].rank = ranks[row];
    }
    progress.advance();
    return sorted;
}

GridExtent layOutClassReport(const scores::GradeDataSet& data, const ClassEvalArray& evaluations,
                             const std::string& title, spreadsheet::Sheet& sheet, common::Progress& progress) {
    putTitleRow(sheet, kLastColumn, title);
    for (const HeaderCell& header : kHeader) {
        if (header.merged) {
            putMergedBlock(sheet, header.cells, header.text);
        } else {
            sheet.putText(header.cells.firstRow, header.cells.firstColumn, header.text);
        }
    }
    setUpEvaluationColumns(sheet, kLastColumn);
    putSchoolBlocks(sheet, data);
    // Maps a class index back to its evaluation, because evaluations come in composite order while
    // rows follow ClassSumArray order.
    std::vector<const ClassEvaluation*> ofClass(data.ClassSumArray.size());
    for (const ClassEvaluation& evaluation : evaluations) {
        ofClass[static_cast<std::size_t>(evaluation.classRow)] = &evaluation;
    }
    for (int k = 0; k < data.ClassCount(); ++k) {
        const scores::ClassSummary& summary = data.ClassSumArray[static_cast<std::size_t>(k)];
        const ClassEvaluation& evaluation = *ofClass[static_cast<std::size_t>(k)];
        const GroupFigures& f = evaluation.figures;
        // Rows 1 to 3 hold the title and the two header rows, so class 0 lands on row 4.
        const int r = k + 4;
        sheet.putText(r, 1, firstSchoolName(data, summary.schoolCode));
        sheet.putCode(r, 2, summary.classCode);
        sheet.putNumber(r, 3, static_cast<double>(f.participants), NumberFormat::Whole);
        sheet.putNumber(r, 4, f.sum, NumberFormat::OneDecimal);
        sheet.putNumber(r, 5, f.average, NumberFormat::OneDecimal);
        // Weighted scores are Fixed4 and are converted to double only for the cell.
        sheet.putNumber(r, 6, f.averageScore.toDouble(), NumberFormat::OneDecimal);
        sheet.putNumber(r, 7, static_cast<double>(f.passed), NumberFormat::General);
        sheet.putNumber(r, 8, f.passRate, NumberFormat::OneDecimal);
        sheet.putNumber(r, 9, f.passScore.toDouble(), NumberFormat::OneDecimal);
        sheet.putNumber(r, 10, static_cast<double>(f.excellent), NumberFormat::General);
        sheet.putNumber(r, 11, f.excellentRate, NumberFormat::OneDecimal);
        sheet.putNumber(r, 12, f.excellentScore.toDouble(), NumberFormat::OneDecimal);
        sheet.putNumber(r, 13, f.composite().toDouble(), NumberFormat::OneDecimal);
        sheet.putNumber(r, 14, static_cast<double>(evaluation.rank));
        progress.advance();
    }
    // The last row is ClassCount + 3, for example row 7 for four classes.
    return {data.ClassCount() + 3, kLastColumn};
}

} // namespace reports
