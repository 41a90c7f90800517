#pragma once

#include <array>
#include <cstddef>

// Counter-flow rating over runs of exchangers, without a call per element: the one rating of
// counter-flow, which Rate takes for a single exchanger too, so that every host gets the same
// doubles for the same exchanger alone or in an array.
namespace kestrine {

// The rated numbers in their order: h2, c2, duty, effectiveness, ntu, cr, lmtd, ft.
inline constexpr std::size_t kRatedNumbers = 8;

// For j < n, number k into out[k][j], from in[0..4][j] (h1, c1, ua, ch, cc): NaN in every
// number of an exchanger that RatingProblem refuses or whose results overflow. Rate's
// operations with its rounding (the file is compiled without fused multiply-adds); where the
// processor has AVX2 (x86-64 with glibc), expm1 is libmvec's, four at a time, within an ulp or
// two of std::expm1's. An output may be one of the inputs, element for element.
void RateCounterRun(const std::array<const double*, 5>& in, std::size_t n,
                    const std::array<double*, kRatedNumbers>& out);

}  // namespace kestrine
