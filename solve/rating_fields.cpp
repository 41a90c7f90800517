/*
 * Rates an exchanger from its inlet temperatures, UA and capacity rates, and lays the numbers out
 * as a table that a host can walk. RateExchanger checks the inputs, calls Rate and sets an outcome
 * with its reason; RatedValue then reads one table field from that result. The outcome decides
 * whether the numbers count: under poBadData the rating is only a default object.
 */
#include "solve/rating_fields.h"

#include <array>
#include <cmath>
#include <exception>

#include "solve/result_fields.h"
#include "text/ascii_case.h"

namespace kestrine {
namespace {

// The member is a template argument, so the lambda captures nothing and converts to the plain
// function pointer that RatingField holds. ft is written out in the table instead, because it can
// be none.
template <double Rating::*Member, Quantity Q = Quantity::None>
constexpr RatingField Number(std::string_view name, std::string_view doc) {
    return {name, doc, [](const Rating& r) -> std::optional<double> { return r.*Member; }, Q};
}

constexpr std::array kFields = {
    Number<&Rating::h2, Quantity::Temperature>("h2", "Hot outlet temperature."),
    Number<&Rating::c2, Quantity::Temperature>("c2", "Cold outlet temperature."),
    Number<&Rating::duty, Quantity::Duty>(
        "duty",
        "Heat duty from the hot stream to the cold, effectiveness x Cmin x "
        "(h1 - c1); below 0 where h1 < c1."),
    Number<&Rating::effectiveness>("effectiveness",
                                   "The duty over the largest the inlets allow, Cmin (h1 - c1)."),
    Number<&Rating::ntu>("ntu", "Number of transfer units UA / Cmin."),
    Number<&Rating::cr>("cr", "Capacity ratio Cmin / Cmax, from 0 to 1."),
    Number<&Rating::lmtd, Quantity::TemperatureDifference>(
        "lmtd", "Duty / UA: the counter-flow LMTD of the four temperatures times ft."),
    RatingField{"ft",
                "The correction factor: counter-flow's NTU at the same duty over ntu; 1 in "
                "counter-flow; none where counter-flow cannot reach the effectiveness in doubles.",
                [](const Rating& r) { return r.ft; }, Quantity::None},
};

// Hosts lay out fields by this count at compile time, so a field added to the table without
// raising the count stops the build.
static_assert(kFields.size() == RatingFieldCount);

}  // namespace

std::string RatingInputProblem(const RatingInput& in) {
    const std::string shells = ShellsProblem(in.flow, in.shells);
    if (!shells.empty()) return shells;
    const char* problem =
        RatingProblem(ModelOf(in.flow), in.h1, in.c1, in.ua, in.ch, in.cc, in.shells);
    // RatingProblem gives null for inputs it accepts, and a std::string must not be built from
    // null.
    return problem ? problem : "";
}

RatingResult RateExchanger(const RatingInput& in) {
    RatingResult result;
    result.reason = RatingInputProblem(in);
    if (!result.reason.empty()) {
        // A reason is a sentence, as the solve pass's are.
        result.reason[0] = AsciiUpper(result.reason[0]);
        result.reason += ".";
        return result;
    }
    try {
        // If Rate throws, nothing is assigned: rating and outcome keep their defaults, poBadData
        // among them.
        result.rating = Rate(ModelOf(in.flow), in.h1, in.c1, in.ua, in.ch, in.cc, in.shells);
    } catch (const std::exception& e) {
        result.reason = std::string("The values are too large to compute with: ") + e.what() + ".";
        return result;
    }
    // The numbers stay in the result on both branches; only outcome and reason differ. Equal
    // inlets, h1 = c1, count as solved.
    if (in.h1 < in.c1) {
        result.outcome = PassOutcome::poImpossible;
        result.reason =
            "Hot 1 is below Cold 1: heat flows from the cold stream to the hot one, so the duty "
            "and the LMTD are below 0 (the outlets are those of the same exchanger with the "
            "streams' roles exchanged).";
    } else {
        result.outcome = PassOutcome::poSolved;
    }
    return result;
}

std::span<const RatingField> RatingFields() {
    return kFields;
}

std::optional<double> RatedValue(const RatingField& field, const RatingResult& result) {
    // Tested first, since the default rating's members would otherwise pass for computed numbers.
    // poImpossible goes through: its numbers are real.
    if (result.outcome == PassOutcome::poBadData) return std::nullopt;
    const std::optional<double> x = field.value(result.rating);
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return x;
}

void AppendRatingNumber(std::string& out, double x) {
    // In the default rounding mode -0.0 + 0.0 gives 0.0, and every other number is left unchanged.
    AppendShortest(out, x + 0.0);
}

}  // namespace kestrine
