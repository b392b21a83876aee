/*
 * Checks Fixed4's weighting: the exact binary product is rounded once to four places, halves to
 * even; weighted with tenths matches weightedPercent with ten times as many percent; percentages
 * outside 0 to 100 throw; and sums compare exactly in ten-thousandths.
 */
#include "decimal.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace common {
namespace {

TEST(Fixed4, ProductOfTheExactBinaryValueRoundedHalfToEven) {
    struct Case {
        const char* name;
        double figure;
        int tenths;
        std::int64_t units;
    };
    // Traced: 80.0625 × 0.5 is 400312.5 units, and the half goes to the even neighbour, 400312.
    // 80.1875 × 0.5 is 400937.5, which goes up to 400938. 1e-300 shifts right so far that the
    // units stay 0.
    const Case cases[] = {
        {"80.0625 x 0.5 = 40.03125, half to even", 80.0625, 5, 400312},
        {"80.1875 x 0.5 = 40.09375, half to even upward", 80.1875, 5, 400938},
        {"100 x 7 / 15 x 0.3 = 13.99999...", 100.0 * 7 / 15, 3, 140000},
        {"80.25 x 0.5", 80.25, 5, 401250},
        {"90 x 0.3", 90.0, 3, 270000},
        {"35 x 0.2", 35.0, 2, 70000},
        {"91 x 0.3 (27.3)", 91.0, 3, 273000},
        {"33 x 0.2 (6.6)", 33.0, 2, 66000},
        {"0.00005 x 1: the binary value lies above the half", 0.00005, 10, 1},
        {"0.00015 x 1: the binary value lies below the half", 0.00015, 10, 1},
        {"zero", 0.0, 5, 0},
        {"negative", -80.0625, 5, -400312},
        {"tiny", 1e-300, 5, 0},
        {"150 x 0.5", 150.0, 5, 750000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Fixed4::weighted(c.figure, c.tenths).units(), c.units);
    }
}

TEST(Fixed4, PercentWeightsRoundTheExactProductOnce) {
    struct Case {
        const char* name;
        double figure;
        int percent;
        std::int64_t units;
    };
    // 100 × 7 / 15 × 0.4 is 186666.6... units, which rounds to 186667. 80.03125 × 0.35 is
    // 280109.375, which rounds down to 280109.
    const Case cases[] = {
        {"85.25 x 0.4 = 34.1", 85.25, 40, 341000},
        {"100 x 7 / 15 x 0.4 = 18.6666...", 100.0 * 7 / 15, 40, 186667},
        {"80.03125 x 0.35 = 28.0109375, rounded down", 80.03125, 35, 280109},
        {"0.0005 x 0.25: 0.000125, the binary value a little above", 0.0005, 25, 1},
        {"150 x 1", 150.0, 100, 1500000},
        {"any x 0", 92.5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Fixed4::weightedPercent(c.figure, c.percent).units(), c.units);
    }
    // Tenths are the percentages of ten times as many: the same product, the same rounding.
    for (double figure : {80.0625, 80.1875, 100.0 * 7 / 15, 46.666666666666664, 0.00005, 150.0, -3.14159}) {
        for (int tenths = 0; tenths <= 10; ++tenths) {
            EXPECT_EQ(Fixed4::weightedPercent(figure, tenths * 10), Fixed4::weighted(figure, tenths))
                << figure << " x " << tenths;
        }
    }
    // 101 and -1 fall just outside the 0 to 100 range.
    EXPECT_THROW(Fixed4::weightedPercent(1.0, 101), std::overflow_error);
    EXPECT_THROW(Fixed4::weightedPercent(1.0, -1), std::overflow_error);
}

TEST(Fixed4, SumsAndComparesExactly) {
    // 401250 + 270000 + 70000 is 741250 units, which is 74.125 exactly.
    const Fixed4 a = Fixed4::weighted(80.25, 5) + Fixed4::weighted(90.0, 3) + Fixed4::weighted(35.0, 2);
    EXPECT_EQ(a.units(), 741250);
    EXPECT_EQ(a.toDouble(), 74.125);
    // 402500 + 273000 + 66000 is 741500 units, 250 above a, so a < b holds exactly.
    const Fixed4 b = Fixed4::weighted(80.5, 5) + Fixed4::weighted(91.0, 3) + Fixed4::weighted(33.0, 2);
    EXPECT_EQ(b.units(), 741500);
    EXPECT_LT(a, b);
    EXPECT_EQ(Fixed4::fromUnits(741500), b);
}

} // namespace
} // namespace common
