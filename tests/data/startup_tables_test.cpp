/*
 * Checks the fraction table and the search over it against fixed numbers: the values rise, sampled
 * values match the texts at the same index, and HuntFraction turns a guess and a value into a
 * position. The later tests build on the first, since the indices 103 and 119 pinned there come
 * back as expected positions. The tests share only constant tables, so they can run in any order.
 */
#include "data/startup_tables.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrine {
namespace {

TEST(FractionTable, ValuesRiseStrictlyFromTheFirstToTheLast) {
    EXPECT_EQ(FractionValues.front(), 0.075);
    EXPECT_EQ(FractionValues.back(), 40.0);
    // Starts at 1 because each entry is compared with the one before it. An equal pair fails too,
    // since a repeated value would give one number two positions.
    for (std::size_t i = 1; i < FractionValues.size(); ++i)
        EXPECT_LT(FractionValues[i - 1], FractionValues[i]) << "entry " << i;
    EXPECT_EQ(FractionValues[103], 0.5);
    EXPECT_EQ(FractionValues[119], 1.0);
}

// Nearest doubles worked out by hand; for the mixed numbers one rounding of the whole fraction
// differs from adding a rounded fraction (1 + 2/3 gives 1.6666666666666665).
TEST(FractionTable, EachValueIsTheDoubleNearestItsFraction) {
    struct Row {
        const char* name;
        int index;
        const char* text;
        double value;
    };
    const Row rows[] = {
        {"first", 0, "3/40", 0.075},
        {"a third", 87, "1/3", 0.3333333333333333},
        {"thirty-ninths", 11, "4/39", 0.10256410256410256},
        {"one and a seventh", 120, "1-1/7", 1.1428571428571428},
        {"one and a third", 123, "1-1/3", 1.3333333333333333},
        {"one and two thirds is the double nearest 5/3", 126, "1-2/3", 1.6666666666666667},
        {"two and two thirds is the double nearest 8/3", 129, "2-2/3", 2.6666666666666665},
        {"a whole number", 138, "16", 16.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FractionTexts[row.index], row.text);
        EXPECT_EQ(FractionValues[row.index], row.value);
    }
}

TEST(FractionTable, HuntFindsThePositionFromAnyGuess) {
    struct Row {
        const char* name;
        std::int32_t guess;
        double x;
        std::int32_t expected;
    };
    // A value between two entries gives the lower position: 0.21 lies above 5/24 (0.2083) and
    // below 4/19 (0.2105), so 58. Above the table the answer depends on the guess: 141 from the
    // last entry, 140 from inside.
    const Row rows[] = {
        {"a half at its own position", 103, 0.5, 103},
        {"one at its own position", 119, 1.0, 119},
        {"a half hunted upward from the start", 0, 0.5, 103},
        {"a half hunted downward from the end", 141, 0.5, 103},
        {"an exact entry, 3/10", 50, 0.3, 82},
        {"between 5/24 and 4/19", 60, 0.21, 58},
        {"a fifth, downward", 60, 0.2, 55},
        {"below the table", 50, 0.01, 0},
        {"at the first value", 5, 0.075, 0},
        {"guess below the table searches it all", -5, 2.0, 127},
        {"guess above the table searches it all", 200, 2.0, 127},
        {"above the table from the last entry", 141, 50.0, 141},
        {"above the table from inside it", 130, 50.0, 140},
        {"not a number gives the guess back", 50, std::numeric_limits<double>::quiet_NaN(), 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HuntFraction(row.guess, row.x), row.expected);
    }
}

TEST(FractionTable, StartUpKeepsThePositionsOfAHalfAndOne) {
    // Read straight after default construction, so the constructor alone must have set both
    // positions.
    const FractionPositions positions;
    EXPECT_EQ(positions.HalfIndex(), 103);
    EXPECT_EQ(positions.UnitIndex(), 119);
}

}  // namespace
}  // namespace kestrine
