#pragma once

#include "grade_data_set.h"

#include "catalogue/data_module.h"
#include "common/progress.h"

#include <string>
#include <vector>

namespace spreadsheet {
class Worksheet;
}

namespace scores {

// The checked content of a score sheet: row 1 holds the subject names from column 3 on, each
// further row one student with exam number, name and a score per subject.
struct ScoreSheet {
    std::vector<std::string> subjects;    // trimmed header texts
    std::vector<std::string> examNumbers; // trimmed, one per student
    std::vector<std::string> names;       // trimmed, may be empty
    std::vector<Score> scores;            // student by student: scores[i * subjects + j]
    // The sheet row of the first blank exam number, where the students end, and the rows from there
    // on that still hold a cell that is not blank, with their exam numbers (trimmed, often empty):
    // they are not imported.
    int firstBlankRow = 0;
    struct LeftOverRow {
        int row = 0;
        std::string examNumber;
    };
    std::vector<LeftOverRow> leftOver;

    int subjectCount() const { return static_cast<int>(subjects.size()); }
    int studentCount() const { return static_cast<int>(examNumbers.size()); }
    Score score(int student, int subject) const {
        return scores[static_cast<std::size_t>(student) * subjects.size() + static_cast<std::size_t>(subject)];
    }
};

// Reads and checks the first worksheet of a score workbook, every cell taken as its trimmed text:
// - the subjects are the row-1 cells from column 3 up to the first blank one; none gives
//   common::Warning "对不起，科目数量为0，不能导入！";
// - the students are the rows from row 2 up to the first one whose column 1 is blank; none gives
//   common::Warning "对不起，成绩记录数为0，不能导入！";
// - every score, row by row and left to right, must be a decimal number (common::parseDecimal, with
//   full-width digits, signs and points read as ASCII and ideographic and no-break spaces around it
//   left out; otherwise common::Refusal "'%s' is 不是一个有效的浮点值（第R行第C列）" with the trimmed
//   text, an empty cell included) from 0 to 150 (otherwise common::Warning
//   "对不起，第R行第C列数据错误，不能导入！"); the first failing cell decides; with absent scores
//   Accepted, an absent cell is no failure but a Score::missing();
// - exam numbers have their full-width digits and letters read as ASCII.
// Nothing right of the last subject or below the last student is read.
ScoreSheet readScoreSheet(const spreadsheet::Worksheet& sheet, AbsentScores absent = AbsentScores::Refused);

// Builds the grade data set from a checked score sheet and the catalogue as it is now (the data
// module's typed reads of the four tables): the catalogue snapshots; GradeCode (characters 3-4 of
// the first exam number); the class summary, one row for each class of each grade whose code NJBH
// equals GradeCode, schools in snapshot order, then their grades, then the grades' classes (a grade
// whose school is not in the catalogue is left out), with the examinee counts and the classes' full
// marks; GradeName, the name of the first such grade; StudentArray in sheet order with totals and
// ranks 0, each student given the class group its exam number's codes name. Resets `progress` to
// the student count and advances it once per student. Database errors are common::Failure. Nothing
// outside the returned value is changed.
GradeDataSet BuildGradeDataSet(catalogue::TDM& dm, const ScoreSheet& sheet, common::Progress& progress);
// The same, taking the students' exam numbers and names out of `sheet` rather than copying them and
// freeing its students' memory, so that a large grade is not held twice: `sheet` keeps its subjects
// and the rows left over below the students (what checkImport reads of it), and has no students.
GradeDataSet BuildGradeDataSet(catalogue::TDM& dm, ScoreSheet&& sheet, common::Progress& progress);

// What the import leaves out or counts twice without a word, one user's line per finding (empty
// when nothing is found), for a successful import of `sheet` into `data` (its students still in sheet
// order, as BuildGradeDataSet makes them: their exam numbers and scores are read there, the sheet's
// subjects and rows left over from `sheet`): rows not imported below
// the first blank exam number, students whose exam number names no class of the grade, exam numbers
// that occur more than once, classes of the grade without a student, classes whose catalogue
// subjects and the workbook's differ, absent scores (counted per subject), and a grade code of the first exam number
// that most exam numbers do not share. Each finding has its count and at most ten examples. Nothing is changed.
std::vector<std::string> checkImport(const ScoreSheet& sheet, const GradeDataSet& data);

// The whole import of a score workbook: opens it (the reader's refusals are common::Refusal),
// reads and checks it (readScoreSheet) and builds the data set (BuildGradeDataSet), which remembers
// `path` as its SourceWorkbook. The workbook is closed again in every case. With `findings`, the
// import check's lines (checkImport) go there. `absent` as in readScoreSheet.
GradeDataSet importScores(const std::string& path, catalogue::TDM& dm, common::Progress& progress,
                          std::vector<std::string>* findings = nullptr, AbsentScores absent = AbsentScores::Refused);

} // namespace scores
