/*
 * Tests the score import. BuildGradeDataSet turns a ScoreSheet (subjects, exam numbers, names and
 * flat scores) into a GradeDataSet checked against a catalogue, and importScores reads a workbook
 * file into that same data set or throws a refusal. Catalogues come from CatalogueBuilder,
 * progress calls are counted by RecordingProgress, and workbooks are either written to a temporary
 * directory or taken from stored fixture files. Exam numbers split into school, grade and class
 * codes. The grade code comes from the first student, and each student's group indexes the class
 * summary it matched, or is -1 for none. Score and ScoreList, the compact value types that
 * students hold, are also tested on their own.
 */
#include "score_import.h"

#include "common/errors.h"
#include "support/catalogue_builder.h"
#include "support/recording_progress.h"
#include "support/score_workbook.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

namespace scores {
namespace {

using testing_support::CatalogueBuilder;
using testing_support::RecordingProgress;
using testing_support::WorkbookCell;
using testing_support::WorkbookRows;

// Builds a sheet in memory without a workbook. Scores are stored flat in row order, so with two
// subjects the second student's scores are scores[2] and scores[3]. Each student's vector needs
// one entry per subject for that layout to line up.
ScoreSheet sheetOf(std::vector<std::string> subjects,
                   std::vector<std::tuple<std::string, std::string, std::vector<double>>> students) {
    ScoreSheet sheet;
    sheet.subjects = std::move(subjects);
    for (auto& [examNumber, name, scores] : students) {
        sheet.examNumbers.push_back(examNumber);
        sheet.names.push_back(name);
        for (double score : scores) {
            // The Score test below expects Score::of to give a present score, so every score built
            // here is a present one.
            sheet.scores.push_back(Score::of(score));
        }
    }
    return sheet;
}

// One field of every element, in order.
template <typename Row, typename Field> auto fieldOf(const std::vector<Row>& rows, Field field) {
    // decltype does not evaluate rows.front(), so an empty vector gives an empty result instead of
    // touching a missing element.
    std::vector<std::decay_t<decltype(std::invoke(field, rows.front()))>> values;
    for (const Row& row : rows) {
        values.push_back(std::invoke(field, row));
    }
    return values;
}

// Two schools share grade code 02; school 01 also has grade 03; school 02's class 03 has no subject.
class TwoSchools : public ::testing::Test {
protected:
    // Classes are summarised school by school in the order built here. School 01's classes 01 and
    // 02 get groups 0 and 1, school 02's class 01 gets group 2 and its class 03 gets group 3.
    // Grade 03 of school 01 has no class, so it adds no summary but still counts in GradeArray.
    void SetUp() override {
        const auto s1 = catalogue.school("01", "一中");
        const auto s2 = catalogue.school("02", "二中");
        const auto g1 = catalogue.grade(s1, "02", "初二");
        catalogue.grade(s1, "03", "初三");
        const auto g2 = catalogue.grade(s2, "02", "二中初二");
        const auto c11 = catalogue.schoolClass(s1, g1, "01", "一班", 40);
        const auto c12 = catalogue.schoolClass(s1, g1, "02", "二班", 45);
        const auto c21 = catalogue.schoolClass(s2, g2, "01", "甲班", 50);
        // A class with catalogue count 0 and no subject still gets a summary, with zero full marks
        // and zero catalogue count.
        catalogue.schoolClass(s2, g2, "03", "丙班", 0);
        // Both classes of school 01 get 语文 at 150 and 物理 at 100, so each has full marks 250.
        for (const auto c : {c11, c12}) {
            catalogue.subject(s1, g1, c, "语文", "王", 150);
            catalogue.subject(s1, g1, c, "物理", "李", 100);
        }
        catalogue.subject(s2, g2, c21, "语文", "赵", 120);
    }
    CatalogueBuilder catalogue;
};

TEST_F(TwoSchools, BuildsTheClassSummaryOfEverySchoolWithTheGradeCode) {
    // The grade code comes from the first exam number, 010201001, giving 02. The others probe the
    // split. 010202 and 010202000011 both read school 01, grade 02, class 02. 020201001 reaches
    // school 02's class 01. 010301001 names grade 03, which is not the data set's grade. 0102 is
    // too short to name a class.
    const ScoreSheet sheet = sheetOf({"语文", "物理"}, {
                                                           {"010201001", "甲", {90, 80}},
                                                           {"010201002", "乙", {70, 60}},
                                                           {"010202", "丙", {50, 40}},
                                                           {"010202000011", "丁", {100, 99.5}},
                                                           {"020201001", "戊", {10, 20}},
                                                           {"010301001", "己", {1, 2}},
                                                           {"0102", "庚", {3, 4}},
                                                       });
    RecordingProgress progress;
    const GradeDataSet data = BuildGradeDataSet(catalogue.dm(), sheet, progress);

    EXPECT_EQ(data.GradeCode, "02");
    EXPECT_EQ(data.GradeName, "初二") << "the first school's grade";
    // There are four summaries: every class of grade 02 in both schools, including school 02's
    // empty class 03.
    EXPECT_EQ(data.ClassCount(), 4);
    EXPECT_EQ(data.SubjectCount(), 2);
    // All seven rows become students, even the two that match no class.
    EXPECT_EQ(data.StudentCount(), 7);
    EXPECT_EQ(data.subjects, (std::vector<std::string>{"语文", "物理"}));

    const std::vector<ClassSummary>& sums = data.ClassSumArray;
    ASSERT_EQ(sums.size(), 4u);
    EXPECT_EQ(fieldOf(sums, &ClassSummary::schoolCode), (std::vector<std::string>{"01", "01", "02", "02"}));
    EXPECT_EQ(fieldOf(sums, &ClassSummary::gradeCode), (std::vector<std::string>{"02", "02", "02", "02"}));
    EXPECT_EQ(fieldOf(sums, &ClassSummary::classCode), (std::vector<std::string>{"01", "02", "01", "03"}));
    EXPECT_EQ(fieldOf(sums, &ClassSummary::className), (std::vector<std::string>{"一班", "二班", "甲班", "丙班"}));
    // Traced: class 01 of school 01 gets 甲 and 乙, class 02 gets 丙 and 丁, school 02's class 01 gets
    // 戊, and class 03 gets none. 己 and 庚 count nowhere.
    EXPECT_EQ(fieldOf(sums, &ClassSummary::examinees), (std::vector<std::int64_t>{2, 2, 1, 0}))
        << "examinees by exam-number codes";
    EXPECT_EQ(fieldOf(sums, &ClassSummary::catalogueCount), (std::vector<std::int64_t>{40, 45, 50, 0}));
    // 250 is 150 plus 100 from the two subjects of each school-01 class. 120 is school 02's single
    // subject.
    EXPECT_EQ(fieldOf(sums, &ClassSummary::fullMarks), (std::vector<std::int64_t>{250, 250, 120, 0}))
        << "full marks of the class";
    EXPECT_EQ(fieldOf(sums, &ClassSummary::group), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(data.classGroups, 4);

    const std::vector<Student>& students = data.StudentArray;
    ASSERT_EQ(students.size(), 7u);
    EXPECT_EQ(students[3].examNumber, "010202000011");
    EXPECT_EQ(students[3].name, "丁");
    EXPECT_EQ(students[3].scores[1].value(), 99.5);
    EXPECT_FALSE(students[3].scores[1].absent());
    EXPECT_EQ(students[3].total, 0.0) << "no total before a report";
    // The build leaves ranks, like the total, at zero.
    EXPECT_EQ(students[3].classRank, 0);
    EXPECT_EQ(students[3].gradeRank, 0);
    EXPECT_EQ(fieldOf(students, &Student::group), (std::vector<int>{0, 0, 1, 1, 2, -1, -1}))
        << "the class of the exam number's three codes; grade 03 and a short number belong to none";

    // The catalogue tables are carried over whole. That is two schools and three grades (including
    // the classless grade 03). It is also four classes and five subject rows: two for each
    // school-01 class plus school 02's one.
    ASSERT_EQ(data.SchoolArray.size(), 2u);
    EXPECT_EQ(data.SchoolArray[1].name, "二中");
    EXPECT_EQ(data.GradeArray.size(), 3u);
    ASSERT_EQ(data.ClassArray.size(), 4u);
    // participation mirrors the catalogue count of 45 given to class 02 of school 01.
    EXPECT_EQ(data.ClassArray[1].participation, 45);
    ASSERT_EQ(data.SubjectArray.size(), 5u);
    EXPECT_EQ(data.SubjectArray[4].fullMarks, 120);
    EXPECT_EQ(data.SubjectArray[4].teacher, "赵");

    // Progress is reset once, with the sheet's seven students as its maximum.
    EXPECT_EQ(progress.resets, 1);
    EXPECT_EQ(progress.maximum, 7);
    EXPECT_EQ(progress.advances, 7) << "one step per student";
}

// Built from a sheet it may empty, the data set is the one built from a copy: the students' texts
// (short ones and ones longer than a string holds within itself) and scores move into it, and the
// sheet keeps its subjects and the rows left over, which the import check reads, and no student.
TEST_F(TwoSchools, TakingTheStudentsOutOfTheSheetBuildsTheSameDataSet) {
    // The three exam numbers cover a short text, a name too long for small-string storage, and a
    // full-width number with a long tail. BuildGradeDataSet compares codes as given, so that
    // full-width number matches no class here.
    ScoreSheet sheet = sheetOf({"语文", "物理"}, {
                                                     {"010201001", "甲", {90, 80}},
                                                     {"010202001", "欧阳长名字的学生", {70.5, 60}},
                                                     {"０１０２０１００２ with a long tail", "", {0, 150}},
                                                 });
    // firstBlankRow and leftOver describe rows past the students. The moving build has to leave
    // both in place, because checkImport reads them afterwards.
    sheet.firstBlankRow = 5;
    sheet.leftOver = {{7, "010201009"}};
    RecordingProgress copyProgress;
    // This first build takes the sheet by copy and serves as the reference for the build that
    // moves from the same sheet.
    const GradeDataSet copied = BuildGradeDataSet(catalogue.dm(), sheet, copyProgress);
    RecordingProgress progress;
    const GradeDataSet taken = BuildGradeDataSet(catalogue.dm(), std::move(sheet), progress);

    ASSERT_EQ(taken.StudentCount(), 3);
    EXPECT_EQ(fieldOf(taken.StudentArray, &Student::examNumber),
              (std::vector<std::string>{"010201001", "010202001", "０１０２０１００２ with a long tail"}));
    EXPECT_EQ(fieldOf(taken.StudentArray, &Student::name), (std::vector<std::string>{"甲", "欧阳长名字的学生", ""}));
    EXPECT_EQ(fieldOf(taken.StudentArray, &Student::group), (std::vector<int>{0, 1, -1}));
    // Each moved student must match its copied twin field by field and score by score.
    for (int i = 0; i < taken.StudentCount(); ++i) {
        SCOPED_TRACE(i);
        const Student& a = taken.StudentArray[static_cast<std::size_t>(i)];
        const Student& b = copied.StudentArray[static_cast<std::size_t>(i)];
        EXPECT_EQ(a.examNumber, b.examNumber);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.group, b.group);
        ASSERT_EQ(a.scores.size(), 2u);
        ASSERT_EQ(b.scores.size(), 2u);
        for (std::size_t j = 0; j < 2; ++j) {
            EXPECT_EQ(a.scores[j].value(), b.scores[j].value());
        }
    }
    // 70.5 checks that a fractional score survives the move unchanged.
    EXPECT_EQ(taken.StudentArray[1].scores[0].value(), 70.5);
    EXPECT_EQ(fieldOf(taken.ClassSumArray, &ClassSummary::examinees),
              fieldOf(copied.ClassSumArray, &ClassSummary::examinees));
    EXPECT_EQ(taken.GradeCode, "02");
    EXPECT_EQ(progress.advances, 3);

    // After the move, the sheet keeps its subjects and trailing-row fields but holds no student
    // and no score.
    EXPECT_EQ(sheet.subjects, (std::vector<std::string>{"语文", "物理"}));
    EXPECT_EQ(sheet.firstBlankRow, 5);
    ASSERT_EQ(sheet.leftOver.size(), 1u);
    EXPECT_EQ(sheet.leftOver[0].examNumber, "010201009");
    EXPECT_EQ(sheet.studentCount(), 0);
    EXPECT_TRUE(sheet.scores.empty());
    // The test expects identical findings from both builds, so nothing checkImport reads may
    // differ between a moved build and a copied one.
    const std::vector<std::string> findings = checkImport(sheet, taken);
    EXPECT_EQ(findings, checkImport(sheet, copied));
    EXPECT_GE(findings.size(), 2u) << "the row left over and the exam number of no class";
}

TEST_F(TwoSchools, NoGradeWithTheCodeLeavesOnlyTitleRows) {
    RecordingProgress progress;
    // 019901 names grade 99, which no school has. The grade code is still taken from the exam
    // number, but the name stays empty and no summary is built.
    const GradeDataSet data = BuildGradeDataSet(catalogue.dm(), sheetOf({"语文"}, {{"019901", "甲", {1}}}), progress);
    EXPECT_EQ(data.GradeCode, "99");
    EXPECT_EQ(data.GradeName, "");
    EXPECT_EQ(data.ClassCount(), 0);
    EXPECT_EQ(data.classGroups, 0);
    ASSERT_EQ(data.StudentCount(), 1);
    EXPECT_EQ(data.StudentArray[0].group, -1);
}

TEST(BuildGradeDataSet, AGradeWhoseSchoolIsMissingAddsNoClass) {
    CatalogueBuilder catalogue;
    const auto s1 = catalogue.school("01", "一中");
    const auto g1 = catalogue.grade(s1, "02", "初二");
    catalogue.schoolClass(s1, g1, "01", "一班");
    // s1 + 100 is an id given to no school. This grade and its class therefore belong to no school
    // in the catalogue, and the build must skip them, leaving only 一班.
    const auto orphan = catalogue.grade(s1 + 100, "02", "无校年级");
    catalogue.schoolClass(s1 + 100, orphan, "01", "孤班");
    RecordingProgress progress;
    // 010201 has exactly six characters, enough for class 01, so the only student lands in 一班.
    const GradeDataSet data = BuildGradeDataSet(catalogue.dm(), sheetOf({"语文"}, {{"010201", "甲", {1}}}), progress);
    ASSERT_EQ(data.ClassCount(), 1);
    EXPECT_EQ(data.ClassSumArray[0].className, "一班");
    EXPECT_EQ(data.ClassSumArray[0].examinees, 1);
}

// Exam numbers find their class by the three codes whatever their shape: ASCII of six characters or
// more, shorter ones, others; classes whose codes are not two ASCII characters each; two schools
// with one code sharing a group. With a code holding a control character the codes are compared
// joined, and every answer stays the same.
TEST(BuildGradeDataSet, StudentsFindTheClassOfTheirCodesWhateverTheirShape) {
    // Each case runs twice: once with plain codes only, and once after adding a class whose code
    // holds the control character 0x1F. Only the groups that involve that class may change.
    for (const bool separatorInACode : {false, true}) {
        SCOPED_TRACE(separatorInACode ? "a code holding the separator" : "plain codes");
        CatalogueBuilder catalogue;
        const auto s1 = catalogue.school("01", "一中");
        const auto g1 = catalogue.grade(s1, "02", "初二");
        // Class code 1 is a single character and A1 contains a letter, so neither is a two-digit
        // code.
        for (const char* code : {"01", "02", "1", "A1"}) {
            catalogue.schoolClass(s1, g1, code, std::string(code) + "班");
        }
        // School code 甲乙 is two characters but six UTF-8 bytes, so splitting by bytes would
        // misplace its grade and class codes.
        const auto s2 = catalogue.school("甲乙", "甲乙中学");
        catalogue.schoolClass(s2, catalogue.grade(s2, "02", "初二"), "01", "甲一班");
        // A second school also coded 01 has a class 01. Its summary shares group 0 with the first
        // school's class 01, as the expected groups below show.
        const auto s3 = catalogue.school("01", "一中分校");
        catalogue.schoolClass(s3, catalogue.grade(s3, "02", "初二"), "01", "分校一班");
        if (separatorInACode) {
            catalogue.schoolClass(s1, g1, "0\x1f", "怪班");
        }
        // The class added last comes after school 01's other classes of the grade.
        const int schoolTwo = separatorInACode ? 5 : 4;
        // Traced: 0102A1009 finds class A1 (group 3), and the five-character 01021 finds class 1
        // (group 2). 010201 and 0102011 find class 01 (group 0), so only two class characters are
        // taken when more follow. 0102, 甲乙02 and 01 0201 find nothing. 010203001 and 020201001
        // name a class or school that does not exist. "01020\x1f" and "9" are written apart
        // because a hex escape would otherwise swallow the 9.
        const std::vector<std::pair<std::string, int>> students{
            {"010201001", 0},
            {"010202001", 1},
            {"0102A1009", 3},
            {"01021", 2},
            {"010201", 0},
            {"甲乙0201001", schoolTwo},
            {"0102", -1},
            {"010203001", -1},
            {"020201001", -1},
            {"01020\x1f"
             "9",
             separatorInACode ? 4 : -1},
            {"0102011", 0},
            {"甲乙02", -1},
            {"01 0201", -1},
        };
        // Every student gets an empty name and one score of 1, so only the exam number varies.
        std::vector<std::tuple<std::string, std::string, std::vector<double>>> rows;
        for (const auto& [number, group] : students) {
            rows.push_back({number, "", {1}});
        }
        RecordingProgress progress;
        const GradeDataSet data = BuildGradeDataSet(catalogue.dm(), sheetOf({"语文"}, rows), progress);
        // Summaries follow catalogue order: school 01's classes in the order added, then 甲乙, then
        // the second school coded 01 with group 0.
        EXPECT_EQ(fieldOf(data.ClassSumArray, &ClassSummary::group),
                  separatorInACode ? (std::vector<int>{0, 1, 2, 3, 4, 5, 0}) : (std::vector<int>{0, 1, 2, 3, 4, 0}));
        for (std::size_t i = 0; i < students.size(); ++i) {
            EXPECT_EQ(data.StudentArray[i].group, students[i].second) << students[i].first;
        }
    }
}

// A score keeps its value, and an absent score is told apart from every value given, NaN included.
TEST(Score, KeepsItsValueAndAbsentIsNoValue) {
    // The values include negative zero, a denormal, infinity and out-of-range numbers, so Score
    // must store any double bit for bit. Comparing bit patterns also tells -0.0 from 0.0, which ==
    // would not.
    const double values[] = {0,
                             -0.0,
                             0.5,
                             85.5,
                             150,
                             1e300,
                             -1,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min()};
    for (const double value : values) {
        const Score score = Score::of(value);
        EXPECT_FALSE(score.absent()) << value;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(score.value()), std::bit_cast<std::uint64_t>(value)) << value;
    }
    // Every NaN, whatever its bits (the absent score's own among them), is a NaN given.
    for (const std::uint64_t bits : {0x7FF8000000000000ull, 0xFFF8000000000000ull, 0x7FF0000000000001ull,
                                     0x7FF800000000ABCDull, 0x7FF8'0000'00AB'5E17ull, 0xFFFFFFFFFFFFFFFFull}) {
        // bit_cast builds each NaN exactly as listed, and absent() must stay false for each one.
        // value() is only checked for being a NaN, not for its exact bits.
        const Score score = Score::of(std::bit_cast<double>(bits));
        EXPECT_FALSE(score.absent()) << std::hex << bits;
        EXPECT_TRUE(std::isnan(score.value())) << std::hex << bits;
    }
    // missing() reads as 0 but is absent, while a default Score is a present 0.
    EXPECT_TRUE(Score::missing().absent());
    EXPECT_EQ(Score::missing().value(), 0.0);
    EXPECT_FALSE(Score().absent());
    EXPECT_EQ(Score().value(), 0.0);
    EXPECT_EQ(sizeof(Score), sizeof(double)) << "a grade holds many scores";
}

// A student's scores, few (kept within the list) or many (kept apart), copied, moved and assigned
// to lists of every size, keep their values in order and leave a moved-from list empty.
TEST(ScoreList, CopiesMovesAndGrowsAcrossTheScoresKeptWithin) {
    // Every fifth score (indexes 4, 9 and so on) is missing, so absence has to survive each copy,
    // move and assignment.
    auto scoresOf = [](std::size_t count, double start) {
        std::vector<Score> scores;
        for (std::size_t i = 0; i < count; ++i) {
            scores.push_back(i % 5 == 4 ? Score::missing() : Score::of(start + static_cast<double>(i)));
        }
        return scores;
    };
    // assign is fed a pointer range here and an iterator range further down.
    auto listOf = [](const std::vector<Score>& scores) {
        ScoreList list;
        list.assign(scores.data(), scores.data() + scores.size());
        return list;
    };
    auto expectHolds = [](const ScoreList& list, const std::vector<Score>& scores, const char* what) {
        ASSERT_EQ(list.size(), scores.size()) << what;
        EXPECT_EQ(list.empty(), scores.empty()) << what;
        for (std::size_t i = 0; i < scores.size(); ++i) {
            EXPECT_EQ(list[i].absent(), scores[i].absent()) << what << " " << i;
            EXPECT_EQ(list[i].value(), scores[i].value()) << what << " " << i;
        }
        // end() - begin() checks that iteration covers exactly size() elements.
        EXPECT_EQ(static_cast<std::size_t>(list.end() - list.begin()), scores.size()) << what;
    };
    const std::size_t within = ScoreList::kWithin;
    // The sizes straddle kWithin: empty, one, just below, at and just above the inline capacity,
    // plus 3 * kWithin + 2 for a list kept apart. Pairing each size with every other covers
    // assignment from inline to inline, inline to apart, apart to inline and apart to apart.
    const std::size_t sizes[] = {0, 1, within - 1, within, within + 1, 3 * within + 2};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::vector<Score> scores = scoresOf(size, 10);
        ScoreList list = listOf(scores);
        expectHolds(list, scores, "assigned");
        // Copying must leave the source intact, while moving must leave the source empty.
        ScoreList copy(list);
        expectHolds(copy, scores, "copied");
        expectHolds(list, scores, "copied from");
        ScoreList moved(std::move(copy));
        expectHolds(moved, scores, "moved");
        expectHolds(copy, {}, "moved from"); // NOLINT(bugprone-use-after-move): a moved-from list is empty
        for (const std::size_t other : sizes) {
            SCOPED_TRACE(other);
            const std::vector<Score> otherScores = scoresOf(other, 100);
            ScoreList target = listOf(otherScores);
            target = list;
            expectHolds(target, scores, "copy-assigned");
            ScoreList source = listOf(otherScores);
            target = std::move(source);
            expectHolds(target, otherScores, "move-assigned");
            expectHolds(source, {}, "move-assigned from"); // NOLINT(bugprone-use-after-move)
            // Assigning through a const reference to itself must keep the contents. Assignment
            // would lose the scores if it freed its storage before reading them.
            const ScoreList& itself = target;
            target = itself;
            expectHolds(target, otherScores, "assigned to itself");
        }
        ScoreList grown = listOf(scores);
        std::vector<Score> expected = scores;
        // kWithin + 3 pushes make even an empty list outgrow its inline storage, so growth crosses
        // the boundary from every starting size.
        for (std::size_t i = 0; i < within + 3; ++i) {
            grown.push_back(Score::of(static_cast<double>(i) / 2));
            expected.push_back(Score::of(static_cast<double>(i) / 2));
        }
        expectHolds(grown, expected, "grown");
        const std::vector<Score> fromVector(scores.begin(), scores.end());
        ScoreList fromIterators;
        fromIterators.assign(fromVector.begin(), fromVector.end());
        expectHolds(fromIterators, scores, "from iterators");
    }
}

// ---- Reading score workbooks

WorkbookCell txt(const char* text) {
    return std::string(text);
}
WorkbookCell num(double number) {
    return number;
}
// A default cell stands for one never written, unlike txt(""), which is a written empty text. The
// absent cases test both.
const WorkbookCell kEmpty{};

// Counts are checked only when refusal is null, and warning only when it is not.
struct SheetCase {
    const char* name;
    WorkbookRows rows;
    // Expected outcome: counts, or the exact refusal text and whether it is a warning.
    int subjects = 0;
    int students = 0;
    const char* refusal = nullptr;
    bool warning = false;
};

// Lets GoogleTest name each case by its name instead of printing the struct's bytes.
void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadScoreSheet : public ::testing::TestWithParam<SheetCase> {};

// Each case writes its rows to a fresh workbook and imports it against an empty catalogue. Only
// reading and checking are exercised, not class matching.
TEST_P(ReadScoreSheet, CountsChecksAndRefuses) {
    const SheetCase& c = GetParam();
    testing_support::TempDir dir;
    const std::string path = dir.file("scores.xls");
    testing_support::writeWorkbook(path, c.rows);
    CatalogueBuilder catalogue;
    RecordingProgress progress;
    // A refusal thrown as a Warning must belong to a case marked as a warning, and any other
    // Refusal to a case that is not. An import that succeeds must belong to a case with no
    // refusal.
    try {
        const GradeDataSet data = importScores(path, catalogue.dm(), progress);
        ASSERT_EQ(c.refusal, nullptr) << "imported";
        EXPECT_EQ(data.SubjectCount(), c.subjects);
        EXPECT_EQ(data.StudentCount(), c.students);
    } catch (const common::Warning& e) {
        ASSERT_NE(c.refusal, nullptr) << e.what();
        EXPECT_TRUE(c.warning) << e.what();
        EXPECT_STREQ(e.what(), c.refusal);
    } catch (const common::Refusal& e) {
        ASSERT_NE(c.refusal, nullptr) << e.what();
        EXPECT_FALSE(c.warning) << e.what();
        EXPECT_STREQ(e.what(), c.refusal);
    }
    // A refused workbook fails before any data set is built, so progress is never reset.
    if (c.refusal != nullptr) {
        EXPECT_EQ(progress.resets, 0) << "a refused workbook builds nothing";
    }
}

// Rows and columns in the messages count from 1 and include the header, so the first student is
// row 2 and the first subject is column 3. Subjects end at the first blank header, but a
// full-width space header is not blank. Students end at the first exam number that is blank after
// trimming, so cells past those points, such as x and bad, are never checked. With an empty
// catalogue, 0 and 150 pass while -1, 150.5 and 151 are refused as warnings. Conversion errors are
// plain refusals quoting the trimmed text. The first bad cell in row order is reported, even when
// a later cell in the same row is unreadable.
INSTANTIATE_TEST_SUITE_P(
    Import, ReadScoreSheet,
    ::testing::Values(
        SheetCase{"gap in the header row ends the subjects",
                  {{txt("考号"), txt("姓名"), txt("语文"), txt("数学"), kEmpty, txt("英语")},
                   {txt("010201001"), txt("甲"), num(1), num(2), kEmpty, txt("x")}},
                  2,
                  1},
        SheetCase{"blank exam number ends the students",
                  {{txt("考号"), txt("姓名"), txt("语文")},
                   {txt("010201001"), txt("甲"), num(1)},
                   {txt("010201002"), txt("乙"), num(2)},
                   {txt("  "), txt("丙"), num(3)},
                   {txt("010201004"), txt("丁"), txt("bad")}},
                  1,
                  2},
        SheetCase{"full-width space header is a subject",
                  {{txt("考号"), txt("姓名"), txt("语文"), txt("\u3000")}, {txt("010201001"), kEmpty, num(1), num(2)}},
                  2,
                  1},
        SheetCase{"0 and 150 pass, text numbers too",
                  {{txt("考号"), txt("姓名"), txt("语文"), txt("数学")},
                   {txt("010201001"), txt("甲"), num(0), num(150)},
                   {txt("010201002"), txt("乙"), txt(" 150 "), txt("0.0")}},
                  2,
                  2},
        SheetCase{"no subject",
                  {{txt("考号"), txt("姓名"), txt(" ")}, {txt("010201001"), txt("甲"), num(1)}},
                  0,
                  0,
                  "对不起，科目数量为0，不能导入！",
                  true},
        SheetCase{"no student",
                  {{txt("考号"), txt("姓名"), txt("语文")}, {kEmpty, txt("甲"), num(1)}},
                  0,
                  0,
                  "对不起，成绩记录数为0，不能导入！",
                  true},
        SheetCase{"150.5 refused with its row and column",
                  {{txt("考号"), txt("姓名"), txt("语文"), txt("数学")},
                   {txt("010201001"), txt("甲"), num(1), num(2)},
                   {txt("010201002"), txt("乙"), num(3), num(150.5)},
                   {txt("010201003"), txt("丙"), num(-1), num(2)}},
                  0,
                  0,
                  "对不起，第3行第4列数据错误，不能导入！",
                  true},
        SheetCase{"-1 refused: the first bad cell in row order wins",
                  {{txt("考号"), txt("姓名"), txt("语文"), txt("数学")},
                   {txt("010201001"), txt("甲"), num(1), num(-1)},
                   {txt("010201002"), txt("乙"), num(-1), num(2)}},
                  0,
                  0,
                  "对不起，第2行第4列数据错误，不能导入！",
                  true},
        SheetCase{"blank score is a conversion error",
                  {{txt("考号"), txt("姓名"), txt("语文"), txt("数学")}, {txt("010201001"), txt("甲"), num(1), kEmpty}},
                  0,
                  0,
                  "'' is 不是一个有效的浮点值（第2行第4列）"},
        SheetCase{"text score is a conversion error with the trimmed text",
                  {{txt("考号"), txt("姓名"), txt("语文")}, {txt("010201001"), txt("甲"), txt(" 九十 ")}},
                  0,
                  0,
                  "'九十' is 不是一个有效的浮点值（第2行第3列）"},
        SheetCase{"a unit after a score is a conversion error naming its cell",
                  {{txt("考号"), txt("姓名"), txt("语文"), txt("数学")},
                   {txt("010201001"), txt("甲"), num(1), num(2)},
                   {txt("010201002"), txt("乙"), num(3), txt("８５分")}},
                  0,
                  0,
                  "'８５分' is 不是一个有效的浮点值（第3行第4列）"},
        SheetCase{"a full-width space inside a score is no blank around it",
                  {{txt("考号"), txt("姓名"), txt("语文")}, {txt("010201001"), txt("甲"), txt("8\u30005")}},
                  0,
                  0,
                  "'8\u30005' is 不是一个有效的浮点值（第2行第3列）"},
        SheetCase{
            "a range error before a conversion error wins",
            {{txt("考号"), txt("姓名"), txt("语文"), txt("数学")}, {txt("010201001"), txt("甲"), num(151), txt("x")}},
            0,
            0,
            "对不起，第2行第3列数据错误，不能导入！",
            true}));

TEST(ImportScores, ReadsNamesScoresAndCodesFromTheWorkbook) {
    testing_support::TempDir dir;
    const std::string path = dir.file("scores.xls");
    // The exam number and the 语文 header are padded with spaces, and both are expected trimmed. 0.1
    // + 0.2 differs from 0.3 only in its last bits, which a 15-digit rendering drops.
    testing_support::writeWorkbook(path, {{txt("考号"), txt("姓名"), txt(" 语文 "), txt("数学")},
                                          {txt(" 010201001 "), txt(""), num(92.5), num(90)},
                                          {num(10201002), txt("乙"), txt("88.25"), num(0.1 + 0.2)}});
    CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    catalogue.schoolClass(s, g, "01", "一班");
    RecordingProgress progress;
    const GradeDataSet data = importScores(path, catalogue.dm(), progress);
    const std::vector<Student>& students = data.StudentArray;
    EXPECT_EQ(data.subjects.front(), "语文");
    EXPECT_EQ(students[0].examNumber, "010201001");
    EXPECT_EQ(students[0].name, "") << "an empty name is imported as it is";
    EXPECT_EQ(students[0].scores[0].value(), 92.5);
    EXPECT_EQ(students[1].examNumber, "10201002") << "a number-cell exam number loses its leading zero";
    EXPECT_EQ(students[1].group, -1) << "its codes 10, 20, 02 name no class";
    EXPECT_EQ(students[1].scores[0].value(), 88.25);
    EXPECT_EQ(students[1].scores[1].value(), 0.3) << "a number is read as its 15-digit text";
    // Only 010201001 reaches class 01, and the number-cell student counts nowhere.
    EXPECT_EQ(data.ClassSumArray[0].examinees, 1);
}

TEST(ImportScores, FullWidthCharactersInExamNumbersAndScoresReadAsAscii) {
    testing_support::TempDir dir;
    const std::string path = dir.file("scores.xls");
    // As typed with a Chinese input method: full-width digits, point and sign; ideographic and
    // no-break spaces around a score. The header and the name keep their full-width letters.
    testing_support::writeWorkbook(path,
                                   {{txt("考号"), txt("姓名"), txt("语文"), txt("ＡＢ")},
                                    {txt("０１０２０１００１"), txt("Ｌｉ"), txt("８５．５"), txt("\u3000９０\u00A0")},
                                    {txt("010201002"), txt("乙"), txt("＋１．２５Ｅ１"), txt("0")}});
    CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    catalogue.schoolClass(s, g, "01", "一班");
    RecordingProgress progress;
    // ＋１．２５Ｅ１ is expected to read as 1.25E1, that is 12.5, so the full-width sign, point and
    // exponent letter all count. The no-break and ideographic spaces around ９０ are trimmed.
    const GradeDataSet data = importScores(path, catalogue.dm(), progress);
    ASSERT_EQ(data.StudentCount(), 2);
    EXPECT_EQ(data.GradeCode, "02") << "the first exam number decides the grade";
    EXPECT_EQ(data.StudentArray[0].examNumber, "010201001");
    // Names and subject headers keep their full-width letters. Only exam numbers and scores are
    // converted.
    EXPECT_EQ(data.StudentArray[0].name, "Ｌｉ");
    EXPECT_EQ(data.subjects[1], "ＡＢ");
    EXPECT_EQ(data.StudentArray[0].scores[0].value(), 85.5);
    EXPECT_EQ(data.StudentArray[0].scores[1].value(), 90);
    EXPECT_EQ(data.StudentArray[1].scores[0].value(), 12.5);
    EXPECT_EQ(data.ClassSumArray[0].examinees, 2) << "both students are in the class";
}

// A score cell that may say the student was absent: what an import that accepts absent scores
// reads (absent, a score, or the conversion error), and the error of one that refuses them.
struct AbsentCase {
    const char* name;
    WorkbookCell cell;
    bool absent;              // read as absent when accepted
    const char* whenAccepted; // the refusal when accepted, or nullptr
    const char* whenRefused;  // the refusal when refused, or nullptr (then read as a score)
};

void PrintTo(const AbsentCase& c, std::ostream* os) {
    *os << c.name;
}

class AbsentScoreCell : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(AbsentScoreCell, IsAbsentOnlyWhenAbsentScoresAreAccepted) {
    const AbsentCase& c = GetParam();
    testing_support::TempDir dir;
    const std::string path = dir.file("scores.xls");
    testing_support::writeWorkbook(path, {{txt("考号"), txt("姓名"), txt("语文"), txt("数学")},
                                          {txt("010201001"), txt("甲"), num(90), num(80)},
                                          {txt("010201002"), txt("乙"), num(70), c.cell}});
    // The same workbook is imported under both settings. The cell under test is the second
    // student's second score, at row 3, column 4.
    for (const AbsentScores absent : {AbsentScores::Accepted, AbsentScores::Refused}) {
        // A null refusal for the current setting means the import is expected to succeed.
        const char* refusal = absent == AbsentScores::Accepted ? c.whenAccepted : c.whenRefused;
        CatalogueBuilder catalogue;
        RecordingProgress progress;
        try {
            const GradeDataSet data = importScores(path, catalogue.dm(), progress, nullptr, absent);
            ASSERT_EQ(refusal, nullptr) << "imported";
            // An accepted absence reads as value 0 with absent() true. A 0 cell reads the same
            // value but is never absent.
            const Score score = data.StudentArray[1].scores[1];
            EXPECT_EQ(score.absent(), absent == AbsentScores::Accepted && c.absent);
            EXPECT_EQ(score.value(), 0);
            // The first student's 80 in the same column stays present, so absence belongs to the
            // cell and not to the column.
            EXPECT_FALSE(data.StudentArray[0].scores[1].absent());
        } catch (const common::Refusal& e) {
            ASSERT_NE(refusal, nullptr) << e.what();
            EXPECT_STREQ(e.what(), refusal);
        }
    }
}

// Under the refusing setting, blank and 缺 cells fall back to the conversion error. The quoted text
// has its ASCII spaces trimmed but keeps the ideographic space. 缺席 is no absence and is refused
// under both settings, while 0 imports under both.
INSTANTIATE_TEST_SUITE_P(
    Import, AbsentScoreCell,
    ::testing::Values(
        AbsentCase{"a cell never written", kEmpty, true, nullptr, "'' is 不是一个有效的浮点值（第3行第4列）"},
        AbsentCase{"an empty text", txt(""), true, nullptr, "'' is 不是一个有效的浮点值（第3行第4列）"},
        AbsentCase{"spaces", txt(" \u3000 "), true, nullptr, "'\u3000' is 不是一个有效的浮点值（第3行第4列）"},
        AbsentCase{"缺考", txt("缺考"), true, nullptr, "'缺考' is 不是一个有效的浮点值（第3行第4列）"},
        AbsentCase{"缺 with spaces around it", txt(" 缺\u3000"), true, nullptr,
                   "'缺\u3000' is 不是一个有效的浮点值（第3行第4列）"},
        AbsentCase{"another word is no absence", txt("缺席"), false, "'缺席' is 不是一个有效的浮点值（第3行第4列）",
                   "'缺席' is 不是一个有效的浮点值（第3行第4列）"},
        AbsentCase{"0 is a score", num(0), false, nullptr, nullptr}));

TEST(ImportScores, ANumberCellHoldingNaNIsOutOfRange) {
    // Our writer stores no NaN, so the workbook holds a marker number whose eight bytes are then
    // overwritten with a quiet NaN, as some programs write for a failed computation.
    testing_support::TempDir dir;
    const std::string path = dir.file("scores.xls");
    constexpr double kMarker = 123.456789;
    testing_support::writeWorkbook(path, {{txt("考号"), txt("姓名"), txt("语文"), txt("数学")},
                                          {txt("010201001"), txt("甲"), num(90), num(80)},
                                          {txt("010201002"), txt("乙"), num(70), num(kMarker)}});
    std::string file = testing_support::readFile(path);
    // The marker's eight bytes are searched for in host byte order. They are found only where the
    // file stores the double that way, which ASSERT_NE checks.
    const std::string marker(reinterpret_cast<const char*>(&kMarker), sizeof kMarker);
    const std::size_t at = file.find(marker);
    ASSERT_NE(at, std::string::npos);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Replacing exactly sizeof nan bytes keeps the file length and every offset unchanged.
    file.replace(at, sizeof nan, std::string(reinterpret_cast<const char*>(&nan), sizeof nan));
    testing_support::writeFile(path, file);
    CatalogueBuilder catalogue;
    RecordingProgress progress;
    // A NaN score is expected to be out of range, a warning for row 3, column 4. Any other
    // exception escapes the test and fails it.
    try {
        importScores(path, catalogue.dm(), progress);
        ADD_FAILURE() << "imported";
    } catch (const common::Warning& e) {
        EXPECT_STREQ(e.what(), "对不起，第3行第4列数据错误，不能导入！");
    }
    // The data set is never built, so progress is never reset.
    EXPECT_EQ(progress.resets, 0);
}

TEST(ImportScores, TheDataSetRemembersItsScoreWorkbook) {
    testing_support::TempDir dir;
    const std::string path = dir.file("scores.xls");
    testing_support::writeWorkbook(path,
                                   {{txt("考号"), txt("姓名"), txt("语文")}, {txt("010201001"), txt("甲"), num(90)}});
    CatalogueBuilder catalogue;
    RecordingProgress progress;
    // SourceWorkbook holds the path exactly as it was passed.
    EXPECT_EQ(importScores(path, catalogue.dm(), progress).SourceWorkbook, path);
}

TEST(ImportScores, AWorkbookTheReaderRefusesIsARefusal) {
    testing_support::TempDir dir;
    // Comma-separated text stored under an .xls name, and then a file never written: both must be
    // refused rather than read.
    testing_support::writeFile(dir.file("scores.xls"), "考号,姓名,语文\n010201001,甲,90\n");
    CatalogueBuilder catalogue;
    RecordingProgress progress;
    EXPECT_THROW(importScores(dir.file("scores.xls"), catalogue.dm(), progress), common::Refusal);
    EXPECT_THROW(importScores(dir.file("missing.xls"), catalogue.dm(), progress), common::Refusal);
}

// ---- The real workbooks written by LibreOffice and Gnumeric

struct FixtureCase {
    const char* file;
    int subjects;
    int students;
    // The expected total of each subject column over all students, compared exactly.
    std::vector<double> sums;
    const char* firstExamNumber;
    const char* firstName;
};

void PrintTo(const FixtureCase& c, std::ostream* os) {
    *os << c.file;
}

class RealWorkbook : public ::testing::TestWithParam<FixtureCase> {};

// Every fixture is imported against the same catalogue: classes 01, 02 and 03 of school 01, grade
// 02.
TEST_P(RealWorkbook, ImportsWithTheKnownFigures) {
    const FixtureCase& c = GetParam();
    CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    for (const char* code : {"01", "02", "03"}) {
        catalogue.schoolClass(s, g, code, "班");
    }
    RecordingProgress progress;
    const GradeDataSet data =
        importScores(testing_support::fixture(std::string("workbooks/") + c.file).string(), catalogue.dm(), progress);
    ASSERT_EQ(data.SubjectCount(), c.subjects);
    ASSERT_EQ(data.StudentCount(), c.students);
    for (std::size_t j = 0; j < static_cast<std::size_t>(c.subjects); ++j) {
        double sum = 0;
        for (const Student& student : data.StudentArray) {
            sum += student.scores[j].value();
        }
        EXPECT_EQ(sum, c.sums[j]) << "subject " << j + 1;
    }
    EXPECT_EQ(data.StudentArray.front().examNumber, c.firstExamNumber);
    EXPECT_EQ(data.StudentArray.front().name, c.firstName);
    std::int64_t counted = 0;
    for (const ClassSummary& summary : data.ClassSumArray) {
        counted += summary.examinees;
    }
    // Only a nine-character first exam number fits the catalogue's two-character codes here. The
    // test then expects every student counted in some class, and none otherwise.
    EXPECT_EQ(counted, std::string(c.firstExamNumber).size() == 9 ? c.students : 0);
}

// The normal fixtures hold 120 students in BIFF8, in BIFF5 with GBK text, in xlsx from three
// writers and in a GBK CSV, so every reader must give the same counts and column sums. The formula
// fixtures check that computed cells read as their values.
INSTANTIATE_TEST_SUITE_P(
    Import, RealWorkbook,
    ::testing::Values(
        FixtureCase{"lo-biff8-normal.xls", 5, 120, {12052, 12664.5, 12212.5, 8106, 8214.5}, "010201001", "魏玉芬"},
        FixtureCase{
            "gnumeric-biff8-normal.xls", 5, 120, {12052, 12664.5, 12212.5, 8106, 8214.5}, "010201001", "魏玉芬"},
        FixtureCase{
            "gnumeric-biff5-gbk-normal.xls", 5, 120, {12052, 12664.5, 12212.5, 8106, 8214.5}, "010201001", "魏玉芬"},
        // Exam numbers in number cells shown with leading zeros, and text with every field a text.
        FixtureCase{"lo-examno-zeropad.xls", 5, 120, {12052, 12664.5, 12212.5, 8106, 8214.5}, "010201001", "魏玉芬"},
        FixtureCase{"normal-gbk.csv", 5, 120, {12052, 12664.5, 12212.5, 8106, 8214.5}, "010201001", "魏玉芬"},
        FixtureCase{"lo-normal.xlsx", 5, 120, {12052, 12664.5, 12212.5, 8106, 8214.5}, "010201001", "魏玉芬"},
        FixtureCase{"gnumeric-normal.xlsx", 5, 120, {12052, 12664.5, 12212.5, 8106, 8214.5}, "010201001", "魏玉芬"},
        FixtureCase{"openpyxl-normal.xlsx", 5, 120, {12052, 12664.5, 12212.5, 8106, 8214.5}, "010201001", "魏玉芬"},
        FixtureCase{"lo-biff8-formula.xls", 3, 30, {3072.5, 2554.5, 3064.5}, "010201001", "梁华"},
        FixtureCase{"gnumeric-biff5-gbk-formula.xls", 3, 30, {3072.5, 2554.5, 3064.5}, "010201001", "梁华"}));

// lo-biff8-normal.xls is the reference, and every other form must match it student by student and
// summary by summary. Each ASSERT ends the whole test at the first mismatch.
TEST(RealWorkbook, EveryFormOfTheNormalContentGivesTheSameDataSetAsTheXls) {
    CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    for (const char* code : {"01", "02", "03"}) {
        const auto c = catalogue.schoolClass(s, g, code, "班");
        catalogue.subject(s, g, c, "语文", "王", 150);
    }
    RecordingProgress progress;
    // All imports share one catalogue and one RecordingProgress.
    const auto import = [&](const char* file) {
        return importScores(testing_support::fixture(std::string("workbooks/") + file).string(), catalogue.dm(),
                            progress);
    };
    const GradeDataSet xls = import("lo-biff8-normal.xls");
    for (const char* file : {"lo-normal.xlsx", "gnumeric-normal.xlsx", "openpyxl-normal.xlsx", "normal-gbk.csv",
                             "lo-examno-zeropad.xls", "gnumeric-biff5-gbk-normal.xls"}) {
        SCOPED_TRACE(file);
        const GradeDataSet other = import(file);
        EXPECT_EQ(other.subjects, xls.subjects);
        EXPECT_EQ(other.GradeCode, xls.GradeCode);
        ASSERT_EQ(other.StudentCount(), xls.StudentCount());
        for (std::size_t i = 0; i < xls.StudentArray.size(); ++i) {
            const Student& a = xls.StudentArray[i];
            const Student& b = other.StudentArray[i];
            ASSERT_EQ(b.examNumber, a.examNumber) << "student " << i;
            ASSERT_EQ(b.name, a.name) << "student " << i;
            ASSERT_EQ(b.group, a.group) << "student " << i;
            for (std::size_t j = 0; j < a.scores.size(); ++j) {
                ASSERT_EQ(b.scores[j].value(), a.scores[j].value()) << "student " << i << ", subject " << j;
            }
        }
        ASSERT_EQ(other.ClassSumArray.size(), xls.ClassSumArray.size());
        for (std::size_t k = 0; k < xls.ClassSumArray.size(); ++k) {
            EXPECT_EQ(other.ClassSumArray[k].examinees, xls.ClassSumArray[k].examinees);
        }
    }
}

// 10201001 lost its leading zero in a number cell, so its codes read school 10 and grade 20. The
// data set's grade code 20 then matches no grade in the catalogue.
TEST(RealWorkbook, NumberCellExamNumbersShiftTheCodes) {
    CatalogueBuilder catalogue;
    const auto s = catalogue.school("01", "一中");
    const auto g = catalogue.grade(s, "02", "初二");
    catalogue.schoolClass(s, g, "01", "一班");
    RecordingProgress progress;
    const GradeDataSet data = importScores(testing_support::fixture("workbooks/lo-biff8-examno-number.xls").string(),
                                           catalogue.dm(), progress);
    EXPECT_EQ(data.StudentCount(), 90);
    EXPECT_EQ(data.StudentArray.front().examNumber, "10201001");
    EXPECT_EQ(data.GradeCode, "20");
    EXPECT_EQ(data.ClassCount(), 0) << "no class of grade 02 gets a student";
}

TEST(RealWorkbook, TheBrokenCodePageNeitherCrashesNorHangs) {
    CatalogueBuilder catalogue;
    RecordingProgress progress;
    // Either outcome passes: an import reading 40 students with intact exam numbers, or a
    // common::Error carrying a message. Any other exception escapes and fails the test, as would a
    // crash or an endless loop.
    try {
        const GradeDataSet data =
            importScores(testing_support::fixture("workbooks/gnumeric-biff5-broken-codepage.xls").string(),
                         catalogue.dm(), progress);
        EXPECT_EQ(data.StudentCount(), 40);
        EXPECT_EQ(data.StudentArray.front().examNumber, "010201001") << "exam numbers read fine";
    } catch (const common::Error& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
}

} // namespace
} // namespace scores
