/*
 * Tests the Excel 97-2003 reader through Worksheet::open and Worksheet::openBytes in four groups:
 * shared fixture workbooks with known content, inputs that must be refused with a given message,
 * and BIFF records assembled by the builder helpers to check one feature each. Every check reads
 * through the Worksheet surface, where rows and columns start at 1, while records address cells
 * from 0, so number(0, 0, x) shows up as text(1, 1). The refusal cases are built once by
 * refusalCases and then run through one parameterized test that compares the thrown
 * common::Refusal text against the message the case names.
 */
#include "worksheet.h"

#include "biff_records.h"
#include "common/errors.h"
#include "common/messages.h"
#include "compound_file.h"
#include "support/temp_dir.h"
#include "tests/biff_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

namespace spreadsheet {
namespace {

using namespace spreadsheet::testing;
using testing_support::fixture;
using testing_support::readFile;

// Version words passed to the bof and workbook builders; a third value, 0x0700, is used below and
// must be refused as corrupt.
constexpr unsigned kBiff8 = 0x0600;
constexpr unsigned kBiff5 = 0x0500;

// --- The real workbooks of the shared fixtures (facts from their README) ---

struct FixtureCase {
    // Fixture file name under workbooks/, also turned into the test name.
    const char* file;
    // Header texts expected in row 1 from column 3 on, one per subject.
    std::vector<std::string> subjects;
    // Expected sum of each subject column over all student rows, in the order of subjects.
    std::vector<double> sums;
    // Expected text of row 2, column 1.
    const char* firstExamNumber;
    const char* firstName;
    // Expected texts of row 2 from column 3; empty where only sums are checked, which skips that
    // loop.
    std::vector<std::string> firstScores;
    // Number of rows from row 2 down to the first empty column 1.
    int students;
};

// Lets gtest print a case by its file name rather than dumping the struct's bytes.
void PrintTo(const FixtureCase& c, std::ostream* out) {
    *out << c.file;
}

const std::vector<std::string> kFiveSubjects{"语文", "数学", "英语", "物理", "化学"};
const std::vector<double> kFiveSums{12052, 12664.5, 12212.5, 8106, 8214.5};

class RealWorkbook : public ::testing::TestWithParam<FixtureCase> {};

// Each fixture has a header row 1, then one row per student with the exam number in column 1, the
// name in column 2 and a number cell per subject.
TEST_P(RealWorkbook, GivesTheKnownContent) {
    const FixtureCase& c = GetParam();
    Worksheet sheet = Worksheet::open(fixture(std::string("workbooks/") + c.file).string());
    for (std::size_t i = 0; i < c.subjects.size(); ++i) {
        EXPECT_EQ(sheet.text(1, static_cast<int>(i) + 3), c.subjects[i]);
    }
    // The column right after the last subject must read empty, so extra headers would fail here.
    EXPECT_EQ(sheet.text(1, static_cast<int>(c.subjects.size()) + 3), "") << "the subject columns end here";
    int students = 0;
    std::vector<double> sums(c.subjects.size(), 0.0);
    // Counting stops at the first row whose exam-number cell reads empty, so a gap in column 1
    // would cut the count short.
    for (int row = 2; !sheet.text(row, 1).empty(); ++row) {
        ++students;
        for (std::size_t i = 0; i < c.subjects.size(); ++i) {
            ReadCell score = sheet.cell(row, static_cast<int>(i) + 3);
            ASSERT_EQ(score.kind, ReadKind::Number) << "row " << row;
            sums[i] += score.number;
        }
    }
    EXPECT_EQ(students, c.students);
    for (std::size_t i = 0; i < sums.size(); ++i) {
        EXPECT_DOUBLE_EQ(sums[i], c.sums[i]) << c.subjects[i];
    }
    EXPECT_EQ(sheet.text(2, 1), c.firstExamNumber);
    EXPECT_EQ(sheet.text(2, 2), c.firstName);
    for (std::size_t i = 0; i < c.firstScores.size(); ++i) {
        EXPECT_EQ(sheet.text(2, static_cast<int>(i) + 3), c.firstScores[i]);
    }
    // Header row plus one row per student: 120 students give a last row of 121.
    EXPECT_EQ(sheet.lastRow(), students + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealWorkbook,
    ::testing::Values(
        FixtureCase{"lo-biff8-normal.xls", kFiveSubjects, kFiveSums, "010201001", "魏玉芬", {}, 120},
        FixtureCase{"gnumeric-biff8-normal.xls", kFiveSubjects, kFiveSums, "010201001", "魏玉芬", {}, 120},
        FixtureCase{"gnumeric-biff5-gbk-normal.xls", kFiveSubjects, kFiveSums, "010201001", "魏玉芬", {}, 120},
        // Exam numbers in number cells shown through the format 000000000: read as shown.
        FixtureCase{"lo-examno-zeropad.xls", kFiveSubjects, kFiveSums, "010201001", "魏玉芬", {}, 120},
        FixtureCase{"lo-biff8-formula.xls",
                    {"语文", "数学", "英语"},
                    {3072.5, 2554.5, 3064.5},
                    "010201001",
                    "梁华",
                    {"113", "58.5", "69.5"},
                    30},
        FixtureCase{"gnumeric-biff5-gbk-formula.xls",
                    {"语文", "数学", "英语"},
                    {3072.5, 2554.5, 3064.5},
                    "010201001",
                    "梁华",
                    {"113", "58.5", "69.5"},
                    30}),
    [](const ::testing::TestParamInfo<FixtureCase>& instance) {
        // Test names may hold only letters, digits and underscores, so "lo-biff8-normal.xls"
        // becomes "lo_biff8_normal_xls".
        std::string name = instance.param.file;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

TEST(RealWorkbook, ExamNumbersInNumberCellsReadAsTheirDecimalText) {
    Worksheet sheet = Worksheet::open(fixture("workbooks/lo-biff8-examno-number.xls").string());
    // The cell stays a number; only its text form is checked, and it has no leading zero because
    // no zero-padding format applies here.
    EXPECT_EQ(sheet.cell(2, 1).kind, ReadKind::Number);
    EXPECT_EQ(sheet.text(2, 1), "10201001");
    int students = 0;
    for (int row = 2; !sheet.text(row, 1).empty(); ++row) {
        ++students;
        // Characters 3 and 4 of every exam number, for example "20" in "10201001".
        EXPECT_EQ(sheet.text(row, 1).substr(2, 2), "20") << "row " << row;
    }
    EXPECT_EQ(students, 90);
}

TEST(RealWorkbook, BrokenCodePageStillGivesNumbersAndExamNumbers) {
    // BIFF5 declaring code page 1200 with UTF-16 bytes in its 8-bit strings: 40 students.
    Worksheet sheet = Worksheet::open(fixture("workbooks/gnumeric-biff5-broken-codepage.xls").string());
    // 40 students below the header row give 41.
    ASSERT_EQ(sheet.lastRow(), 41);
    for (int row = 2; row <= sheet.lastRow(); ++row) {
        std::string examNumber = sheet.text(row, 1);
        EXPECT_EQ(examNumber.size(), 9u) << "row " << row;
        EXPECT_EQ(examNumber.substr(0, 4), "0102") << "row " << row;
        EXPECT_FALSE(sheet.text(row, 2).empty());
        for (int column = 3; column <= 7; ++column) {
            ReadCell score = sheet.cell(row, column);
            EXPECT_EQ(score.kind, ReadKind::Number) << row << "," << column;
            EXPECT_TRUE(score.number >= 0 && score.number <= 150) << row << "," << column;
        }
    }
    // The headers may come out garbled (an even number of UTF-16 bytes that are all ASCII cannot be
    // told from ASCII text), but there are five of them and then the end of the subjects.
    for (int column = 3; column <= 7; ++column) {
        EXPECT_FALSE(sheet.text(1, column).empty()) << column;
    }
    EXPECT_EQ(sheet.text(1, 8), "");
    // Unlike the ASCII headers, this one must decode exactly.
    EXPECT_EQ(sheet.text(1, 3), "语文") << "non-ASCII UTF-16 bytes are read as UTF-16";
}

TEST(RealWorkbook, SheetNameOfTheFirstWorksheet) {
    Worksheet lo = Worksheet::open(fixture("workbooks/lo-biff8-normal.xls").string());
    Worksheet gbk = Worksheet::open(fixture("workbooks/gnumeric-biff5-gbk-normal.xls").string());
    EXPECT_FALSE(lo.name().empty());
    // The BIFF5 name, decoded through its code page, must equal the BIFF8 name.
    EXPECT_EQ(gbk.name(), lo.name());
}

// --- Refusals ---

struct RefusalCase {
    const char* name;
    std::string bytes;
    // Builds the expected text from the path; corruptMessage instead returns "" to accept any
    // workbookCorrupt text.
    std::string (*message)(std::string_view path);
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

// The empty result tells the refusal test to compare only the workbookCorrupt prefix, whatever the
// detail.
std::string corruptMessage(std::string_view) {
    return "";
} // any workbookCorrupt text

// A compound file holding a stream that is no workbook stream.
std::string compoundFileWithout() {
    // A compound file whose single stream is named by replacing the first byte of the UTF-16 name
    // "Workbook", leaving "Xorkbook".
    std::string file = ole::writeWorkbookFile(bof(kBiff8, 5) + eof());
    const std::string name = std::string("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    std::size_t at = file.find(name);
    file[at] = 'X';
    return file;
}

std::string streamSizeMessage(std::string_view path) {
    return messages::workbookCorrupt(path, messages::kWorkbookStreamSize);
}

// The compound file with the size field of its directory entry named `name` (UTF-16) set to
// `size`. The entry is found by its name at a 128-byte boundary of the file's 512-byte sectors,
// with the name's length (in bytes, the final 0 included) beside it.
std::string withStreamSize(std::string file, std::u16string_view name, std::uint32_t size) {
    std::string pattern;
    for (char16_t unit : name) {
        pattern += le16(unit);
    }
    for (std::size_t at = file.find(pattern); at != std::string::npos; at = file.find(pattern, at + 1)) {
        if (at % 128 == 0 && at + 128 <= file.size() && biff::u16At(file, at + 64) == 2 * (name.size() + 1)) {
            file.replace(at + 120, 4, le32(size));
            return file;
        }
    }
    // Records a test failure but returns the file unchanged, so the case still runs.
    ADD_FAILURE() << "no directory entry for the stream";
    return file;
}

std::vector<RefusalCase> refusalCases() {
    std::string normal = readFile(fixture("workbooks/lo-biff8-normal.xls"));
    // Fixed seed: the noise is the same on every run.
    std::mt19937 random(42);
    std::string noise(4096, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    // One number cell at row 0, column 0, used as the sheet content of several cases.
    std::string cells = number(0, 0, 1);
    return {
        {"Empty", "", messages::workbookNotExcel97},
        {"Csv", "考号,姓名,语文\n010201001,魏玉芬,90\n", messages::workbookNotExcel97},
        {"RandomBytes", noise, messages::workbookNotExcel97},
        {"CompoundFileWithoutWorkbook", compoundFileWithout(), messages::workbookNotExcel97},
        {"CompoundFileWithoutWorkbookWithAnOversizedStream",
         withStreamSize(compoundFileWithout(), u"Xorkbook", 0x7FFFFFF0), messages::workbookNotExcel97},
        {"WorkbookStreamLargerThanTheFile", withStreamSize(normal, u"Workbook", 0x7FFFFFF0), streamSizeMessage},
        {"WorkbookStreamOneByteBeyondTheFile",
         withStreamSize(normal, u"Workbook", static_cast<std::uint32_t>(normal.size() + 1)), streamSizeMessage},
        {"Biff5BookStreamLargerThanTheFile",
         withStreamSize(readFile(fixture("workbooks/gnumeric-biff5-gbk-normal.xls")), u"Book", 0x7FFFFFF0),
         streamSizeMessage},
        {"OwnWorkbookStreamLargerThanTheFile",
         withStreamSize(ole::writeWorkbookFile(workbook(kBiff8, "", cells)), u"Workbook", 0xFFFFFFFF),
         streamSizeMessage},
        {"Biff2", record(0x0009, le16(2) + le16(0x10)) + eof(), messages::workbookOldFormat},
        {"Biff4", record(0x0409, le16(0) + le16(0x10) + le16(0)) + eof(), messages::workbookOldFormat},
        {"Biff4InCompoundFile", ole::writeWorkbookFile(record(0x0409, le16(0) + le16(0x10) + le16(0)) + eof()),
         messages::workbookOldFormat},
        {"PasswordProtected",
         ole::writeWorkbookFile(workbook(kBiff8, record(0x002F, le16(1) + std::string(52, '\x11')), cells)),
         messages::workbookEncrypted},
        {"OnlyAChartSheet", bof(kBiff8, 5) + boundSheet(kBiff8, 0, 2, "Chart1") + eof(),
         messages::workbookWithoutWorksheet},
        {"TruncatedCompoundFile", normal.substr(0, normal.size() / 2), corruptMessage},
        {"TruncatedStream", workbook(kBiff8, "", cells).substr(0, 60), corruptMessage},
        {"RecordLongerThanTheStream", bof(kBiff8, 5) + le16(0x0042) + le16(200) + le16(1200), corruptMessage},
        {"NoEndOfGlobals", bof(kBiff8, 5) + record(0x0042, le16(1200)), corruptMessage},
        {"SheetPositionBeyondTheStream", bof(kBiff8, 5) + boundSheet(kBiff8, 100000, 0, "S") + eof(), corruptMessage},
        {"SheetPositionNotAtABof", bof(kBiff8, 5) + boundSheet(kBiff8, 4, 0, "S") + eof(), corruptMessage},
        {"SharedStringIndexBeyondTheTable",
         workbook(kBiff8, record(0x00FC, le32(1) + le32(1) + le16(1) + bytes({0}) + "a"), labelSst(0, 0, 5)),
         corruptMessage},
        {"StringTableShorterThanItsStrings",
         workbook(kBiff8, record(0x00FC, le32(1) + le32(1) + le16(500) + bytes({0}) + "abc"), labelSst(0, 0, 0)),
         corruptMessage},
        {"NumberRecordTooShort", workbook(kBiff8, "", record(0x0203, cellHeader(0, 0) + "12")), corruptMessage},
        {"LabelLongerThanItsRecord",
         workbook(kBiff8, "", record(0x0204, cellHeader(0, 0) + le16(40) + bytes({0}) + "ab")), corruptMessage},
        {"UnknownVersion", workbook(0x0700, "", cells), corruptMessage},
    };
}

// The Refusal test parameters: each built input must throw common::Refusal with the message its
// case names.
class Refused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refused, WithTheReasonNamingTheFile) {
    const RefusalCase& c = GetParam();
    // A path with non-ASCII characters, so messages must carry it unchanged.
    const std::string name = "/scores/年级成绩.xls";
    try {
        Worksheet::openBytes(c.bytes, name);
        // Reached only if openBytes returned; any exception other than common::Refusal escapes and
        // fails the test too.
        FAIL() << "no refusal";
    } catch (const common::Refusal& refusal) {
        std::string expected = c.message(name);
        if (expected.empty()) {
            std::string prefix = messages::workbookCorrupt(name, "");
            // Keeps workbookCorrupt's text up to and including the first full-width "（", which
            // stays the same whatever detail follows it.
            prefix = prefix.substr(0, prefix.find("（") + std::string("（").size());
            EXPECT_EQ(std::string(refusal.what()).substr(0, prefix.size()), prefix) << refusal.what();
        } else {
            EXPECT_EQ(refusal.what(), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Refused, ::testing::ValuesIn(refusalCases()),
                         [](const ::testing::TestParamInfo<RefusalCase>& instance) { return instance.param.name; });

// A compound file of more than 109 FAT sectors (over 7 MB) lists the further ones in DIFAT sectors,
// and its directory lies beyond what the first 109 describe.
TEST(Refused, OversizedWorkbookStreamInALargeCompoundFile) {
    // Nine million zero bytes after the workbook push the file past the size the first 109 FAT
    // sectors can describe.
    std::string file = ole::writeWorkbookFile(workbook(kBiff8, "", number(0, 0, 1)) + std::string(9000000, '\0'));
    // 109 FAT sectors × 128 entries × 512 bytes per sector is the limit the file must exceed.
    ASSERT_GT(file.size(), 109u * 128 * 512);
    // The unchanged large file must open, so the refusal below comes only from the altered size
    // field.
    EXPECT_NO_THROW(Worksheet::openBytes(file, "large.xls"));
    try {
        Worksheet::openBytes(withStreamSize(file, u"Workbook", 0x7FFFFFF0), "large.xls");
        FAIL() << "no refusal";
    } catch (const common::Refusal& refusal) {
        EXPECT_EQ(refusal.what(), streamSizeMessage("large.xls"));
    }
}

// A path that does not exist and a path that is a folder must both give workbookUnreadable naming
// that path.
TEST(Refused, MissingFileAndFolder) {
    testing_support::TempDir dir;
    std::string missing = dir.file("无此文件.xls");
    try {
        Worksheet::open(missing);
        FAIL() << "no refusal";
    } catch (const common::Refusal& refusal) {
        EXPECT_EQ(refusal.what(), messages::workbookUnreadable(missing));
    }
    try {
        Worksheet::open(dir.path().string());
        FAIL() << "no refusal";
    } catch (const common::Refusal& refusal) {
        EXPECT_EQ(refusal.what(), messages::workbookUnreadable(dir.path().string()));
    }
}

TEST(Refused, EveryTruncationOfARealWorkbookIsRefusedOrReadWithoutCrashing) {
    std::string normal = readFile(fixture("workbooks/gnumeric-biff5-gbk-formula.xls"));
    // Prefixes of length 0, 97, 194 and so on up to the file size, each expected to throw
    // common::Refusal.
    for (std::size_t length = 0; length < normal.size(); length += 97) {
        SCOPED_TRACE(length);
        EXPECT_THROW(Worksheet::openBytes(normal.substr(0, length), "x.xls"), common::Refusal);
    }
}

// --- Records built by hand ---

std::string sst(const std::vector<std::string>& segments) {
    // The first segment goes into the string-table record 0x00FC and each later one into a 0x003C
    // record; segments must not be empty, since segments[0] is read unchecked.
    std::string out = record(0x00FC, segments[0]);
    for (std::size_t i = 1; i < segments.size(); ++i) {
        out += record(0x003C, segments[i]);
    }
    return out;
}

TEST(Records, SharedStringsAcrossContinueRecordsWithTheRepeatedFlagsByte) {
    std::string utf16;
    for (char16_t unit : std::u16string(u"成绩表")) {
        utf16 += le16(unit);
    }
    // Each element is the body of one record; the strings run across record boundaries.
    std::vector<std::string> segments{
        // cstTotal, cstUnique; "abcdef" 8-bit, cut after "abc"
        le32(3) + le32(3) + le16(6) + bytes({0}) + "abc",
        // the flags byte again, now 16-bit: "def" goes on as UTF-16
        bytes({1}) + le16('d') + le16('e') + le16('f') +
            // "成绩表" 16-bit, rich text with one run and 4 bytes of phonetic data; cut after "成"
            le16(3) + bytes({0x0D}) + le16(1) + le32(4) + utf16.substr(0, 2),
        bytes({1}) + utf16.substr(2) + le32(0) + le32(0xAABBCCDD),
        // the third string starts in a record of its own
        le16(2) + bytes({0}) + "xy",
    };
    // Three label cells refer to string-table entries 0, 1 and 2.
    std::string stream = workbook(kBiff8, sst(segments), labelSst(0, 0, 0) + labelSst(0, 1, 1) + labelSst(1, 0, 2));
    Worksheet sheet = Worksheet::openBytes(stream, "t.xls");
    EXPECT_EQ(sheet.text(1, 1), "abcdef");
    EXPECT_EQ(sheet.text(1, 2), "成绩表");
    EXPECT_EQ(sheet.text(2, 1), "xy");
    // Last row and last column come from the highest cell read, here row 2 and column 2.
    EXPECT_EQ(sheet.lastRow(), 2);
    EXPECT_EQ(sheet.lastColumn(), 2);
}

TEST(Records, NumbersOfEveryKind) {
    // RK values keep a flag in their two low bits: with bit 1 set the rest is an integer, so (90
    // << 2) | 2 reads as 90, and with bit 0 also set it is divided by 100, so 7415 reads as 74.15.
    std::string cells = number(0, 0, 85.5) + record(0x027E, cellHeader(0, 1) + le32((90u << 2) | 2)) + // RK integer
                        record(0x027E, cellHeader(0, 2) + le32((7415u << 2) | 3)) + // RK integer / 100
                        // MULRK: columns 3 and 4 of row 0
                        record(0x00BD, le16(0) + le16(3) + le16(15) + le32((10203001u << 2) | 2) + le16(15) +
                                           le32((1u << 2) | 2) + le16(4)) +
                        record(0x0205, cellHeader(1, 0) + bytes({1, 0})) +    // TRUE
                        record(0x0205, cellHeader(1, 1) + bytes({0x07, 1})) + // #DIV/0!
                        number(1, 2, -0.0) + number(1, 3, 1e20) + number(1, 4, 0.1 + 0.2);
    // Expected texts below are listed 1-based: record row 0, column 0 is checked at (1, 1).
    Worksheet sheet = Worksheet::openBytes(workbook(kBiff8, "", cells), "t.xls");
    std::vector<std::pair<std::pair<int, int>, std::string>> expected{
        {{1, 1}, "85.5"},     {{1, 2}, "90"}, {{1, 3}, "74.15"},
        {{1, 4}, "10203001"}, {{1, 5}, "1"},  {{2, 1}, "TRUE"},
        {{2, 2}, "#DIV/0!"},  {{2, 3}, "0"},  {{2, 4}, "100000000000000000000"},
        {{2, 5}, "0.3"}};
    for (const auto& [at, text] : expected) {
        EXPECT_EQ(sheet.text(at.first, at.second), text) << at.first << "," << at.second;
    }
    EXPECT_EQ(sheet.cell(2, 1).kind, ReadKind::Boolean);
    EXPECT_EQ(sheet.cell(2, 2).kind, ReadKind::Error);
    // A position with no record reads as Empty, as does any position outside the written cells,
    // including row 0 and column 0.
    EXPECT_EQ(sheet.cell(3, 1).kind, ReadKind::Empty);
    EXPECT_EQ(sheet.text(100, 200), "");
    EXPECT_EQ(sheet.text(0, 0), "");
}

TEST(Records, FormulaResults) {
    // Builds a formula record: cell header, the 8-byte result, then two option and reference
    // fields and a zero formula length.
    auto formula = [](unsigned row, unsigned column, const std::string& result) {
        return record(0x0006, cellHeader(row, column) + result + le16(0) + le32(0) + le16(0));
    };
    // A result of 0xFFFF in its last two bytes is a special value: type 0 takes its text from the
    // following string record, 1 is a boolean, 2 an error code and 3 an empty result.
    auto special = [](unsigned type, unsigned value) { return bytes({type, 0, value, 0, 0, 0, 0xFF, 0xFF}); };
    std::string longText(9000, 'q');
    // The record between the formula and its string record must not break the pairing.
    std::string cells = formula(0, 0, f64(58.5)) + formula(0, 1, special(0, 0)) +
                        record(0x04BC, std::string(10, '\0')) + // SHRFMLA between FORMULA and STRING
                        record(0x0207, le16(2) + bytes({0}) + "ok") + formula(0, 2, special(1, 1)) +
                        formula(0, 3, special(2, 0x2A)) + formula(0, 4, special(3, 0)) +
                        // a string result of 9000 characters, continued with a repeated flags byte
                        formula(1, 0, special(0, 0)) +
                        record(0x0207, le16(9000) + bytes({0}) + longText.substr(0, 8000)) +
                        record(0x003C, bytes({0}) + longText.substr(8000));
    Worksheet sheet = Worksheet::openBytes(workbook(kBiff8, "", cells), "t.xls");
    EXPECT_EQ(sheet.text(1, 1), "58.5");
    EXPECT_EQ(sheet.text(1, 2), "ok");
    EXPECT_EQ(sheet.text(1, 3), "TRUE");
    EXPECT_EQ(sheet.text(1, 4), "#N/A");
    // A type-3 result leaves the cell empty.
    EXPECT_EQ(sheet.cell(1, 5).kind, ReadKind::Empty);
    // The 9000 characters are split 8000 and 1000 across the string record and a continue record
    // starting with its own flags byte.
    EXPECT_EQ(sheet.text(2, 1), longText);
}

TEST(Records, Biff5TextInTheCodePage) {
    // "语文" in GBK, and the sheet name "成绩" in GBK.
    std::string gbk = bytes({0xD3, 0xEF, 0xCE, 0xC4});
    std::string name = bytes({0xB3, 0xC9, 0xBC, 0xA8});
    std::string cells = record(0x0204, cellHeader(0, 0) + le16(4) + gbk) +
                        record(0x0204, cellHeader(0, 1) + le16(3) + "abc") +
                        record(0x0204, cellHeader(0, 2) + le16(2) + bytes({0xFF, 0x41}));
    // The 0x0042 record in the globals sets the code page number 936, used to decode both the
    // sheet name and the 8-bit labels.
    Worksheet sheet = Worksheet::openBytes(workbook(kBiff5, record(0x0042, le16(936)), cells, name), "t.xls");
    EXPECT_EQ(sheet.name(), "成绩");
    EXPECT_EQ(sheet.text(1, 1), "语文");
    EXPECT_EQ(sheet.text(1, 2), "abc");
    // The 0xFF byte decodes to U+FFFD (UTF-8 EF BF BD), and the following 0x41 still reads as "A".
    EXPECT_EQ(sheet.text(1, 3), "\xEF\xBF\xBD"
                                "A")
        << "an undefined byte becomes U+FFFD";
}

TEST(Records, FirstWorksheetAfterAChartSheetAndWithAnEmbeddedChart) {
    std::string chartSheet = boundSheet(kBiff8, 0, 2, "Chart1");
    // A BOF of type 0x20 opens a substream inside the sheet; its number cell at row 5, column 5
    // must be skipped up to its EOF.
    std::string embeddedChart = bof(kBiff8, 0x20) + number(5, 5, 99) + eof();
    std::string cells = number(0, 0, 1) + embeddedChart + number(0, 1, 2) + number(0, 0, 3); // the last record wins
    // The chart sheet comes first in the sheet list, so "Data" is the first worksheet in tab
    // order.
    Worksheet sheet = Worksheet::openBytes(workbook(kBiff8, "", cells, "Data", chartSheet), "t.xls");
    EXPECT_EQ(sheet.name(), "Data");
    EXPECT_EQ(sheet.text(1, 1), "3");
    EXPECT_EQ(sheet.text(1, 2), "2");
    EXPECT_EQ(sheet.text(6, 6), "") << "cells of an embedded chart are not the sheet's";
    // Only row 0 of the sheet has cells, so the embedded chart's row 5 does not raise the last
    // row.
    EXPECT_EQ(sheet.lastRow(), 1);
}

TEST(Records, CellsBeyondTheLastColumnOfASheetAreIgnored) {
    // A MULRK from column 254 to 257, records in columns 256 and 300, and a cell in column 255.
    std::string cells =
        record(0x00BD, le16(0) + le16(253) + le16(15) + le32((1u << 2) | 2) + le16(15) + le32((2u << 2) | 2) +
                           le16(15) + le32((3u << 2) | 2) + le16(15) + le32((4u << 2) | 2) + le16(256)) +
        number(1, 256, 5) + record(0x0204, cellHeader(2, 300) + le16(1) + bytes({0}) + "t") +
        record(0x0205, cellHeader(3, 256) + bytes({1, 0})) + number(4, 255, 6);
    Worksheet sheet = Worksheet::openBytes(workbook(kBiff8, "", cells), "t.xls");
    EXPECT_EQ(sheet.text(1, 254), "1");
    EXPECT_EQ(sheet.text(1, 256), "3");
    EXPECT_EQ(sheet.text(1, 257), "");
    EXPECT_EQ(sheet.text(5, 256), "6");
    // Record column 255 is the last kept, shown as column 256.
    EXPECT_EQ(sheet.lastColumn(), 256);
    EXPECT_EQ(sheet.lastRow(), 5);
}

// The reader makes room for the cells a DIMENSIONS record announces; whatever it announces, true,
// too little, far too much, nothing or nonsense, the cells read are the same.
TEST(Records, CellsAreTheSameWhateverTheDimensionsRecordClaims) {
    struct Case {
        const char* name;
        unsigned version;
        // The built 0x0200 record, or an empty string for no record at all.
        std::string dimensions; // the record, or nothing
    };
    // BIFF8 layout: 32-bit first and end rows, 16-bit first and end columns, then a reserved word.
    auto biff8 = [](std::uint32_t firstRow, std::uint32_t endRow, unsigned firstColumn, unsigned endColumn) {
        return record(0x0200, le32(firstRow) + le32(endRow) + le16(firstColumn) + le16(endColumn) + le16(0));
    };
    // BIFF5 layout: all fields are 16 bits.
    auto biff5 = [](unsigned firstRow, unsigned endRow, unsigned firstColumn, unsigned endColumn) {
        return record(0x0200, le16(firstRow) + le16(endRow) + le16(firstColumn) + le16(endColumn) + le16(0));
    };
    const Case cases[] = {
        {"True", kBiff8, biff8(0, 3, 0, 4)},
        {"TooFew", kBiff8, biff8(0, 1, 0, 1)},
        {"FarTooMany", kBiff8, biff8(0, 0xFFFFFFFF, 0, 0xFFFF)},
        {"EndBeforeStart", kBiff8, biff8(5, 2, 3, 1)},
        {"Empty", kBiff8, biff8(0, 0, 0, 0)},
        {"CutShort", kBiff8, record(0x0200, le32(0) + le32(3))},
        {"None", kBiff8, ""},
        {"Biff5True", kBiff5, biff5(0, 3, 0, 4)},
        {"Biff5FarTooMany", kBiff5, biff5(0, 0xFFFF, 0, 0xFFFF)},
        {"Biff5CutShort", kBiff5, record(0x0200, le16(0) + le16(3))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Row 0: a MULRK over columns 0 to 3; row 1: a number; row 2: a number and a BIFF5/8 label.
        const std::string label = c.version == kBiff8 ? record(0x0204, cellHeader(2, 3) + le16(1) + bytes({0}) + "t")
                                                      : record(0x0204, cellHeader(2, 3) + le16(1) + "t");
        const std::string cells =
            c.dimensions +
            record(0x00BD, le16(0) + le16(0) + le16(15) + le32((1u << 2) | 2) + le16(15) + le32((2u << 2) | 2) +
                               le16(15) + le32((3u << 2) | 2) + le16(15) + le32((4u << 2) | 2) + le16(3)) +
            number(1, 2, 5.5) + number(2, 0, 6) + label;
        Worksheet sheet = Worksheet::openBytes(workbook(c.version, "", cells), "t.xls");
        // Three rows and four columns of cells, whatever the record claimed.
        EXPECT_EQ(sheet.lastRow(), 3);
        EXPECT_EQ(sheet.lastColumn(), 4);
        const std::vector<std::vector<std::string>> expected{
            {"1", "2", "3", "4"}, {"", "", "5.5", ""}, {"6", "", "", "t"}};
        for (int row = 1; row <= 3; ++row) {
            for (int column = 1; column <= 4; ++column) {
                EXPECT_EQ(sheet.text(row, column),
                          expected[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)])
                    << row << "," << column;
            }
        }
    }
}

TEST(Records, CellsOutOfOrderAreFound) {
    std::string cells;
    // Rows 40, 38 and down to 0, each writing column 7 before column 2, so records arrive in
    // reverse row order and out of column order.
    for (int row = 40; row >= 0; row -= 2) {
        cells += number(static_cast<unsigned>(row), 7, row) + number(static_cast<unsigned>(row), 2, -row);
    }
    Worksheet sheet = Worksheet::openBytes(ole::writeWorkbookFile(workbook(kBiff8, "", cells)), "t.xls");
    for (int row = 0; row <= 40; row += 2) {
        // Record row r and column 7 are read at row r + 1, column 8, and must hold r.
        EXPECT_EQ(sheet.cell(row + 1, 8).number, row);
        EXPECT_EQ(sheet.cell(row + 1, 3).number, -row);
        // The odd record rows between them hold no cells.
        EXPECT_EQ(sheet.cell(row + 2, 8).kind, ReadKind::Empty);
    }
    // Record row 40 is the highest, read as row 41.
    EXPECT_EQ(sheet.lastRow(), 41);
    EXPECT_EQ(sheet.lastColumn(), 8);
}

} // namespace
} // namespace spreadsheet
