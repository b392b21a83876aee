/*
 * Prepares what the evaluation reports are computed from. It fills in each student's total and
 * rearranges StudentArray into the exchange-sort order, then derives class-group membership,
 * participation counts, absence checks, mark lines, group figures, subject and school lookups, and
 * a sheet's school blocks. StudentArray's order is shared state, because studentsByGroup returns
 * positions in the present order. groupFigures turns a GroupTally filled by the caller, plus a
 * participation count, into rates and weighted scores.
 */
#include "evaluation.h"

#include "exchange_order.h"
#include "report_layout.h"

#include "common/text.h"

#include <algorithm>

namespace reports {

void SortStudentsByTotal(scores::GradeDataSet& data, common::Progress& progress) {
    std::vector<scores::Student>& students = data.StudentArray;
    // The totals are copied out in row order so that exchangeOrder can work on plain keys;
    // order[i] then names the original row that must end at position i.
    std::vector<double> totals(students.size());
    for (std::size_t i = 0; i < students.size(); ++i) {
        double total = 0;
        for (const scores::Score& score : students[i].scores) {
            total += score.value();
        }
        students[i].total = total;
        totals[i] = total;
    }
    progress.advance();
    const std::vector<std::size_t> order = exchangeOrder(totals);
    // The students go to their places in sort order without a second array: each cycle of the
    // permutation is followed once, every student moved once. (Students already in order, as after
    // an earlier export, stay where they are.) The student a few steps further along the cycle is
    // fetched while this one moves, for the cycles jump about in memory.
    constexpr std::size_t kAhead = 8;
    // placed marks positions already filled by an earlier cycle; without it, each cycle would be
    // walked again from each of its other positions and its students moved twice.
    std::vector<bool> placed(order.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start] || order[start] == start) {
            continue;
        }
        // Position start takes row order[start], that row's old position takes its own order
        // entry, and so on until the entry that points back at start, which takes the saved
        // student. With totals 7, 5, 9, 5 the order is 2, 0, 1, 3: position 0 takes C, position 2
        // takes B, position 1 takes the saved A, and position 3 is skipped, leaving C, A, B, D.
        scores::Student first = std::move(students[start]);
        std::size_t ahead = start;
        // ahead starts up to kAhead steps along the cycle but stops at its last position (the one
        // whose entry is start), so the prefetch below never leaves the cycle.
        for (std::size_t step = 0; step < kAhead && order[ahead] != start; ++step) {
            ahead = order[ahead];
        }
        std::size_t to = start;
        while (order[to] != start) {
            const std::size_t from = order[to];
            if (order[ahead] != start) {
                ahead = order[ahead];
                __builtin_prefetch(&students[ahead]);
            }
            students[to] = std::move(students[from]);
            placed[to] = true;
            to = from;
        }
        students[to] = std::move(first);
        placed[to] = true;
    }
    progress.advance();
}

// The vector is sized by classGroups, and a student with a negative group belongs to no group and
// is left out. Indices are positions in the present order, so a call after SortStudentsByTotal
// lists each group's students highest total first.
std::vector<std::vector<int>> studentsByGroup(const scores::GradeDataSet& data) {
    std::vector<std::vector<int>> groups(static_cast<std::size_t>(data.classGroups));
    for (int i = 0; i < data.StudentCount(); ++i) {
        const int group = data.StudentArray[static_cast<std::size_t>(i)].group;
        if (group >= 0) {
            groups[static_cast<std::size_t>(group)].push_back(i);
        }
    }
    return groups;
}

std::vector<std::int64_t> participationCounts(const scores::GradeDataSet& data, const ParticipationRule& rule,
                                              const std::vector<std::int64_t>* examineesOfGroup) {
    std::vector<std::int64_t> counts;
    counts.reserve(data.ClassSumArray.size());
    for (const scores::ClassSummary& summary : data.ClassSumArray) {
        // The given vector is indexed by the class's group, so classes sharing a group get the
        // same n; the result has one entry per ClassSumArray row, in that order.
        const std::int64_t examinees = examineesOfGroup != nullptr
                                           ? (*examineesOfGroup)[static_cast<std::size_t>(summary.group)]
                                           : summary.examinees;
        counts.push_back(ParticipationCount(rule, examinees, summary.catalogueCount));
    }
    return counts;
}

// For a student with no scores at all, presentInEverySubject answers true and presentInSomeSubject
// answers false.
bool presentInEverySubject(const scores::Student& student) {
    return std::none_of(student.scores.begin(), student.scores.end(), [](scores::Score s) { return s.absent(); });
}

bool presentInSomeSubject(const scores::Student& student) {
    return std::any_of(student.scores.begin(), student.scores.end(), [](scores::Score s) { return !s.absent(); });
}

bool hasAbsentScores(const scores::GradeDataSet& data) {
    return !std::all_of(data.StudentArray.begin(), data.StudentArray.end(), presentInEverySubject);
}

double markLine(std::int64_t fullMarks, int percent) {
    return static_cast<double>(fullMarks * percent) / 100.0;
}

// groupFigures calls this only when N > 0; for example, 7 of 15 gives 46.666...
double rateOf(std::int64_t count, std::int64_t participants) {
    return static_cast<double>(count) / static_cast<double>(participants) * 100;
}

GroupFigures groupFigures(const GroupTally& group, std::int64_t participants, int valuesPerStudent,
                          const EvaluationSettings& settings) {
    GroupFigures figures;
    figures.participants = participants;
    figures.sum = group.sum;
    figures.passed = group.passed;
    figures.excellent = group.excellent;
    // With N <= 0 the sum and counts are still copied, but every average, rate and score keeps its
    // zero default. The tally's admitted count is not used, so N may exceed the members added: a
    // sum of 210 over N 4, one value each, averages 52.5.
    if (participants > 0) {
        figures.average = group.sum / static_cast<double>(participants) / valuesPerStudent;
        figures.passRate = rateOf(group.passed, participants);
        figures.excellentRate = rateOf(group.excellent, participants);
        figures.averageScore = common::Fixed4::weightedPercent(figures.average, settings.averageWeight);
        figures.passScore = common::Fixed4::weightedPercent(figures.passRate, settings.passWeight);
        figures.excellentScore = common::Fixed4::weightedPercent(figures.excellentRate, settings.excellentWeight);
    }
    return figures;
}

void putSchoolBlocks(spreadsheet::Sheet& sheet, const scores::GradeDataSet& data) {
    const std::vector<scores::ClassSummary>& classes = data.ClassSumArray;
    // Each pass finds the last class of the run that begins at first and then jumps past it. Codes
    // 01, 01, 02 merge rows 4 to 5, then row 6 alone; a run of one class still gets a block.
    for (std::size_t first = 0; first < classes.size();) {
        std::size_t last = first;
        while (last + 1 < classes.size() && classes[last + 1].schoolCode == classes[first].schoolCode) {
            ++last;
        }
        putMergedBlock(sheet, spreadsheet::Range::cells(static_cast<int>(first) + 4, 1, static_cast<int>(last) + 4, 1),
                       std::nullopt);
        first = last + 1;
    }
}

// The pointers point into data.SubjectArray and stay valid only while that vector is not resized.
std::vector<const catalogue::SubjectRow*> recordsOfClass(const scores::GradeDataSet& data,
                                                         const scores::ClassKeys& keys) {
    std::vector<const catalogue::SubjectRow*> records;
    for (const catalogue::SubjectRow& record : data.SubjectArray) {
        if (record.schoolId == keys.schoolId && record.gradeId == keys.gradeId && record.classId == keys.classId) {
            records.push_back(&record);
        }
    }
    return records;
}

const catalogue::SubjectRow* subjectRecord(const std::vector<const catalogue::SubjectRow*>& records,
                                           const std::string& subject) {
    for (const catalogue::SubjectRow* record : records) {
        if (record->subject == subject) {
            return record;
        }
    }
    return nullptr;
}

std::string firstSchoolName(const scores::GradeDataSet& data, std::string_view code) {
    for (const catalogue::SchoolRow& school : data.SchoolArray) {
        if (school.code == code) {
            return common::trimmed(school.name);
        }
    }
    return {};
}

std::string lastSchoolName(const scores::GradeDataSet& data, std::string_view code) {
    for (auto school = data.SchoolArray.rbegin(); school != data.SchoolArray.rend(); ++school) {
        if (school->code == code) {
            return common::trimmed(school->name);
        }
    }
    return {};
}

} // namespace reports
