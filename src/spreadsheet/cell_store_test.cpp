/*
 * Tests CellStore and zeroPaddedText. A CellStore takes cells with zero-based rows and columns, in
 * any order, through add, addText and addSharedText. After finish it answers one-based reads
 * through cell, readRow and readNumbers. The tests check that the last add to a cell wins and that
 * empty texts make no cell. They also check that the store copies added texts and that lastRow and
 * lastColumn give the highest one-based row and column used. Every read outside those bounds gives
 * Empty.
 */
#include "cell_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace spreadsheet::detail {
namespace {

// Trace of the reads: add(4, 2) is read as cell(5, 3), so row and column each gain one.
TEST(CellStore, CellsAddedInAnyOrderAreFoundAndTheLastOfACellCounts) {
    CellStore store;
    store.add(4, 2, ReadKind::Number, 1);
    store.addText(0, 0, "考号");
    store.add(4, 0, ReadKind::Number, 2);
    store.add(4, 2, ReadKind::Number, 3); // replaces the first
    store.addText(4, 1, "");              // no cell
    store.add(1, 5, ReadKind::Boolean, 1);
    store.add(1, 6, ReadKind::Error, 0x07);
    store.finish();
    // lastRow 5 is the highest zero-based row, 4, plus one; lastColumn 7 comes from column 6 of
    // row 1, not from the row with the most cells.
    EXPECT_EQ(store.lastRow(), 5);
    EXPECT_EQ(store.lastColumn(), 7);
    EXPECT_EQ(store.cell(1, 1).text, "考号");
    EXPECT_EQ(store.cell(5, 1).number, 2);
    EXPECT_EQ(store.cell(5, 2).kind, ReadKind::Empty);
    EXPECT_EQ(store.cell(5, 3).number, 3);
    EXPECT_EQ(store.cell(2, 6).kind, ReadKind::Boolean);
    EXPECT_EQ(store.cell(2, 6).text, "TRUE");
    EXPECT_EQ(store.cell(2, 7).kind, ReadKind::Error);
    EXPECT_EQ(store.cell(2, 7).text, "#DIV/0!");
    // Zero indexes, the cell-less row 3, the row past lastRow and the column past lastColumn must
    // all read as Empty rather than throw.
    for (auto [row, column] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{3, 1}, std::pair{6, 1}, std::pair{1, 8}}) {
        EXPECT_EQ(store.cell(row, column).kind, ReadKind::Empty) << row << "," << column;
    }
}

// 1048575 and 16383 are the largest zero-based row and column used; row 70000 is beyond what 16
// bits can hold.
TEST(CellStore, HoldsTheRowsAndColumnsOfAnyFormat) {
    CellStore store;
    store.add(1048575, 16383, ReadKind::Number, 9);
    store.add(70000, 300, ReadKind::Number, 8);
    // Column 299 is added after column 300 of the same row, so order within a row must not matter.
    store.add(70000, 299, ReadKind::Number, 7);
    store.finish();
    EXPECT_EQ(store.lastRow(), 1048576);
    EXPECT_EQ(store.lastColumn(), 16384);
    EXPECT_EQ(store.cell(1048576, 16384).number, 9);
    EXPECT_EQ(store.cell(70001, 301).number, 8);
    EXPECT_EQ(store.cell(70001, 300).number, 7);
    EXPECT_EQ(store.cell(70001, 45).kind, ReadKind::Empty) << "a column that holds another row's cell elsewhere";
}

TEST(CellStore, SharedTexts) {
    CellStore store;
    // addSharedText takes an index into this list: index 2 gives "数学" at cell(1, 1).
    store.setSharedTexts({"语文", "", "数学"});
    EXPECT_EQ(store.sharedTextCount(), 3u);
    store.addSharedText(0, 0, 2);
    store.addSharedText(0, 1, 1); // an empty text makes no cell
    store.addSharedText(1, 0, 0);
    store.addText(1, 1, "own");
    // Once cells are in, replacing the shared texts is refused with std::logic_error.
    EXPECT_THROW(store.setSharedTexts({"late"}), std::logic_error);
    store.finish();
    EXPECT_EQ(store.cell(1, 1).text, "数学");
    EXPECT_EQ(store.cell(1, 2).kind, ReadKind::Empty);
    EXPECT_EQ(store.cell(2, 1).text, "语文");
    EXPECT_EQ(store.cell(2, 2).text, "own");
    // lastColumn 2 comes from "own" in row 1; the empty shared text in row 0 makes no cell and so
    // counts for nothing.
    EXPECT_EQ(store.lastColumn(), 2);
}

// A text added is the store's own: the caller's string may change or go at once. Texts of every
// length, from one byte to several times the store's blocks of texts, many of them, in order and
// not, beside shared texts, are read back as added.
TEST(CellStore, KeepsACopyOfEveryTextAdded) {
    // The lengths sit just below, at and just above 16 and 262144, and 1 << 20 is four times
    // 262144, so texts fall on and across block sizes.
    const std::size_t lengths[] = {1, 15, 16, 300, 100000, 262139, 262140, 262144, 262145, 1 << 20, 3};
    struct Way {
        const char* name;
        bool reversed;
    };
    for (const Way way : {Way{"InOrder", false}, Way{"Reversed", true}}) {
        SCOPED_TRACE(way.name);
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < std::size(lengths); ++i) {
            // Each text has its own fill letter and marked ends, so a shift or cut shows; for i =
            // 2 and length 16 the text is 'A', fourteen 'c's, then '2'.
            std::string text(lengths[i], static_cast<char>('a' + i));
            text.front() = 'A';
            text.back() = static_cast<char>('0' + i);
            texts.push_back(std::move(text));
        }
        for (int i = 0; i < 3000; ++i) {
            texts.push_back("学生" + std::to_string(i)); // many short texts across blocks
        }
        CellStore store;
        store.setSharedTexts({"语文"});
        std::string buffer; // one string reused for every text, as the readers do
        for (std::size_t k = 0; k < texts.size(); ++k) {
            // Reversed adds the last row first, so texts reach the store in falling row order.
            const std::size_t i = way.reversed ? texts.size() - 1 - k : k;
            buffer = texts[i];
            store.addText(static_cast<std::uint32_t>(i), 0, buffer);
            // A shared text in column 1 of every row interleaves with the owned texts of column 0.
            store.addSharedText(static_cast<std::uint32_t>(i), 1, 0);
            // Overwriting the buffer right after each add proves the store kept its own copy.
            buffer.assign(buffer.size(), '#');
        }
        store.finish();
        // Rows 0 to n-1 are used, so lastRow is the text count: 11 plus 3000.
        ASSERT_EQ(store.lastRow(), static_cast<int>(texts.size()));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            ASSERT_EQ(store.cell(row, 1).kind, ReadKind::Text) << row;
            ASSERT_EQ(store.cell(row, 1).text, texts[i]) << row;
            ReadCell both[2];
            // readRow fills the span with columns 1 and 2 of the row; both[1] must be the shared
            // text.
            store.readRow(row, 1, both);
            ASSERT_EQ(both[0].text, texts[i]) << row;
            ASSERT_EQ(both[1].text, "语文") << row;
        }
    }
}

// Every way of adding the same cells, in order, out of order, with reservations and with cells
// replaced, gives the same lookups; and readRow and readNumbers give, for any row, first column and
// length, what cell gives for each of those columns.
TEST(CellStore, ReadRowGivesWhatCellGivesHoweverTheCellsCame) {
    struct Added {
        std::uint32_t row;
        std::uint16_t column;
        ReadKind kind;
        double value;
        const char* text;
    };
    // Rows 0 (full from column 0), 1 (empty), 2 (gaps), 4 (one cell far right), 5 (every kind).
    const std::vector<Added> cells{
        {0, 0, ReadKind::Text, 0, "考号"}, {0, 1, ReadKind::Text, 0, "姓名"}, {0, 2, ReadKind::Number, 85.5, ""},
        {0, 3, ReadKind::Number, 90, ""},  {2, 1, ReadKind::Number, 7, ""},   {2, 4, ReadKind::Text, 0, "x"},
        {2, 6, ReadKind::Number, -1, ""},  {4, 9, ReadKind::Number, 3, ""},   {5, 0, ReadKind::Boolean, 1, ""},
        {5, 1, ReadKind::Error, 0x2A, ""}, {5, 2, ReadKind::Text, 0, "y"},    {5, 3, ReadKind::Number, 0, ""},
    };
    // Text cells go through addText, where value is ignored; every other kind goes through add,
    // where text is ignored.
    auto addTo = [](CellStore& store, const Added& cell) {
        if (cell.kind == ReadKind::Text) {
            store.addText(cell.row, cell.column, cell.text);
        } else {
            store.add(cell.row, cell.column, cell.kind, cell.value);
        }
    };
    struct Way {
        const char* name;
        std::function<void(CellStore&)> add;
    };
    const Way ways[] = {
        {"InOrder",
         [&](CellStore& store) {
             for (const Added& cell : cells) {
                 addTo(store, cell);
             }
         }},
        {"Reversed",
         [&](CellStore& store) {
             for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) {
                 addTo(store, *cell);
             }
         }},
        {"ReservedFewer",
         [&](CellStore& store) {
             // The reservation is smaller than the 6 rows and 10 columns used, so the store must
             // grow past it.
             store.reserve(3, 1);
             for (const Added& cell : cells) {
                 addTo(store, cell);
             }
         }},
        {"ReservedMany",
         [&](CellStore& store) {
             // An oversized reservation must not change lastRow or lastColumn.
             store.reserve(1000, 1000);
             for (const Added& cell : cells) {
                 addTo(store, cell);
             }
         }},
        {"ReplacedInOrder",
         [&](CellStore& store) {
             for (const Added& cell : cells) {
                 // A Number placeholder comes first, then the real cell, so the later add must
                 // replace it.
                 store.add(cell.row, cell.column, ReadKind::Number, 12345);
                 addTo(store, cell);
             }
         }},
        {"ReplacedLater",
         [&](CellStore& store) {
             for (const Added& cell : cells) {
                 // Every cell starts as the text "old", so the replaced kinds include text turned
                 // into number, Boolean and Error.
                 store.addText(cell.row, cell.column, "old");
             }
             for (const Added& cell : cells) {
                 addTo(store, cell);
             }
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        CellStore store;
        way.add(store);
        store.finish();
        // lastRow 6 comes from row 5; lastColumn 10 comes from the one cell of row 4, at column 9.
        ASSERT_EQ(store.lastRow(), 6);
        ASSERT_EQ(store.lastColumn(), 10);
        for (const Added& cell : cells) {
            const ReadCell read = store.cell(static_cast<int>(cell.row) + 1, cell.column + 1);
            EXPECT_EQ(read.kind, cell.kind) << cell.row << "," << cell.column;
            if (cell.kind == ReadKind::Text) {
                EXPECT_EQ(read.text, cell.text);
            } else {
                EXPECT_EQ(read.number, cell.value);
            }
        }
        // The rows and columns run from -1 to one past the last, so readRow is compared with cell
        // on invalid and out-of-range indexes too.
        for (int row = -1; row <= store.lastRow() + 1; ++row) {
            for (int first = -1; first <= store.lastColumn() + 1; ++first) {
                for (std::size_t length = 0; length <= 12; ++length) {
                    // Stale Text values fill every slot, so readRow must overwrite each one,
                    // including those of empty cells.
                    std::vector<ReadCell> got(length, ReadCell{ReadKind::Text, 99, "stale"});
                    store.readRow(row, first, got);
                    bool allNumbers = true;
                    for (std::size_t i = 0; i < length; ++i) {
                        const ReadCell want = store.cell(row, first + static_cast<int>(i));
                        ASSERT_EQ(got[i].kind, want.kind) << row << "," << first << "+" << i;
                        ASSERT_EQ(got[i].number, want.number) << row << "," << first << "+" << i;
                        ASSERT_EQ(got[i].text, want.text) << row << "," << first << "+" << i;
                        // With length 0 allNumbers stays true, so readNumbers must answer true for
                        // an empty span. Row 1 from column 3 with length 2 gives 85.5 and 90 and
                        // true; any span reaching an empty cell gives false.
                        allNumbers = allNumbers && want.kind == ReadKind::Number;
                    }
                    // readNumbers answers for rows of numbers only, with the numbers cell gives.
                    std::vector<double> numbers(length, -99);
                    ASSERT_EQ(store.readNumbers(row, first, numbers), allNumbers)
                        << row << "," << first << "+" << length;
                    // The numbers are compared only when readNumbers reported a row of numbers.
                    for (std::size_t i = 0; allNumbers && i < length; ++i) {
                        ASSERT_EQ(numbers[i], got[i].number) << row << "," << first << "+" << i;
                    }
                }
            }
        }
    }
}

// zeroPaddedText pads a whole number with leading zeros up to the count of zeros in the format's
// first section, escaped and quoted zeros included; 10201001 with nine zeros gives "010201001". It
// gives nullopt for a value with a fraction, a negative or NaN value, one of 1e15 or more, a
// single zero, or other format characters.
TEST(ZeroPaddedText, ShowsWholeNumbersWithTheFormatsLeadingZeros) {
    const struct {
        double value;
        const char* format;
        std::optional<std::string> shown;
    } cases[] = {
        {10201001, "000000000", "010201001"},
        {10201001, "00000", "10201001"}, // a longer number shows all its digits
        {7, "00", "07"},
        {0, "0000", "0000"},
        {12, "00;[Red]-00", "12"},  // the first section counts
        {12, "\\0\\0\\0", "012"},   // escaped zeros
        {12, "\"0\"\"0\"0", "012"}, // quoted zeros
        {999999999999999, "000", "999999999999999"},
        {7, "0", std::nullopt}, // a single zero pads nothing
        {7, "General", std::nullopt},
        {7, "0.00", std::nullopt},
        {7, "000-000", std::nullopt},
        {7, "#000", std::nullopt},
        {7.5, "000", std::nullopt}, // not a whole number
        {-7, "000", std::nullopt},
        {1e15, "000", std::nullopt}, // beyond 15 digits
        {std::numeric_limits<double>::quiet_NaN(), "000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
        EXPECT_EQ(zeroPaddedText(c.value, c.format), c.shown);
    }
}

// Finishing with no cells gives zero bounds, and the name set before finish is kept.
TEST(CellStore, AnEmptyStore) {
    CellStore store;
    store.setName("Sheet1");
    store.finish();
    EXPECT_EQ(store.lastRow(), 0);
    EXPECT_EQ(store.lastColumn(), 0);
    EXPECT_EQ(store.cell(1, 1).kind, ReadKind::Empty);
    EXPECT_EQ(store.name(), "Sheet1");
}

} // namespace
} // namespace spreadsheet::detail
