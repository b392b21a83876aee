/*
 * Tests the CSV reader in two ways. readRows turns the filled CellStore into rows of text, and
 * Worksheet::open reads files from disk. The cases cover quoting, line endings, separator choice,
 * the GBK fallback, the column limit and the extension check.
 */
#include "csv_reader.h"

#include "cell_store.h"
#include "common/errors.h"
#include "common/messages.h"
#include "support/temp_dir.h"
#include "worksheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spreadsheet {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The cells of the text as rows of texts (every cell of a CSV is text), up to the last cell.
Rows readRows(std::string_view bytes) {
    detail::CellStore store;
    csv::readWorkbook(bytes, "t.csv", store);
    // Rows and columns are used 1-based here, so row r lands in rows[r − 1]. Each row is first
    // widened to lastColumn, then trimmed of trailing empty texts, so rows of different widths
    // compare and an empty line becomes {}.
    Rows rows(static_cast<std::size_t>(store.lastRow()));
    for (int r = 1; r <= store.lastRow(); ++r) {
        for (int c = 1; c <= store.lastColumn(); ++c) {
            const ReadCell cell = store.cell(r, c);
            // The reader adds only text, so any other kind means a cell came from elsewhere.
            EXPECT_TRUE(cell.kind == ReadKind::Text || cell.kind == ReadKind::Empty) << r << "," << c;
            rows[static_cast<std::size_t>(r - 1)].emplace_back(cell.text);
        }
        while (!rows[static_cast<std::size_t>(r - 1)].empty() && rows[static_cast<std::size_t>(r - 1)].back().empty()) {
            rows[static_cast<std::size_t>(r - 1)].pop_back();
        }
    }
    return rows;
}

TEST(Csv, FieldsAsRfc4180QuotesThem) {
    const struct {
        const char* name;
        std::string text;
        Rows rows;
    } cases[] = {
        {"plain lines",
         "考号,姓名,语文\n010201001,张三,85.5\n",
         {{"考号", "姓名", "语文"}, {"010201001", "张三", "85.5"}}},
        {"CR LF and no last line break", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"old Mac CR", "a\rb\r", {{"a"}, {"b"}}},
        {"byte-order mark", "\xEF\xBB\xBF考号,x\n", {{"考号", "x"}}},
        {"quoted separators, quotes and line breaks",
         "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\n",
         {{"a,b", "say \"hi\"", "two\nlines"}}},
        {"a quote inside an unquoted field is text", "5\"6,x\n", {{"5\"6", "x"}}},
        {"empty fields keep the columns", ",,c\n\n1\n", {{"", "", "c"}, {}, {"1"}}},
        {"tabs when the first line has no comma", "考号\t姓名\n1\t2,5\n", {{"考号", "姓名"}, {"1", "2,5"}}},
        {"commas win over tabs", "a\tb,c\n", {{"a\tb", "c"}}},
        {"an open quote takes the rest", "\"open,\nend", {{"open,\nend"}}},
        {"spaces are kept", " 85 , x\n", {{" 85 ", " x"}}},
        {"leading zeros are kept", "000123,0\n", {{"000123", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readRows(c.text), c.rows);
    }
}

TEST(Csv, GbkWhenTheBytesAreNoUtf8) {
    // "考号,语文" in GBK; and UTF-8 text is never taken for GBK.
    EXPECT_EQ(readRows("\xBF\xBC\xBA\xC5,\xD3\xEF\xCE\xC4\n"), (Rows{{"考号", "语文"}}));
    // isUtf8 accepts these three-byte sequences, so the text is not decoded as GBK.
    EXPECT_EQ(readRows("\xE8\xAF\xAD\xE6\x96\x87\n"), (Rows{{"语文"}}));
    // A lone continuation byte or a truncated sequence makes the whole text GBK.
    EXPECT_EQ(readRows("\xD3\xEF,\xE8\xAF\n")[0][0], "语");
}

TEST(Csv, RefusesMoreColumnsThanASheetHolds) {
    // 16383 commas put x at column index 16383, the 16,384th and last column. One more comma moves
    // x to index 16384, where endField refuses a non-empty field. Empty fields there are dropped
    // instead.
    std::string line(16383, ',');
    detail::CellStore wide;
    EXPECT_NO_THROW(csv::readWorkbook(line + "x\n", "wide.csv", wide)) << "the last column is 16,384";
    detail::CellStore tooWide;
    try {
        csv::readWorkbook(line + ",x\n", "wide.csv", tooWide);
        FAIL() << "read";
    } catch (const common::Refusal& refusal) {
        EXPECT_EQ(refusal.what(), messages::workbookTooLarge("wide.csv", messages::kSheetTooManyColumns));
    }
}

TEST(Csv, TheExtensionDecidesUnlessTheContentIsAWorkbook) {
    // Only the last four bytes are checked, with the letters case-folded by OR-ing in 0x20. "csv"
    // and ".cs" are too short, and ".csvx" ends in the wrong four bytes.
    for (const char* name : {"a.csv", "成绩.CSV", "x.Csv"}) {
        EXPECT_TRUE(csv::hasCsvExtension(name)) << name;
    }
    for (const char* name : {"a.xls", "csv", "a.csvx", ".cs", ""}) {
        EXPECT_FALSE(csv::hasCsvExtension(name)) << name;
    }
    testing_support::TempDir dir;
    // An .xls saved under a .csv name is still read as the workbook it is.
    const std::string renamed = dir.file("renamed.csv");
    testing_support::writeFile(renamed,
                               testing_support::readFile(testing_support::fixture("workbooks/lo-biff8-normal.xls")));
    EXPECT_EQ(Worksheet::open(renamed).text(2, 1), "010201001");
    // The real GBK CSV: its first student, leading zeros kept.
    const Worksheet gbk = Worksheet::open(testing_support::fixture("workbooks/normal-gbk.csv").string());
    // text() takes a 1-based row and column; row 1 holds the headers.
    EXPECT_EQ(gbk.text(1, 1), "考号");
    EXPECT_EQ(gbk.text(2, 1), "010201001");
    EXPECT_EQ(gbk.text(2, 2), "魏玉芬");
}

} // namespace
} // namespace spreadsheet
