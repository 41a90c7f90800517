// One exchanger's rated numbers as the module gives them; runs of counter-flow exchangers go
// through numerics/rating_runs.h.
#pragma once

#include <array>
#include <cstddef>

#include "numerics/rating_runs.h"
#include "solve/rating_fields.h"

namespace kestrine::python {

// The fields of RatingFields in their order.
using RatedNumbers = std::array<double, RatingFieldCount>;

// RateExchanger's numbers: NaN in every field where it gives no rating (poBadData), and in
// a field that has no value. Counter-flow goes through RateCounterRun, so that one exchanger
// gets the doubles it gets in an array.
RatedNumbers RateOne(FlowArrangement flow, int shells, double h1, double c1, double ua, double ch,
                     double cc) noexcept;

}  // namespace kestrine::python
