/*
 * Checks the import check's findings end to end: each test writes its rows to a workbook in a
 * temporary directory, runs importScores on it against a catalogue built in the fixture, and
 * compares the findings lines. The catalogue holds one school (01), grade 02 and classes 01 to 03,
 * each with 语文 and 数学. Characters 3-4 of the first exam number pick the grade, and the next two
 * pick the class. So 010201001 falls in class 01 of grade 02.
 */
#include "score_import.h"

#include "support/catalogue_builder.h"
#include "support/recording_progress.h"
#include "support/score_workbook.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scores {
namespace {

using testing_support::CatalogueBuilder;
using testing_support::WorkbookCell;
using testing_support::WorkbookRows;

WorkbookCell txt(const char* text) {
    return WorkbookCell(std::string(text));
}
WorkbookCell num(double value) {
    return WorkbookCell(value);
}

// Grade 02 of school 01 with classes 01, 02 and 03, each with 语文 and 数学.
class ImportCheck : public ::testing::Test {
protected:
    // Runs after every member is set up. s, g and c1 to c3 are declared after catalogue, so they
    // are initialised from it in declaration order.
    ImportCheck() {
        for (const auto c : {c1, c2, c3}) {
            catalogue.subject(s, g, c, "语文", "王", 150);
            catalogue.subject(s, g, c, "数学", "李", 150);
        }
    }

    // Seeds the result with "not set" so that a test fails unless importScores writes the
    // findings. Absent scores are refused by default.
    std::vector<std::string> findings(const WorkbookRows& rows, AbsentScores absent = AbsentScores::Refused) {
        const std::string path = dir.file("scores.xls");
        testing_support::writeWorkbook(path, rows);
        testing_support::RecordingProgress progress;
        std::vector<std::string> found{"not set"};
        importScores(path, catalogue.dm(), progress, &found, absent);
        return found;
    }

    testing_support::TempDir dir;
    CatalogueBuilder catalogue;
    const std::int64_t s = catalogue.school("01", "一中");
    const std::int64_t g = catalogue.grade(s, "02", "初二");
    const std::int64_t c1 = catalogue.schoolClass(s, g, "01", "一班");
    const std::int64_t c2 = catalogue.schoolClass(s, g, "02", "二班");
    const std::int64_t c3 = catalogue.schoolClass(s, g, "03", "三班");
};

// Every number names a catalogued class and the header subjects match each class's subjects, so
// the findings are an empty vector.
TEST_F(ImportCheck, ACleanGradeShowsNothing) {
    EXPECT_EQ(findings({{txt("考号"), txt("姓名"), txt("语文"), txt("数学")},
                        {txt("010201001"), txt("甲"), num(90), num(80)},
                        {txt("010202001"), txt("乙"), num(70), num(60)},
                        {txt("010203001"), txt("丙"), num(50), num(40)}}),
              std::vector<std::string>{});
}

// The first number makes the grade code 03. The catalogue has no grade 03, so no class summary
// exists: all four rows above the blank number are unmatched, and no class or subject finding
// appears. Row 6 is not empty although its number is, so rows 6 and 7 are left over.
TEST_F(ImportCheck, EveryFindingWithItsCountAndExamples) {
    const std::vector<std::string> found = findings({
        {txt("考号"), txt("姓名"), txt("语文"), txt("数学"), txt("化学")},
        {txt("010301001"), txt("甲"), num(90), num(80), num(1)}, // row 2: grade 03 decides
        {txt("010201001"), txt("乙"), num(70), num(60), num(1)},
        {txt("010201001"), txt("乙"), num(70), num(60), num(1)}, // row 4: repeated
        {txt("010209001"), txt("丙"), num(50), num(40), num(1)},
        {txt(""), txt("丁"), num(50), num(40), num(1)}, // row 6: the import stops here
        {txt("010201005"), txt("戊"), num(50), num(40), num(1)},
    });
    const std::vector<std::string> expected{
        "第6行的考号为空，导入到此为止；从这一行起还有 2 行数据没有导入：第6行、第7行（010201005）",
        "4 名学生的考号不属于所导入年级（编号03）的任何班级，不计入评估：第2行（010301001）、第3行（010201001）、"
        "第4行（010201001）、第5行（010209001）",
        "1 个考号重复出现，每一行都计入统计：010201001（第3、4行）",
        "第一个考号的年级编号是“03”，而 3 个考号的年级编号是“02”：导入的年级由第一个考号决定",
    };
    EXPECT_EQ(found, expected) << "grade 03 has no class in the catalogue, so no class finding";
}

// With absent scores accepted, blank, "缺考", "缺" and a lone space all count as absent. That gives
// 语文 1 and 数学 3. 英语 is in no class's catalogue subjects.
TEST_F(ImportCheck, AbsentScoresCountedPerSubject) {
    const WorkbookCell blank{};
    EXPECT_EQ(
        findings({{txt("考号"), txt("姓名"), txt("语文"), txt("数学"), txt("英语")},
                  {txt("010201001"), txt("甲"), txt("缺考"), blank, num(80)},
                  {txt("010202001"), txt("乙"), num(70), txt("缺"), num(60)},
                  {txt("010203001"), txt("丙"), num(50), txt(" "), num(40)}},
                 AbsentScores::Accepted),
        (std::vector<std::string>{
            "3 个班级的目录中没有工作簿中的科目，其任课教师一栏为空：010201 一班：英语、010202 二班：英语、010203 "
            "三班：英语",
            "共有 4 个缺考成绩（空白、“缺考”或“缺”）：语文 1 个、数学 3 个"}));
}

// Only class 01 gets a student. 数学 is missing from the workbook for all three classes, plus 物理 for
// class 02. 化学 is missing from every class's catalogue.
TEST_F(ImportCheck, ClassesWithoutStudentsAndSubjectsThatDiffer) {
    catalogue.subject(s, g, c2, "物理", "张", 100);
    const std::vector<std::string> found = findings({
        {txt("考号"), txt("姓名"), txt("语文"), txt("化学")},
        {txt("010201001"), txt("甲"), num(90), num(80)},
    });
    const std::vector<std::string> expected{
        "2 个班级在工作簿中没有学生：010202 二班、010203 三班",
        "3 个班级的目录中有工作簿没有的科目：010201 一班：数学、010202 二班：数学、物理、010203 三班：数学",
        "3 个班级的目录中没有工作簿中的科目，其任课教师一栏为空：010201 一班：化学、010202 二班：化学、010203 "
        "三班：化学",
    };
    EXPECT_EQ(found, expected);
}

// Makes 24 students. Even rows 2 to 24 repeat 010201001, and odd rows 3 to 25 hold 010209010 to
// 010209021, whose class 09 is not in the catalogue. The unmatched finding counts all 12 but shows
// ten, up to row 21 (i = 9), and ends with "等". The single repeated number lists all 12 rows.
TEST_F(ImportCheck, AtMostTenExamplesAndTheCountOfAll) {
    WorkbookRows rows{{txt("考号"), txt("姓名"), txt("语文"), txt("数学")}};
    for (int i = 0; i < 12; ++i) {
        rows.push_back({txt("010201001"), txt("甲"), num(90), num(80)});
        rows.push_back({txt(("0102090" + std::to_string(10 + i)).c_str()), txt("乙"), num(90), num(80)});
    }
    const std::vector<std::string> found = findings(rows);
    // Stops the test before found[1] could be read out of range.
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(
        found[0].rfind("12 名学生的考号不属于所导入年级（编号02）的任何班级，不计入评估：第3行（010209010）、", 0), 0u)
        << found[0];
    EXPECT_TRUE(found[0].ends_with("第21行（010209019）等")) << found[0];
    EXPECT_EQ(found[1].rfind(
                  "1 个考号重复出现，每一行都计入统计：010201001（第2、4、6、8、10、12、14、16、18、20、22、24行）", 0),
              0u)
        << found[1];
}

// Repeated exam numbers are listed in the order they first occur, each with all its rows; the grade
// code most exam numbers share is the first of the most frequent ones.
TEST_F(ImportCheck, RepeatedExamNumbersInTheOrderTheyFirstOccurAndTheUsualGradeCode) {
    // An empty expected string means that finding must be absent. findingWith returns an empty
    // string when no line matches.
    struct Case {
        const char* name;
        std::vector<const char*> examNumbers; // from row 2 on
        std::string repeated;                 // the finding, or empty for none
        std::string gradeCode;                // the finding, or empty for none
    };
    // In TheFirstOfTheMostFrequent the codes are 03, 02, 04, 02, 04. 02 and 04 tie at two each,
    // and 02 occurs first, so it is reported against the first number's 03. In
    // EquallyFrequentCodesKeepTheFirst the winner is 03 itself, so nothing is reported. Numbers
    // too short to hold characters 3-4 have an empty grade code.
    const Case cases[] = {
        {"Interleaved",
         {"010201001", "010202001", "010201001", "010203001", "010202001", "010202001", "010201009", "010203001"},
         "3 个考号重复出现，每一行都计入统计：010201001（第2、4行）、010202001（第3、6、7行）、010203001（第5、9行）",
         ""},
        {"EquallyFrequentCodesKeepTheFirst", {"010301001", "010201001", "010301002", "010201002"}, "", ""},
        {"TheFirstOfTheMostFrequent",
         {"010301001", "010201001", "010401001", "010201002", "010401002"},
         "",
         "第一个考号的年级编号是“03”，而 2 个考号的年级编号是“02”：导入的年级由第一个考号决定"},
        {"ShortNumbersRepeatedAndWithoutCode",
         {"010201001", "7", "7", "0"},
         "1 个考号重复出现，每一行都计入统计：7（第3、4行）",
         "第一个考号的年级编号是“02”，而 3 个考号的年级编号是“”：导入的年级由第一个考号决定"},
        {"MoreThanTenRepeatedAllCountedTenShown",
         {"010201010", "010201011", "010201012", "010201013", "010201014", "010201015", "010201016", "010201017",
          "010201018", "010201019", "010201020", "010201021", "010201010", "010201011", "010201012", "010201013",
          "010201014", "010201015", "010201016", "010201017", "010201018", "010201019", "010201020", "010201021"},
         "12 "
         "个考号重复出现，每一行都计入统计：010201010（第2、14行）、010201011（第3、15行）、010201012（第4、16行）、010"
         "201013（第5、17行）、010201014（第6、18行）、010201015（第7、19行）、010201016（第8、20行）、010201017（第9、"
         "21行）、010201018（第10、22行）、010201019（第11、23行）等",
         ""},
        {"AllOneNumber",
         {"010201001", "010201001", "010201001"},
         "1 个考号重复出现，每一行都计入统计：010201001（第2、3、4行）",
         ""},
    };
    for (const Case& c : cases) {
        // Labels each failure with the case name, since all the cases share one test.
        SCOPED_TRACE(c.name);
        WorkbookRows rows{{txt("考号"), txt("姓名"), txt("语文"), txt("数学")}};
        for (const char* number : c.examNumbers) {
            rows.push_back({txt(number), txt("甲"), num(90), num(80)});
        }
        const std::vector<std::string> found = findings(rows);
        // Returns the first finding that contains the words, so each finding is looked up by a
        // phrase of its own rather than by its position.
        auto findingWith = [&found](std::string_view words) {
            for (const std::string& finding : found) {
                if (finding.find(words) != std::string::npos) {
                    return finding;
                }
            }
            return std::string();
        };
        EXPECT_EQ(findingWith("个考号重复出现"), c.repeated);
        EXPECT_EQ(findingWith("第一个考号的年级编号"), c.gradeCode);
    }
}

} // namespace
} // namespace scores
