#pragma once

#include <string>

#include "numerics/root_finder.h"
#include "solve/lmtd_state.h"

namespace kestrine {

// Rebuilds the known-value mask from the state's check marks.
KnownMask ReadKnownMask(const LmtdState& state);

// Reads a slot as a number; raises EConvertError when its text is no number.
double ReadNumber(ValueSlot& slot);

// The cross-flow choice's caption showing the correction factor; the number of shells
// appears only when it is not 1.
std::string CrossFlowFactorCaption(int shells, double P, double R, double ft);

// Hot inlet, hot outlet, cold inlet and cold outlet.
struct Temperatures {
    double h1, h2, c1, c2;
};

// What a pass with the four temperatures known computes and shows, without a state: the pass
// itself goes through this, and a host that computes many exchangers at once asks it rather
// than restating when a case is "Impossible...".
struct ForwardCase {
    PassOutcome outcome = PassOutcome::poBadData;
    double lmtd = 0.0;     // the LMTD box's value; in cross-flow with the factor
    double factor = 0.0;   // cross-flow's Ft, 0 where none exists; 1 in the other arrangements
    bool answered = true;  // false in cross-flow where no factor exists
    Differences differences;
};

// poBadData where a difference overflows or a temperature is no finite number (the pass
// raises there), poImpossible where a difference or the LMTD is below 0 or no factor exists,
// else poSolved. Never raises.
ForwardCase SolveForward(FlowArrangement fa, int shells, const Temperatures& t) noexcept;

// What a pass reports for the differences and LMTD it shows: "Solved..." when none is below 0
// and it found an answer.
PassOutcome OutcomeOf(const Differences& d, double lmtd, bool answered);

// The one computation of the calculator: reads the values and choices, computes the LMTD or
// solves the first unknown temperature, writes results, shows the differences and sets the
// status. Returns the outcome it showed (hosts may ignore it).
PassOutcome Recalculate(LmtdState& state, TRoot& root);

}  // namespace kestrine
