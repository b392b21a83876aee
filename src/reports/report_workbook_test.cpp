// The three report workbooks as an independent reader (python3-xlrd) sees them: merges, fonts,
// borders, widths, alignments, number formats and cell kinds.
#include "export_frame.h"

#include "support/report_support.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace reports {
namespace {

using testing_support::CatalogueBuilder;
using testing_support::TempDir;

// The lines of describe_workbook.py; with `scratch`, a folder for LibreOffice's .xlsx of an .xls,
// the print line too.
std::vector<std::string> describe(const std::string& path, const std::string& scratch = "") {
    // The describer script's path is fixed at compile time from SCORE_SOURCE_DIR. The workbook
    // path, and the scratch folder when one is given, follow it as single-quoted shell arguments.
    std::string command =
        "/usr/bin/python3 '" SCORE_SOURCE_DIR "/src/reports/tests/describe_workbook.py' '" + path + "'";
    if (!scratch.empty()) {
        command += " '" + scratch + "'";
    }
    // pclose is the deleter, so the pipe is closed on every return. If popen fails the pointer is
    // null, the loop reads nothing and the result is an empty list.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> lines;
    std::array<char, 4096> buffer{};
    std::string line;
    // fgets stops at a newline or after 4095 bytes, so a long line can arrive in pieces. The
    // pieces build up in `line` until one ends in a newline, and only lines that end in a newline
    // are kept.
    while (pipe && fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()) != nullptr) {
        line += buffer.data();
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    return lines;
}

// Checks membership only. Order and extra lines do not matter, and each missing line is reported
// on its own without stopping the test.
void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    for (const std::string& want : expected) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << "missing: " << want;
    }
}

// rfind(prefix, 0) matches only at position 0, so this counts the lines that begin with the
// prefix. For example, "cell 7 " does not count a line that begins "cell 17".
std::size_t countStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&prefix](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Each test gets a fresh temporary folder, catalogue and data set, built in SetUp before any
// export.
class ReportWorkbook : public ::testing::Test {
protected:
    void SetUp() override {
        const auto s1 = catalogue.school("01", "一中");
        const auto s2 = catalogue.school("02", "二中");
        const auto g1 = catalogue.grade(s1, "02", "初二");
        const auto g2 = catalogue.grade(s2, "02", "初二");
        // Three classes: 01 and 02 in the first school and B5 in the second. Each is given the
        // same subject and the same teacher.
        for (const auto& [school, grade, code] : {std::tuple{s1, g1, "01"}, {s1, g1, "02"}, {s2, g2, "B5"}}) {
            const auto c = catalogue.schoolClass(school, grade, code, "班");
            catalogue.subject(school, grade, c, "语文", "王老师", 100);
        }
        // The two 一中 class 01 scores, 85.25 and 90, sum to 175.25 and average 87.625. The class
        // layout test expects these as 175.3 and 87.6 under its formats.
        data = testing_support::buildData(
            catalogue, {"语文"},
            {{"010201001", {85.25}, "甲"}, {"010201002", {90}, "乙"}, {"010202001", {70.5}}, {"0202B5001", {60}}});
    }

    // Every call exports to the same report.xls, replacing the previous file, and returns the
    // describer's lines for it without a scratch folder.
    std::vector<std::string> exported(const ReportDefinition& report) {
        host.fileName = dir.file("report.xls");
        exportReport(report, &data, host);
        return describe(*host.fileName);
    }

    TempDir dir;
    CatalogueBuilder catalogue;
    scores::GradeDataSet data;
    testing_support::RecordingHost host;
};

// The style every bordered grid cell is expected to have: 宋体 at 9, a border of 1 on all four
// sides, centred both ways. The tests append it after each value and format.
const std::string kGridCell = " font=宋体/9 border=1,1,1,1 h=center v=center";

// The merge lines in this test are consistent with reading them as first row, first column, last
// row, last column. Under that reading, "merge 1 1 1 14" spans the title across all 14 columns,
// and "merge 2 1 3 1" stacks 学校 over the two header rows.
TEST_F(ReportWorkbook, ClassEvaluationLayout) {
    const std::vector<std::string> lines = exported(kClassReport);
    expectLines(lines, {"sheet 初二班级评估表", "merge 1 1 1 14", "merge 2 1 3 1", "merge 2 5 2 6", "merge 2 13 2 14",
                        "merge 4 1 5 1", "width 1 6", "width 14 6",
                        "cell 1 1 text 初二班级评估表 fmt=General font=黑体/12 border=0,0,0,0 h=center v=center",
                        "cell 2 1 text 学校 fmt=General" + kGridCell, "cell 3 14 text 综合位次 fmt=General" + kGridCell,
                        "cell 4 1 text 一中 fmt=General" + kGridCell, "cell 4 2 number 1.0 fmt=General" + kGridCell,
                        "cell 4 3 number 2.0 fmt=0" + kGridCell, "cell 4 4 number 175.3 fmt=0.0" + kGridCell,
                        "cell 4 5 number 87.6 fmt=0.0" + kGridCell, "cell 4 7 number 2.0 fmt=General" + kGridCell,
                        "cell 6 2 text B5 fmt=General" + kGridCell, "cell 6 14 number 3.0 fmt=General" + kGridCell});
    // Ten merges and one width line per column. There is one data row per class (rows 4 to 6), so
    // row 7 must be empty.
    EXPECT_EQ(countStarting(lines, "merge "), 10u);
    EXPECT_EQ(countStarting(lines, "width "), 14u);
    EXPECT_EQ(countStarting(lines, "cell 7 "), 0u) << "nothing below the grid";
}

// Here 语文 heads columns 4 to 9 of row 2, and each class row carries its teacher's name in column
// 4.
TEST_F(ReportWorkbook, TeacherEvaluationLayout) {
    const std::vector<std::string> lines = exported(kTeacherReport);
    expectLines(lines, {"sheet 初二教师评估表", "merge 1 1 1 9", "merge 2 4 2 9", "merge 4 1 5 1", "width 9 6",
                        "cell 1 1 text 初二教师评估表 fmt=General font=黑体/12 border=0,0,0,0 h=center v=center",
                        "cell 2 4 text 语文 fmt=General" + kGridCell, "cell 3 9 text 位次 fmt=General" + kGridCell,
                        "cell 4 4 text 王老师 fmt=General" + kGridCell, "cell 4 5 number 87.6 fmt=0.0" + kGridCell,
                        "cell 4 3 number 2.0 fmt=0" + kGridCell, "cell 4 9 number 1.0 fmt=General" + kGridCell,
                        "cell 6 2 text B5 fmt=General" + kGridCell});
    EXPECT_EQ(countStarting(lines, "merge "), 6u);
}

// With one subject the report has 6 columns. Only class 01's two students appear: 90 in row 3
// before 85.25 in row 4, whose class rank in column 5 is 2.
TEST_F(ReportWorkbook, StudentScoreLayout) {
    const std::vector<std::string> lines = exported(kStudentReport);
    const std::string plain = " font=宋体/9 border=1,1,1,1 h=center v=center";
    expectLines(lines,
                {"sheet 学生成绩表", "merge 1 1 1 6",
                 "cell 1 1 text 一中初二一班学生成绩表 fmt=General font=黑体/12 border=0,0,0,0 h=center v=center",
                 "cell 2 1 text 考号 fmt=General" + plain, "cell 2 6 text 级次 fmt=General" + plain,
                 "cell 3 1 text 010201002 fmt=General" + plain, "cell 3 3 number 90.0 fmt=General" + plain,
                 "cell 4 3 number 85.25 fmt=General" + plain, "cell 4 5 number 2.0 fmt=General" + plain});
    EXPECT_EQ(countStarting(lines, "merge "), 1u);
    for (const char* line : {"width 1 8", "width 6 8"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "no width is set: " << line;
    }
    // Two students fill rows 3 and 4, so row 5 must be empty.
    EXPECT_EQ(countStarting(lines, "cell 5 "), 0u);
}

// The print line without the header margin: LibreOffice, which reads the .xls's page setup for the
// describer, gives a sheet without a header a header margin of its own (0.511811 inches), not the
// one the .xls stores.
std::vector<std::string> withoutHeaderMargin(std::vector<std::string> lines) {
    for (std::string& line : lines) {
        // rfind takes the last " margins=" on the line. Only "print " lines that contain it are
        // changed.
        const std::size_t margins = line.rfind(" margins=");
        if (line.rfind("print ", 0) == 0 && margins != std::string::npos) {
            std::size_t header = margins;
            // Walks to the fourth comma after "margins=", so `header` sits just before the fifth
            // value.
            for (int comma = 0; comma < 4 && header != std::string::npos; ++comma) {
                header = line.find(',', header + 1);
            }
            // If the fifth comma is missing, the line is left unchanged. For example,
            // "margins=0.5,0.5,0.75,0.75,0.511811,0.3" becomes "margins=0.5,0.5,0.75,0.75,*,0.3".
            const std::size_t end = header == std::string::npos ? header : line.find(',', header + 1);
            if (end != std::string::npos) {
                line.replace(header + 1, end - header - 1, "*");
            }
        }
    }
    return lines;
}

// Saved as .xlsx, each report describes line by line as its .xls: cells, merges, widths and how it
// prints.
TEST_F(ReportWorkbook, EachReportAsXlsxIsItsXls) {
    // How each prints: A4, one page wide, its title rows on every page, centred, the page footer.
    const std::string setup = " paper=9 fit=1,0 fitToPage=True titles=$1:$";
    // The fifth margin is "*" because every comparison runs after withoutHeaderMargin. The class
    // and teacher reports repeat rows 1 to 3 as titles, and the student report repeats rows 1 to
    // 2.
    const std::string rest = " footer=第 &P 页，共 &N 页 hcentre=True margins=0.5,0.5,0.75,0.75,*,0.3";
    const std::map<const ReportDefinition*, std::string> printed{
        {&kClassReport, "print orientation=landscape" + setup + "3" + rest},
        {&kTeacherReport, "print orientation=landscape" + setup + "3" + rest},
        {&kStudentReport, "print orientation=portrait" + setup + "2" + rest},
    };
    // Both files come from the same data in the same folder. Only host.fileName differs between
    // the two exports.
    for (const ReportDefinition* report : {&kClassReport, &kTeacherReport, &kStudentReport}) {
        SCOPED_TRACE(report->name);
        host.fileName = dir.file("report.xls");
        exportReport(*report, &data, host);
        host.fileName = dir.file("report.xlsx");
        exportReport(*report, &data, host);
        // LibreOffice's .xlsx of the .xls goes to a folder of its own, away from the report's .xlsx.
        std::filesystem::create_directories(dir.path() / "scratch");
        // Only the .xls is described with the scratch folder.
        const std::vector<std::string> xls = describe(dir.file("report.xls"), dir.file("scratch"));
        const std::vector<std::string> xlsx = describe(dir.file("report.xlsx"));
        ASSERT_FALSE(xlsx.empty());
        // Requiring exactly one print line stops the equality below from passing when both lists
        // lack it.
        ASSERT_EQ(countStarting(xlsx, "print "), 1u);
        // Vector equality compares order as well, so the two descriptions must match line for line
        // once the header margin is masked.
        EXPECT_EQ(withoutHeaderMargin(xlsx), withoutHeaderMargin(xls));
        expectLines(withoutHeaderMargin(xlsx), {printed.at(report)});
    }
}

// The analysis workbook in both formats: three sheets that describe line by line alike, each
// printing as it should; the .xlsx also has the two charts, under the blocks, over the averages
// under "一分四率"'s blocks and over the grade's bands of the total.
TEST_F(ReportWorkbook, AnalysisWorkbookInBothFormatsWithItsCharts) {
    // The two exports differ only in the file name given to the host.
    for (const char* name : {"analysis.xls", "analysis.xlsx"}) {
        host.fileName = dir.file(name);
        exportReport(kAnalysisReport, &data, host);
    }
    std::filesystem::create_directories(dir.path() / "scratch");
    const std::vector<std::string> xls = withoutHeaderMargin(describe(dir.file("analysis.xls"), dir.file("scratch")));
    std::vector<std::string> xlsx = withoutHeaderMargin(describe(dir.file("analysis.xlsx")));
    const std::string print = " paper=9 fit=1,0 fitToPage=True titles=$1:$";
    const std::string rest = " footer=第 &P 页，共 &N 页 hcentre=True margins=0.5,0.5,0.75,0.75,*,0.3";
    // Each series line names its category and value cells by sheet and absolute reference. The two
    // class series read rows 13 and 15 of 一分四率 against the headers in row 12.
    expectLines(xlsx, {"chart 17 1 col/clustered title=各班各科平均分 x=科目 y=平均分",
                       "series 一中班 categories='一分四率'!$B$12 values='一分四率'!$B$13",
                       "series 二中班 categories='一分四率'!$B$12 values='一分四率'!$B$15",
                       "chart 26 1 col/clustered title=年级总分分数段人数 x=分数段 y=人数",
                       "series 年级 categories='分数段'!$B$15:$B$24 values='分数段'!$I$15:$I$24"});
    // Four series in all: the three listed above plus one more whose text is not checked here.
    EXPECT_EQ(countStarting(xlsx, "series "), 4u);
    // Once the chart and series lines are dropped, the .xlsx must describe exactly as the .xls
    // does, in the same order.
    std::erase_if(
        xlsx, [](const std::string& line) { return line.rfind("chart ", 0) == 0 || line.rfind("series ", 0) == 0; });
    EXPECT_EQ(xlsx, xls) << "the same tables without the charts";
    // The three print lines differ by sheet in orientation and in the last title row: 2, 4 and 2.
    expectLines(xls,
                {"sheet 一分四率", "sheet 分数段", "sheet 名次段", "merge 1 1 1 18", "merge 3 1 6 1",
                 "cell 1 1 text 初二成绩分析表（一分四率） fmt=General font=黑体/12 border=0,0,0,0 h=center v=center",
                 "cell 3 7 number 87.6 fmt=0.0" + kGridCell, "cell 3 10 number 2.38 fmt=0.00" + kGridCell,
                 "cell 3 5 number 2.0 fmt=0" + kGridCell, "cell 5 2 text [90, 100] fmt=General" + kGridCell,
                 "print orientation=landscape" + print + "2" + rest, "print orientation=landscape" + print + "4" + rest,
                 "print orientation=portrait" + print + "2" + rest});
    EXPECT_EQ(countStarting(xls, "sheet "), 3u);
}

} // namespace
} // namespace reports
