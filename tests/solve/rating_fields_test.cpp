/*
 * Checks the rating direction, where inlets, UA and capacity rates are given and the outlets and
 * duty are found. The main test closes a loop: RateExchanger gives outlets, SolveForward turns
 * them into an LMTD, SizeExchanger turns duty and LMTD back into a UA, and a second rating must
 * return to the same outlets. The others fix the outcomes and messages for odd or refused input,
 * and the order and accessors of the RatingFields table.
 */
#include "solve/rating_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "numerics/lmtd.h"
#include "solve/forward_case.h"
#include "solve/sizing.h"
#include "text/ascii_case.h"

namespace kestrine {
namespace {

using enum FlowArrangement;
using enum PassOutcome;

// The bound is relative to b, so the reference value goes second. If b is 0 only an exact match
// passes, and a NaN on either side fails.
bool Close(double a, double b, double bound) {
    return std::fabs(a - b) <= bound * std::fabs(b);
}

// Rated outlets sized with the duty give back the UA, and rated again with that UA give back
// the outlets: rating and the forward LMTD of the same arrangement agree.
TEST(RateExchanger, RateSizeRateComesBackToTheStart) {
    // The rows put the smaller capacity rate on the hot side, on the cold side and on neither.
    // Equal rates matter because the usual counter-flow formula becomes 0/0 there. The last row is
    // a small exchanger, with an NTU of 90/400 = 0.225.
    const struct {
        double ua, ch, cc;
    } exchangers[] = {{1000, 800, 1200}, {1000, 1500, 700}, {2500, 1000, 1000}, {90, 1000, 400}};
    for (FlowArrangement fa : AllArrangements) {
        for (int shells : {1, 3}) {
            // More than one shell is refused for the other arrangements, so they run with one
            // shell only.
            if (shells != 1 && fa != faCrossFlow) continue;
            for (const auto& e : exchangers) {
                SCOPED_TRACE(std::string(FlowName(fa)) + " shells " + std::to_string(shells) +
                             " ua " + std::to_string(e.ua) + " ch " + std::to_string(e.ch) +
                             " cc " + std::to_string(e.cc));
                const RatingInput in{fa, shells, 140.0, 25.0, e.ua, e.ch, e.cc};
                const RatingResult rated = RateExchanger(in);
                ASSERT_EQ(rated.outcome, poSolved) << rated.reason;
                EXPECT_EQ(rated.reason, "");
                const Rating& r = rated.rating;
                // The forward calculation sees just the four temperatures, not the UA or the
                // rates, which makes its LMTD a separate check on the rated one.
                const ForwardCase f = SolveForward(fa, shells, {in.h1, r.h2, in.c1, r.c2});
                ASSERT_EQ(f.outcome, poSolved);
                EXPECT_TRUE(Close(f.lmtd, r.lmtd, 1e-12)) << f.lmtd << " vs " << r.lmtd;
                // Only the duty is passed, so the UA must come from duty over LMTD and cannot be
                // an echo of the input.
                const Sizing sized = SizeExchanger({r.duty, {}, {}}, f.outcome, f.lmtd);
                ASSERT_TRUE(sized.ua);
                EXPECT_TRUE(Close(*sized.ua, e.ua, 1e-12)) << *sized.ua;
                RatingInput again = in;
                again.ua = *sized.ua;
                const Rating back = RateExchanger(again).rating;
                EXPECT_TRUE(Close(back.h2, r.h2, 1e-12));
                EXPECT_TRUE(Close(back.c2, r.c2, 1e-12));
                // The rated ft is the LMTD over the counter-flow LMTD of the rated temperatures.
                ASSERT_TRUE(r.ft);
                const double ft = f.lmtd / LmtdCounterFlow(in.h1, r.h2, in.c1, r.c2);
                EXPECT_TRUE(Close(ft, *r.ft, 1e-11)) << ft << " vs " << *r.ft;
            }
        }
    }
}

TEST(RateExchanger, OutcomesAndReasons) {
    // Hot 1 is 20 and Cold 1 is 90, so heat flows the other way. The numbers are still filled in,
    // with a negative duty and a warming hot stream, and the outcome marks them as impossible.
    const RatingResult upHill = RateExchanger({faCounterFlow, 1, 20, 90, 1000, 800, 1200});
    EXPECT_EQ(upHill.outcome, poImpossible);
    EXPECT_LT(upHill.rating.duty, 0.0);
    EXPECT_GT(upHill.rating.h2, 20.0);
    EXPECT_NE(upHill.reason.find("Hot 1 is below Cold 1"), std::string::npos) << upHill.reason;

    // Equal inlets count as solved, with a duty of exactly 0.
    const RatingResult level = RateExchanger({faParallelFlow, 1, 50, 50, 1000, 800, 1200});
    EXPECT_EQ(level.outcome, poSolved);
    EXPECT_EQ(level.rating.duty, 0.0);

    const struct {
        RatingInput in;
        const char* reason;
    } refused[] = {
        {{faParallelFlow, 2, 90, 20, 1000, 800, 1200}, "shells 2 needs flow cross, not parallel"},
        {{faCrossMixed, 1, 90, 20, 1000, -800, 1200},
         "a capacity rate must be a finite number above 0"},
        {{faCrossFlow, 1, 90, 20, 0, 800, 1200}, "UA must be a finite number above 0"},
    };
    for (const auto& row : refused) {
        EXPECT_EQ(RatingInputProblem(row.in), row.reason);
        const RatingResult r = RateExchanger(row.in);
        EXPECT_EQ(r.outcome, poBadData);
        std::string sentence = row.reason;
        // RatingInputProblem gives a bare phrase and RateExchanger makes a sentence of it: a
        // capital first letter and a full stop. UA already starts with a capital and stays as it
        // is.
        sentence[0] = AsciiUpper(sentence[0]);
        EXPECT_EQ(r.reason, sentence + ".");
    }
}

TEST(RatingFields, NamesInOutputOrderAndValues) {
    std::string names;
    for (const RatingField& f : RatingFields())
        names += std::string(f.name) + " ";
    // The trailing blank comes from the loop above, which adds one after each name.
    EXPECT_EQ(names, "h2 c2 duty effectiveness ntu cr lmtd ft ");
    Rating r;
    // The values count up in table order and ft stays empty, so an accessor that reads a
    // neighbour's member returns the wrong number.
    r.h2 = 1, r.c2 = 2, r.duty = 3, r.effectiveness = 4, r.ntu = 5, r.cr = 6, r.lmtd = 7;
    double expected = 1;
    for (const RatingField& f : RatingFields()) {
        SCOPED_TRACE(std::string(f.name));
        if (f.name == "ft") {
            EXPECT_FALSE(f.value(r));
        } else {
            // The counter moves only for fields that hold a value, so the position of ft in the
            // table does not disturb it.
            EXPECT_EQ(f.value(r), expected++);
        }
        EXPECT_FALSE(f.doc.empty());
    }
}

}  // namespace
}  // namespace kestrine
