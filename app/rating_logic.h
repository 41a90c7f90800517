#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solve/case_file.h"
#include "solve/rating_fields.h"

// The rating window's rules, with no widgets: what its boxes give, what is rated from them and
// how the results read.
namespace kestrine {

// A stream's flow as its boxes give it; none where a box holds no number.
struct StreamEntries {
    bool byMass = false;  // mass flow and specific heat rather than the capacity rate
    std::optional<double> c;
    std::optional<double> massFlow;
    std::optional<double> cp;
};

struct RatingEntries {
    std::optional<double> h1;
    std::optional<double> c1;
    bool byUa = true;  // the UA rather than U and the area
    std::optional<double> ua;
    std::optional<double> u;
    std::optional<double> area;
    StreamEntries hot;
    StreamEntries cold;
    FlowArrangement flow = FlowArrangement::faCounterFlow;
    int shells = 1;
};

// The entries the window starts with: the oil cooler of the help page's example.
RatingEntries ExampleRatingEntries();

struct RatingView {
    std::optional<double> ch;  // the capacity rates, where the entries give them
    std::optional<double> cc;
    // The rating; poBadData with the entry at fault as the reason where nothing is rated.
    RatingResult result;
    bool rated = false;
    // "hot", "cold" or "both" (equal rates); empty where nothing is rated.
    std::string cminStream;
    // The rating fields as the window shows them, in RatingFields' order: empty texts where
    // nothing is rated.
    std::vector<std::pair<std::string_view, std::string>> fields;
};

RatingView RateEntries(const RatingEntries& entries);

// A result number as the window shows it: six significant digits, "." the decimal point.
std::string RatingShown(double x);

// The entries as the case document keeps them, and back; from a case the boxes of the way not
// chosen are empty.
RatingCase CaseOfEntries(const RatingEntries& entries, const RatingView& view);
RatingEntries EntriesOfCase(const RatingCase& rating);

// Whether the calculator offers the arrangement with that many shells, and so can take the
// rated temperatures ("" when it can, else why not).
std::string CalculatorRefuses(FlowArrangement flow, int shells);

}  // namespace kestrine
