/*
 * Checks the step from an LMTD to the size of an exchanger and on to its fouled condition.
 * SizeExchanger takes a duty or a UA, optionally with U, and fills in the rest when the pass
 * solved; SizingStatusText adds to the status line why something is missing. FoulExchanger then
 * works on that Sizing with the fouling resistances and an actual area. CheckSizingInput and
 * CheckFoulingInput judge the input separately and return an empty text when it can be used.
 */
#include "solve/sizing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace kestrine {
namespace {

using enum PassOutcome;
constexpr std::optional<double> kNone;

// References: exact rational arithmetic (python fractions) on the double nearest 13.8.
TEST(Sizing, DutyOrUaWithTheLmtdOfASolvedPass) {
    const struct {
        const char* name;
        // Members run duty, UA, U. With the LMTD at 13.8, a duty of 1000 gives a UA of 1000 / 13.8
        // = 72.46, and a U of 50 then gives an area of 72.46 / 50 = 1.449. In the other direction
        // a UA of 72.5 gives a duty of 72.5 * 13.8 = 1000.5; the digits after it in the table come
        // from the double nearest 13.8 not being exactly 13.8.
        SizingInput in;
        std::optional<double> duty, ua, u, area;
    } rows[] = {
        {"duty gives UA", {1000.0, kNone, kNone}, 1000.0, 72.463768115942025254, kNone, kNone},
        {"duty and U give the area too",
         {1000.0, kNone, 50.0},
         1000.0,
         72.463768115942025254,
         50.0,
         1.4492753623188405051},
        {"UA gives the duty", {kNone, 72.5, kNone}, 1000.5000000000000515, 72.5, kNone, kNone},
        {"UA and U give the area", {kNone, 72.5, 50.0}, 1000.5000000000000515, 72.5, 50.0, 1.45},
        {"no duty: UA 0", {0.0, kNone, 50.0}, 0.0, 0.0, 50.0, 0.0},
        {"nothing asked", {}, kNone, kNone, kNone, kNone},
    };
    const auto expectNear = [](std::optional<double> got, std::optional<double> want) {
        ASSERT_EQ(got.has_value(), want.has_value());
        if (want) {
            // The bound is about two rounding steps of a double near 1000 and 2e-16 at 0. It uses
            // the expected value without fabs, which works because no row here expects a negative
            // one.
            EXPECT_NEAR(*got, *want, 2e-16 * (1 + *want));
        }
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        const Sizing s = SizeExchanger(c.in, poSolved, 13.8);
        expectNear(s.duty, c.duty);
        expectNear(s.ua, c.ua);
        expectNear(s.u, c.u);
        expectNear(s.area, c.area);
        EXPECT_EQ(s.why, "");
        // A sizing without a remark leaves the status text as it was, also when nothing was asked.
        EXPECT_EQ(SizingStatusText(poSolved, s), "Solved...");
    }
}

TEST(Sizing, EmptyWhereNothingCanBeComputed) {
    // Results are dropped together. In the last overflow row the duty, 1e300 * 13.8, would fit in
    // a double, but the area, 1e300 / 1e-10 = 1e310, would not, and neither is reported. The
    // remark lists just what would have been derived: a given duty is not named as missing, and
    // the area is named only when U was given.
    const struct {
        const char* name;
        SizingInput in;
        PassOutcome outcome;
        double lmtd;
        // Outcomes other than solved keep their plain status text, with no remark in brackets.
        const char* status;
    } rows[] = {
        {"LMTD 0, duty",
         {1000.0, kNone, kNone},
         poSolved,
         0.0,
         "Solved... (UA not computed: the LMTD is 0)"},
        {"LMTD 0, duty and U",
         {1000.0, kNone, 50.0},
         poSolved,
         0.0,
         "Solved... (UA and area not computed: the LMTD is 0)"},
        {"LMTD 0, UA",
         {kNone, 72.5, kNone},
         poSolved,
         0.0,
         "Solved... (duty not computed: the LMTD is 0)"},
        {"UA overflows",
         {1e308, kNone, kNone},
         poSolved,
         0.1,
         "Solved... (UA not computed: too large to compute with)"},
        {"duty overflows",
         {kNone, 1e308, kNone},
         poSolved,
         13.8,
         "Solved... (duty not computed: too large to compute with)"},
        {"area overflows",
         {kNone, 1e300, 1e-10},
         poSolved,
         13.8,
         "Solved... (duty and area not computed: too large to compute with)"},
        // The status already says why.
        {"impossible", {1000.0, kNone, 50.0}, poImpossible, 13.8, "Impossible..."},
        {"bad data", {kNone, 72.5, kNone}, poBadData, 13.8, "Bad data..."},
        {"nothing to calculate",
         {1000.0, kNone, kNone},
         poNoTarget,
         13.8,
         "What do you want to calculate?..."},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        const Sizing s = SizeExchanger(c.in, c.outcome, c.lmtd);
        // What was given is kept; nothing is derived.
        EXPECT_EQ(s.duty, c.in.duty);
        EXPECT_EQ(s.ua, c.in.ua);
        EXPECT_EQ(s.u, c.in.u);
        // U alone does not lead to an area, even in the rows that also give a UA.
        EXPECT_EQ(s.area, kNone);
        EXPECT_EQ(SizingStatusText(c.outcome, s), c.status);
    }
}

TEST(Sizing, InputsThatCannotBeUsed) {
    // A duty or UA of 0 is allowed and sizes to an area of 0, whereas U has to be above 0 because
    // the area is UA divided by U. Duty and UA exclude each other, since with the LMTD either one
    // fixes the other.
    const struct {
        SizingInput in;
        const char* error;
    } rows[] = {
        {{}, ""},
        {{1000.0, kNone, 50.0}, ""},
        {{kNone, 0.0, kNone}, ""},
        {{1000.0, 72.5, kNone}, "give the duty or the UA, not both"},
        {{kNone, kNone, 50.0}, "U gives an area only with a duty or a UA"},
        {{-1.0, kNone, kNone}, "the duty must not be negative"},
        {{kNone, -0.5, kNone}, "the UA must not be negative"},
        {{1000.0, kNone, 0.0}, "U must be greater than 0"},
        {{1000.0, kNone, -50.0}, "U must be greater than 0"},
    };
    for (const auto& c : rows) {
        EXPECT_EQ(CheckSizingInput(c.in), c.error) << c.error;
    }
    // Defaults that rows complete: a U alone is fine, its value still checked.
    EXPECT_EQ(CheckSizingInput({kNone, kNone, 50.0}, false), "");
    EXPECT_EQ(CheckSizingInput({kNone, kNone, 0.0}, false), "U must be greater than 0");
    // Turning off the last argument lifts only the rule about a lone U; giving both duty and UA is
    // still refused.
    EXPECT_EQ(CheckSizingInput({1.0, 2.0, kNone}, false), "give the duty or the UA, not both");
}

// References by hand: 1/U_f = 1/500 + 0.0002 + 0.0003 = 0.0025, so U_f = 400 and the
// cleanliness 0.8; UA 1000 needs 1000/400 = 2.5 once fouled, 2 clean.
TEST(Fouling, FouledUCleanlinessAndOverdesign) {
    const struct {
        const char* name;
        SizingInput sizing;
        // Members run hot side resistance, cold side resistance, actual area. The area is
        // optional, and without it there is no overdesign.
        FoulingInput in;
        // Cleanliness is the fouled U over the clean one, 400/500. Overdesign is the actual area
        // over the fouled area, less 1: 3 / 2.5 - 1 = 0.2 to spare, and 2 / 2.5 - 1 = -0.2 when
        // the area is too small. With no resistance and exactly the clean area it is 0.
        std::optional<double> fouledU, cleanliness, fouledArea, overdesign;
    } rows[] = {
        {"both sides fouled, area to spare",
         {kNone, 1000.0, 500.0},
         {0.0002, 0.0003, 3.0},
         400.0,
         0.8,
         2.5,
         0.2},
        {"an area short of the fouled one",
         {kNone, 1000.0, 500.0},
         {0.0002, 0.0003, 2.0},
         400.0,
         0.8,
         2.5,
         -0.2},
        {"one side only: 1/U_f = 0.002 + 0.0005",
         {kNone, 1000.0, 500.0},
         {0.0, 0.0005, kNone},
         400.0,
         0.8,
         2.5,
         kNone},
        {"clean: U_f = U, the clean area exactly",
         {kNone, 1000.0, 500.0},
         {0.0, 0.0, 2.0},
         500.0,
         1.0,
         2.0,
         0.0},
        {"U without a duty or a UA: no area",
         {kNone, kNone, 500.0},
         {0.0002, 0.0003, kNone},
         400.0,
         0.8,
         kNone,
         kNone},
        {"no U: nothing fouled",
         {kNone, 1000.0, kNone},
         {0.0002, 0.0003, kNone},
         kNone,
         kNone,
         kNone,
         kNone},
    };
    const auto expectNear = [](std::optional<double> got, std::optional<double> want) {
        ASSERT_EQ(got.has_value(), want.has_value());
        if (want) {
            // The absolute value matters here, because a negative overdesign would otherwise
            // shrink the bound.
            EXPECT_NEAR(*got, *want, 1e-13 * (1 + std::abs(*want)));
        }
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(CheckFoulingInput(c.in, c.sizing), "") << c.name;
        // Sizing comes first, since fouling reads U and the required area from its result. The UA
        // is given in these rows, so the LMTD of 13.8 affects the duty but none of the figures
        // checked.
        const Fouling f = FoulExchanger(SizeExchanger(c.sizing, poSolved, 13.8), c.in);
        expectNear(f.fouledU, c.fouledU);
        expectNear(f.cleanliness, c.cleanliness);
        expectNear(f.fouledArea, c.fouledArea);
        expectNear(f.overdesign, c.overdesign);
        EXPECT_EQ(f.why, "");
    }
    // A pass that did not solve has no area to foul, only the fouled U.
    const SizingInput asked{kNone, 1000.0, 500.0};
    // The UA of 1000 is still in the Sizing as given, yet it must not be turned into a fouled area
    // when the pass was impossible.
    const Fouling unsolved =
        FoulExchanger(SizeExchanger(asked, poImpossible, 13.8), {0.0002, 0.0003, 3.0});
    expectNear(unsolved.fouledU, 400.0);
    EXPECT_FALSE(unsolved.fouledArea);
    // The actual area of 3 is given, but there is no required area to hold it against.
    EXPECT_FALSE(unsolved.overdesign);
}

TEST(Fouling, InputsThatCannotBeUsed) {
    const double inf = std::numeric_limits<double>::infinity();
    // Each row breaks one rule, so the message expected does not depend on the order of the
    // checks. Infinity is refused with the same words as a negative resistance.
    const struct {
        FoulingInput in;
        SizingInput sizing;
        const char* problem;
    } rows[] = {
        {{-0.0001, 0.0, kNone},
         {},
         "the hot side's fouling resistance must be a number not below 0"},
        {{0.0, inf, kNone}, {}, "the cold side's fouling resistance must be a number not below 0"},
        {{0.0, 0.0, 0.0}, {kNone, 1.0, 1.0}, "the actual area must be greater than 0"},
        {{0.0, 0.0, 2.0},
         {kNone, 1.0, kNone},
         "the actual area needs U, which gives the area required"},
    };
    for (const auto& c : rows)
        EXPECT_EQ(CheckFoulingInput(c.in, c.sizing), c.problem);
    // FouledU is called directly here, without the input checks before it, so it has to turn down
    // unusable values itself. A U of 0 has no reciprocal to add resistances to.
    EXPECT_FALSE(FouledU(0.0, 0.0, 0.0));
    // Without the refusal, 1/500 - 1 would lead to a negative U.
    EXPECT_FALSE(FouledU(500.0, -1.0, 0.0));
    EXPECT_FALSE(FouledU(500.0, inf, 0.0));  // 1/inf is 0: no U at all, not a fouled one
}

}  // namespace
}  // namespace kestrine
