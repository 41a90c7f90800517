/*
 * Checks the figures and the explanation derived from a finished calculation: P, R, Ft,
 * effectiveness, NTU, approach, temperature cross, the fewest shells for an Ft floor, and the
 * sentence saying what is wrong or notable. ComputeDetails takes the values, the known mask, the
 * arrangement, the shells, the outcome already reached and an optional floor, so each row can
 * state a situation directly without running a pass. FewestShells is also searched on its own, and
 * one test goes the whole way from box texts through Recalculate and ResultOf. A figure that
 * cannot be given is expected as an empty optional, not as 0.
 */
#include "solve/details.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "solve/case.h"
#include "solve/forward_case.h"
#include "solve/plain_state.h"

namespace kestrine {
namespace {

using enum PassOutcome;
using enum FlowArrangement;
constexpr std::optional<double> kNone;
constexpr std::optional<int> kNoShells;

// Presence is compared first, because the values are dereferenced only when both sides hold one.
// The failed ASSERT leaves this helper alone, so the caller goes on to the next field. The bound
// is absolute near 0 and relative for large values: 4e-15 at 0, about 2e-13 at 50.
void ExpectNear(std::optional<double> got, std::optional<double> want, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
        EXPECT_NEAR(*got, *want, 4e-15 * (1 + std::fabs(*want)));
    }
}

// References by hand (closed forms of the values given) and, for the shell-and-tube factor,
// mpmath at 40 digits from the textbook formula with P reduced to one shell pass.
TEST(Details, FieldsAgreeWithIndependentArithmetic) {
    const double lmtd90 = 35.0 / std::log(2.75);  // ends 55 and 20
    const double lmtdCross = 38.0 / std::log(0.8 / 0.4) * 0.59201152183430053585;
    const struct {
        const char* name;
        // The LMTD in the fifth value is taken as given and not checked against the temperatures.
        // The isothermal row passes 1, and its NTU is 50 / 1 = 50. An LMTD of 0 leaves the NTU
        // empty, while Ft, which comes from the temperatures, can still exist.
        DetailsInput in;
        // In the first row the cold stream rises 15, the hot one falls 50 and the inlets are 70
        // apart. P is the rise over the inlet difference, 15/70, and R the fall over the rise,
        // 50/15. Effectiveness takes the larger of the two changes, 50/70, and NTU divides that
        // same change by the LMTD. The approach is the smaller counter-flow or parallel-flow end,
        // here 40 - 20 = 20, and goes negative when an end does. The cross is Cold 2 less Hot 2,
        // held at 0 when Cold 2 is not the higher.
        std::optional<double> p, r, ft, effectiveness, ntu, approach, cross;
        // Expected only for faCrossFlow, where shells can be added; the other arrangements leave
        // it empty even when their Ft is low or missing.
        std::optional<int> shellsMin;
        // Independent of the outcome: a solved pass still has a reason when the streams cross or
        // Ft is under the floor. The wording is checked in ReasonsNameTheCause.
        bool reason;  // a reason is given
    } rows[] = {
        {"counter-flow, clean",
         {{90.0, 40.0, 20.0, 35.0, lmtd90}, AllTemperaturesKnown, faCounterFlow, 1, poSolved},
         15.0 / 70.0,
         50.0 / 15.0,
         1.0,
         50.0 / 70.0,
         50.0 / lmtd90,
         20.0,
         0.0,
         kNoShells,
         false},
        {"counter-flow with a cross (allowed, but said)",
         {{90.0, 40.0, 20.0, 60.0, 25.0 / std::log(1.5)},
          AllTemperaturesKnown,
          faCounterFlow,
          1,
          poSolved},
         40.0 / 70.0,
         50.0 / 40.0,
         1.0,
         50.0 / 70.0,
         50.0 / (25.0 / std::log(1.5)),
         20.0,
         20.0,
         kNoShells,
         true},
        {"parallel-flow: the ratio of the two LMTDs",
         {{100.0, 60.0, 20.0, 50.0, 70.0 / std::log(8.0)},
          AllTemperaturesKnown,
          faParallelFlow,
          1,
          poSolved},
         30.0 / 80.0,
         40.0 / 30.0,
         (70.0 / std::log(8.0)) / (10.0 / std::log(1.25)),
         40.0 / 80.0,
         40.0 / (70.0 / std::log(8.0)),
         10.0,
         0.0,
         kNoShells,
         false},
        {"cross-flow, Ft below the floor with one shell, two reach it",
         {{100.0, 60.0, 20.0, 70.0, lmtdCross}, AllTemperaturesKnown, faCrossFlow, 1, poSolved},
         50.0 / 80.0,
         40.0 / 50.0,
         0.59201152183430053585,
         50.0 / 80.0,
         50.0 / lmtdCross,
         30.0,
         10.0,
         2,
         true},
        {"cross-flow: no factor for one shell, two give 0.902",
         {{100.0, 45.0, 20.0, 60.0, 0.0}, AllTemperaturesKnown, faCrossFlow, 1, poImpossible},
         40.0 / 80.0,
         55.0 / 40.0,
         kNone,
         55.0 / 80.0,
         kNone,
         25.0,
         15.0,
         2,
         true},
        {"cross-flow: two shells give 0.714, three 0.893",
         {{100.0, 35.0, 20.0, 65.0, 0.0}, AllTemperaturesKnown, faCrossFlow, 2, poSolved},
         45.0 / 80.0,
         65.0 / 45.0,
         0.71424692958938951030,
         65.0 / 80.0,
         kNone,
         15.0,
         30.0,
         3,
         true},
        {"impossible: the hot outlet below the cold inlet",
         {{90.0, 10.0, 20.0, 35.0, 0.0}, AllTemperaturesKnown, faCounterFlow, 1, poImpossible},
         15.0 / 70.0,
         80.0 / 15.0,
         1.0,
         80.0 / 70.0,
         kNone,
         -10.0,
         25.0,
         kNoShells,
         true},
        {"an isothermal cold stream: no R",
         {{90.0, 40.0, 20.0, 20.0, 1.0}, AllTemperaturesKnown, faCounterFlow, 1, poSolved},
         0.0,
         kNone,
         1.0,
         50.0 / 70.0,
         50.0,
         20.0,
         0.0,
         kNoShells,
         false},
        {"equal inlets: no P, no effectiveness",
         {{20.0, 20.0, 20.0, 20.0, 0.0}, AllTemperaturesKnown, faCounterFlow, 1, poSolved},
         kNone,
         kNone,
         1.0,
         kNone,
         kNone,
         0.0,
         0.0,
         kNoShells,
         false},
        {"an LMTD of 0 beside temperatures that give it: counter-flow's ends, parallel chosen",
         {{35.0, 12.0, 5.0, 35.0, 0.0},
          KnownBit(SlotId::H2) | KnownBit(SlotId::C1) | KnownBit(SlotId::C2) | KnownBit(SlotId::DT),
          faParallelFlow,
          1,
          poSolved},
         1.0,
         23.0 / 30.0,
         kNone,
         1.0,
         kNone,
         0.0,
         23.0,
         kNoShells,
         true},
        {"nothing to calculate: no numbers",
         {{90.0, 40.0, 20.0, 35.0, 0.0}, KnownBit(SlotId::H1), faCounterFlow, 1, poNoTarget},
         kNone,
         kNone,
         kNone,
         kNone,
         kNone,
         kNone,
         kNone,
         kNoShells,
         true},
        {"bad data: a box without a number",
         {{90.0, 40.0, kNone, 35.0, 0.0}, AllTemperaturesKnown, faCounterFlow, 1, poBadData},
         kNone,
         kNone,
         kNone,
         kNone,
         kNone,
         kNone,
         kNone,
         kNoShells,
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Details d = ComputeDetails(row.in);
        ExpectNear(d.p, row.p, "p");
        ExpectNear(d.r, row.r, "r");
        ExpectNear(d.ft, row.ft, "ft");
        ExpectNear(d.effectiveness, row.effectiveness, "effectiveness");
        ExpectNear(d.ntu, row.ntu, "ntu");
        ExpectNear(d.approach, row.approach, "approach");
        ExpectNear(d.cross, row.cross, "cross");
        EXPECT_EQ(d.shellsMin, row.shellsMin);
        // The sentence is printed on failure, since the flag alone would not tell which reason
        // came out.
        EXPECT_EQ(!d.reason.empty(), row.reason) << d.reason;
    }
}

// Whole sentences are compared, so a change of wording, of number format or of which cause is
// named has to be made here too.
TEST(Details, ReasonsNameTheCause) {
    const auto reason = [](DetailsInput in) { return ComputeDetails(in).reason; };
    const struct {
        const char* name;
        // The end that is blamed follows the arrangement. With 100, 40, 20, 60 in parallel-flow
        // the outlets meet, and 40 - 60 = -20 is the fault, although 40 - 20 is positive; in
        // counter-flow Hot 2 is held against Cold 1 instead. When a temperature is the target, the
        // sentence speaks of the LMTD asked for. The floor is the last member and is 0.75 where a
        // row leaves it out.
        DetailsInput in;
        // Numbers normally show six significant digits, and Ft gets more when six would put it on
        // the wrong side of the floor. For 0.8170727742 under a floor of 0.8170728, six digits
        // give 0.817073, which reads as above it, and seven give the floor itself, so eight are
        // used. For 0.8022781617 over 0.80227816, six digits give 0.802278, which reads as below,
        // and seven are enough.
        const char* says;
    } rows[] = {
        {"counter: the hot outlet below the cold inlet",
         {{90.0, 10.0, 20.0, 35.0, 0.0}, AllTemperaturesKnown, faCounterFlow, 1, poImpossible},
         "dtb = h2 - c1 is negative: Hot 2 is below Cold 1."},
        {"parallel: the hot outlet below the cold outlet",
         {{100.0, 40.0, 20.0, 60.0, 0.0}, AllTemperaturesKnown, faParallelFlow, 1, poImpossible},
         "dtb = h2 - c2 is negative: Hot 2 is below Cold 2."},
        {"parallel, all marked known: the forward case's ends, whatever the LMTD box",
         {{100.0, 40.0, 20.0, 60.0, 0.0}, 31, faParallelFlow, 1, poImpossible},
         "dtb = h2 - c2 is negative: Hot 2 is below Cold 2."},
        {"the hot stream warms",
         {{50.0, 60.0, 20.0, 30.0, 0.0}, AllTemperaturesKnown, faCounterFlow, 1, poImpossible},
         "dth = h1 - h2 is negative: Hot 1 is below Hot 2."},
        {"no factor for one shell",
         {{100.0, 45.0, 20.0, 60.0, 0.0}, AllTemperaturesKnown, faCrossFlow, 1, poImpossible},
         "No correction factor exists for 1 shell at P 0.5, R 1.375; 2 shells give Ft 0.90209, "
         "at least 0.75."},
        {"a solve with the other end crossed",
         {{35.0, 4.0, 5.0, 11.0, 10.0},
          KnownBit(SlotId::H2) | KnownBit(SlotId::C1) | KnownBit(SlotId::C2) | KnownBit(SlotId::DT),
          faCounterFlow,
          1,
          poImpossible},
         "No Hot 1 gives the LMTD 10 asked for: Hot 2 is not above Cold 1 (h2 - c1 = -1), so no "
         "LMTD is above 0."},
        {"an LMTD of 0 asked for",
         {{35.0, 12.0, 5.0, 11.0, 0.0},
          KnownBit(SlotId::H2) | KnownBit(SlotId::C1) | KnownBit(SlotId::C2) | KnownBit(SlotId::DT),
          faCounterFlow,
          1,
          poImpossible},
         "No temperature is solved for an LMTD of 0 or less, and the temperatures give 13.7971, "
         "not the 0 asked for."},
        {"a cross in counter-flow",
         {{90.0, 40.0, 20.0, 60.0, 24.7}, AllTemperaturesKnown, faCounterFlow, 1, poSolved},
         "The streams cross: Cold 2 is 20 above Hot 2 (counter-flow allows it)."},
        {"Ft below the floor, three shells reach it",
         {{100.0, 35.0, 20.0, 65.0, 0.0}, AllTemperaturesKnown, faCrossFlow, 2, poSolved},
         "The streams cross: Cold 2 is 30 above Hot 2. Ft 0.714247 is below the floor 0.75 for 2 "
         "shells; 3 shells reach it."},
        {"a lower floor is reached",
         {{100.0, 35.0, 20.0, 65.0, 0.0}, AllTemperaturesKnown, faCrossFlow, 2, poSolved, 0.7},
         "The streams cross: Cold 2 is 30 above Hot 2."},
        {"no factor for single-pass cross-flow with both streams mixed",
         {{90.0, 40.0, 20.0, 85.0, 0.0}, AllTemperaturesKnown, faCrossMixed, 1, poImpossible},
         "No correction factor exists for cross-mixed at P 0.928571, R 0.769231: the "
         "arrangement cannot reach that effectiveness at any NTU."},
        {"single-pass Ft below the floor: no shells to add",
         {{100.0, 50.0, 0.0, 50.0, 0.0}, AllTemperaturesKnown, faCrossMixed, 1, poSolved, 0.8},
         "Ft 0.795905 is below the floor 0.8 for cross-mixed."},
        // mpmath: 8 shells give 0.8170727742, 9 give 0.8615620; P 0.75, R 1: 3 shells give
        // 0.8022781617. Ft takes the digits that keep it on its side of the floor.
        {"Ft just below a floor it rounds to in six digits",
         {{100.0, 1.0, 0.0, 62.0, 0.0}, AllTemperaturesKnown, faCrossFlow, 8, poSolved, 0.8170728},
         "The streams cross: Cold 2 is 61 above Hot 2. Ft 0.81707277 is below the floor 0.8170728 "
         "for 8 shells; 9 shells reach it."},
        {"Ft just above a floor it falls below in six digits",
         {{100.0, 40.0, 20.0, 80.0, 0.0},
          AllTemperaturesKnown,
          faCrossFlow,
          1,
          poImpossible,
          0.80227816},
         "No correction factor exists for 1 shell at P 0.75, R 1; 3 shells give Ft 0.8022782, at "
         "least 0.80227816."},
        {"bad data names the box",
         {{1.0, 2.0, 3.0, kNone, 0.0}, 15, faCounterFlow, 1, poBadData},
         "Cold 2 holds no number."},
        {"both unmixed reaches P only beyond its series",
         {{100.0, 0.001, 0.0, 99.999, 0.0}, AllTemperaturesKnown, faCrossUnmixed, 1, poImpossible},
         "No correction factor exists for cross-unmixed at P 0.99999, R 1: the arrangement "
         "reaches that effectiveness only at an NTU above 100000, beyond the reach of its "
         "series."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(reason(row.in), row.says);
    }
}

// The single-pass factor (mpmath: 0.89459115099100615577 for both unmixed at P 0.5, R 1); no
// shells to count.
TEST(Details, SinglePassCrossFlowHasItsFactorAndNoShells) {
    // P is 50/100 and R is 50/50. Both counter-flow ends are 50, so the LMTD given, 44.7, is about
    // 0.8946 times 50. Ft is above the default floor and Cold 2 only equals Hot 2, which is not a
    // cross, so no reason is expected.
    const Details d = ComputeDetails(
        {{100.0, 50.0, 0.0, 50.0, 44.7}, AllTemperaturesKnown, faCrossUnmixed, 1, poSolved});
    ASSERT_TRUE(d.ft);
    EXPECT_NEAR(*d.ft, 0.89459115099100615577, 1e-12);
    EXPECT_EQ(d.shellsMin, kNoShells);
    EXPECT_EQ(d.reason, "");
}

// Where P or R is tiny the factor is within rounding of 1: it exists, and no rounding takes it
// past 1. mpmath at 50 digits: 0.99999999999999991431711 for the 1-2 shell and every
// single-pass arrangement at the first temperatures (P 5.42e-8, R 0.175),
// 0.99999999999999999992 for parallel-flow's ratio of LMTDs at the second.
TEST(Details, FactorsWithinRoundingOfOne) {
    // The hot stream falls by 1.4e-6 and the cold one rises by 8e-6 across an inlet difference of
    // 147.6. Changes this small lose digits when temperatures are subtracted, which is how a
    // computed factor could slip past 1 or vanish.
    const Temperatures tiny = {172.3, 172.2999986, 24.7, 24.700008};
    // The hot stream changes by about 1.8e-13 on a temperature near 12, roughly a hundred steps of
    // a double, so the two LMTDs in the ratio are almost equal.
    const Temperatures parallel = {12.258252397913836, 12.258252397913655, 10.993194344466172,
                                   10.993196561095782};
    const struct {
        FlowArrangement flow;
        Temperatures t;
    } rows[] = {
        {faCrossUnmixed, tiny}, {faCrossHotMixed, tiny},    {faCrossColdMixed, tiny},
        {faCrossMixed, tiny},   {faParallelFlow, parallel}, {faCrossFlow, tiny},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.flow));
        // The LMTD slot holds 0 on purpose of the row's shape: the factor has to come from the
        // temperatures alone.
        const Details d = ComputeDetails({{row.t.h1, row.t.h2, row.t.c1, row.t.c2, 0.0},
                                          AllTemperaturesKnown,
                                          row.flow,
                                          1,
                                          poSolved});
        ASSERT_TRUE(d.ft);
        // The upper limit is exact, while the lower one leaves room for a few rounding steps;
        // doubles just below 1 lie about 1.1e-16 apart.
        EXPECT_LE(*d.ft, 1.0);
        EXPECT_GE(*d.ft, 1.0 - 4e-16);
        EXPECT_EQ(d.reason, "");
    }
}

// Ft rises with the shells: the fewest that reach the floor, searched one by one and then by
// bisection, against mpmath's factor of the textbook formula.
TEST(Details, FewestShellsForTheFloor) {
    const struct {
        // The floor is inclusive: at a floor of 1 an isothermal stream, whose Ft is 1, needs one
        // shell. With 0.75 the first temperatures need two shells, since one gives 0.592 and two
        // give 0.927; raising the floor to 0.95 makes it three, at 0.969. A floor of 0 still skips
        // a count that has no factor at all.
        double ftMin;
        double h1, h2, c1, c2;
        // Empty means that adding shells cannot help, as when Hot 2 is below Cold 1. It is not the
        // same as needing one shell.
        std::optional<int> shells;
    } rows[] = {
        {0.75, 100.0, 60.0, 20.0, 70.0, 2},          // 0.592, 0.927
        {0.95, 100.0, 60.0, 20.0, 70.0, 3},          // 0.927, 0.969
        {0.0, 100.0, 45.0, 20.0, 60.0, 2},           // no factor for 1, 0.902 for 2
        {0.75, 100.0, 35.0, 20.0, 65.0, 3},          // 0.714, 0.893
        {0.75, 100.0, 10.0, 20.0, 35.0, kNoShells},  // the hot outlet below the cold inlet
        {1.0, 90.0, 40.0, 20.0, 20.0, 1},            // an isothermal stream: Ft 1
        // Beyond the shells tried one by one (mpmath: 16 give 0.98885, 17 give 0.99014; 42
        // give 0.998999, 43 give 0.999045).
        {0.99, 100.0, 81.0, 20.0, 99.9, 17},
        {0.999, 100.0, 60.0, 20.0, 95.0, 43},
    };
    for (const auto& row : rows) {
        // Each sum differs from the others, for example 60.75 and 60.95, so it is enough to
        // identify the failing row.
        SCOPED_TRACE(row.h2 + row.ftMin);
        EXPECT_EQ(FewestShells(row.ftMin, row.h1, row.h2, row.c1, row.c2), row.shells);
    }
}

// The window and the tool take the details from the result of a state's pass.
TEST(Details, OfAPlainStateAfterItsPass) {
    // Only the temperatures are set; target and arrangement stay at the state's defaults. The Ft
    // of 1 and the absent shell count expected below are those of counter-flow.
    PlainLmtdState state;
    state.Box(SlotId::H1).SetText("90.0");
    state.Box(SlotId::H2).SetText("40.0");
    state.Box(SlotId::C1).SetText("20.0");
    state.Box(SlotId::C2).SetText("35.0");
    // The pass has to run before ResultOf, which takes its outcome together with the state.
    const PassOutcome outcome = state.Recalculate();
    ASSERT_EQ(outcome, poSolved);
    const Details d = ResultOf(state, outcome, {}).details;
    // The LMTD box shows 34.6; the NTU takes the LMTD in full precision, 35 / ln 2.75
    // (mpmath: 50 over it is 1.44514415954068560747).
    ExpectNear(d.ntu, 1.44514415954068560747, "ntu");
    ExpectNear(d.p, 15.0 / 70.0, "p");
    EXPECT_EQ(d.reason, "");
    // The summary rounds to six significant digits, so 50/15 appears as 3.33333, and it writes an
    // empty shell count as none.
    EXPECT_EQ(FactorSummary(d), "P 0.214286, R 3.33333, Ft 1; fewest shells for Ft 0.75: none");
}

}  // namespace
}  // namespace kestrine
