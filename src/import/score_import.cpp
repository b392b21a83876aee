#include "score_import.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/text.h"
#include "spreadsheet/worksheet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

namespace scores {

namespace {

constexpr double kLowestScore = 0.0;
constexpr double kHighestScore = 150.0;

// The number a score cell's text converts to. A number cell's text is its value at 15 significant
// digits; for whole numbers and short binary fractions (85.5, 92.25) that text reads back as the
// value itself, so the text need not be made.
double numberScore(double value) {
    // Most scores are whole or half points: then, short of a check on every digit, a multiple of
    // 1/1024 below 1024 (0 without its sign).
    if (std::fabs(value) < 1024 && value * 1024 == static_cast<double>(static_cast<std::int64_t>(value * 1024))) {
        return value == 0 ? 0.0 : value;
    }
    if (std::fabs(value) < 1e15 && value == static_cast<double>(static_cast<std::int64_t>(value))) {
        return value;
    }
    return common::roundGeneral(value);
}

double scoreOf(const spreadsheet::ReadCell& cell, int row, int column) {
    if (cell.kind == spreadsheet::ReadKind::Number) {
        return numberScore(cell.number);
    }
    // Text: full-width digits, signs and points as ASCII, and blanks around the number left out
    // (ideographic and no-break spaces too). A text that does not convert is named with its place.
    const std::string_view text = common::trimmedView(cell.text);
    std::optional<double> value;
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        value = common::parseDecimal(text);
    } else {
        value = common::parseDecimal(common::trimmedOfAllSpaces(common::halfWidth(text)));
    }
    if (!value) {
        throw common::Refusal(messages::notAFloatingPointAt(text, row, column));
    }
    return *value;
}

// True when a score cell says that no score was given: blank (an empty cell too), "缺考" or "缺",
// spaces around it left out. A number cell never does.
bool isAbsentCell(const spreadsheet::ReadCell& cell) {
    if (cell.kind == spreadsheet::ReadKind::Number) {
        return false;
    }
    const std::string_view text = common::trimmedOfAllSpaces(common::trimmedView(cell.text));
    return text.empty() || text == "缺考" || text == "缺";
}

// The trimmed text of a cell as read; text cells are trimmed without a copy of the whole text.
std::string trimmedText(const spreadsheet::ReadCell& cell) {
    if (cell.kind == spreadsheet::ReadKind::Number) {
        return common::trimmed(common::formatGeneral(cell.number));
    }
    return common::trimmed(cell.text);
}

// True when the cell's text (Worksheet::text) is blank. A number's text never is.
bool isBlankCell(const spreadsheet::ReadCell& cell) {
    return cell.kind != spreadsheet::ReadKind::Number && common::isBlank(cell.text);
}

// An exam number: its trimmed text with full-width digits and letters as ASCII.
std::string examNumberText(const spreadsheet::ReadCell& cell) {
    std::string text = trimmedText(cell);
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        return common::halfWidth(text);
    }
    return text;
}

// The three codes of a class joined into one key of the class groups.
std::string codesKey(std::string_view school, std::string_view grade, std::string_view schoolClass) {
    std::string key;
    key.reserve(school.size() + grade.size() + schoolClass.size() + 2);
    key.append(school).append(1, '\x1f').append(grade).append(1, '\x1f').append(schoolClass);
    return key;
}

// Codes of two ASCII characters each (as an exam number of ASCII characters has them), packed into
// one number; nullopt for any other codes.
std::optional<std::uint64_t> packedCodes(std::string_view school, std::string_view grade,
                                         std::string_view schoolClass) {
    if (school.size() != 2 || grade.size() != 2 || schoolClass.size() != 2) {
        return std::nullopt;
    }
    std::uint64_t packed = 0;
    for (std::string_view code : {school, grade, schoolClass}) {
        for (char c : code) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                return std::nullopt;
            }
            packed = (packed << 8) | static_cast<unsigned char>(c);
        }
    }
    return packed;
}

// The class groups by their three codes. Most exam numbers are ASCII, their codes two characters
// each: those are looked up by the codes packed into a number, the rest by the joined codes.
class GroupsByCodes {
public:
    // The group of the codes, the one added first when they come again; returns the group and
    // whether it is new.
    std::pair<int, bool> add(std::string_view school, std::string_view grade, std::string_view schoolClass, int group) {
        const auto [entry, added] = m_byKey.emplace(codesKey(school, grade, schoolClass), group);
        if (added) {
            if (const std::optional<std::uint64_t> packed = packedCodes(school, grade, schoolClass)) {
                m_byPacked.insert(std::lower_bound(m_byPacked.begin(), m_byPacked.end(),
                                                   std::pair{*packed, std::numeric_limits<int>::min()}),
                                  std::pair{*packed, group});
            }
            // A code holding the separator could make joined codes of other parts alike: then
            // every lookup goes by the joined codes, as they are compared.
            for (std::string_view code : {school, grade, schoolClass}) {
                m_separatorInCodes = m_separatorInCodes || code.find('\x1f') != std::string_view::npos;
            }
        }
        return {entry->second, added};
    }
    // The group of an exam number's codes; -1 when there is none.
    int find(const ExamCodes& codes) const {
        if (!m_separatorInCodes) {
            if (const std::optional<std::uint64_t> packed = packedCodes(codes.school, codes.grade, codes.schoolClass)) {
                const auto found = std::lower_bound(m_byPacked.begin(), m_byPacked.end(),
                                                    std::pair{*packed, std::numeric_limits<int>::min()});
                return found != m_byPacked.end() && found->first == *packed ? found->second : -1;
            }
        }
        const auto found = m_byKey.find(codesKey(codes.school, codes.grade, codes.schoolClass));
        return found == m_byKey.end() ? -1 : found->second;
    }

private:
    std::unordered_map<std::string, int> m_byKey;
    std::vector<std::pair<std::uint64_t, int>> m_byPacked; // sorted: a grade has a few dozen classes
    bool m_separatorInCodes = false;
};

} // namespace

ScoreSheet readScoreSheet(const spreadsheet::Worksheet& sheet, AbsentScores absent) {
    ScoreSheet result;
    for (int column = 3; !isBlankCell(sheet.cell(1, column)); ++column) {
        result.subjects.push_back(trimmedText(sheet.cell(1, column)));
    }
    if (result.subjects.empty()) {
        throw common::Warning(messages::kNoSubjects);
    }
    // The students end before the first blank exam number.
    int students = 0;
    while (!isBlankCell(sheet.cell(students + 2, 1))) {
        ++students;
    }
    if (students == 0) {
        throw common::Warning(messages::kNoStudents);
    }
    result.examNumbers.reserve(static_cast<std::size_t>(students));
    result.names.reserve(static_cast<std::size_t>(students));
    spreadsheet::ReadCell numberAndName[2];
    for (int row = 2; row <= students + 1; ++row) {
        sheet.readRow(row, 1, numberAndName);
        result.examNumbers.push_back(examNumberText(numberAndName[0]));
        result.names.push_back(trimmedText(numberAndName[1]));
    }
    const int subjects = result.subjectCount();
    result.scores.reserve(static_cast<std::size_t>(students) * static_cast<std::size_t>(subjects));
    std::vector<spreadsheet::ReadCell> cells(static_cast<std::size_t>(subjects));
    std::vector<double> numbers(static_cast<std::size_t>(subjects));
    for (int row = 2; row <= students + 1; ++row) {
        // A row of number cells, the usual one, is read as numbers; any other cell by its kind.
        const bool allNumbers = sheet.readNumbers(row, 3, numbers);
        if (!allNumbers) {
            sheet.readRow(row, 3, cells);
        }
        for (int column = 3; column <= subjects + 2; ++column) {
            const auto j = static_cast<std::size_t>(column - 3);
            if (!allNumbers && absent == AbsentScores::Accepted && isAbsentCell(cells[j])) {
                result.scores.push_back(Score::missing());
                continue;
            }
            const double score = allNumbers ? numberScore(numbers[j]) : scoreOf(cells[j], row, column);
            // Written so that NaN, which compares false with everything, is out of range too.
            if (!(score >= kLowestScore && score <= kHighestScore)) {
                throw common::Warning(messages::badScore(row, column));
            }
            result.scores.push_back(Score::of(score));
        }
    }
    // The rows from the first blank exam number on that are not empty: the import stops before them.
    result.firstBlankRow = students + 2;
    std::vector<spreadsheet::ReadCell> rowCells(static_cast<std::size_t>(std::max(sheet.lastColumn(), 0)));
    for (int row = result.firstBlankRow; row <= sheet.lastRow(); ++row) {
        sheet.readRow(row, 1, rowCells);
        if (!std::all_of(rowCells.begin(), rowCells.end(), isBlankCell)) {
            result.leftOver.push_back({row, examNumberText(rowCells.front())});
        }
    }
    return result;
}

GradeDataSet BuildGradeDataSet(catalogue::TDM& dm, const ScoreSheet& sheet, common::Progress& progress) {
    ScoreSheet copy = sheet;
    return BuildGradeDataSet(dm, std::move(copy), progress);
}

GradeDataSet BuildGradeDataSet(catalogue::TDM& dm, ScoreSheet&& sheet, common::Progress& progress) {
    GradeDataSet data;
    catalogue::CatalogueRows catalogue = dm.readCatalogue();
    data.SchoolArray = std::move(catalogue.schools);
    data.GradeArray = std::move(catalogue.grades);
    data.ClassArray = std::move(catalogue.classes);
    data.SubjectArray = std::move(catalogue.subjects);
    data.subjects = sheet.subjects;
    data.GradeCode = std::string(common::characters(sheet.examNumbers.front(), 3, 2));

    // The classes of the imported grade, in school, grade and class order of the snapshots; classes
    // with the same three codes form one group.
    std::unordered_map<std::int64_t, std::int64_t> fullMarksOfClass;
    for (const catalogue::SubjectRow& subject : data.SubjectArray) {
        fullMarksOfClass[subject.classId] += subject.fullMarks;
    }
    GroupsByCodes groupOfCodes;
    for (const catalogue::SchoolRow& school : data.SchoolArray) {
        for (const catalogue::GradeRow& grade : data.GradeArray) {
            if (grade.schoolId != school.id || grade.code != data.GradeCode) {
                continue;
            }
            if (data.GradeName.empty()) {
                data.GradeName = grade.name;
            }
            for (const catalogue::ClassRow& schoolClass : data.ClassArray) {
                if (schoolClass.gradeId != grade.id) {
                    continue;
                }
                ClassSummary summary;
                summary.schoolCode = school.code;
                summary.gradeCode = grade.code;
                summary.classCode = schoolClass.code;
                summary.className = schoolClass.name;
                summary.keys = {school.id, grade.id, schoolClass.id};
                summary.catalogueCount = schoolClass.participation;
                const auto marks = fullMarksOfClass.find(schoolClass.id);
                summary.fullMarks = marks == fullMarksOfClass.end() ? 0 : marks->second;
                const auto [group, added] =
                    groupOfCodes.add(school.code, grade.code, schoolClass.code, data.classGroups);
                summary.group = group;
                data.classGroups += added ? 1 : 0;
                data.ClassSumArray.push_back(std::move(summary));
            }
        }
    }

    const int st = sheet.studentCount();
    const auto sc = static_cast<std::size_t>(sheet.subjectCount());
    std::vector<std::int64_t> groupSizes(static_cast<std::size_t>(data.classGroups));
    data.StudentArray.reserve(static_cast<std::size_t>(st));
    progress.reset(st);
    for (int i = 0; i < st; ++i) {
        Student& student = data.StudentArray.emplace_back();
        student.examNumber = std::move(sheet.examNumbers[static_cast<std::size_t>(i)]);
        student.name = std::move(sheet.names[static_cast<std::size_t>(i)]);
        const Score* first = sheet.scores.data() + static_cast<std::size_t>(i) * sc;
        student.scores.assign(first, first + sc);
        const int group = groupOfCodes.find(examCodes(student.examNumber));
        if (group >= 0) {
            student.group = group;
            ++groupSizes[static_cast<std::size_t>(group)];
        }
        progress.advance();
    }
    // Every class of a group counts the group's students, as a test of every class would.
    for (ClassSummary& summary : data.ClassSumArray) {
        summary.examinees = groupSizes[static_cast<std::size_t>(summary.group)];
    }
    // The students are in the data set now: their memory in the sheet serves the steps that follow.
    sheet.examNumbers = {};
    sheet.names = {};
    sheet.scores = {};
    return data;
}

GradeDataSet importScores(const std::string& path, catalogue::TDM& dm, common::Progress& progress,
                          std::vector<std::string>* findings, AbsentScores absent) {
    // The worksheet, with its cells, goes as soon as the sheet is read; the students' texts and
    // scores then move from the sheet into the data set.
    ScoreSheet sheet = readScoreSheet(spreadsheet::Worksheet::open(path), absent);
    GradeDataSet data = BuildGradeDataSet(dm, std::move(sheet), progress);
    data.SourceWorkbook = path;
    if (findings != nullptr) {
        *findings = checkImport(sheet, data); // what the sheet keeps: its subjects and the rows left over
    }
    return data;
}

} // namespace scores
