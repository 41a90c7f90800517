#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "solve/lmtd_state.h"
#include "solve/units_choice.h"

// What the LMTD is for: sizing the exchanger by Q = UA * LMTD (the LMTD of cross-flow already
// carries its correction factor) and A = UA / U. The quantities are in whatever units the
// user keeps consistent, e.g. W, W/K, W/(m2 K) and m2 with temperatures in K or degC.
namespace kestrine {

struct SizingInput {
    std::optional<double> duty;  // Q, to find the UA
    std::optional<double> ua;    // UA, to find the duty
    std::optional<double> u;     // U, to find the area as well
};

// The sizing given in the chosen units, into base units. Where a value has no base value: the
// input it is ("duty", "ua" or "u") and why; none where every one was taken.
struct SizingUnitsRefusal {
    std::string_view input;
    std::string why;
};
std::optional<SizingUnitsRefusal> SizingIntoBaseUnits(const UnitsChoice& units,
                                                      SizingInput& sizing);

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

// Fouling: a resistance on each side lowers the clean U to the fouled one by
// 1/U_f = 1/U + Rf_hot + Rf_cold. U and both resistances must be referred to the same surface,
// the one the area is measured on (for tubes, e.g. the outside: the inside resistance times
// the ratio of the outside to the inside diameter).
struct FoulingInput {
    double rfHot = 0.0;  // m2 K/W in SI, or whatever 1/U is in
    double rfCold = 0.0;
    std::optional<double> actualArea;  // the area the exchanger has, for its overdesign
};

struct Fouling {
    std::optional<double> fouledU;
    std::optional<double> cleanliness;  // U_f / U
    std::optional<double> fouledArea;   // UA / U_f: the area needed once fouled
    std::optional<double> overdesign;   // actual area / fouledArea - 1
    std::string why;                    // why a figure asked for is empty, else ""
};

// What is wrong with the fouling inputs, or "": resistances not negative, an actual area above
// 0 and given only where U gives an area to measure it against.
std::string CheckFoulingInput(const FoulingInput& in, const SizingInput& sizing);

// 1/(1/u + rfHot + rfCold); none unless u is above 0 and finite and the resistances are not
// negative.
std::optional<double> FouledU(double u, double rfHot, double rfCold);

// The fouled figures of a sizing: the fouled U and cleanliness wherever U is given, the fouled
// area and the overdesign where the sizing found a UA.
Fouling FoulExchanger(const Sizing& clean, const FoulingInput& in);

// The pass's status text, followed by why the sizing is empty when it is.
std::string SizingStatusText(PassOutcome outcome, const Sizing& sizing);

}  // namespace kestrine
