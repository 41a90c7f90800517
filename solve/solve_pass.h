#pragma once

#include <string>

#include "numerics/root_finder.h"
#include "solve/forward_case.h"
#include "solve/lmtd_state.h"

namespace kestrine {

// Rebuilds the known-value mask from the state's check marks.
KnownMask ReadKnownMask(const LmtdState& state);

// Reads a slot as a number; raises EConvertError when its text is no number.
double ReadNumber(ValueSlot& slot);

// The cross-flow choice's caption showing the correction factor; the number of shells
// appears only when it is not 1.
std::string CrossFlowFactorCaption(int shells, double P, double R, double ft);

// The one computation of the calculator: reads the values and choices, computes the LMTD or
// solves the first unknown temperature, writes results, shows the differences and sets the
// status. Returns the outcome it showed (hosts may ignore it).
PassOutcome Recalculate(LmtdState& state, TRoot& root);

}  // namespace kestrine
