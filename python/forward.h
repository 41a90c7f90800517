// One exchanger's LMTD or correction factor from its four temperatures, as the module gives it.
#pragma once

#include <limits>

#include "solve/forward_case.h"

namespace kestrine::python {

// The value of one exchanger as a pass with the four temperatures known gives it, or NaN
// where the pass reports anything but "Solved...".
template <bool FactorOnly>
double Forward(FlowArrangement flow, int shells, double h1, double h2, double c1,
               double c2) noexcept {
    const ForwardCase f =
        SolveForward(flow, shells, {h1, h2, c1, c2},
                     FactorOnly ? ForwardValues::FactorWhenSolved : ForwardValues::WhenSolved);
    if (f.outcome != PassOutcome::poSolved) return std::numeric_limits<double>::quiet_NaN();
    return FactorOnly ? f.factor : f.lmtd;
}

template <FlowArrangement Flow>
double ForwardLmtd(double h1, double h2, double c1, double c2) {
    return Forward<false>(Flow, 1, h1, h2, c1, c2);
}

}  // namespace kestrine::python
