#pragma once

#include "catalogue/rows.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scores {

// One score of a student in one subject: a number from 0 to 150, or absent (no score was given,
// 缺考; only an import that accepts absent scores makes them). An absent score counts as 0 where a
// figure adds it up; the reports that leave absent students out ask absent().
class Score {
public:
    Score() = default;
    // Any NaN given is kept as the usual quiet NaN, so that no score given reads as absent.
    static Score of(double value) { return Score(value != value ? std::numeric_limits<double>::quiet_NaN() : value); }
    static Score missing() { return Score(std::bit_cast<double>(kAbsent)); }

    bool absent() const { return std::bit_cast<std::uint64_t>(m_value) == kAbsent; }
    // The number; 0 for an absent score.
    double value() const { return absent() ? 0.0 : m_value; }

private:
    // An absent score is a NaN of its own: a score takes eight bytes, and a grade has many.
    static constexpr std::uint64_t kAbsent = 0x7FF8'0000'00AB'5E17;
    explicit Score(double value) : m_value(value) {}
    double m_value = 0;
};

// Whether a score sheet may say that a student has no score in a subject (absent, 缺考): a score
// cell that is blank, "缺考" or "缺" (spaces around it left out). Refused, such a cell is a
// conversion error like any other text that is no number.
enum class AbsentScores { Refused, Accepted };

// The scores of one student, in subject order. Up to kWithin scores are kept within the list
// itself, so that the students of a grade, most with ten subjects or fewer, need no memory of their
// own for their scores (and sorting and summing them need not fetch it); more are kept in memory
// of their own.
class ScoreList {
public:
    static constexpr std::size_t kWithin = 10;

    ScoreList() = default;
    ScoreList(const ScoreList& other) { assign(other.begin(), other.end()); }
    ScoreList(ScoreList&& other) noexcept { take(other); }
    ScoreList& operator=(const ScoreList& other) {
        if (this != &other) {
            assign(other.begin(), other.end());
        }
        return *this;
    }
    ScoreList& operator=(ScoreList&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~ScoreList() { release(); }

    // The scores from `first` to `last`, replacing those held.
    void assign(const Score* first, const Score* last) {
        const auto count = static_cast<std::size_t>(last - first);
        if (count > capacity()) {
            auto* own = new Score[count];
            release();
            m_own = own;
            m_capacity = static_cast<std::uint32_t>(count);
        }
        std::copy(first, last, data());
        m_size = static_cast<std::uint32_t>(count);
    }
    template <typename Iterator> void assign(Iterator first, Iterator last) {
        const std::vector<Score> scores(first, last);
        assign(scores.data(), scores.data() + scores.size());
    }
    void push_back(Score score) {
        if (m_size == capacity()) {
            const std::size_t grown = 2 * capacity();
            auto* own = new Score[grown];
            std::copy(begin(), end(), own);
            release();
            m_own = own;
            m_capacity = static_cast<std::uint32_t>(grown);
        }
        data()[m_size++] = score;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Score* data() { return m_own != nullptr ? m_own : m_within; }
    const Score* data() const { return m_own != nullptr ? m_own : m_within; }
    Score& operator[](std::size_t i) { return data()[i]; }
    const Score& operator[](std::size_t i) const { return data()[i]; }
    Score* begin() { return data(); }
    Score* end() { return data() + m_size; }
    const Score* begin() const { return data(); }
    const Score* end() const { return data() + m_size; }

private:
    std::size_t capacity() const { return m_own != nullptr ? m_capacity : kWithin; }
    // Frees the scores' own memory; the count stays for the caller to set.
    void release() {
        delete[] m_own;
        m_own = nullptr;
    }
    // Takes the scores of `other`, which is left empty.
    void take(ScoreList& other) {
        if (other.m_own != nullptr) {
            m_own = std::exchange(other.m_own, nullptr);
            m_capacity = other.m_capacity;
        } else {
            std::copy(other.m_within, other.m_within + other.m_size, m_within);
        }
        m_size = std::exchange(other.m_size, 0);
    }

    Score m_within[kWithin];
    Score* m_own = nullptr; // the scores when there are more than kWithin
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0; // of m_own
};

// One student of the workbook (a row of StudentArray).
struct Student {
    std::string examNumber; // 考号, trimmed
    std::string name;       // 姓名, trimmed, may be empty
    // The class group the exam number's three codes name (an index into GradeDataSet::classGroups),
    // or -1 when no class of the imported grade has these codes.
    int group = -1;
    ScoreList scores; // one per subject, in workbook order
    // Written by the reports: 总分 (SortStudentsByTotal), 班次 and 级次 (the student score report).
    double total = 0;
    std::int64_t classRank = 0;
    std::int64_t gradeRank = 0;
};

// The catalogue keys behind one row of the class summary: the school row under which the grade
// was found, the grade and the class. They tell classes apart that share all three codes.
struct ClassKeys {
    std::int64_t schoolId = 0;
    std::int64_t gradeId = 0;
    std::int64_t classId = 0;
};

// One class of the imported grade (a row of ClassSumArray).
struct ClassSummary {
    std::string schoolCode; // 学校: XXBH of the class's school
    std::string gradeCode;  // 年级: NJBH of its grade
    std::string classCode;  // 班数: BJBH
    std::string className;  // BJMC
    ClassKeys keys;
    std::int64_t examinees = 0;      // 人数: students of the workbook with the class's three codes
    std::int64_t catalogueCount = 0; // 参评人数: CPRS
    std::int64_t fullMarks = 0;      // 总分: the sum of the class's subjects' full marks (KMZF)
    // The class group of its three codes: classes that share all three codes share one group, and
    // so share their students.
    int group = 0;
};

// The in-memory model of one imported grade that every report reads. The reports change it in
// place in two ways only: the students' totals and order (SortStudentsByTotal) and their ranks
// (the student score report). Built as a whole by
// BuildGradeDataSet; every student has SubjectCount() scores.
struct GradeDataSet {
    // Snapshots of the four catalogue tables, each in key order.
    std::vector<catalogue::SchoolRow> SchoolArray;
    std::vector<catalogue::GradeRow> GradeArray;
    std::vector<catalogue::ClassRow> ClassArray;
    std::vector<catalogue::SubjectRow> SubjectArray;

    // The classes of the grade: schools in snapshot order, then their grades, then the classes.
    std::vector<ClassSummary> ClassSumArray;
    // The subject names of the workbook's header row (trimmed), in column order.
    std::vector<std::string> subjects;
    // The students in their present order (workbook order until a report sorts them by total).
    std::vector<Student> StudentArray;
    // The number of class groups (see ClassSummary::group).
    int classGroups = 0;

    // The score workbook the grade was imported from, as its path was given; empty for a data set
    // built from a sheet in memory. No report may be saved over it.
    std::string SourceWorkbook;

    std::string GradeCode; // characters 3-4 of the first exam number
    std::string GradeName; // NJMC of the first grade with that code

    int ClassCount() const { return static_cast<int>(ClassSumArray.size()); }
    int SubjectCount() const { return static_cast<int>(subjects.size()); }
    int StudentCount() const { return static_cast<int>(StudentArray.size()); }
};

// The school, grade and class codes carried by characters 1-2, 3-4 and 5-6 of an exam number
// (a part beyond the end of the number is empty).
struct ExamCodes {
    std::string_view school;
    std::string_view grade;
    std::string_view schoolClass;
};
ExamCodes examCodes(std::string_view examNumber);

} // namespace scores
