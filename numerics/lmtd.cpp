#include "numerics/lmtd.h"

#include <cfloat>
#include <cmath>

#include "numerics/checked_math.h"

namespace kestrine {

namespace {

// One shell pass seen by the factor: its effectiveness P and 1 - R P, the latter carried
// separately because it is the small difference that decides the logarithms near the
// limit of the arrangement, and it can be had without cancelling.
struct ShellPass {
    double P;
    double oneMinusRP;
};

// Relative rounding bound of each term of the denominator below, in units of the unit
// roundoff u = 2^-53, to first order. 2(1-RP) carries three roundings (two differences and
// their quotient); P(1 + S - R) at most twelve (P three, R three, then R^2, +1, the square
// root, R + S, its reciprocal, the sum and the product); the difference one more. The
// reduction of N shell passes to one (logarithm, exponential and two quotients, none of
// them cancelling) at most doubles that. So the computed denominator is within
// 32u (|2(1-RP)| + |P(1+S-R)|) of the exact one, and inside that band its sign is unknown.
constexpr double kDenominatorRoundings = 32.0;
constexpr double kUnitRoundoff = DBL_EPSILON / 2.0;

// Ft of one shell pass with an even number of tube passes:
//   Ft = S/(R-1) ln((1-P)/(1-RP)) / ln((2-P(1+R-S)) / (2-P(1+R+S))),  S = sqrt(R^2+1).
// Rewritten so that neither logarithm loses digits to cancellation: R = 1 (0/0 in the
// textbook form) and R near 1 come out as accurately as any other R.
// 0 where no factor exists: 1 - RP <= 0 is the caller's to refuse; 2 - P(1+R+S) <= 0 (as
// far as rounding can tell) is the limit of what the shell can reach, where Ft goes to 0.
double OnePassFactor(ShellPass pass, double R) {
    using namespace checked;
    const double P = pass.P;
    // Beyond 1e150, R^2 would overflow and S rounds to |R| anyway.
    const double S = std::fabs(R) < 1e150 ? std::sqrt(R * R + 1.0) : std::fabs(R);

    // 2 - P(1+R+S) = 2(1-RP) - P(1+S-R), with S-R = 1/(R+S) when R >= 0. The two
    // arguments of the logarithm differ by exactly 2PS.
    const double SminusR = R >= 0.0 ? Div(1.0, R + S) : S - R;
    const double twiceOneMinusRP = 2.0 * pass.oneMinusRP;
    const double shellTerm = Finite(P * (1.0 + SminusR));
    const double den = twiceOneMinusRP - shellTerm;
    const double roundingBand =
        kDenominatorRoundings * kUnitRoundoff * (std::fabs(twiceOneMinusRP) + std::fabs(shellTerm));
    if (den <= roundingBand) return 0.0;
    const double logArgument = Div(2.0 * P * S, den);
    if (logArgument <= -1.0) return 0.0;
    const double denominator = std::log1p(logArgument);

    // S/(R-1) ln((1-P)/(1-RP)) = S P/(1-RP) * log1p(q)/q with q = (R-1)P/(1-RP); the
    // factor log1p(q)/q tends to 1 as R -> 1 and stays accurate however R-1 was rounded.
    const double q = Div((R - 1.0) * P, pass.oneMinusRP);
    const double g = q == 0.0 ? 1.0 : Log1p(q) / q;
    const double numerator = Finite(Div(S * P, pass.oneMinusRP) * g);

    return Div(numerator, denominator);
}

// The single-pass equivalent of N shell passes in series:
// P1 = (1-X)/(R-X), X = ((1-RP)/(1-P))^(1/N); 1-RP > 0 and 1-P > 0 here.
ShellPass PerShellPass(int N, double P, double R, double oneMinusP, double oneMinusRP) {
    using namespace checked;
    if (R == 1.0) {
        const double P1 = Div(P, N * oneMinusP + P);
        return {P1, 1.0 - P1};
    }
    // ln X = ln(1 + w)/N with w = (1-R)P/(1-P). X and 1 - X both come from it, so neither
    // cancels when X is close to 1; and (1-X) share a sign. Below w = -1/2 the
    // quotient itself is the better argument: 1 + w would cancel.
    const double w = Div((1.0 - R) * P, oneMinusP);
    const double logBase = w >= -0.5 ? std::log1p(w) : Finite(std::log(oneMinusRP / oneMinusP));
    const double t = logBase / N;
    const double X = Finite(std::exp(t));
    const double oneMinusX = Finite(-std::expm1(t));
    const double span = Finite((R - 1.0) + oneMinusX);
    // 1 - R P1 = X (R-1) / ((R-1) + (1-X))
    return {Div(oneMinusX, span), Div(X * (R - 1.0), span)};
}

}  // namespace

double LmtdCounterFlow(double H1, double H2, double C1, double C2) {
    using namespace checked;
    const double a = Finite(H1 - C2);
    const double b = Finite(H2 - C1);
    if (a == 0.0 || b == 0.0) return 0.0;
    if ((a > 0.0) != (b > 0.0)) return 0.0;
    const double d = a - b;
    if (d == 0.0) return a;

    const double r = a / b;
    double logRatio;
    if (r >= 0.5 && r <= 2.0) {
        // d is exact here (Sterbenz); ln(a/b) = log1p(d/b) keeps the digits that
        // log(a/b) loses when a and b nearly agree.
        logRatio = std::log1p(d / b);
    } else if (r >= DBL_MIN && r <= DBL_MAX) {
        logRatio = std::log(r);
    } else {
        // a/b overflowed or went subnormal; the logarithm of the ratio is still finite.
        logRatio = std::log(std::fabs(a)) - std::log(std::fabs(b));
    }
    return Div(d, logRatio);
}

double LmtdParallelFlow(double H1, double H2, double C1, double C2) {
    return LmtdCounterFlow(H1, H2, C2, C1);
}

double CrossFlowFactor(int N, double H1, double H2, double C1, double C2) {
    using namespace checked;
    if (N == 0) return 0.0;
    try {
        const double hotInletDiff = Finite(H1 - C1);
        const double coldRise = Finite(C2 - C1);
        // With one stream at constant temperature every arrangement has the
        // counter-flow LMTD, even where that LMTD is 0 (all four temperatures equal).
        if (coldRise == 0.0) return 1.0;
        if (hotInletDiff == 0.0) return 0.0;
        const double P = Div(coldRise, hotInletDiff);
        if (P >= 1.0) return 0.0;
        // A rise too small for P or R to be represented is the same isothermal limit.
        const double R = Finite(H1 - H2) / coldRise;
        if (P == 0.0 || std::isinf(R)) return 1.0;
        // Likewise a hot stream at constant temperature, right up to P = 1.
        if (R == 0.0) return 1.0;
        // 1-P and 1-RP straight from the temperatures: no cancellation near P = 1 or
        // near the hot outlet meeting the cold inlet.
        const double oneMinusP = Div(Finite(H1 - C2), hotInletDiff);
        const double oneMinusRP = Div(Finite(H2 - C1), hotInletDiff);
        // The hot outlet at or beyond the cold inlet: ln((1-P)/(1-RP)) has no value.
        if (oneMinusRP <= 0.0) return 0.0;

        const ShellPass pass =
            N == 1 ? ShellPass{P, oneMinusRP} : PerShellPass(N, P, R, oneMinusP, oneMinusRP);
        return OnePassFactor(pass, R);
    } catch (const EMathError&) {
        return 0.0;
    }
}

double SafeRatio(double num, double den, double fallback) {
    if (den == 0.0) return fallback;
    const double q = num / den;
    return std::isfinite(q) ? q : fallback;
}

}  // namespace kestrine
