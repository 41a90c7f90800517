// One exchanger's rated numbers as the module gives them, and the same over runs of
// counter-flow exchangers.
#pragma once

#include <array>
#include <cstddef>

#include "solve/rating_fields.h"

namespace kestrine::python {

// The fields of RatingFields in their order.
using RatedNumbers = std::array<double, RatingFieldCount>;

// RateExchanger's numbers: NaN in every field where it gives no rating (poBadData), and in
// a field that has no value. Counter-flow goes through RateCounterRun, so that one exchanger
// gets the doubles it gets in an array.
RatedNumbers RateOne(FlowArrangement flow, int shells, double h1, double c1, double ua, double ch,
                     double cc) noexcept;

// RateExchanger of counter-flow for j < n, field k into out[k][j], from in[0..4][j] (h1, c1,
// ua, ch, cc), without a call per element: Rate's operations with its rounding, but where the
// processor has AVX2 libmvec's expm1, four at a time, within an ulp or two of std::expm1's.
void RateCounterRun(const std::array<const double*, 5>& in, std::size_t n,
                    const std::array<double*, RatingFieldCount>& out);

}  // namespace kestrine::python
