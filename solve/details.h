#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "solve/lmtd_state.h"

// The numbers engineers read beside the LMTD, and why a pass did not end in a clean
// "Solved...". Computed once here from what a pass left; every host shows them.
namespace kestrine {

// The usual design floor of the shell-and-tube correction factor.
inline constexpr double kDefaultFtMin = 0.75;
// shells_min searches no further than this many shells in series.
inline constexpr int kMaxShellsSearched = 1000;

// What a pass left, as a host reads it back.
struct DetailsInput {
    // The five boxes as numbers after the pass, the LMTD in full precision (PassLmtd); none
    // where a box holds no number.
    std::array<std::optional<double>, 5> values;
    KnownMask known = AllTemperaturesKnown;
    FlowArrangement flow = FlowArrangement::faCounterFlow;  // after the pass
    int shells = 1;
    PassOutcome outcome = PassOutcome::poBadData;
    double ftMin = kDefaultFtMin;
};

// How the reasons write a temperature difference: times factor, followed by label (the
// chosen unit of a difference, without an offset); plain by default.
struct DifferenceUnit {
    double factor = 1.0;
    std::string label;
};

// Each number is none where the pass computed nothing (Bad data..., nothing to calculate) or
// where it is undefined for the case (a division by zero, no factor); never an infinity or a NaN.
struct Details {
    std::optional<double> p;              // (c2 - c1) / (h1 - c1)
    std::optional<double> r;              // (h1 - h2) / (c2 - c1)
    std::optional<double> ft;             // the LMTD over the counter-flow LMTD
    std::optional<double> effectiveness;  // max(dth, dtc) / itd
    std::optional<double> ntu;            // max(dth, dtc) / the LMTD
    std::optional<double> approach;       // the smaller terminal difference
    std::optional<double> cross;          // c2 - h2 where above 0, else 0
    std::optional<int> shellsMin;         // the fewest shells with Ft >= ftMin
    std::string reason;                   // empty for a clean "Solved..."
};

Details ComputeDetails(const DetailsInput& in, const DifferenceUnit& unit = {});

// The fewest shells in series, 1 to kMaxShellsSearched, whose factor exists and reaches
// ftMin; none where no such number does.
std::optional<int> FewestShells(double ftMin, double h1, double h2, double c1, double c2);

// "P 0.2, R 3.83333, Ft 0.850826; fewest shells for Ft 0.75: 1", "none" for a number that has
// no value: the correction factor at a glance.
std::string FactorSummary(const Details& d, double ftMin = kDefaultFtMin);

// What ftMin is wrong with, or "": a number from 0 to 1.
std::string FtMinProblem(double ftMin);

}  // namespace kestrine
