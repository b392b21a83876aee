/*
 * Unit tests of the text helpers, each pinning the edge cases the helpers promise. They fix which
 * bytes trimming removes, which full-width forms fold, how code-point slicing behaves past the
 * end, and which texts the strict number parsers accept or refuse. The refusal tests also fix the
 * exact exception text built from the input.
 */
#include "text.h"

#include "errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace common {
namespace {

TEST(Trimmed, RemovesBlanksAndControlCharactersButNotFullWidthSpace) {
    EXPECT_EQ(trimmed("  a1 \t\r\n"), "a1");
    // DEL (0x7F) is above 0x20 and stays, and the inner blank between x and y is kept.
    EXPECT_EQ(trimmed("\x01\x1f x y \x7f"), "x y \x7f");
    EXPECT_EQ(trimmed("\u3000"), "\u3000");
    // Trimming stops at the U+3000, so only the outer ASCII spaces go.
    EXPECT_EQ(trimmed(" \u3000语文 "), "\u3000语文");
    EXPECT_TRUE(isBlank(" \t "));
    EXPECT_TRUE(isBlank(""));
    EXPECT_FALSE(isBlank("\u3000"));
}

TEST(HalfWidth, FullWidthAsciiFormsBecomeAscii) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"０１０２０１００１", "010201001"},
        {"＋８５．５", "+85.5"},
        {"－１Ｅ３", "-1E3"},
        {"！～ＡＺａｚ", "!~AZaz"}, // U+FF01 and U+FF5E, the ends of the range
        {"８５分", "85分"},
        {"\u3000９\uFF00\uFF5F", "\u30009\uFF00\uFF5F"}, // U+FF00 and U+FF5F lie outside
        {"\xEF\xBC", "\xEF\xBC"},                        // a truncated sequence stays as it is
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Streaming the input into the failure message names the case that broke.
        EXPECT_EQ(halfWidth(c.text), c.expected) << c.text;
    }
}

TEST(TrimmedOfAllSpaces, LeavesOutIdeographicAndNoBreakSpacesAtTheEnds) {
    EXPECT_EQ(trimmedOfAllSpaces("\u3000 \u00A085\u3000\t\u00A0"), "85");
    // Spaces inside the text are never touched, only those at either end.
    EXPECT_EQ(trimmedOfAllSpaces("8\u30005"), "8\u30005");
    EXPECT_EQ(trimmedOfAllSpaces("\u3000\u3000"), "");
    EXPECT_EQ(trimmedView("\u300085"), "\u300085") << "plain trimming keeps them";
}

TEST(Characters, CountsCodePointsAndIsEmptyBeyondTheEnd) {
    EXPECT_EQ(characters("010203001", 1, 2), "01");
    EXPECT_EQ(characters("010203001", 3, 2), "02");
    EXPECT_EQ(characters("010203001", 5, 2), "03");
    // The fifth character lies beyond a four-character text, so the result is empty; with five
    // characters, only the fifth is returned.
    EXPECT_EQ(characters("0102", 5, 2), "");
    EXPECT_EQ(characters("01020", 5, 2), "0");
    // Each of these characters takes three bytes in UTF-8, so character positions and byte offsets
    // differ threefold.
    EXPECT_EQ(characters("一中初一甲班", 3, 2), "初一");
    EXPECT_EQ(characters("一中初一甲班", 5, 2), "甲班");
    EXPECT_EQ(characters("a一b", 2, 1), "一");
    EXPECT_EQ(characters("", 1, 2), "");
}

TEST(CaseInsensitive, FoldsAsciiLettersOnly) {
    EXPECT_TRUE(equalsIgnoringCase("a1", "A1"));
    // Bytes that are not ASCII are compared unchanged.
    EXPECT_TRUE(equalsIgnoringCase("语文", "语文"));
    EXPECT_FALSE(equalsIgnoringCase("a1", "a2"));
    EXPECT_FALSE(equalsIgnoringCase("a", "a "));
    EXPECT_EQ(asciiLower("AbC一"), "abc一");
}

TEST(Int32, AcceptsSignAndDigitsWithinRange) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // The range is asymmetric: -2147483648 converts but 2147483648 does not. A full-width digit
    // and any blank are refused.
    const Case cases[] = {
        {"0", 0},
        {"60", 60},
        {"007", 7},
        {"+5", 5},
        {"-5", -5},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1a", std::nullopt},
        {" 1", std::nullopt},
        {"1.0", std::nullopt},
        {"５", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseInt32(c.text), c.value);
    }
}

TEST(Int32, ConversionFailureCarriesTheText) {
    try {
        toInt32("12x");
        // Reached only if toInt32 returns instead of throwing.
        FAIL() << "no exception";
    } catch (const Refusal& e) {
        EXPECT_STREQ(e.what(), "'12x' 不是一个有效的整形值");
    }
}

TEST(Decimal, AcceptsTheNumberGrammarOnly) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Forms that from_chars would accept on its own, such as inf, nan and hex, are listed as
    // refused, and 1e999 is refused for overflowing a double.
    const Case cases[] = {
        {"0", 0.0},
        {"150", 150.0},
        {"85.5", 85.5},
        {"-1", -1.0},
        {"+2.25", 2.25},
        {"1e2", 100.0},
        {"1.5E-1", 0.15},
        {"7.", 7.0},
        {".5", 0.5},
        {"", std::nullopt},
        {".", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"abc", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
        {"１", std::nullopt},
        {"1 ", std::nullopt},
        {"++1", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDecimal(c.text), c.value);
    }
}

TEST(Decimal, ConversionFailureCarriesTheText) {
    try {
        toDouble("");
        FAIL() << "no exception";
    } catch (const Refusal& e) {
        // Even the empty text is quoted in the message.
        EXPECT_STREQ(e.what(), "'' is 不是一个有效的浮点值");
    }
}

} // namespace
} // namespace common
