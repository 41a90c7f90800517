#include "numerics/lmtd.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "numerics/checked_math.h"

namespace kestrine {

namespace {

// ln(a / b) for a and b of one sign, neither 0, with d = a - b.
double LogOfRatio(double a, double b, double d) {
    const double r = a / b;
    // d is exact here (Sterbenz); ln(a/b) = log1p(d/b) keeps the digits that log(a/b) loses
    // when a and b nearly agree.
    if (r >= 0.5 && r <= 2.0) return std::log1p(d / b);
    if (r >= DBL_MIN && r <= DBL_MAX) return std::log(r);
    // a/b overflowed or went subnormal; the logarithm of the ratio is still finite.
    return std::log(std::fabs(a)) - std::log(std::fabs(b));
}

// One shell pass seen by the factor: the temperature differences of an exchanger with its P
// and R, all scaled alike and signed so that the cold rise c is positive. a and b are the
// terminal differences (hot inlet end, hot outlet end), dh the hot drop and e = b - c the
// hot outlet less the cold outlet, none of them from a cancelling difference: each is within
// `roundings` roundings of its own size (e of eScale).
struct ShellPass {
    double a, b, c, dh, e;
    double eScale;
    double roundings;
};

// Rounding of a + b - s below, in units of the unit roundoff u = 2^-53 and relative to the
// magnitudes it is summed from, to first order: a, b, c and e one rounding each (times
// `roundings`), the sum of two of them one; s - c = dh^2/(s + c) or s - dh at most eight (c
// and dh, the hypotenuse, the sum, the quotient, the product); the difference one. So the
// computed a + b - s is within 16u of the sum of those magnitudes; twice that for margin,
// and inside that band its sign is unknown.
constexpr double kDenominatorRoundings = 32.0;
constexpr double kUnitRoundoff = DBL_EPSILON / 2.0;

// Ft of one shell pass with an even number of tube passes. The textbook form
//   Ft = S/(R-1) ln((1-P)/(1-RP)) / ln((2-P(1+R-S)) / (2-P(1+R+S))),  S = sqrt(R^2+1),
// multiplied out into the differences, is Ft = s / (LMTD(a, b) ln((a+b+s) / (a+b-s))) with
// s = sqrt(c^2 + dh^2). R = 1 (0/0 in the textbook form) is just a = b, and the ratio a/b
// (near P = 1 a small number) comes from the differences. a + b - s is summed in whichever
// of two forms cancels less: a + e - (s - c) where P is near 1 with R small, and
// 2b - c - (s - dh) where R is large. 0 where no factor exists: a + b - s <= 0 (as far as
// rounding can tell) is the limit of what the shell can reach, where Ft goes to 0.
double OnePassFactor(const ShellPass& pass) {
    using namespace checked;
    const auto [a, b, c, dh, e, eScale, roundings] = pass;
    if (!(a > 0.0 && b > 0.0 && c > 0.0)) return 0.0;
    // hypot is the slow way round what only magnitudes beyond 1e150 (or below 1e-150) need.
    const double big = std::max(c, std::fabs(dh));
    const double s =
        big < 1e150 && big > 1e-150 ? std::sqrt(c * c + dh * dh) : Finite(std::hypot(c, dh));
    const double sMinusC = Finite(dh * (dh / (s + c)));
    const double sMinusDh = dh >= 0.0 ? c * (c / (s + dh)) : Finite(s - dh);
    const double coldScale = roundings * (a + eScale) + sMinusC;
    const double hotScale = Finite(roundings * (2.0 * b + c) + sMinusDh);
    const double den =
        coldScale <= hotScale ? Finite(a + e) - sMinusC : Finite(2.0 * b - c) - sMinusDh;
    const double band = kDenominatorRoundings * kUnitRoundoff * std::min(coldScale, hotScale);
    if (den <= band) return 0.0;
    // ln((a+b+s)/(a+b-s)): the two arguments differ by 2s.
    const double denominator = std::log1p(Div(2.0 * s, den));
    const double d = a - b;
    const double lmtd = d == 0.0 ? a : Div(d, LogOfRatio(a, b, d));
    // Where the factor is within rounding of 1 the quotient may land past it.
    return std::min(Div(Div(s, lmtd), denominator), 1.0);
}

// The single-pass equivalent of N shell passes in series: P1 = (1-X)/(R-X) with
// X = ((1-RP)/(1-P))^(1/N), so 1 - P1 = (R-1)/(R-X) and 1 - RP1 = X(R-1)/(R-X); as
// differences scaled by |R - X|. 1-RP > 0 and 1-P > 0 here.
ShellPass PerShellPass(int N, double P, double R, double oneMinusP, double oneMinusRP) {
    using namespace checked;
    if (R == 1.0) {
        // X = 1: P1 = P/(N(1-P) + P), scaled by N(1-P) + P.
        const double a = Finite(N * oneMinusP);
        return {a, a, P, P, a - P, a + P, 3.0};
    }
    // ln X = ln(1 + w)/N with w = (1-R)P/(1-P). X and 1 - X both come from it, so neither
    // cancels when X is close to 1; and (1-X) share a sign. Below w = -1/2 the
    // quotient itself is the better argument: 1 + w would cancel.
    const double w = Div((1.0 - R) * P, oneMinusP);
    const double logBase = w >= -0.5 ? std::log1p(w) : Finite(std::log(oneMinusRP / oneMinusP));
    const double t = logBase / N;
    const double X = Finite(std::exp(t));
    const double oneMinusX = Finite(-std::expm1(t));
    const double sign = oneMinusX > 0.0 ? 1.0 : -1.0;  // that of R - X
    const double a = sign * (R - 1.0);
    const double b = Finite(X * a);
    const double c = sign * oneMinusX;
    const double dh = Finite(R * c);
    // e = sign (XR - 1) = b - c: whichever form rounds less.
    const double XR = Finite(X * R);
    const bool direct = std::fabs(XR) + 1.0 <= b + c;
    const double e = direct ? sign * (XR - 1.0) : b - c;
    // X carries the rounding of its logarithm, magnified by |t|.
    return {a, b, c, dh, e, direct ? std::fabs(XR) + 1.0 : b + c, 3.0 + std::fabs(t)};
}

// u^2 (G_2 + G_3 u + ... + G_11 u^9), G_n Gregory's coefficients: u / ln(1 + u) less 1 + u/2,
// so that the LMTD of ends b (1 + u) and b is (a + b)/2 + b times this.
long double MeetingRemainder(long double u) {
    static constexpr long double kGregory[] = {
        -1.0L / 12,          1.0L / 24,         -19.0L / 720,
        3.0L / 160,          -863.0L / 60480,   275.0L / 24192,
        -33953.0L / 3628800, 8183.0L / 1036800, -3250433.0L / 479001600,
        4671.0L / 788480};
    long double series = 0.0L;
    for (auto it = std::rbegin(kGregory); it != std::rend(kGregory); ++it)
        series = series * u + *it;
    return u * u * series;
}

// A number as the unevaluated sum hi + lo of two long doubles with |lo| <= ulp(hi)/2: twice
// the precision of one, whatever that is (64 bits on x86-64, 113 where long double is binary128).
// The classic error-free transformations, which need nothing but rounding to nearest.
struct Twice {
    long double hi, lo;
};

Twice TwoSum(long double a, long double b) {
    const long double s = a + b;
    const long double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}
Twice QuickTwoSum(long double a, long double b) {  // |a| >= |b|
    const long double s = a + b;
    return {s, b - (s - a)};
}
// Veltkamp's split into two halves of the significand.
Twice Split(long double a) {
    static const long double kSplitter = std::ldexp(1.0L, (LDBL_MANT_DIG + 1) / 2) + 1.0L;
    const long double t = kSplitter * a;
    const long double hi = t - (t - a);
    return {hi, a - hi};
}
Twice TwoProduct(long double a, long double b) {
    const long double p = a * b;
    const auto [ah, al] = Split(a);
    const auto [bh, bl] = Split(b);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}
Twice operator+(Twice x, Twice y) {
    Twice s = TwoSum(x.hi, y.hi);
    const Twice t = TwoSum(x.lo, y.lo);
    s = QuickTwoSum(s.hi, s.lo + t.hi);
    return QuickTwoSum(s.hi, s.lo + t.lo);
}
Twice operator-(Twice x) {
    return {-x.hi, -x.lo};
}
Twice operator-(Twice x, Twice y) {
    return x + -y;
}
Twice operator*(Twice x, Twice y) {
    Twice p = TwoProduct(x.hi, y.hi);
    p.lo += x.hi * y.lo + x.lo * y.hi;
    return QuickTwoSum(p.hi, p.lo);
}
Twice operator/(Twice x, Twice y) {
    const long double q1 = x.hi / y.hi;
    Twice r = x - y * Twice{q1, 0.0L};
    const long double q2 = r.hi / y.hi;
    r = r - y * Twice{q2, 0.0L};
    const long double q3 = r.hi / y.hi;
    return QuickTwoSum(q1, q2) + Twice{q3, 0.0L};
}
Twice Scaled(Twice x, int k) {
    return {std::ldexp(x.hi, k), std::ldexp(x.lo, k)};
}

// ln x for x > 0: x = 2^k m with m within sqrt(1/2) and sqrt(2), and
// ln m = 2 atanh(z) = 2 (z + z^3/3 + z^5/5 + ...) with z = (m - 1)/(m + 1), |z| < 0.172.
Twice Log(Twice x) {
    int k = std::ilogb(x.hi);
    Twice m = Scaled(x, -k);
    if (m.hi > 1.4142135623730950488L) {
        m = Scaled(m, -1);
        ++k;
    }
    const Twice one{1.0L, 0.0L};
    const Twice z = (m - one) / (m + one);
    const Twice z2 = z * z;
    Twice term = z;
    Twice sum = z;
    const long double small = std::ldexp(std::fabs(z.hi), -2 * LDBL_MANT_DIG - 4);
    for (int n = 1; n < 200 && std::fabs(term.hi) > small; ++n) {
        term = term * z2;
        sum = sum + term / Twice{2.0L * n + 1.0L, 0.0L};
    }
    // ln 2 as three doubles, good to 2^-160.
    const Twice ln2 = Twice{0x1.62e42fefa39efp-1L, 0.0L} + Twice{0x1.abc9e3b39803fp-56L, 0.0L} +
                      Twice{0x1.7b57a079a1934p-111L, 0.0L};
    return Scaled(sum, 1) + ln2 * Twice{static_cast<long double>(k), 0.0L};
}

}  // namespace

int LmtdShortfallSign(long double dt, long double a1, long double a2, long double b1,
                      long double b2) {
    const Twice a = TwoSum(a1, a2);
    const Twice b = TwoSum(b1, b2);
    Twice lmtd{0.0L, 0.0L};
    if (a.hi > 0.0L && b.hi > 0.0L) {
        const Twice d = a - b;
        const long double u = d.hi / b.hi;
        // Where the ends nearly meet, the logarithm of a / b would lose the digits of u that
        // (a + b)/2 keeps; the remainder beside it is below 2^-40 of the LMTD.
        if (std::fabs(u) <= 0x1p-20L) {
            lmtd = Scaled(a + b, -1) + Twice{b.hi * MeetingRemainder(u), 0.0L};
        } else {
            lmtd = d / Log(a / b);
        }
    }
    const Twice shortfall = Twice{dt, 0.0L} - lmtd;
    const long double s = shortfall.hi != 0.0L ? shortfall.hi : shortfall.lo;
    return (s > 0.0L) - (s < 0.0L);
}

double LmtdCounterFlow(double H1, double H2, double C1, double C2) {
    using namespace checked;
    const double a = Finite(H1 - C2);
    const double b = Finite(H2 - C1);
    if (a == 0.0 || b == 0.0) return 0.0;
    if ((a > 0.0) != (b > 0.0)) return 0.0;
    const double d = a - b;
    if (d == 0.0) return a;
    return Div(d, LogOfRatio(a, b, d));
}

namespace {

#if defined(__EMSCRIPTEN__)
// Emscripten's C library takes the long double logarithms in double precision; these keep
// every digit of its 113-bit long double, as the hardware's do elsewhere.

// ln(1 + x) = 2 atanh(x / (2 + x)) for 1 + x in [0.5, 2], where |x / (2 + x)| <= 1/3.
long double Log1pExtended(long double x) {
    const long double z = x / (2.0L + x);
    const long double z2 = z * z;
    long double sum = 0.0L;
    long double power = z;
    for (int k = 1;; k += 2) {
        const long double next = sum + power / k;
        if (next == sum) break;
        sum = next;
        power *= z2;
    }
    return 2.0L * sum;
}

long double LogExtended(long double x) {
    int exponent = 0;
    long double m = std::frexp(x, &exponent);
    if (m < 0.70710678118654752440084436210484903928L) {
        m *= 2.0L;
        --exponent;
    }
    // m - 1 is exact (Sterbenz).
    return exponent * 0.69314718055994530941723212145817656808L + Log1pExtended(m - 1.0L);
}
#else
long double Log1pExtended(long double x) {
    return std::log1p(x);
}

long double LogExtended(long double x) {
    return std::log(x);
}
#endif

}  // namespace

long double LmtdOfEndsExtended(long double a, long double b) {
    if (a == 0.0L || b == 0.0L || (a > 0.0L) != (b > 0.0L)) return 0.0L;
    const long double d = a - b;
    if (d == 0.0L) return a;
    // As LogOfRatio, one precision up.
    const long double r = a / b;
    long double logRatio;
    if (r >= 0.5L && r <= 2.0L) {
        logRatio = Log1pExtended(d / b);
    } else if (r >= LDBL_MIN && r <= LDBL_MAX) {
        logRatio = LogExtended(r);
    } else {
        logRatio = LogExtended(std::fabs(a)) - LogExtended(std::fabs(b));
    }
    return d / logRatio;
}

long double LmtdShortfallExtended(long double dt, long double a, long double b) {
    if (a > 0.0L && b > 0.0L) {
        const long double u = (a - b) / b;
        // u / ln(1 + u) = 1 + u/2 + sum of G_n u^n from n = 2 (Gregory's coefficients), so the
        // LMTD is (a + b)/2 + b u^2 (G_2 + G_3 u + ...); the first term left out is below
        // 2^-79 of the LMTD for |u| <= 2^-6.
        // The series is cut for a 64-bit significand; a wider long double takes the logarithm.
        if (LDBL_MANT_DIG <= 64 && std::fabs(u) <= 0x1p-6L)
            return (dt - (a + b) / 2) - b * MeetingRemainder(u);
        // As LmtdOfEndsExtended, with the quotient at hand: a / b = 1 + u, rounded once more
        // than that division would, far below what the result needs.
        if (u >= -0.5L && u <= 0x1p60L) {
            return dt - (a - b) / (u <= 1.0L ? Log1pExtended(u) : LogExtended(1.0L + u));
        }
    }
    return dt - LmtdOfEndsExtended(a, b);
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
        // The terminal differences a and b give 1-P and 1-RP straight from the temperatures:
        // no cancellation near P = 1 or near the hot outlet meeting the cold inlet.
        const double a = Finite(H1 - C2);
        const double b = Finite(H2 - C1);
        const double oneMinusP = Div(a, hotInletDiff);
        const double oneMinusRP = Div(b, hotInletDiff);
        // The hot outlet at or beyond the cold inlet: ln((1-P)/(1-RP)) has no value.
        if (oneMinusRP <= 0.0) return 0.0;
        if (N != 1) return OnePassFactor(PerShellPass(N, P, R, oneMinusP, oneMinusRP));
        // One shell: its differences are the temperatures' own, signed so that the cold
        // stream rises.
        const double sign = coldRise > 0.0 ? 1.0 : -1.0;
        const double e = Finite(H2 - C2);
        return OnePassFactor({sign * a, sign * b, sign * coldRise, sign * Finite(H1 - H2), sign * e,
                              std::fabs(e), 1.0});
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
