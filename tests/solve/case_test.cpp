/*
 * Runs the same heat exchanger requests through several entry points and holds the results against
 * each other. RunCase writes the values into boxes through a BoxFormat and computes from what the
 * boxes hold, RunCaseInNumbers takes the numbers directly, and CaseRows carries one state through
 * a series of requests. Request fills in the parts a test does not vary. Most checks ask for exact
 * equality, so any digit lost on the way through a text shows up as a failure.
 */
#include "solve/case.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace kestrine {
namespace {

// Values run Hot 1, Hot 2, Cold 1, Cold 2, LMTD, and known has a bit for each in that order from
// the lowest. Mask 15 therefore leaves the LMTD to be found, and mask 30 (2 + 4 + 8 + 16) leaves
// Hot 1.
CaseRequest Request(std::array<double, 5> values, KnownMask known = AllTemperaturesKnown,
                    FlowArrangement flow = FlowArrangement::faCounterFlow, int shells = 1,
                    SizingInput sizing = {}, double ftMin = kDefaultFtMin) {
    return {values, known, flow, shells, sizing, ftMin};
}

// One case, two ways in: boxes of the tool's format and number slots.
// Where the values are what the boxes show, both give the same numbers.
TEST(Case, BoxesAndNumbersAgree) {
    const struct {
        const char* name;
        CaseRequest request;
    } rows[] = {
        {"forward counter-flow, sized",
         {{35, 12, 5, 11, 0},
          15,
          FlowArrangement::faCounterFlow,
          1,
          {1000.0, std::nullopt, 50.0},
          kDefaultFtMin}},
        {"cross-flow, two shells, a floor of 0.8",
         {{150, 90, 30, 92, 0}, 15, FlowArrangement::faCrossFlow, 2, {}, 0.8}},
        {"a temperature cross",
         {{100, 40, 30, 80, 0}, 15, FlowArrangement::faCrossFlow, 1, {}, kDefaultFtMin}},
        {"Hot 1 solved in counter-flow",
         {{0, 12, 5, 11, 13.8}, 30, FlowArrangement::faParallelFlow, 1, {}, kDefaultFtMin}},
    };
    BoxFormat format;
    // Seventeen significant digits bring a double back unchanged from its text. With fewer, the
    // box path would compute from rounded temperatures and the exact comparisons below would fail.
    format.FormatStr = "%0.17g";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CaseResult boxes = RunCase(row.request, format);
        const CaseResult numbers = RunCaseInNumbers(row.request);
        ASSERT_FALSE(boxes.unshown);
        EXPECT_EQ(boxes.outcome, numbers.outcome);
        EXPECT_EQ(boxes.flow, numbers.flow);
        EXPECT_EQ(boxes.caption, numbers.caption);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(boxes.values[i], numbers.values[i]) << i;
        EXPECT_EQ(boxes.details.reason, numbers.details.reason);
        EXPECT_EQ(boxes.details.ft, numbers.details.ft);
        EXPECT_EQ(boxes.details.ntu, numbers.details.ntu);
        EXPECT_EQ(boxes.details.shellsMin, numbers.details.shellsMin);
        EXPECT_EQ(boxes.sizing.ua, numbers.sizing.ua);
        EXPECT_EQ(boxes.sized, numbers.sized);
        // The texts the tool prints come from the boxes; the module has none.
        EXPECT_FALSE(boxes.boxes[0].empty());
        EXPECT_TRUE(numbers.boxes[0].empty());
    }
}

TEST(Case, SizesFromTheLmtdInFullPrecision) {
    // The box shows 13.8; 1000 / (17 / ln(24/7)) is 72.4790400760372 (mpmath).
    const CaseResult r = RunCase({{35, 12, 5, 11, 0},
                                  15,
                                  FlowArrangement::faCounterFlow,
                                  1,
                                  {1000.0, std::nullopt, std::nullopt},
                                  kDefaultFtMin},
                                 BoxFormat{});
    // The ends are 35 - 11 = 24 and 12 - 5 = 7, so the LMTD is about 13.797. Sizing from the
    // displayed 13.8 would give 72.4638, far outside the bound of 1e-12.
    EXPECT_EQ(r.boxes[4], "13.8");
    ASSERT_TRUE(r.sizing.ua);
    EXPECT_NEAR(*r.sizing.ua, 72.4790400760372, 1e-12);
}

TEST(Case, AValueTheBoxCannotHoldRunsNoPass) {
    BoxFormat format;
    format.FormatStr = "%d";
    const CaseResult r = RunCase(Request({1e30, 12, 5, 11, 0}), format);
    // The index counts the values from 0, so this names Hot 1, whose 1e30 does not fit an integer
    // format.
    EXPECT_EQ(r.unshown, std::optional<std::size_t>(0));
    EXPECT_EQ(r.outcome, PassOutcome::poBadData);
    EXPECT_FALSE(r.shown);
}

// Batch's rows on one state give what a new state gives each.
TEST(Case, RowsOnOneStateAsCasesOnNewOnes) {
    // Neighbouring requests differ in arrangement, shells, floor, target or sizing, so a setting
    // left over from the row before would change a result.
    const CaseRequest requests[] = {
        Request({35, 12, 5, 11, 0}),
        Request({80, 50, 20, 40, 0}, 15, FlowArrangement::faCrossFlow, 3, {}, 0.9),
        Request({0, 12, 5, 11, 13.8}, 30),
        Request({35, 12, 5, 11, 0}, 15, FlowArrangement::faCounterFlow, 1,
                {std::nullopt, 100.0, 2.0}),
    };
    CaseRows rows({35, 12, 5, 11, 0}, BoxFormat{});
    for (const CaseRequest& request : requests) {
        const CaseResult alone = RunCase(request, BoxFormat{});
        ASSERT_FALSE(rows.Run(request));
        const PassView view = rows.View(alone.sized, true);
        const PassView want = alone.View();
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(view.boxes[i], want.boxes[i]);
        EXPECT_EQ(view.outcome, want.outcome);
        EXPECT_EQ(view.caption, want.caption);
        EXPECT_EQ(view.details->reason, want.details->reason);
        EXPECT_EQ(view.details->ntu, want.details->ntu);
        if (alone.sized) {
            // The last request gives a UA of 100, so its duty is derived: 100 times about 13.797.
            EXPECT_EQ(view.sizing->duty, want.sizing->duty);
        }
    }
}

}  // namespace
}  // namespace kestrine
