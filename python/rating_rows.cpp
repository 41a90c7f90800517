/*
 * Rates one exchanger into a flat array of doubles, with NaN standing for whatever has no value.
 * One-shell counter-flow is passed to the array kernel as a run of length one; the rest go through
 * RateExchanger, whose result is flattened field by field.
 */
#include "rating_rows.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kestrine::python {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

RatedNumbers RateOne(FlowArrangement flow, int shells, double h1, double c1, double ua, double ch,
                     double cc) noexcept {
    RatedNumbers numbers;
    // RateCounterRun takes no shell count, so counter-flow with any other count goes to
    // RateExchanger, which sees the number.
    if (flow == FlowArrangement::faCounterFlow && shells == 1) {
        const std::array<double, 5> x = {h1, c1, ua, ch, cc};
        std::array<double*, RatingFieldCount> out;
        for (std::size_t k = 0; k < RatingFieldCount; ++k)
            out[k] = &numbers[k];
        RateCounterRun({&x[0], &x[1], &x[2], &x[3], &x[4]}, 1, out);
        return numbers;
    }
    // Filled before the call, so that the early return for poBadData already carries NaN in every
    // field.
    numbers.fill(kNaN);
    try {
        const RatingResult result = RateExchanger({flow, shells, h1, c1, ua, ch, cc});
        if (result.outcome == PassOutcome::poBadData) return numbers;
        const auto fields = RatingFields();
        for (std::size_t k = 0; k < RatingFieldCount; ++k)
            numbers[k] = fields[k].value(result.rating).value_or(kNaN);
    } catch (const std::exception&) {
        // No memory for the reason's text: nothing may escape into numpy's loop.
        numbers.fill(kNaN);
    }
    return numbers;
}

}  // namespace kestrine::python
