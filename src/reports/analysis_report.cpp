#include "analysis_report.h"

#include "evaluation.h"
#include "report_layout.h"

#include "common/messages.h"
#include "common/number_format.h"
#include "common/text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace reports {

using spreadsheet::NumberFormat;
using spreadsheet::Range;

namespace {

// The lines a score is judged against: those of its class's full marks in the block.
struct Lines {
    double pass = 0;
    double excellent = 0;
    double low = 0;
};

Lines linesOf(std::int64_t fullMarks, const EvaluationSettings& settings) {
    return {markLine(fullMarks, settings.passPercent), markLine(fullMarks, settings.excellentPercent),
            markLine(fullMarks, settings.lowPercent)};
}

// The figures of a class in a block, or of the grade, before the rates: counts, sum, extremes and
// the sum of squared differences from the average (m2), from which the standard deviation follows.
struct Tally {
    std::int64_t counted = 0;
    std::int64_t absent = 0;
    std::int64_t passed = 0;
    std::int64_t excellent = 0;
    std::int64_t low = 0;
    double sum = 0;
    double highest = 0;
    double lowest = 0;
    double m2 = 0;

    // The tally of the values (two passes: the squares of the differences from the average, not
    // the difference of two large sums, so that equal scores give exactly 0).
    static Tally of(const double* values, std::size_t count, const Lines& lines) {
        Tally t;
        t.counted = static_cast<std::int64_t>(count);
        if (count == 0) {
            return t;
        }
        t.highest = values[0];
        t.lowest = values[0];
        for (std::size_t i = 0; i < count; ++i) {
            const double value = values[i];
            t.sum += value;
            t.highest = std::max(t.highest, value);
            t.lowest = std::min(t.lowest, value);
            t.passed += value >= lines.pass ? 1 : 0;
            t.excellent += value >= lines.excellent ? 1 : 0;
            t.low += value < lines.low ? 1 : 0;
        }
        const double average = t.sum / static_cast<double>(count);
        for (std::size_t i = 0; i < count; ++i) {
            t.m2 += (values[i] - average) * (values[i] - average);
        }
        return t;
    }

    // Adds another group's tally: the squared differences of the two joined as Chan, Golub and
    // LeVeque join them (each group's own plus the difference of the averages, weighted), which
    // stays exact where both groups hold equal scores.
    void add(const Tally& other) {
        absent += other.absent;
        if (other.counted == 0) {
            return;
        }
        if (counted == 0) {
            const std::int64_t absentSoFar = absent;
            *this = other;
            absent = absentSoFar;
            return;
        }
        const auto n = static_cast<double>(counted);
        const auto m = static_cast<double>(other.counted);
        const double delta = other.sum / m - sum / n;
        m2 += other.m2 + delta * delta * n * m / (n + m);
        counted += other.counted;
        passed += other.passed;
        excellent += other.excellent;
        low += other.low;
        sum += other.sum;
        highest = std::max(highest, other.highest);
        lowest = std::min(lowest, other.lowest);
    }

    AnalysisFigures figures() const {
        AnalysisFigures f;
        f.examinees = counted;
        f.absent = absent;
        f.passed = passed;
        f.excellent = excellent;
        f.low = low;
        if (counted == 0) {
            return f;
        }
        const auto n = static_cast<double>(counted);
        f.average = sum / n;
        f.highest = highest;
        f.lowest = lowest;
        f.deviation = std::sqrt(m2 / n);
        f.passRate = rateOf(passed, counted);
        f.excellentRate = rateOf(excellent, counted);
        f.lowRate = rateOf(low, counted);
        return f;
    }
};

// Where a value falls among the bands: 0 for the top band (its lower edge and up, the full marks
// and anything above them included), 9 for the lowest. Counted without branches: the edges below
// the top one that the value reaches.
int bandOf(const ScoreBands& bands, double value) {
    int reached = 0;
    for (std::size_t edge = 1; edge <= 9; ++edge) {
        reached += value >= bands.edges[edge] ? 1 : 0;
    }
    return 9 - reached;
}

// The score bands of a block whose classes have the given full marks, counts still zero.
ScoreBands emptyBands(const std::vector<std::int64_t>& fullMarks) {
    ScoreBands bands;
    const std::set<std::int64_t> distinct(fullMarks.begin(), fullMarks.end());
    bands.fullMarks = distinct.empty() ? 0 : *distinct.rbegin();
    if (distinct.size() > 1) {
        bands.differingFullMarks.assign(distinct.begin(), distinct.end());
    }
    for (int tenths = 10; tenths >= 0; --tenths) {
        bands.edges.push_back(markLine(bands.fullMarks, tenths * 10));
    }
    bands.classCounts.assign(fullMarks.size(), std::vector<std::int64_t>(10, 0));
    bands.gradeCounts.assign(10, 0);
    return bands;
}

// The competition ranks of the classes' averages among the classes with examinees, and each
// average's excess over the grade's.
void rankClasses(AnalysisBlock& block) {
    for (AnalysisFigures& figures : block.classes) {
        if (figures.examinees == 0) {
            continue;
        }
        figures.rank =
            1 + std::count_if(block.classes.begin(), block.classes.end(), [&figures](const AnalysisFigures& other) {
                return other.examinees > 0 && other.average > figures.average;
            });
    }
    const AnalysisFigures& grade = block.grade;
    const auto excess = [&grade](AnalysisFigures& figures) {
        if (figures.examinees > 0 && grade.examinees > 0 && grade.average != 0) {
            figures.aboveAverage = (figures.average - grade.average) / grade.average * 100;
        }
    };
    std::for_each(block.classes.begin(), block.classes.end(), excess);
    excess(block.grade);
}

} // namespace

GradeAnalysis analyseGrade(const scores::GradeDataSet& data, const EvaluationSettings& settings,
                           common::Progress& progress) {
    const bool leaveOut = leavesOutAbsent(settings);
    const std::vector<std::vector<int>> members = studentsByGroup(data);
    const std::size_t classCount = data.ClassSumArray.size();
    const std::size_t subjects = data.subjects.size();
    const std::size_t blockCount = subjects + 1; // the subjects, then the total

    // The grade's students: each class group once, judged as the first class of its group.
    std::vector<bool> inGrade(classCount, false);
    {
        std::vector<bool> seen(members.size(), false);
        for (std::size_t k = 0; k < classCount; ++k) {
            const auto group = static_cast<std::size_t>(data.ClassSumArray[k].group);
            inGrade[k] = !seen[group];
            seen[group] = true;
        }
    }

    GradeAnalysis analysis;
    analysis.blocks.resize(blockCount);
    std::vector<std::vector<std::int64_t>> fullMarks(blockCount);
    std::vector<std::vector<const catalogue::SubjectRow*>> records;
    for (const scores::ClassSummary& summary : data.ClassSumArray) {
        records.push_back(recordsOfClass(data, summary.keys));
    }
    for (std::size_t j = 0; j < blockCount; ++j) {
        AnalysisBlock& block = analysis.blocks[j];
        block.total = j == subjects;
        block.subject = block.total ? std::string(messages::kTotalBlockName) : data.subjects[j];
        for (std::size_t k = 0; k < classCount; ++k) {
            const scores::ClassSummary& summary = data.ClassSumArray[k];
            const catalogue::SubjectRow* record = block.total ? nullptr : subjectRecord(records[k], data.subjects[j]);
            fullMarks[j].push_back(block.total ? summary.fullMarks : (record != nullptr ? record->fullMarks : 0));
            block.teachers.push_back(record != nullptr ? common::trimmed(record->teacher) : std::string());
        }
        block.bands = emptyBands(fullMarks[j]);
    }

    // One walk over each class's students gathers their values, block by block (all of the first
    // subject's, then the second's..., then the totals), leaving out what the absence rule leaves
    // out; each block's figures then come from its run of values. The totals of the students
    // ranked are kept for the ranks.
    std::vector<Tally> gradeTallies(blockCount);
    std::vector<double> values;
    std::vector<std::size_t> counted(blockCount);
    std::vector<std::size_t> absentOf(blockCount);
    std::vector<double> rankedTotals; // of the grade's students counted in the total
    std::vector<std::vector<double>> classTotals(classCount);
    for (std::size_t k = 0; k < classCount; ++k) {
        const std::vector<int>& classMembers = members[static_cast<std::size_t>(data.ClassSumArray[k].group)];
        const std::size_t size = classMembers.size();
        values.resize(size * blockCount);
        std::fill(counted.begin(), counted.end(), 0);
        std::fill(absentOf.begin(), absentOf.end(), 0);
        for (const int index : classMembers) {
            const scores::Student& student = data.StudentArray[static_cast<std::size_t>(index)];
            double total = 0;
            bool absentAnywhere = false;
            for (std::size_t j = 0; j < subjects; ++j) {
                const scores::Score score = student.scores[j];
                total += score.value();
                absentAnywhere = absentAnywhere || score.absent();
                absentOf[j] += score.absent() ? 1 : 0;
                if (!(leaveOut && score.absent())) {
                    values[j * size + counted[j]++] = score.value();
                }
            }
            absentOf[subjects] += absentAnywhere ? 1 : 0;
            if (!(leaveOut && absentAnywhere)) {
                values[subjects * size + counted[subjects]++] = total;
                classTotals[k].push_back(total);
            }
        }
        for (std::size_t j = 0; j < blockCount; ++j) {
            AnalysisBlock& block = analysis.blocks[j];
            const double* run = values.data() + j * size;
            Tally tally = Tally::of(run, counted[j], linesOf(fullMarks[j][k], settings));
            tally.absent = static_cast<std::int64_t>(absentOf[j]);
            std::vector<std::int64_t>& bands = block.bands.classCounts[k];
            for (std::size_t i = 0; i < counted[j]; ++i) {
                ++bands[static_cast<std::size_t>(bandOf(block.bands, run[i]))];
            }
            if (inGrade[k]) {
                gradeTallies[j].add(tally);
                for (std::size_t band = 0; band < 10; ++band) {
                    block.bands.gradeCounts[band] += bands[band];
                }
            }
            block.classes.push_back(tally.figures());
        }
        if (inGrade[k]) {
            rankedTotals.insert(rankedTotals.end(), classTotals[k].begin(), classTotals[k].end());
        }
    }
    for (std::size_t j = 0; j < blockCount; ++j) {
        analysis.blocks[j].grade = gradeTallies[j].figures();
        rankClasses(analysis.blocks[j]);
        progress.advance();
    }

    // Ranks by total over the grade's students counted in the total. A total's competition rank is
    // one more than the totals above it, so it is within a cut-off c exactly when it reaches the
    // c-th best total: only the best totals up to the largest cut-off need to be put in order.
    RankBands& ranks = analysis.ranks;
    ranks.ranked = static_cast<std::int64_t>(rankedTotals.size());
    for (const int cutoff : settings.rankCutoffs) {
        if (cutoff <= ranks.ranked) {
            ranks.cutoffs.push_back(cutoff);
        }
    }
    std::vector<double> reached; // the c-th best total of each cut-off c
    if (!ranks.cutoffs.empty()) {
        const auto best = rankedTotals.begin() + ranks.cutoffs.back();
        std::nth_element(rankedTotals.begin(), best - 1, rankedTotals.end(), std::greater<>());
        std::sort(rankedTotals.begin(), best - 1, std::greater<>());
        for (const int cutoff : ranks.cutoffs) {
            reached.push_back(rankedTotals[static_cast<std::size_t>(cutoff) - 1]);
        }
    }
    const auto within = [&reached](std::vector<std::int64_t>& counts, double total) {
        for (std::size_t c = 0; c < reached.size(); ++c) {
            counts[c] += total >= reached[c] ? 1 : 0;
        }
    };
    ranks.gradeCounts.assign(ranks.cutoffs.size(), 0);
    for (std::size_t k = 0; k < classCount; ++k) {
        std::vector<std::int64_t> counts(ranks.cutoffs.size(), 0);
        for (const double total : classTotals[k]) {
            within(counts, total);
        }
        if (inGrade[k]) {
            for (std::size_t c = 0; c < counts.size(); ++c) {
                ranks.gradeCounts[c] += counts[c];
            }
        }
        ranks.rankedOfClass.push_back(static_cast<std::int64_t>(classTotals[k].size()));
        ranks.classCounts.push_back(std::move(counts));
    }
    progress.advance();
    return analysis;
}

} // namespace reports

namespace reports {

namespace {

constexpr int kNameColumnWidth = 8;
constexpr int kSchoolColumnWidth = 12;
constexpr int kFigureColumnWidth = 7;
constexpr int kRatesColumns = 18;
// The charts' size: about as wide as a landscape page's table.
constexpr int kChartWidth = 720;
constexpr int kChartHeight = 360;

// What a class is called in the sheets: its name, or its code when it has none.
std::string classNameOf(const scores::ClassSummary& summary) {
    std::string name = common::trimmed(summary.className);
    return name.empty() ? summary.classCode : name;
}

// What a class is called in the chart: its name, after its school's name when the grade spans
// several schools, so that two schools' "1班" stay apart.
std::string classLabel(const scores::GradeDataSet& data, std::size_t k) {
    const scores::ClassSummary& summary = data.ClassSumArray[k];
    const std::string name = classNameOf(summary);
    const bool severalSchools =
        std::any_of(data.ClassSumArray.begin(), data.ClassSumArray.end(),
                    [&summary](const scores::ClassSummary& other) { return other.schoolCode != summary.schoolCode; });
    return severalSchools ? firstSchoolName(data, summary.schoolCode) + name : name;
}

// Calls `run(first, last)` for each run of consecutive classes of one school, indices into
// ClassSumArray, both included.
template <typename Run> void forEachSchoolRun(const scores::GradeDataSet& data, Run run) {
    const std::size_t count = data.ClassSumArray.size();
    for (std::size_t first = 0; first < count;) {
        std::size_t last = first;
        while (last + 1 < count && data.ClassSumArray[last + 1].schoolCode == data.ClassSumArray[first].schoolCode) {
            ++last;
        }
        run(first, last);
        first = last + 1;
    }
}

// The look every analysis sheet shares: title, centred columns of the given widths (the rest
// kFigureColumnWidth), and afterwards the grid and the page setup.
void setUpSheet(spreadsheet::Sheet& sheet, const char* name, const std::string& title, int lastColumn,
                const std::vector<std::pair<int, int>>& widths) {
    sheet.setName(name);
    putTitleRow(sheet, lastColumn, title + "（" + name + "）");
    setUpEvaluationColumns(sheet, lastColumn);
    for (int column = 1; column <= lastColumn; ++column) {
        sheet.setColumnWidth(column, kFigureColumnWidth);
    }
    for (const auto& [column, width] : widths) {
        sheet.setColumnWidth(column, width);
    }
}

// Puts the chart at column 1 of `row`, under a sheet's tables, so that the sheet prints as wide as
// its tables, in the size of every analysis chart.
void placeChart(spreadsheet::Sheet& sheet, spreadsheet::Chart chart, int row) {
    chart.row = row;
    chart.column = 1;
    chart.widthPixels = kChartWidth;
    chart.heightPixels = kChartHeight;
    sheet.addChart(std::move(chart));
}

void finishSheet(spreadsheet::Sheet& sheet, int lastRow, int lastColumn, spreadsheet::Orientation orientation,
                 int titleRows) {
    drawGrid(sheet, lastRow, lastColumn);
    sheet.setPageSetup(reportPageSetup(sheet, lastColumn, orientation, titleRows));
}

// Columns 5 to 18 of a row of "一分四率"; a class without examinees shows its counts only.
void putFigures(spreadsheet::Sheet& sheet, int row, const AnalysisFigures& f) {
    sheet.putNumber(row, 5, static_cast<double>(f.examinees), NumberFormat::Whole);
    sheet.putNumber(row, 6, static_cast<double>(f.absent), NumberFormat::Whole);
    if (f.examinees == 0) {
        return;
    }
    sheet.putNumber(row, 7, f.average, NumberFormat::OneDecimal);
    sheet.putNumber(row, 8, f.highest);
    sheet.putNumber(row, 9, f.lowest);
    sheet.putNumber(row, 10, f.deviation, NumberFormat::TwoDecimals);
    sheet.putNumber(row, 11, static_cast<double>(f.passed), NumberFormat::Whole);
    sheet.putNumber(row, 12, f.passRate, NumberFormat::OneDecimal);
    sheet.putNumber(row, 13, static_cast<double>(f.excellent), NumberFormat::Whole);
    sheet.putNumber(row, 14, f.excellentRate, NumberFormat::OneDecimal);
    sheet.putNumber(row, 15, static_cast<double>(f.low), NumberFormat::Whole);
    sheet.putNumber(row, 16, f.lowRate, NumberFormat::OneDecimal);
    if (f.aboveAverage) {
        sheet.putNumber(row, 17, *f.aboveAverage, NumberFormat::OneDecimal);
    }
    if (f.rank > 0) {
        sheet.putNumber(row, 18, static_cast<double>(f.rank));
    }
}

spreadsheet::Sheet ratesSheet(const scores::GradeDataSet& data, const GradeAnalysis& analysis,
                              const std::string& title) {
    static const char* const kHeaders[kRatesColumns] = {
        "科目",   "学校",     "班级",   "任课教师", "参考人数", "缺考人数", "平均分", "最高分", "最低分",
        "标准差", "及格人数", "及格率", "优秀人数", "优秀率",   "低分人数", "低分率", "超均率", "平均分名次"};
    spreadsheet::Sheet sheet;
    setUpSheet(sheet, messages::kAnalysisRatesSheet, title, kRatesColumns,
               {{1, kNameColumnWidth},
                {2, kSchoolColumnWidth},
                {3, kNameColumnWidth},
                {4, kNameColumnWidth},
                {18, kNameColumnWidth + 2}});
    for (int column = 1; column <= kRatesColumns; ++column) {
        sheet.putText(2, column, kHeaders[column - 1]);
    }
    const int classCount = data.ClassCount();
    int row = 3;
    for (const AnalysisBlock& block : analysis.blocks) {
        const int first = row;
        putMergedBlock(sheet, Range::cells(first, 1, first + classCount, 1), block.subject);
        forEachSchoolRun(data, [&](std::size_t from, std::size_t to) {
            putMergedBlock(sheet, Range::cells(first + static_cast<int>(from), 2, first + static_cast<int>(to), 2),
                           firstSchoolName(data, data.ClassSumArray[from].schoolCode));
        });
        for (int k = 0; k < classCount; ++k) {
            const auto index = static_cast<std::size_t>(k);
            sheet.putText(first + k, 3, classNameOf(data.ClassSumArray[index]));
            sheet.putText(first + k, 4, block.teachers[index]);
            putFigures(sheet, first + k, block.classes[index]);
        }
        putMergedBlock(sheet, Range::cells(first + classCount, 2, first + classCount, 4), messages::kGradeRow);
        putFigures(sheet, first + classCount, block.grade);
        row = first + classCount + 1;
    }
    finishSheet(sheet, row - 1, kRatesColumns, spreadsheet::Orientation::Landscape, 2);

    // Under the blocks, after an empty row: each class's average per subject (a row per class, a
    // column per subject), and under it the chart of that table. Below rather than beside the
    // blocks, so that the sheet prints as wide as its blocks.
    const int subjects = data.SubjectCount();
    if (subjects == 0 || classCount == 0) {
        return sheet;
    }
    const int top = row + 1;
    sheet.putText(top, 1, messages::kAveragesChartTitle);
    spreadsheet::Chart chart;
    chart.title = messages::kAveragesChartTitle;
    chart.categoryAxisTitle = "科目";
    chart.valueAxisTitle = "平均分";
    const Range categories = Range::cells(top, 2, top, 1 + subjects);
    for (int j = 0; j < subjects; ++j) {
        sheet.putText(top, 2 + j, data.subjects[static_cast<std::size_t>(j)]);
    }
    for (int k = 0; k < classCount; ++k) {
        const int line = top + 1 + k;
        const std::string label = classLabel(data, static_cast<std::size_t>(k));
        sheet.putText(line, 1, label);
        for (int j = 0; j < subjects; ++j) {
            const AnalysisFigures& f =
                analysis.blocks[static_cast<std::size_t>(j)].classes[static_cast<std::size_t>(k)];
            if (f.examinees > 0) {
                sheet.putNumber(line, 2 + j, f.average, NumberFormat::OneDecimal);
            }
        }
        chart.series.push_back({label, categories, Range::cells(line, 2, line, 1 + subjects)});
    }
    const Range table = Range::cells(top, 1, top + classCount, 1 + subjects);
    sheet.setBorders(table);
    sheet.setFontSize(table, 9);
    placeChart(sheet, std::move(chart), top + classCount + 2);
    return sheet;
}

spreadsheet::Sheet bandsSheet(const scores::GradeDataSet& data, const GradeAnalysis& analysis,
                              const std::string& title) {
    const int classCount = data.ClassCount();
    const int gradeColumn = 3 + 2 * classCount;
    const int lastColumn = gradeColumn + 1;
    spreadsheet::Sheet sheet;
    setUpSheet(sheet, messages::kAnalysisBandsSheet, title, lastColumn,
               {{1, kNameColumnWidth}, {2, kSchoolColumnWidth}});
    sheet.setHorizontalAlignment(Range::row(3), spreadsheet::HorizontalAlignment::Center);
    sheet.setHorizontalAlignment(Range::row(4), spreadsheet::HorizontalAlignment::Center);
    putMergedBlock(sheet, Range::cells(2, 1, 4, 1), "科目");
    putMergedBlock(sheet, Range::cells(2, 2, 4, 2), "分数段");
    forEachSchoolRun(data, [&](std::size_t from, std::size_t to) {
        putMergedBlock(sheet, Range::cells(2, 3 + 2 * static_cast<int>(from), 2, 4 + 2 * static_cast<int>(to)),
                       firstSchoolName(data, data.ClassSumArray[from].schoolCode));
    });
    for (int k = 0; k <= classCount; ++k) {
        const int column = 3 + 2 * k;
        if (k < classCount) {
            putMergedBlock(sheet, Range::cells(3, column, 3, column + 1),
                           classNameOf(data.ClassSumArray[static_cast<std::size_t>(k)]));
        }
        sheet.putText(4, column, "人数");
        sheet.putText(4, column + 1, "累计");
    }
    putMergedBlock(sheet, Range::cells(2, gradeColumn, 3, lastColumn), messages::kGradeRow);

    const auto putCounts = [&sheet](int first, int column, const std::vector<std::int64_t>& counts) {
        std::int64_t cumulative = 0;
        for (int band = 0; band < 10; ++band) {
            cumulative += counts[static_cast<std::size_t>(band)];
            sheet.putNumber(first + band, column, static_cast<double>(counts[static_cast<std::size_t>(band)]),
                            NumberFormat::Whole);
            sheet.putNumber(first + band, column + 1, static_cast<double>(cumulative), NumberFormat::Whole);
        }
    };
    int row = 5;
    int totalRows = 0;
    for (const AnalysisBlock& block : analysis.blocks) {
        const ScoreBands& bands = block.bands;
        const int first = row;
        const bool note = !bands.differingFullMarks.empty();
        putMergedBlock(sheet, Range::cells(first, 1, first + 9 + (note ? 1 : 0), 1), block.subject);
        for (int band = 0; band < 10; ++band) {
            sheet.putText(first + band, 2, bandLabel(bands, band));
        }
        for (int k = 0; k < classCount; ++k) {
            putCounts(first, 3 + 2 * k, bands.classCounts[static_cast<std::size_t>(k)]);
        }
        putCounts(first, gradeColumn, bands.gradeCounts);
        if (block.total) {
            totalRows = first;
        }
        row = first + 10;
        if (note) {
            std::string marks;
            for (const std::int64_t fullMarks : bands.differingFullMarks) {
                marks += (marks.empty() ? "" : "、") + std::to_string(fullMarks);
            }
            putMergedBlock(sheet, Range::cells(row, 2, row, lastColumn),
                           messages::bandsOfLargestFullMarks(marks, std::to_string(bands.fullMarks)));
            ++row;
        }
    }
    finishSheet(sheet, row - 1, lastColumn, spreadsheet::Orientation::Landscape, 4);

    spreadsheet::Chart chart;
    chart.title = messages::kBandsChartTitle;
    chart.categoryAxisTitle = "分数段";
    chart.valueAxisTitle = "人数";
    chart.series.push_back({messages::kGradeRow, Range::cells(totalRows, 2, totalRows + 9, 2),
                            Range::cells(totalRows, gradeColumn, totalRows + 9, gradeColumn)});
    placeChart(sheet, std::move(chart), row + 1); // after an empty row
    return sheet;
}

spreadsheet::Sheet ranksSheet(const scores::GradeDataSet& data, const GradeAnalysis& analysis,
                              const std::string& title) {
    const RankBands& ranks = analysis.ranks;
    const int classCount = data.ClassCount();
    const int lastColumn = 3 + static_cast<int>(ranks.cutoffs.size());
    spreadsheet::Sheet sheet;
    setUpSheet(sheet, messages::kAnalysisRanksSheet, title, lastColumn,
               {{1, kSchoolColumnWidth}, {2, kNameColumnWidth}, {3, kNameColumnWidth}});
    sheet.putText(2, 1, "学校");
    sheet.putText(2, 2, "班级");
    sheet.putText(2, 3, "参考人数");
    for (std::size_t c = 0; c < ranks.cutoffs.size(); ++c) {
        sheet.putText(2, 4 + static_cast<int>(c), "前" + std::to_string(ranks.cutoffs[c]));
    }
    forEachSchoolRun(data, [&](std::size_t from, std::size_t to) {
        putMergedBlock(sheet, Range::cells(3 + static_cast<int>(from), 1, 3 + static_cast<int>(to), 1),
                       firstSchoolName(data, data.ClassSumArray[from].schoolCode));
    });
    const auto putRow = [&sheet](int row, std::int64_t ranked, const std::vector<std::int64_t>& counts) {
        sheet.putNumber(row, 3, static_cast<double>(ranked), NumberFormat::Whole);
        for (std::size_t c = 0; c < counts.size(); ++c) {
            sheet.putNumber(row, 4 + static_cast<int>(c), static_cast<double>(counts[c]), NumberFormat::Whole);
        }
    };
    for (int k = 0; k < classCount; ++k) {
        const auto index = static_cast<std::size_t>(k);
        sheet.putText(3 + k, 2, classNameOf(data.ClassSumArray[index]));
        putRow(3 + k, ranks.rankedOfClass[index], ranks.classCounts[index]);
    }
    putMergedBlock(sheet, Range::cells(3 + classCount, 1, 3 + classCount, 2), messages::kGradeRow);
    putRow(3 + classCount, ranks.ranked, ranks.gradeCounts);
    finishSheet(sheet, 3 + classCount, lastColumn, spreadsheet::Orientation::Portrait, 2);
    return sheet;
}

int progressSteps(const scores::GradeDataSet& data) {
    return data.SubjectCount() + 5;
}

std::vector<spreadsheet::Sheet> writeSheets(const ReportInput& input, common::Progress& progress) {
    const GradeAnalysis analysis = analyseGrade(input.data, input.settings, progress);
    return layOutAnalysis(input.data, analysis, input.title, progress);
}

} // namespace

const ReportDefinition kAnalysisReport{messages::kAnalysisReportName,
                                       messages::kAnalysisReportSaved,
                                       "--analysis-report",
                                       false,
                                       spreadsheet::Orientation::Landscape,
                                       2,
                                       progressSteps,
                                       nullptr,
                                       writeSheets,
                                       false};

std::string bandLabel(const ScoreBands& bands, int band) {
    const auto edge = [&bands](int index) {
        return common::formatGeneral(bands.edges[static_cast<std::size_t>(index)]);
    };
    return "[" + edge(band + 1) + ", " + edge(band) + (band == 0 ? "]" : ")");
}

std::vector<spreadsheet::Sheet> layOutAnalysis(const scores::GradeDataSet& data, const GradeAnalysis& analysis,
                                               const std::string& title, common::Progress& progress) {
    std::vector<spreadsheet::Sheet> sheets;
    sheets.push_back(ratesSheet(data, analysis, title));
    progress.advance();
    sheets.push_back(bandsSheet(data, analysis, title));
    progress.advance();
    sheets.push_back(ranksSheet(data, analysis, title));
    progress.advance();
    return sheets;
}

} // namespace reports
