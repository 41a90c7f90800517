#include "solve/solve_pass.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "numerics/exception.h"
#include "solve/forward_case.h"
#include "solve/plain_state.h"

namespace kestrine {
namespace {

using enum SlotId;
using enum FlowArrangement;
using enum PassOutcome;

struct Start {
    const char* h1 = "35";
    const char* h2 = "12";
    const char* c1 = "5";
    const char* c2 = "11";
};

void Fill(PlainLmtdState& s, const Start& v) {
    s.Box(H1).SetValue(std::string(v.h1));
    s.Box(H2).SetValue(std::string(v.h2));
    s.Box(C1).SetValue(std::string(v.c1));
    s.Box(C2).SetValue(std::string(v.c2));
}

struct ForwardCase {
    const char* name;
    Start values;
    FlowArrangement flow;
    const char* lmtd;
    double dta, dtb, dth, dtc, itd;
    const char* caption;
    PassOutcome outcome;
};

void PrintTo(const ForwardCase& c, std::ostream* os) {
    *os << c.name;
}

class ForwardPass : public testing::TestWithParam<ForwardCase> {};

TEST_P(ForwardPass, WritesLmtdDifferencesCaptionAndStatus) {
    const ForwardCase& c = GetParam();
    PlainLmtdState s;
    Fill(s, c.values);
    s.SetArrangement(c.flow);
    EXPECT_EQ(s.Recalculate(), c.outcome);
    EXPECT_EQ(s.Box(DT).Text(), c.lmtd);
    ASSERT_TRUE(s.Shown().has_value());
    EXPECT_NEAR(s.Shown()->dta, c.dta, 1e-9);
    EXPECT_NEAR(s.Shown()->dtb, c.dtb, 1e-9);
    EXPECT_NEAR(s.Shown()->dth, c.dth, 1e-9);
    EXPECT_NEAR(s.Shown()->dtc, c.dtc, 1e-9);
    EXPECT_NEAR(s.Shown()->itd, c.itd, 1e-9);
    EXPECT_EQ(s.CrossFlowCaptionText(), c.caption);
    EXPECT_EQ(s.Status(), c.outcome);
    EXPECT_EQ(s.Arrangement(), c.flow);
    EXPECT_EQ(s.NestedPassCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    AllFourKnown, ForwardPass,
    testing::Values(ForwardCase{"StartUpCounterFlow",
                                {},
                                faCounterFlow,
                                "13.8",
                                24,
                                7,
                                23,
                                6,
                                30,
                                "Cross-flow",
                                poSolved},
                    ForwardCase{"StartUpParallelFlow",
                                {},
                                faParallelFlow,
                                "8.5",
                                30,
                                1,
                                23,
                                6,
                                30,
                                "Cross-flow",
                                poSolved},
                    ForwardCase{"StartUpCrossFlow",
                                {},
                                faCrossFlow,
                                "11.7",
                                24,
                                7,
                                23,
                                6,
                                30,
                                "Cross-flow  Ft(P 0.20, R 3.83) = 0.851",
                                poSolved},
                    ForwardCase{"HotStreamRisingIsImpossible",
                                {"30", "40", "5", "11"},
                                faCounterFlow,
                                "26.2",
                                19,
                                35,
                                -10,
                                6,
                                25,
                                "Cross-flow",
                                poImpossible},
                    // R = 1 within reach of one shell: the analytic limit, 0.99257 x 95.
                    ForwardCase{"CrossFlowBalancedStreams",
                                {"130", "110", "15", "35"},
                                faCrossFlow,
                                "94.3",
                                95,
                                95,
                                20,
                                20,
                                115,
                                "Cross-flow  Ft(P 0.17, R 1.00) = 0.993",
                                poSolved},
                    // R = 1 with P beyond what one shell can reach: no factor, so no answer.
                    ForwardCase{"CrossFlowBeyondOneShell",
                                {"50", "30", "20", "40"},
                                faCrossFlow,
                                "0.0",
                                10,
                                10,
                                20,
                                20,
                                30,
                                "Cross-flow  Ft(P 0.67, R 1.00) = 0.000",
                                poImpossible},
                    // A boiling cold side: factor 1, the counter-flow LMTD 23 / ln(30 / 7).
                    ForwardCase{"CrossFlowIsothermalColdStream",
                                {"35", "12", "5", "5"},
                                faCrossFlow,
                                "15.8",
                                30,
                                7,
                                23,
                                0,
                                30,
                                "Cross-flow  Ft(P 0.00, R 0.00) = 1.000",
                                poSolved},
                    // Typed one-decimal values with equal ends in decimal but not in binary.
                    ForwardCase{"NearlyEqualEnds",
                                {"35.3", "29.2", "5.0", "11.1"},
                                faCounterFlow,
                                "24.2",
                                24.2,
                                24.2,
                                6.1,
                                6.1,
                                30.3,
                                "Cross-flow",
                                poSolved},
                    // Every difference but the cold rise (-10) is positive; 60 / ln 7 = 30.83.
                    ForwardCase{"ColdStreamCoolingIsImpossible",
                                {"100", "50", "40", "30"},
                                faCounterFlow,
                                "30.8",
                                70,
                                10,
                                50,
                                -10,
                                60,
                                "Cross-flow",
                                poImpossible},
                    ForwardCase{"EmptyBoxReadsAsZero",
                                {"35", "12", "", "11"},
                                faCounterFlow,
                                "17.3",
                                24,
                                12,
                                23,
                                11,
                                35,
                                "Cross-flow",
                                poSolved}),
    [](const testing::TestParamInfo<ForwardCase>& info) { return info.param.name; });

TEST(SolvePass, LeavingCrossFlowRestoresTheCaption) {
    PlainLmtdState s;
    s.SetArrangement(faCrossFlow);
    s.Recalculate();
    ASSERT_NE(s.CrossFlowCaptionText(), "Cross-flow");
    s.ChooseArrangement(faCounterFlow);  // the nested pass of the choice
    EXPECT_EQ(s.CrossFlowCaptionText(), "Cross-flow");
    EXPECT_EQ(s.Box(DT).Text(), "13.8");
}

// Shell passes in series. References: the textbook factor with the per-shell reduction of P,
// and the counter-flow LMTD, both evaluated with mpmath at 50 digits; the box shows six
// decimals so that the product is checked to about eight significant figures.
TEST(SolvePass, CrossFlowWithSeveralShells) {
    const struct {
        const char* name;
        int shells;
        Start values;
        const char* lmtd;
        const char* caption;
        PassOutcome outcome;
    } rows[] = {
        // Ft 0.96840479840485536238 and 0.98631049639627087541
        {"start-up case, 2 shells",
         2,
         {},
         "13.361170",
         "Cross-flow  2 shells  Ft(P 0.20, R 3.83) = 0.968",
         poSolved},
        {"start-up case, 3 shells",
         3,
         {},
         "13.608217",
         "Cross-flow  3 shells  Ft(P 0.20, R 3.83) = 0.986",
         poSolved},
        // Ft 0.96954669079126632556 and 0.9866544622539277873
        {"2 shells",
         2,
         {"150", "90", "30", "80"},
         "62.896037",
         "Cross-flow  2 shells  Ft(P 0.42, R 1.20) = 0.970",
         poSolved},
        {"3 shells",
         3,
         {"150", "90", "30", "80"},
         "64.005846",
         "Cross-flow  3 shells  Ft(P 0.42, R 1.20) = 0.987",
         poSolved},
        // P = 9/14 is beyond one shell's reach; two and three shells reach it
        // (Ft 0.89070979506550796778 and 0.95397792556490813554).
        {"beyond one shell",
         1,
         {"100", "60", "30", "75"},
         "0.000000",
         "Cross-flow  Ft(P 0.64, R 0.89) = 0.000",
         poImpossible},
        {"beyond one shell, 2 shells",
         2,
         {"100", "60", "30", "75"},
         "24.426892",
         "Cross-flow  2 shells  Ft(P 0.64, R 0.89) = 0.891",
         poSolved},
        {"beyond one shell, 3 shells",
         3,
         {"100", "60", "30", "75"},
         "26.161962",
         "Cross-flow  3 shells  Ft(P 0.64, R 0.89) = 0.954",
         poSolved},
        // R = 1, P = 0.75: only from three shells on (Ft 0.80227816172447720746).
        {"beyond two shells",
         2,
         {"100", "40", "20", "80"},
         "0.000000",
         "Cross-flow  2 shells  Ft(P 0.75, R 1.00) = 0.000",
         poImpossible},
        {"beyond two shells, 3 shells",
         3,
         {"100", "40", "20", "80"},
         "16.045563",
         "Cross-flow  3 shells  Ft(P 0.75, R 1.00) = 0.802",
         poSolved},
    };
    BoxFormat sixDecimals;
    sixDecimals.FormatStr = "%0.6f";
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        PlainLmtdState s(sixDecimals);
        Fill(s, c.values);
        s.SetArrangement(faCrossFlow);
        s.SetShellPasses(c.shells);
        EXPECT_EQ(s.Recalculate(), c.outcome);
        EXPECT_EQ(s.Box(DT).Text(), c.lmtd);
        EXPECT_EQ(s.CrossFlowCaptionText(), c.caption);
    }
}

TEST(SolvePass, ShellsChangeOnlyTheCrossFlowFactor) {
    for (FlowArrangement fa : {faCounterFlow, faParallelFlow}) {
        PlainLmtdState one;
        PlainLmtdState three;
        one.SetArrangement(fa);
        three.SetArrangement(fa);
        three.SetShellPasses(3);
        one.Recalculate();
        three.Recalculate();
        EXPECT_EQ(three.Box(DT).Text(), one.Box(DT).Text());
        EXPECT_EQ(three.CrossFlowCaptionText(), "Cross-flow");
    }
}

TEST(SolvePass, AllFiveKnownOverwritesTheLmtd) {
    PlainLmtdState s;
    s.Box(DT).SetValue(std::string("99"));
    s.SetMarks(31);
    EXPECT_EQ(s.Recalculate(), poSolved);
    EXPECT_EQ(s.Box(DT).Text(), "13.8");
}

TEST(SolvePass, NoTargetLeavesEverythingElseAsItWas) {
    PlainLmtdState s;
    s.SetArrangement(faCrossFlow);
    s.Recalculate();
    const Differences before = *s.Shown();
    const std::string caption = s.CrossFlowCaptionText();

    s.SetMarks(KnownBit(H2) | KnownBit(C1) | KnownBit(C2));
    s.Box(H1).SetValue(std::string("80"));
    EXPECT_EQ(s.Recalculate(), poNoTarget);
    EXPECT_EQ(s.DisplayCount(), 1);
    EXPECT_EQ(s.Shown()->dta, before.dta);
    EXPECT_EQ(s.CrossFlowCaptionText(), caption);
    EXPECT_EQ(s.Box(DT).Text(), "11.7");
    EXPECT_EQ(s.Box(H1).Text(), "80.0");
}

struct InverseCase {
    const char* name;
    KnownMask marks;
    const char* lmtd;
    FlowArrangement flow;
    SlotId target;
    const char* solved;
    int nested;
};

void PrintTo(const InverseCase& c, std::ostream* os) {
    *os << c.name;
}

class InversePass : public testing::TestWithParam<InverseCase> {};

TEST_P(InversePass, SolvesTheFirstUnknownInCounterFlow) {
    const InverseCase& c = GetParam();
    PlainLmtdState s;
    s.SetArrangement(c.flow);
    s.SetMarks(c.marks);
    s.Box(DT).SetValue(std::string(c.lmtd));
    EXPECT_EQ(s.Recalculate(), poSolved);
    EXPECT_EQ(s.Box(c.target).Text(), c.solved);
    EXPECT_EQ(s.Arrangement(), faCounterFlow);
    EXPECT_EQ(s.NestedPassCount(), c.nested);
    EXPECT_EQ(s.RootFinder().Status, RootStatus::rsConverged);
}

constexpr KnownMask kLmtdKnown = 16;

INSTANTIATE_TEST_SUITE_P(
    LmtdKnown, InversePass,
    testing::Values(
        InverseCase{"Hot1", kLmtdKnown | 14, "13.8", faCounterFlow, H1, "35.0", 0},
        InverseCase{"Hot1ToSmallerLmtd", kLmtdKnown | 14, "5.0", faCounterFlow, H1, "14.4", 0},
        InverseCase{"Hot1FromParallelFlow", kLmtdKnown | 14, "13.8", faParallelFlow, H1, "35.0", 1},
        InverseCase{"Hot1FromCrossFlow", kLmtdKnown | 14, "13.8", faCrossFlow, H1, "35.0", 1},
        InverseCase{"Hot2", kLmtdKnown | 13, "10", faCounterFlow, H2, "7.9", 0},
        InverseCase{"Cold1", kLmtdKnown | 11, "10", faCounterFlow, C1, "9.1", 0},
        InverseCase{"Cold2", kLmtdKnown | 7, "10", faCounterFlow, C2, "21.2", 0}),
    [](const testing::TestParamInfo<InverseCase>& info) { return info.param.name; });

TEST(SolvePass, InverseStartsOneAboveTheHotValue) {
    PlainLmtdState s;
    s.SetMarks(kLmtdKnown | 14);
    s.Box(DT).SetValue(std::string("13.8"));
    s.Recalculate();
    // 35.00843 before rounding, three secant iterations from 36.
    EXPECT_EQ(s.RootFinder().IterCount, 3);
}

// The nested pass of the arrangement change solves H1 from 51 and writes 35.0; the outer
// solve must start from that, not from the 50 it read before.
TEST(SolvePass, SolveAfterANestedPassStartsFromWhatItWrote) {
    PlainLmtdState s;
    s.SetArrangement(faParallelFlow);
    s.SetMarks(kLmtdKnown | 14);
    s.Box(H1).SetValue(std::string("50"));
    s.Box(DT).SetValue(std::string("13.8"));
    EXPECT_EQ(s.Recalculate(), poSolved);
    EXPECT_EQ(s.NestedPassCount(), 1);
    EXPECT_EQ(s.Box(H1).Text(), "35.0");
    EXPECT_EQ(s.RootFinder().IterCount, 3);
}

// Counts the reads of each box.
class CountingState : public PlainLmtdState {
  public:
    class CountingSlot : public ValueSlot {
      public:
        explicit CountingSlot(TextSlot& box) : box_(box) {}
        Value GetValue() const override {
            ++reads;
            return box_.GetValue();
        }
        void SetValue(const Value& v) override { box_.SetValue(v); }
        mutable int reads = 0;

      private:
        TextSlot& box_;
    };

    ValueSlot& Slot(SlotId id) override { return counting_[static_cast<std::size_t>(id)]; }
    int Reads(SlotId id) const { return counting_[static_cast<std::size_t>(id)].reads; }

  private:
    std::array<CountingSlot, 5> counting_{CountingSlot(Box(H1)), CountingSlot(Box(H2)),
                                          CountingSlot(Box(C1)), CountingSlot(Box(C2)),
                                          CountingSlot(Box(DT))};
};

// Nothing but the pass changes a box while it runs: a box is read once, and once more only
// after the pass wrote it (to see the value as the box shows it).
TEST(SolvePass, ReadsEachBoxOnceAndAgainOnlyAfterWritingIt) {
    struct Row {
        const char* name;
        KnownMask marks;
        std::array<int, 5> reads;  // H1 H2 C1 C2 DT
    };
    const Row rows[] = {
        {"forward: the LMTD is written, then read", 15, {1, 1, 1, 1, 1}},
        {"inverse: Hot 1 is read for the start and again after its write",
         kLmtdKnown | 14,
         {2, 1, 1, 1, 1}},
        {"inverse: Cold 2 likewise", kLmtdKnown | 7, {1, 1, 1, 2, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CountingState s;
        s.SetMarks(row.marks);
        s.Box(DT).SetValue(std::string("10"));
        EXPECT_EQ(s.Recalculate(), poSolved);
        for (SlotId id : AllSlots) {
            EXPECT_EQ(s.Reads(id), row.reads[static_cast<std::size_t>(id)]);
        }
    }
}

TEST(SolvePass, OnlyTheFirstUnknownIsSolved) {
    PlainLmtdState s;
    s.SetMarks(kLmtdKnown | KnownBit(H2) | KnownBit(C1));
    s.Box(DT).SetValue(std::string("13.8"));
    s.Box(C2).SetValue(std::string("11"));
    EXPECT_EQ(s.Recalculate(), poSolved);
    EXPECT_EQ(s.Box(H1).Text(), "35.0");
    EXPECT_EQ(s.Box(C2).Text(), "11.0");
}

// Nothing is solved, so the pass says "Solved..." only where the temperatures as they stand
// give the LMTD shown: 0 with an end difference of 0.
TEST(SolvePass, LmtdNotPositiveSolvesNothing) {
    const struct {
        const char* name;
        const char* c2;
        const char* lmtd;
        PassOutcome outcome;
    } rows[] = {
        {"the temperatures give 14.7, not 0", "11", "0", poImpossible},
        {"an emptied box reads as 0", "11", "", poImpossible},
        {"cold outlet at the hot inlet: they give 0", "50", "0", poSolved},
        {"cold outlet at the hot inlet: 0, not -0.5", "50", "-0.5", poImpossible},
        {"negative", "11", "-1", poImpossible},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlainLmtdState s;
        s.SetArrangement(faParallelFlow);
        s.SetMarks(kLmtdKnown | 14);
        s.Box(H1).SetValue(std::string("50"));
        s.Box(C2).SetValue(std::string(row.c2));
        s.Box(DT).SetText(row.lmtd);
        EXPECT_EQ(s.Recalculate(), row.outcome);
        EXPECT_EQ(s.Status(), row.outcome);
        EXPECT_EQ(s.Box(H1).Text(), "50.0");
        EXPECT_EQ(s.Box(DT).Text(), row.lmtd);
        EXPECT_EQ(s.Arrangement(), faParallelFlow);
        EXPECT_EQ(s.NestedPassCount(), 0);
        // Counter-flow ends whatever the arrangement.
        EXPECT_EQ(s.Shown()->dta, 50.0 - std::stod(row.c2));
        EXPECT_EQ(s.Shown()->dtb, 7.0);
    }
}

// A solved temperature is the root itself: the double closest to it, whether the secant
// converged or the bracket took over, and where the temperature is small beside the end
// difference it sets. Roots of DT = LMTD (DT as the double the text gives) with mpmath at 50
// digits, none within a fifth of a unit in the last place of a tie; boxes that show every
// digit. Where the root lies within half an ulp of the temperature that makes its end
// difference 0, the closest double is that temperature, whose LMTD is 0: the answer is the
// next one beyond it (`beyond`).
TEST(SolvePass, SolvedTemperatureIsTheClosestDoubleToTheRoot) {
    const struct {
        const char* name;
        SlotId target;
        Start values;
        const char* lmtd;
        const char* root;
        const char* beyond = nullptr;
    } rows[] = {
        {"hot inlet", H1, {}, "10", "24.7547159293210774988271268269"},
        {"hot inlet to 13.8", H1, {}, "13.8", "35.0084281202795480862381185046"},
        {"hot inlet to 5", H1, {}, "5", "14.4229217481858697023775828887"},
        {"hot outlet", H2, {}, "11", "8.83913995646885383682920969348"},
        {"cold inlet", C1, {}, "10", "9.0862996745785831130648564729"},
        {"cold outlet", C2, {}, "10", "21.2452840706789225011728731731"},
        {"cold inlet by the bracket",
         C1,
         {"35", "12", "20", "11"},
         "10",
         "9.0862996745785831130648564729"},
        {"cold inlet near 0 beside an end of 59",
         C1,
         {"100", "60", "0", "90"},
         "27.7",
         "0.687483039736056885971591409205"},
        {"cold outlet near 0 beside an end of 100",
         C2,
         {"100", "-50", "-60", "0"},
         "39",
         "0.326869136148424994812271454373"},
        // The end difference 0.59 ulps of the cold inlet: one ulp above it, not at it.
        {"hot outlet 0.59 ulps above the cold inlet",
         H2,
         {"1005.1507504896007", "0", "816.8752614345079", "818.0766541331234"},
         "5.261294917548193",
         "816.8752614345080013005445481188321458566"},
        {"hot outlet 0.3 ulps above the cold inlet",
         H2,
         {"1005.1507504896007", "0", "816.8752614345079", "818.0766541331234"},
         "5.161973897072684",
         "816.8752614345079678059846628456337034465",
         "816.87526143450805"},
        {"cold inlet 0.2 ulps below the hot outlet",
         C1,
         {"60.5", "-40.25", "0", "-38"},
         "2.5401385769325255",
         "-40.25000000000000142108547152020137242085",
         "-40.250000000000007"},
        // The root is 11 + 3 exp(-3e300): no double but 11 is closer.
        {"an LMTD far below any the ends can give",
         H1,
         {"35", "8", "5", "11"},
         "1e-300",
         "11",
         "11.000000000000002"},
        // The ends nearly meet: the LMTD is within 1e-6 of both.
        {"hot inlet where the ends nearly meet",
         H1,
         {"0", "42.05586775959084", "26.794", "28.839"},
         "15.261879107905688",
         "44.1008904562261621395267344727522546588"},
        // Its bracket's first bound, 2 DT^2 / o, overflows.
        {"hot inlet for an LMTD of 1e153 beside an end of 0.01",
         H1,
         {"0", "0.01", "0", "0"},
         "1e153",
         "3.627945260441229875440104938636225113169e+155"},
    };
    BoxFormat allDigits;
    allDigits.FormatStr = "%0.17g";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlainLmtdState s(allDigits);
        Fill(s, row.values);
        s.SetMarks((AllTemperaturesKnown & ~KnownBit(row.target)) | kLmtdKnown);
        s.Box(DT).SetValue(std::string(row.lmtd));
        EXPECT_EQ(s.Recalculate(), poSolved);
        EXPECT_EQ(std::stod(s.Box(row.target).Text()),
                  std::strtod(row.beyond ? row.beyond : row.root, nullptr))
            << s.Box(row.target).Text();
    }
}

// A solved temperature as its box shows it is what the pass reports on: rounded to one
// decimal onto the end it sets, its LMTD is 0, not the LMTD asked for; a box whose text reads
// the root back as another number (it cuts an exponent beyond 300) holds no answer at all.
// Roots with mpmath at 50 digits: 5.0199077130939918 for an LMTD of 3.38 beside an end of 24,
// 6.9537406767680419e302 for 1e300 beside 7.
TEST(SolvePass, WhatTheSolvedBoxShowsDecides) {
    const struct {
        const char* name;
        const char* format;
        SlotId target;
        Start values;
        const char* lmtd;
        PassOutcome outcome;
        const char* shown;
    } rows[] = {
        {"hot outlet rounded onto the cold inlet",
         "%0.1f",
         H2,
         {"35", "0", "5", "11"},
         "3.38",
         poImpossible,
         "5.0"},
        {"hot inlet beyond what the box reads back",
         "%0.17g",
         H1,
         {"0", "12", "5", "11"},
         "1e300",
         poBadData,
         "6.9537406767680423e+302"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BoxFormat format;
        format.FormatStr = row.format;
        PlainLmtdState s(format);
        Fill(s, row.values);
        s.SetMarks((AllTemperaturesKnown & ~KnownBit(row.target)) | kLmtdKnown);
        s.Box(DT).SetValue(std::string(row.lmtd));
        EXPECT_EQ(s.Recalculate(), row.outcome);
        EXPECT_EQ(s.Box(row.target).Text(), row.shown);
    }
}

// Where the secant stops without converging, a bracketing solve finds the root if there is
// one. Roots in 50-digit arithmetic: 13.8 = LMTD(35, 12, 5, 10.99157), LMTD(35.00843, 12, 5,
// 11) and 13 = LMTD(35, 11.01876, 5, 11).
TEST(SolvePass, UnconvergedSecantFallsBackToABracket) {
    struct Row {
        const char* name;
        SlotId target;
        const char* start;
        const char* lmtd;
        RootStatus secant;
        const char* solved;
    };
    const Row rows[] = {
        // From 35 the cold outlet meets the hot inlet: the LMTD is 0 all round, slope 0.
        {"cold outlet from above the hot inlet", C2, "36", "13.8", RootStatus::rsZeroSlope, "11.0"},
        {"hot inlet from below the cold outlet", H1, "5", "13.8", RootStatus::rsZeroSlope, "35.0"},
        // The first step lands where the ends have opposite signs and f stops changing.
        {"hot outlet far above", H2, "140", "13", RootStatus::rsStalled, "11.0"},
        // From 19 the hot outlet is below the cold inlet: the LMTD is 0, slope 0. The root
        // is 9.08630.
        {"cold inlet from above the hot outlet", C1, "20", "10", RootStatus::rsZeroSlope, "9.1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlainLmtdState s;
        s.SetMarks((AllTemperaturesKnown & ~KnownBit(row.target)) | kLmtdKnown);
        s.Box(row.target).SetValue(std::string(row.start));
        s.Box(DT).SetValue(std::string(row.lmtd));
        EXPECT_EQ(s.Recalculate(), poSolved);
        EXPECT_EQ(s.RootFinder().Status, row.secant);
        EXPECT_EQ(s.Box(row.target).Text(), row.solved);
    }
}

// No temperature gives a positive LMTD when the other end difference is 0 or negative: the
// pass says so and the box keeps its value.
TEST(SolvePass, NoTemperatureGivesTheLmtd) {
    struct Row {
        const char* name;
        SlotId target;
        Start values;
    };
    const Row rows[] = {
        {"hot inlet, hot outlet at the cold inlet", H1, {"35", "5", "5", "11"}},
        {"hot inlet, hot outlet below the cold inlet", H1, {"35", "3", "5", "11"}},
        {"cold outlet, hot outlet below the cold inlet", C2, {"35", "3", "5", "40"}},
        {"hot outlet, cold outlet above the hot inlet", H2, {"35", "12", "5", "36"}},
        {"cold inlet, cold outlet at the hot inlet", C1, {"35", "12", "5", "35"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlainLmtdState s;
        Fill(s, row.values);
        s.SetMarks((AllTemperaturesKnown & ~KnownBit(row.target)) | kLmtdKnown);
        s.Box(DT).SetValue(std::string("13.8"));
        const std::string before = s.Box(row.target).Text();
        EXPECT_EQ(s.Recalculate(), poImpossible);
        EXPECT_NE(s.RootFinder().Status, RootStatus::rsConverged);
        EXPECT_EQ(s.Box(row.target).Text(), before);
    }
}

struct BadCase {
    const char* name;
    SlotId slot;
    const char* text;
    KnownMask marks;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadData : public testing::TestWithParam<BadCase> {};

TEST_P(BadData, ChangesNothingButTheStatus) {
    const BadCase& c = GetParam();
    PlainLmtdState s;
    s.Recalculate();
    s.SetMarks(c.marks);
    s.Box(c.slot).SetText(c.text);
    EXPECT_EQ(s.Recalculate(), poBadData);
    EXPECT_EQ(s.Status(), poBadData);
    EXPECT_EQ(s.DisplayCount(), 1);
    EXPECT_EQ(s.Box(c.slot).Text(), c.text);
    if (c.slot != DT) {
        EXPECT_EQ(s.Box(DT).Text(), "13.8");
    }
}

INSTANTIATE_TEST_SUITE_P(
    UnreadableBox, BadData,
    testing::Values(BadCase{"PastedLettersAllKnown", C1, "abc", 15},
                    BadCase{"PastedLettersNothingToCalculate", C1, "1,5", 14},
                    BadCase{"LettersInLmtdWhenSolving", DT, "abc", kLmtdKnown | 14},
                    BadCase{"LoneMinus", H1, "-", 15}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST(SolvePass, OverflowIsBadDataNotInfinity) {
    PlainLmtdState s;
    s.Box(H1).SetValue(std::string("1e308"));
    s.Box(C2).SetValue(std::string("-1e308"));
    EXPECT_EQ(s.Recalculate(), poBadData);
    EXPECT_EQ(s.Box(DT).Text(), "0.0");
}

// A slot that fails from its n-th read on, to fail the pass in the middle of a solve.
class FailingSlot : public TextSlot {
  public:
    explicit FailingSlot(int okReads) : okReads_(okReads) { SetText("12.0"); }
    Value GetValue() const override {
        if (okReads_-- <= 0) throw EMathError("read failed");
        return TextSlot::GetValue();
    }

  private:
    mutable int okReads_;
};

class StateWithFailingHot2 : public PlainLmtdState {
  public:
    ValueSlot& Slot(SlotId id) override { return id == H2 ? failing_ : PlainLmtdState::Slot(id); }
    FailingSlot failing_{1};
};

TEST(SolvePass, FailureInsideTheSolveKeepsWhatWasWritten) {
    StateWithFailingHot2 s;
    s.Box(H1).SetValue(std::string("50"));
    s.SetArrangement(faParallelFlow);
    s.SetMarks(kLmtdKnown | 14);
    s.Box(DT).SetValue(std::string("13.8"));
    EXPECT_EQ(s.Recalculate(), poBadData);
    EXPECT_EQ(s.Arrangement(), faCounterFlow);
    EXPECT_EQ(s.Box(H1).Text(), "50.0");
}

// One state reused with restored inputs gives what a new state gives for each case, whatever
// the case before it left behind (a solved box, a caption, a switched arrangement, bad data).
TEST(PlainLmtdState, RestoredInputsRunAsANewState) {
    struct Case {
        const char* h1;
        const char* dt;
        KnownMask marks;
        FlowArrangement flow;
    };
    const Case cases[] = {
        {"35", "0", 15, faCrossFlow},
        {"50", "13.8", kLmtdKnown | 14, faParallelFlow},
        {"35", "5", kLmtdKnown | 14, faCounterFlow},
        {"-", "0", 15, faCounterFlow},
        {"30", "0", 14, faParallelFlow},
        {"35", "0", 15, faParallelFlow},
    };
    PlainLmtdState reused;
    const PlainLmtdState::Inputs start = reused.SaveInputs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h1);
        PlainLmtdState fresh;
        reused.RestoreInputs(start);
        for (PlainLmtdState* s : {&fresh, &reused}) {
            s->Box(H1).SetValue(std::string(c.h1));
            s->Box(DT).SetValue(std::string(c.dt));
            s->SetMarks(c.marks);
            s->SetArrangement(c.flow);
            s->Recalculate();
        }
        for (SlotId id : AllSlots) {
            EXPECT_EQ(reused.Box(id).Text(), fresh.Box(id).Text());
        }
        EXPECT_EQ(reused.Arrangement(), fresh.Arrangement());
        EXPECT_EQ(reused.CrossFlowCaptionText(), fresh.CrossFlowCaptionText());
        EXPECT_EQ(reused.Status(), fresh.Status());
        EXPECT_EQ(reused.DisplayCount(), fresh.DisplayCount());
        EXPECT_EQ(reused.NestedPassCount(), fresh.NestedPassCount());
        ASSERT_EQ(reused.Shown().has_value(), fresh.Shown().has_value());
        if (fresh.Shown()) {
            EXPECT_EQ(reused.Shown()->dta, fresh.Shown()->dta);
            EXPECT_EQ(reused.Shown()->itd, fresh.Shown()->itd);
        }
    }
}

// Single-pass cross-flow: the counter-flow LMTD times the arrangement's factor F(P, R), against
// mpmath at 40 digits (F = NTU of counter-flow over the arrangement's NTU at the same
// effectiveness, the latter by a root search on its effectiveness formula). At R = 1, P = 0.5
// the window's one-shell factor is 0.802 and the both-unmixed one 0.895.
TEST(SolvePass, SinglePassCrossFlowIsTheCounterFlowLmtdTimesItsFactor) {
    const struct {
        FlowArrangement flow;
        Temperatures t;
        double factor, lmtd;
    } rows[] = {
        {faCrossFlow, {100, 50, 0, 50}, 0.80227816172447720746, 40.113908086223860373},
        {faCrossUnmixed, {100, 50, 0, 50}, 0.89459115099100615577, 44.729557549550307789},
        {faCrossHotMixed, {100, 50, 0, 50}, 0.84646263048535707545, 42.323131524267853772},
        {faCrossColdMixed, {100, 50, 0, 50}, 0.84646263048535707545, 42.323131524267853772},
        {faCrossMixed, {100, 50, 0, 50}, 0.79590509463183308957, 39.795254731591654479},
        {faCrossUnmixed, {90, 40, 20, 35}, 0.93176719609600538968, 32.237863258989735711},
        {faCrossHotMixed, {90, 40, 20, 35}, 0.91982808732191640019, 31.824786518677418658},
        {faCrossColdMixed, {90, 40, 20, 35}, 0.88713819524301661047, 30.693761220506137473},
        {faCrossMixed, {90, 40, 20, 35}, 0.87579872954600860636, 30.301431305800186627},
        {faCrossHotMixed, {150, 90, 30, 80}, 0.89429469186393399247, 58.014320330347112279},
        {faCrossColdMixed, {150, 90, 30, 80}, 0.88872504100522445792, 57.653008212557498808},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(FlowName(row.flow)) + " at h1 " + std::to_string(row.t.h1));
        const kestrine::ForwardCase f = SolveForward(row.flow, 1, row.t);
        EXPECT_EQ(f.outcome, poSolved);
        EXPECT_NEAR(f.factor, row.factor, 1e-12 * row.factor);
        EXPECT_NEAR(f.lmtd, row.lmtd, 1e-12 * row.lmtd);
        // What a user sees: the same through the pass and its caption-less cross-flow choice.
        PlainLmtdState s;
        Fill(s, {"100", "50", "0", "50"});
        s.SetArrangement(row.flow);
        s.Recalculate();
        if (row.flow != faCrossFlow) {
            EXPECT_EQ(s.CrossFlowCaptionText(), "Cross-flow");
        }
    }
}

// Beyond what one pass of cross-flow with a stream mixed reaches (P 0.93 at R 0.77: at most
// 0.73 with the cold stream mixed, 0.70 with the hot one; counter-flow and both-unmixed reach
// it), and with no temperature change to correct.
TEST(SolvePass, SinglePassCrossFlowWithoutAFactor) {
    EXPECT_GT(SolveForward(faCrossUnmixed, 1, {90, 40, 20, 85}).factor, 0.4);
    for (FlowArrangement fa : {faCrossHotMixed, faCrossColdMixed, faCrossMixed}) {
        SCOPED_TRACE(std::string(FlowName(fa)));
        const kestrine::ForwardCase beyond = SolveForward(fa, 1, {90, 40, 20, 85});
        EXPECT_EQ(beyond.outcome, poImpossible);
        EXPECT_EQ(beyond.factor, 0.0);
        EXPECT_EQ(SolveForward(faCounterFlow, 1, {90, 40, 20, 85}).outcome, poSolved);
        const kestrine::ForwardCase isothermal = SolveForward(fa, 1, {90, 40, 20, 20});
        EXPECT_EQ(isothermal.factor, 1.0);
        EXPECT_EQ(isothermal.lmtd, LmtdCounterFlow(90, 40, 20, 20));
        EXPECT_EQ(ShellsProblem(fa, 2),
                  "shells 2 needs flow cross, not " + std::string(FlowName(fa)));
    }
}

TEST(SolvePass, EveryArrangementByItsName) {
    for (FlowArrangement fa : AllArrangements) {
        EXPECT_EQ(ParseFlow(FlowName(fa)), fa);
        std::string upper(FlowName(fa));
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(ParseFlow(upper), fa);
    }
    EXPECT_EQ(ParseFlow("cross unmixed"), std::nullopt);
    EXPECT_EQ(ParseFlow("cross-"), std::nullopt);
    EXPECT_EQ(FlowNameList(),
              "counter, parallel, cross, cross-unmixed, cross-hot-mixed, cross-cold-mixed or "
              "cross-mixed");
}

TEST(SolvePass, StatusTexts) {
    EXPECT_EQ(StatusText(poSolved), "Solved...");
    EXPECT_EQ(StatusText(poImpossible), "Impossible...");
    EXPECT_EQ(StatusText(poBadData), "Bad data...");
    EXPECT_EQ(StatusText(poNoTarget), "What do you want to calculate?...");
}

}  // namespace
}  // namespace kestrine
