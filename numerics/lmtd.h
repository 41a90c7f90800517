#pragma once

// Heat-transfer formulas of the calculator. Temperatures always travel in the order
// H1 (hot inlet), H2 (hot outlet), C1 (cold inlet), C2 (cold outlet).

#include <array>
#include <string_view>

namespace kestrine {

// The five characteristic differences, as the window's labels, the tool and the module name
// them: the hot-inlet end, the other end, the hot drop, the cold rise, the inlet difference.
inline constexpr std::array<std::string_view, 5> DifferenceNames = {"dta", "dtb", "dth", "dtc",
                                                                    "itd"};

// LMTD of counter-current streams: a = H1 - C2, b = H2 - C1.
// Exactly 0 when a or b is 0 or when they have opposite signs; exactly a when a == b;
// otherwise (a - b) / ln(a / b), evaluated without cancellation so that the result is
// accurate to a few ulps even when a and b agree to many digits.
// Does not catch: an overflow with enormous inputs raises EMathError.
double LmtdCounterFlow(double H1, double H2, double C1, double C2);

// The LMTD of two end differences a and b, with LmtdCounterFlow's guards, in extended
// precision (long double): a residual accurate beyond a double's last bit, as pinning a root
// down to the closest double needs. Where long double is double it is as accurate as
// LmtdCounterFlow.
long double LmtdOfEndsExtended(long double a, long double b);

// dt less the LMTD of the end differences a and b, in extended precision. Where the ends
// nearly meet, the LMTD is (a + b) / 2 and a small remainder from its series, and dt less
// the first keeps the digits that dt - LmtdOfEndsExtended(a, b) rounds away: near a value
// for which the residual of a solve is 0, it is what tells on which side the root lies.
long double LmtdShortfallExtended(long double dt, long double a, long double b);

// The sign (-1, 0 or 1) of dt less the LMTD of the end differences a = a1 + a2 and
// b = b1 + b2, each given exactly as a sum of two long doubles, computed in twice extended
// precision: for a residual so near 0 that LmtdShortfallExtended cannot tell its sign, as
// choosing between two doubles on either side of a root needs now and then. Slow.
int LmtdShortfallSign(long double dt, long double a1, long double a2, long double b1,
                      long double b2);

// LMTD of co-current streams: LmtdCounterFlow(H1, H2, C2, C1).
double LmtdParallelFlow(double H1, double H2, double C1, double C2);

// LMTD correction factor Ft of N shell passes (each with an even number of tube passes),
// P = (C2 - C1) / (H1 - C1), R = (H1 - H2) / (C2 - C1). Returns 0 where no factor exists
// (P >= 1, temperatures beyond what the shells can reach, N = 0, any arithmetic fault).
// R = 1 gives the analytic limit; an isothermal cold stream (C2 == C1) gives 1.
// Never raises.
double CrossFlowFactor(int N, double H1, double H2, double C1, double C2);

// num / den, or fallback when the division faults (den = 0, 0/0, overflow). Never raises.
double SafeRatio(double num, double den, double fallback);

}  // namespace kestrine
