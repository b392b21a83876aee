#include "cell_store.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace spreadsheet::detail {
namespace {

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
    for (auto [row, column] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{3, 1}, std::pair{6, 1}, std::pair{1, 8}}) {
        EXPECT_EQ(store.cell(row, column).kind, ReadKind::Empty) << row << "," << column;
    }
}

TEST(CellStore, HoldsTheRowsAndColumnsOfAnyFormat) {
    CellStore store;
    store.add(1048575, 16383, ReadKind::Number, 9);
    store.add(70000, 300, ReadKind::Number, 8);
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
    store.setSharedTexts({"语文", "", "数学"});
    EXPECT_EQ(store.sharedTextCount(), 3u);
    store.addSharedText(0, 0, 2);
    store.addSharedText(0, 1, 1); // an empty text makes no cell
    store.addSharedText(1, 0, 0);
    store.addText(1, 1, "own");
    EXPECT_THROW(store.setSharedTexts({"late"}), std::logic_error);
    store.finish();
    EXPECT_EQ(store.cell(1, 1).text, "数学");
    EXPECT_EQ(store.cell(1, 2).kind, ReadKind::Empty);
    EXPECT_EQ(store.cell(2, 1).text, "语文");
    EXPECT_EQ(store.cell(2, 2).text, "own");
    EXPECT_EQ(store.lastColumn(), 2);
}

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
