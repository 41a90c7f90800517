#pragma once

#include <optional>
#include <string>

#include "solve/lmtd_state.h"

// What the LMTD is for: sizing the exchanger by Q = UA * LMTD (the LMTD of cross-flow already
// carries its correction factor) and A = UA / U. The quantities are in whatever units the
// user keeps consistent, e.g. W, W/K, W/(m2 K) and m2 with temperatures in K or degC.
namespace kestrine {

struct SizingInput {
    std::optional<double> duty;  // Q, to find the UA
    std::optional<double> ua;    // UA, to find the duty
    std::optional<double> u;     // U, to find the area as well
};

struct Sizing {
    std::optional<double> duty;
    std::optional<double> ua;
    std::optional<double> u;
    std::optional<double> area;
    // Why a quantity asked for is empty although the pass solved; empty otherwise (when the
    // pass did not solve, its status says why).
    std::string why;
};

// Whether a duty, a UA or a U is given: the results then hold the sizing fields.
bool AsksForSizing(const SizingInput& in);

// What is wrong with the inputs taken together, or "" when they can be used: the duty or
// the UA (not both), the duty and UA not negative, U above 0 and, unless the inputs are
// defaults that others complete, U only with a duty or a UA.
std::string CheckSizingInput(const SizingInput& in, bool complete = true);

// The given quantities and those that follow from them and the LMTD of a pass. Nothing is
// computed unless the pass solved with an LMTD above 0 and every result is finite.
// Expects inputs that CheckSizingInput accepts.
Sizing SizeExchanger(const SizingInput& in, PassOutcome outcome, double lmtd);

// The LMTD of a finished pass in full precision, where its box shows it rounded to the box's
// format: with the four temperatures known, the arrangement's LMTD of those temperatures as
// their boxes read back; after a solve, the LMTD it was asked for, which the solved
// temperature gives. None where a box holds no number or the pass computed no LMTD.
std::optional<double> PassLmtd(LmtdState& state);

// SizeExchanger with the LMTD of a finished pass: only a solved pass has one to size with, and
// sizing takes it in full precision, not as its box shows it.
Sizing SizeAfterPass(const SizingInput& in, PassOutcome outcome, LmtdState& state);

// The pass's status text, followed by why the sizing is empty when it is.
std::string SizingStatusText(PassOutcome outcome, const Sizing& sizing);

}  // namespace kestrine
