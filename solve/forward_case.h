#pragma once

#include <cmath>
#include <exception>

#include "numerics/arrangements.h"
#include "numerics/checked_math.h"
#include "numerics/lmtd.h"
#include "solve/lmtd_state.h"

// The forward case of the solve pass, with the four temperatures known: the LMTD of the
// arrangement and the outcome the pass shows, without a state. The pass goes through this,
// and a host that computes exchangers by the million asks it per element rather than
// restating when a case is "Impossible..."; inline, so that such a loop keeps its speed.
namespace kestrine {

// Hot inlet, hot outlet, cold inlet and cold outlet.
struct Temperatures {
    double h1, h2, c1, c2;
};

struct ForwardCase {
    PassOutcome outcome = PassOutcome::poBadData;
    double lmtd = 0.0;     // the LMTD box's value; in cross-flow with the factor
    double factor = 0.0;   // the factor Ft, 0 where none exists; 1 in counter- and parallel-flow
    bool answered = true;  // false where the arrangement's factor does not exist
    Differences differences;
};

// The correction factor of an arrangement with one (HasFactor), 0 where none exists: the
// shell-and-tube factor of the window's cross-flow, else that of the arrangement's model.
// Never raises.
inline double ArrangementFactor(FlowArrangement fa, int shells, const Temperatures& t) noexcept {
    if (fa == FlowArrangement::faCrossFlow) return CrossFlowFactor(shells, t.h1, t.h2, t.c1, t.c2);
    const double rise = t.c2 - t.c1;
    const double drop = t.h1 - t.h2;
    // A stream that keeps its temperature makes every arrangement counter-flow.
    if (rise == 0.0 || drop == 0.0) return 1.0;
    return FlowCorrectionFactor(ModelOf(fa), rise / (t.h1 - t.c1), drop / rise, shells);
}

// Which values a forward case computes. The pass shows its LMTD and factor whatever the
// outcome; a host that gives no value unless the case is solved spares their logarithms, and
// one that wants the factor alone spares the LMTD's as well.
enum class ForwardValues { Shown, WhenSolved, FactorWhenSolved };

// What a pass reports for the differences and LMTD it shows: "Solved..." when none is below 0
// and it found an answer.
inline PassOutcome OutcomeOf(const Differences& d, double lmtd, bool answered) {
    const bool allNonNegative =
        d.dta >= 0.0 && d.dtb >= 0.0 && d.dth >= 0.0 && d.dtc >= 0.0 && lmtd >= 0.0;
    return allNonNegative && answered ? PassOutcome::poSolved : PassOutcome::poImpossible;
}

// poBadData where a difference overflows or a temperature is no finite number (the pass
// raises there), poImpossible where a difference or the LMTD is below 0 or no factor exists,
// else poSolved. Never raises.
[[gnu::always_inline]] inline ForwardCase SolveForward(
    FlowArrangement fa, int shells, const Temperatures& t,
    ForwardValues values = ForwardValues::Shown) noexcept {
    using enum FlowArrangement;
    ForwardCase f;
    const bool parallel = fa == faParallelFlow;
    const bool shown = values == ForwardValues::Shown;
    f.differences = {parallel ? t.h1 - t.c1 : t.h1 - t.c2, parallel ? t.h2 - t.c2 : t.h2 - t.c1,
                     t.h1 - t.h2, t.c2 - t.c1, t.h1 - t.c1};
    const Differences& d = f.differences;
    // Where the pass's checked differences would raise, tested beforehand: an array of such
    // elements then costs no exception each. Every temperature is in the drop or the rise.
    if (!(std::isfinite(d.dth) && std::isfinite(d.dtc) && std::isfinite(d.itd))) return f;
    // The caption shows the factor even where an end overflows.
    if (HasFactor(fa) && shown) f.factor = ArrangementFactor(fa, shells, t);
    if (!(std::isfinite(d.dta) && std::isfinite(d.dtb))) return f;
    if (!shown) {
        // Ends not below 0 have an LMTD not below 0: the differences and the factor decide.
        if (OutcomeOf(d, 0.0, true) != PassOutcome::poSolved) {
            f.outcome = PassOutcome::poImpossible;
            return f;
        }
        f.factor = HasFactor(fa) ? ArrangementFactor(fa, shells, t) : 1.0;
        f.answered = f.factor != 0.0;
        if (values == ForwardValues::FactorWhenSolved) {
            f.outcome = OutcomeOf(d, 0.0, f.answered);
            return f;
        }
    }
    try {
        if (HasFactor(fa)) {
            f.lmtd = checked::Finite(LmtdCounterFlow(t.h1, t.h2, t.c1, t.c2) * f.factor);
            f.answered = f.factor != 0.0;
        } else {
            f.factor = 1.0;
            f.lmtd = parallel ? LmtdParallelFlow(t.h1, t.h2, t.c1, t.c2)
                              : LmtdCounterFlow(t.h1, t.h2, t.c1, t.c2);
        }
    } catch (const std::exception&) {
        return f;
    }
    f.outcome = OutcomeOf(d, f.lmtd, f.answered);
    return f;
}

}  // namespace kestrine
