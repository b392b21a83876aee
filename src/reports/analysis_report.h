#pragma once

#include "report.h"
#include "settings.h"

#include "common/progress.h"
#include "import/grade_data_set.h"
#include "spreadsheet/sheet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The analysis workbook (成绩分析表): what a head of grade reads first after an exam, over all the
// students present rather than a participating group.
// - "一分四率": per subject and for the total, each class's and the grade's examinees, absences,
//   average, highest and lowest score, standard deviation, pass, excellence and low-score counts and
//   rates, how far the average lies above the grade's (超均率) and the rank of the average;
// - "分数段": per subject and for the total, how many students score in each tenth of the full marks;
// - "名次段": per class, how many students stand within the grade's first 10, 20, 50... by total.
// The participation count of the evaluation reports plays no part here.
namespace reports {

// The figures of one class, or of the grade, in one block (a subject or the total).
struct AnalysisFigures {
    // 参考人数: the students counted in the figures. An absent score is left out under 不计入统计
    // (from the total: a student absent in any subject) and counts as 0 otherwise, so those
    // students are counted then.
    std::int64_t examinees = 0;
    std::int64_t absent = 0; // 缺考人数: students absent in the subject (in any subject, for the total)
    double average = 0;
    double highest = 0;
    double lowest = 0;
    double deviation = 0; // population standard deviation, dividing by examinees
    std::int64_t passed = 0;
    std::int64_t excellent = 0;
    std::int64_t low = 0;
    double passRate = 0;
    double excellentRate = 0;
    double lowRate = 0;
    // 超均率: (average - the grade's average) / the grade's average x 100; none without examinees or
    // when the grade's average is 0.
    std::optional<double> aboveAverage;
    // 平均分名次: competition rank of the class's average among the classes of the block with
    // examinees; 0 for the grade and for a class without examinees.
    std::int64_t rank = 0;
};

// The score bands of a block: ten bands of a tenth of the full marks each, from the full marks down.
struct ScoreBands {
    // The full marks the bands divide: the largest of the block's classes.
    std::int64_t fullMarks = 0;
    // The classes' full marks, ascending, when they differ (a note under the block says so); empty
    // when every class has the same.
    std::vector<std::int64_t> differingFullMarks;
    // The edges from the top: edges[0] = fullMarks, edges[i] = (10 - i) tenths of it, edges[10] = 0.
    // Band i holds the scores from edges[i + 1] up to below edges[i], band 0 also the full marks
    // (and any score above them).
    std::vector<double> edges;
    std::vector<std::vector<std::int64_t>> classCounts; // per class of ClassSumArray, ten counts
    std::vector<std::int64_t> gradeCounts;              // ten counts
};

// One block of the analysis: a subject of the workbook, or the total.
struct AnalysisBlock {
    std::string subject; // the subject's name; "总分" for the total
    bool total = false;
    std::vector<std::string> teachers;    // per class: the subject's teacher (empty for the total)
    std::vector<AnalysisFigures> classes; // per class of ClassSumArray
    AnalysisFigures grade;                // the grade's row
    ScoreBands bands;
};

// How many students of each class stand within each cut-off of the grade's ranks by total.
struct RankBands {
    // The settings' cut-offs that do not exceed the number of ranked students, ascending.
    std::vector<int> cutoffs;
    std::vector<std::int64_t> rankedOfClass;            // per class: its ranked students
    std::vector<std::vector<std::int64_t>> classCounts; // per class, one count per cut-off
    std::int64_t ranked = 0;                            // the grade's ranked students
    std::vector<std::int64_t> gradeCounts;              // per cut-off
};

struct GradeAnalysis {
    std::vector<AnalysisBlock> blocks; // the workbook's subjects in order, then the total
    RankBands ranks;
};

// The figures of the analysis workbook for the imported grade under the settings (lines, low-score
// line, absence rule, rank cut-offs):
// - a class's students are those of its class group; the grade's are those of every class group of
//   ClassSumArray, each once, each judged against the lines of the first class of its group;
// - in a subject a class's full marks are those of its subject record (none gives lines of 0, as in
//   the teacher evaluation report), for the total the class's full marks (ClassSummary::fullMarks);
// - a score passes at or above passPercent % of the full marks, is excellent at or above
//   excellentPercent %, low below lowPercent % (markLine);
// - a student's total is the sum of its scores; ranks by total are competition ranks over the
//   grade's students counted in the total, and a student is within a cut-off when its rank is at
//   most the cut-off, so students tied at a cut-off all count.
// The students and their order are not changed. Advances `progress` SubjectCount + 2 times.
GradeAnalysis analyseGrade(const scores::GradeDataSet& data, const EvaluationSettings& settings,
                           common::Progress& progress);

// The label of score band i of `bands`: "[135, 150]" for the top band, "[120, 135)" below.
std::string bandLabel(const ScoreBands& bands, int band);

// The three sheets of the analysis workbook, titled `title` and each its name in brackets, in the
// look of the evaluation reports with their grids and page setups; "一分四率" also holds, under its
// blocks, a table of each class's averages per subject and under it a chart of them, and "分数段"
// under its blocks a chart of the grade's bands of the total (charts are written to .xlsx
// workbooks only). Advances `progress`
// three times.
std::vector<spreadsheet::Sheet> layOutAnalysis(const scores::GradeDataSet& data, const GradeAnalysis& analysis,
                                               const std::string& title, common::Progress& progress);

} // namespace reports
