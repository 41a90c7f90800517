#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "numerics/rating.h"
#include "numerics/rating_runs.h"
#include "solve/lmtd_state.h"

// The rating problem as the hosts offer it: kestrine-cli rate (one exchanger or CSV rows) and
// the module's rate walk these inputs and fields, so the two give the same names, the same
// numbers and the same status.
namespace kestrine {

struct RatingInput {
    FlowArrangement flow = FlowArrangement::faCounterFlow;
    int shells = 1;
    double h1 = 0.0;  // hot inlet
    double c1 = 0.0;  // cold inlet
    double ua = 0.0;
    double ch = 0.0;  // hot stream's capacity rate (mass flow x specific heat)
    double cc = 0.0;  // cold stream's
};

// What is wrong with the inputs, or "": RatingProblem's text, and shells other than 1 outside
// flow cross in the words the solve hosts use.
std::string RatingInputProblem(const RatingInput& in);

struct RatingResult {
    Rating rating;
    // poSolved; poImpossible where the hot inlet is below the cold one (the numbers are still
    // given: heat flows to the hot stream); poBadData where an intermediate overflows.
    PassOutcome outcome = PassOutcome::poBadData;
    std::string reason;  // empty for a clean "Solved..."
};

// Rates the exchanger. Expects inputs RatingInputProblem accepts (else poBadData with its
// text as the reason). Never raises.
RatingResult RateExchanger(const RatingInput& in);

struct RatingField {
    std::string_view name;  // JSON key, _out column stem, Python attribute
    std::string_view doc;   // one sentence for the help texts
    std::optional<double> (*value)(const Rating& r);  // none where the field has no value
};

// The rated numbers in output order: h2, c2, duty, effectiveness, ntu, cr, lmtd, ft. The
// hosts add the status (StatusText) and the reason after them.
std::span<const RatingField> RatingFields();

// The field's value in a result: none where the field has none, and for every field of a rating
// that gave no numbers (Bad data).
std::optional<double> RatedValue(const RatingField& field, const RatingResult& result);

// Appends a rating's number as the hosts write it: the shortest text that reads back as x, "."
// as the decimal point whatever the locale, and 0 for -0 (a sign that says nothing).
void AppendRatingNumber(std::string& out, double x);

// How many RatingFields gives: where a host lays the fields out at compile time (the module's
// ufuncs have one output each).
inline constexpr std::size_t RatingFieldCount = kRatedNumbers;

// The input names in the order the module's rate takes them: h1, c1, ua, ch, cc.
inline constexpr std::string_view RatingInputNames[] = {"h1", "c1", "ua", "ch", "cc"};

}  // namespace kestrine
