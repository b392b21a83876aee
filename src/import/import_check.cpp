/*
 * Builds the list of warnings shown after a grade import, reading the score sheet and the data set
 * built from it without changing either. Findings come in a fixed order: rows left below the last
 * student, exam numbers of no class, and repeated exam numbers. Then come classes without
 * students, classes whose catalogue and workbook subjects differ in either direction, absent
 * scores, and a first grade code that most exam numbers disagree with. Each kind gathers its
 * examples in an Examples, which counts all of them but keeps only the first ten. A finding is
 * added only when its count is above zero.
 */
#include "score_import.h"

#include "common/messages.h"
#include "common/text.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace scores {

namespace {

// The examples kept per finding; the rest are only counted, and more() tells the message that some
// were left out.
constexpr std::size_t kExamples = 10;

// The examples of one finding: all are counted, the first ten kept.
class Examples {
public:
    void add(std::string example) {
        if (m_kept.size() < kExamples) {
            m_kept.push_back(std::move(example));
        }
        ++m_count;
    }
    // Counts an example without making it: once ten are kept, the others are only counted, and an
    // example that takes work to make need not be made (see keepsMore).
    void skip() { ++m_count; }
    // Callers whose examples cost work check this first and call skip instead of add once it is
    // false.
    bool keepsMore() const { return m_kept.size() < kExamples; }
    std::size_t count() const { return m_count; }
    // True once more were counted than kept, for example 12 counted with 10 kept.
    bool more() const { return m_count > m_kept.size(); }
    std::string joined() const { return join(m_kept, "、"); }

    static std::string join(const std::vector<std::string>& parts, std::string_view separator) {
        std::string text;
        for (const std::string& part : parts) {
            if (!text.empty()) {
                text += separator;
            }
            text += part;
        }
        return text;
    }

private:
    std::vector<std::string> m_kept;
    std::size_t m_count = 0;
};

int sheetRowOf(std::size_t student) {
    // Index 0 in StudentArray is reported as sheet row 2, and so on.
    return static_cast<int>(student) + 2;
}

} // namespace

std::vector<std::string> checkImport(const ScoreSheet& sheet, const GradeDataSet& data) {
    std::vector<std::string> findings;

    Examples leftOver;
    for (const ScoreSheet::LeftOverRow& row : sheet.leftOver) {
        leftOver.add(messages::sheetRowExample(row.row, row.examNumber));
    }
    if (leftOver.count() > 0) {
        findings.push_back(messages::rowsBelowTheLastStudent(sheet.firstBlankRow, leftOver.count(), leftOver.joined(),
                                                             leftOver.more()));
    }

    Examples outside;
    for (std::size_t i = 0; i < data.StudentArray.size(); ++i) {
        const Student& student = data.StudentArray[i];
        // A group of -1 means no class of the grade carries the student's three codes.
        if (student.group < 0) {
            outside.add(messages::sheetRowExample(sheetRowOf(i), student.examNumber));
        }
    }
    if (outside.count() > 0) {
        findings.push_back(
            messages::examNumbersOfNoClass(data.GradeCode, outside.count(), outside.joined(), outside.more()));
    }

    // Exam numbers that occur more than once, in the order they first occur, each with its rows: the
    // students of one exam number are chained from the first to the last.
    const std::vector<Student>& students = data.StudentArray; // in sheet order
    const std::size_t studentCount = students.size();
    constexpr std::uint32_t kNone = UINT32_MAX;
    std::vector<std::uint32_t> nextOf(studentCount, kNone);
    std::vector<std::uint32_t> lastOf(studentCount, kNone); // for the first of each exam number
    {
        std::size_t capacity = 16;
        // Capacity is a power of two, at least 16 and at least twice the student count. The mask
        // below therefore works as a modulus, and the table is never more than half full, so the
        // probe loop always finds a slot.
        while (capacity < 2 * studentCount) {
            capacity *= 2;
        }
        std::vector<std::uint32_t> slots(capacity, kNone); // the first student of each exam number
        const std::hash<std::string_view> hash;
        for (std::size_t i = 0; i < studentCount; ++i) {
            const std::string_view number = students[i].examNumber;
            std::size_t slot = hash(number) & (capacity - 1);
            // Linear probing moves on while the slot holds a different exam number; it ends at a
            // free slot or at the first student with this number.
            while (slots[slot] != kNone && students[slots[slot]].examNumber != number) {
                slot = (slot + 1) & (capacity - 1);
            }
            if (slots[slot] == kNone) {
                slots[slot] = static_cast<std::uint32_t>(i);
                // A first occurrence is the head and, for now, the tail of its chain. Only heads
                // get a lastOf, so lastOf stays kNone for later students.
                lastOf[i] = static_cast<std::uint32_t>(i);
            } else {
                const std::uint32_t first = slots[slot];
                // A later occurrence is linked after the current tail. For numbers A, B, A, A the
                // chain of A is 0, 2, 3, reported as rows 2, 4 and 5.
                nextOf[lastOf[first]] = static_cast<std::uint32_t>(i);
                lastOf[first] = static_cast<std::uint32_t>(i);
            }
        }
    }
    Examples repeated;
    for (std::size_t i = 0; i < studentCount; ++i) {
        if (lastOf[i] == kNone || nextOf[i] == kNone) {
            continue; // not the first of its exam number, or its only one
        }
        // Once ten examples are kept the chain is not walked, since its rows would not be shown.
        if (!repeated.keepsMore()) {
            repeated.skip();
            continue;
        }
        std::vector<std::string> rows;
        for (std::uint32_t k = static_cast<std::uint32_t>(i); k != kNone; k = nextOf[k]) {
            rows.push_back(std::to_string(sheetRowOf(k)));
        }
        repeated.add(messages::duplicateExample(students[i].examNumber, Examples::join(rows, "、")));
    }
    if (repeated.count() > 0) {
        findings.push_back(messages::repeatedExamNumbers(repeated.count(), repeated.joined(), repeated.more()));
    }

    Examples empty;
    Examples lackingInWorkbook;
    Examples lackingInCatalogue;
    // Each class is matched to catalogue subject rows by its three catalogue keys, not by its
    // codes, so classes that share codes are compared separately.
    for (const ClassSummary& summary : data.ClassSumArray) {
        const std::string name =
            messages::classExample(summary.schoolCode + summary.gradeCode + summary.classCode, summary.className);
        if (summary.examinees == 0) {
            empty.add(name);
        }
        std::vector<std::string> catalogueOnly;
        std::vector<std::string> catalogueSubjects;
        for (const catalogue::SubjectRow& record : data.SubjectArray) {
            if (record.schoolId == summary.keys.schoolId && record.gradeId == summary.keys.gradeId &&
                record.classId == summary.keys.classId) {
                catalogueSubjects.push_back(record.subject);
                // A catalogue subject missing from the workbook header is one the workbook lacks;
                // a header subject missing from the class's catalogue rows is one the catalogue
                // lacks.
                if (std::find(data.subjects.begin(), data.subjects.end(), record.subject) == data.subjects.end()) {
                    catalogueOnly.push_back(record.subject);
                }
            }
        }
        std::vector<std::string> workbookOnly;
        for (const std::string& subject : data.subjects) {
            if (std::find(catalogueSubjects.begin(), catalogueSubjects.end(), subject) == catalogueSubjects.end()) {
                workbookOnly.push_back(subject);
            }
        }
        if (!catalogueOnly.empty()) {
            lackingInWorkbook.add(messages::classSubjectsExample(name, Examples::join(catalogueOnly, "、")));
        }
        if (!workbookOnly.empty()) {
            lackingInCatalogue.add(messages::classSubjectsExample(name, Examples::join(workbookOnly, "、")));
        }
    }
    if (empty.count() > 0) {
        findings.push_back(messages::classesWithoutStudents(empty.count(), empty.joined(), empty.more()));
    }
    if (lackingInWorkbook.count() > 0) {
        findings.push_back(messages::classesLackingWorkbookSubjects(
            lackingInWorkbook.count(), lackingInWorkbook.joined(), lackingInWorkbook.more()));
    }
    if (lackingInCatalogue.count() > 0) {
        findings.push_back(messages::classesLackingCatalogueSubjects(
            lackingInCatalogue.count(), lackingInCatalogue.joined(), lackingInCatalogue.more()));
    }

    // Absent scores, counted per subject in the workbook's column order (from the students: the sheet
    // gave them its scores).
    const std::size_t subjects = sheet.subjects.size();
    std::vector<std::size_t> absentOf(subjects, 0);
    for (const Student& student : students) {
        // Bounded by both counts, so a score list shorter than the sheet's subject list is not
        // read past its end.
        for (std::size_t j = 0; j < subjects && j < student.scores.size(); ++j) {
            absentOf[j] += student.scores[j].absent() ? 1 : 0;
        }
    }
    Examples absent;
    std::size_t absentCount = 0;
    for (std::size_t j = 0; j < subjects; ++j) {
        if (absentOf[j] > 0) {
            absent.add(messages::subjectCountExample(sheet.subjects[j], absentOf[j]));
            // The examples name subjects, but the total counts absent scores over all subjects.
            absentCount += absentOf[j];
        }
    }
    if (absentCount > 0) {
        findings.push_back(messages::absentScores(absentCount, absent.joined(), absent.more()));
    }

    // The grade code most exam numbers share (the first of equally frequent ones) against the first's.
    // Neighbouring exam numbers nearly always share it: the last one found is tried first.
    std::unordered_map<std::string_view, std::size_t> codeIndex;
    std::vector<std::pair<std::string_view, std::size_t>> codeCounts; // in the order they first occur
    std::size_t lastCode = 0;
    for (const Student& student : students) {
        const std::string_view code = examCodes(student.examNumber).grade;
        // The index of the previous code is reused while the code repeats, so the map is consulted
        // only when the code changes.
        if (codeCounts.empty() || codeCounts[lastCode].first != code) {
            const auto [entry, added] = codeIndex.try_emplace(code, codeCounts.size());
            if (added) {
                codeCounts.emplace_back(code, 0);
            }
            lastCode = entry->second;
        }
        ++codeCounts[lastCode].second;
    }
    std::string_view usual;
    std::size_t usualCount = 0;
    for (const auto& [code, count] : codeCounts) {
        // Strictly greater keeps the first of equally frequent codes, since codeCounts is in
        // first-occurrence order. For grade codes 02, 02, 03 the usual code is 02 with a count of
        // 2.
        if (count > usualCount) {
            usual = code;
            usualCount = count;
        }
    }
    // The finding sets the grade taken from the first exam number against the most common grade
    // code, with how many exam numbers carry the latter.
    if (usual != data.GradeCode) {
        findings.push_back(messages::gradeDecidedByTheFirstExamNumber(data.GradeCode, usual, usualCount));
    }
    return findings;
}

} // namespace scores
