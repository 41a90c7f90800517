#include "numerics/arrangements.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "numerics/brent_root.h"
#include "numerics/checked_math.h"
#include "numerics/exception.h"

namespace kestrine {

namespace {

constexpr double kUnitRoundoff = 0x1p-53;

[[noreturn]] void OutOfRange() {
    throw EMathError("Invalid floating point operation");
}

// ---- counter- and co-current flow ----

double CounterEps(double ntu, double cr) {
    if (cr == 1.0) return ntu / (1.0 + ntu);
    // 1 - cr e^-x = (1 - cr) + cr (1 - e^-x): two positive parts, no cancellation near cr = 1.
    const double em = std::expm1(-ntu * (1.0 - cr));
    return -em / ((1.0 - cr) - cr * em);
}

std::optional<double> CounterNtu(double eps, double cr) {
    if (eps >= 1.0) return std::nullopt;
    if (cr == 1.0) return eps / (1.0 - eps);
    return std::log1p(eps * (1.0 - cr) / (1.0 - eps)) / (1.0 - cr);
}

double ParallelEps(double ntu, double cr) {
    return -std::expm1(-ntu * (1.0 + cr)) / (1.0 + cr);
}

std::optional<double> ParallelNtu(double eps, double cr) {
    const double reach = eps * (1.0 + cr);
    if (reach >= 1.0) return std::nullopt;
    if (reach < 0.5) return -std::log1p(-reach) / (1.0 + cr);
    // 1 - eps (1 + cr) from 1 - eps, kept exact, rather than from the rounded product.
    const double shortfall = (1.0 - eps) - eps * cr;
    if (!(shortfall > 0.0)) return std::nullopt;
    return -std::log(shortfall) / (1.0 + cr);
}

// ---- 1-2N shell and tube ----

// One shell: eps1 = 2 / (1 + cr + S coth(ntu1 S / 2)), S = sqrt(1 + cr^2). g2 = 2/eps1 - 2,
// summed from positive parts so that 1 - eps1 = g2 / (g2 + 2) keeps its digits at large NTU.
double ShellG2(double ntu1, double cr) {
    const double S = std::sqrt(1.0 + cr * cr);
    const double em = std::expm1(-ntu1 * S);
    const double cothMinusOne = -2.0 * std::exp(-ntu1 * S) / em;
    return cr + cr * cr / (S + 1.0) + S * cothMinusOne;
}

double ShellEps(double ntu, double cr, int shells) {
    const double g2 = ShellG2(ntu / shells, cr);
    if (shells == 1) return 2.0 / (g2 + 2.0);
    if (cr == 1.0) return 2.0 * shells / (2.0 * shells + g2);
    // ((1 - eps1 cr) / (1 - eps1))^N = 1 + E; eps = E / (E + 1 - cr).
    const double E = std::expm1(shells * std::log1p(2.0 * (1.0 - cr) / g2));
    return 1.0 / (1.0 + (1.0 - cr) / E);
}

std::optional<double> ShellNtu(double eps, double cr, int shells) {
    if (eps >= 1.0) return std::nullopt;
    double g2;
    if (shells == 1) {
        g2 = 2.0 * (1.0 - eps) / eps;
    } else if (cr == 1.0) {
        g2 = 2.0 * shells * (1.0 - eps) / eps;
    } else {
        const double L = std::log1p(eps * (1.0 - cr) / (1.0 - eps)) / shells;
        g2 = 2.0 * (1.0 - cr) / std::expm1(L);
    }
    const double S = std::sqrt(1.0 + cr * cr);
    // S (coth - 1): at or below 0 the shell would need an infinite NTU.
    const double excess = g2 - cr - cr * cr / (S + 1.0);
    if (!(excess > 4.0 * kUnitRoundoff * (g2 + cr))) return std::nullopt;
    const double x = std::log1p(2.0 * S / excess);
    return shells * (x / S);
}

// ---- single-pass cross-flow, one or both streams mixed ----

// y / (1 - e^-y) - 1, without the cancellation of small y.
double HMinusOne(double y) {
    if (y < 0.5) {
        // y / (e^y - 1) + y - 1, its Bernoulli series.
        const double y2 = y * y;
        return y * 0.5 +
               y2 * (1.0 / 12 +
                     y2 * (-1.0 / 720 +
                           y2 * (1.0 / 30240 +
                                 y2 * (-1.0 / 1209600 +
                                       y2 * (1.0 / 47900160 + y2 * (-691.0 / 1307674368000 +
                                                                    y2 * (7.0 / 523069747200)))))));
    }
    const double em = std::expm1(-y);
    return (y + em) / -em;
}

// eps = 1 / (1/(1 - e^-N) + cr/(1 - e^-crN) - 1/N) = N / (h(N) + h(crN) - 1).
double BothMixedEps(double ntu, double cr) {
    return ntu / (1.0 + HMinusOne(ntu) + HMinusOne(cr * ntu));
}

double CmaxMixedEps(double ntu, double cr) {
    const double a = -std::expm1(-ntu);
    return cr == 0.0 ? a : -std::expm1(-cr * a) / cr;
}

// -(ln(1 - w) + w) = w^2/2 + w^3/3 + ..., without the cancellation of small w.
double LogShortfall(double w) {
    if (w >= 0.25) return -(std::log1p(-w) + w);
    double power = w * w, sum = 0.0;
    for (int k = 2; k < 40; ++k) {
        const double term = power / k;
        sum += term;
        if (term <= 0x1p-56 * sum) break;
        power *= w;
    }
    return sum;
}

std::optional<double> CmaxMixedNtu(double eps, double cr) {
    const double u = cr == 0.0 ? -eps : (eps * cr < 1.0 ? std::log1p(-eps * cr) / cr : -2.0);
    if (!(u > -1.0)) return std::nullopt;
    if (u > -0.5 || cr == 0.0) return -std::log1p(u);
    // Near eps = 1, 1 + u from u loses the digits of 1 - eps: 1 + u = (1 - eps) - L(eps cr)/cr.
    const double onePlusU = (1.0 - eps) - LogShortfall(eps * cr) / cr;
    if (!(onePlusU > 0.0)) return std::nullopt;
    return -std::log(onePlusU);
}

double CminMixedEps(double ntu, double cr) {
    const double a = cr == 0.0 ? ntu : -std::expm1(-cr * ntu) / cr;
    return -std::expm1(-a);
}

std::optional<double> CminMixedNtu(double eps, double cr) {
    if (eps >= 1.0) return std::nullopt;
    const double v = -std::log1p(-eps);
    if (cr == 0.0) return v;
    const double w = cr * v;
    if (w >= 1.0) return std::nullopt;
    return -std::log1p(-w) / cr;
}

// ---- single-pass cross-flow, neither stream mixed ----

// The Poisson weights z^m/m!, on a scale of their own (the sum is a ratio of bilinear forms
// in each stream's weights, so any scale gives the same effectiveness, and none overflows):
// the index past which they no longer count, and the weight there on that scale.
struct PoissonTop {
    long index;
    double weight;
};

PoissonTop FindTop(double z) {
    long m = static_cast<long>(std::floor(z));
    if (m >= 1) {
        // Without walking there, which takes a division a step: k steps past the mode m0 the
        // weight has fallen by e^-L, L = sum_{j<=k} ln((m0 + j)/z) >= sum ln(1 + (j-1)/z)
        // >= k(k-1)/(2z + k - 1) (as ln(1 + u) >= 2u/(2 + u)), so the k where that reaches
        // ln(1e20) is far enough; from there to the mode the weights grow by less than e^149
        // (at z = 1), far from overflowing even as products of the two streams' tails.
        constexpr double kLn = 46.0517;  // ln 1e20
        const double k = std::ceil(0.5 * ((1.0 + kLn) + std::sqrt((1.0 + kLn) * (1.0 + kLn) +
                                                                  4.0 * kLn * (2.0 * z - 1.0))));
        return {m + static_cast<long>(k), 1.0};
    }
    // Below 1 the mode is m = 0, and the tail beyond it at least the weight at 1, z.
    double r = 1.0;
    const double negligible = 1e-20 * z;
    for (;;) {
        // The ratio does not wait for r: only a multiplication is on the chain from one weight
        // to the next, not the division.
        r *= z / static_cast<double>(m + 1);
        ++m;
        if (r <= negligible) return {m, r};
    }
}

// eps = 1/(crN) sum_{n>=0} P(n+1, N) P(n+1, crN), P the regularized lower incomplete gamma
// function. P(n+1, z) is the tail sum_{m>n} of the Poisson weights over their total: walking m
// down from past the tail's end, every sum is of positive terms and no 1 - (...) cancels.
double CrossUnmixedEps(double ntu, double cr) {
    if (ntu > CrossUnmixedNtuLimit) OutOfRange();
    const double x = ntu;
    const double y = cr * ntu;
    // Below this the cr-correction is beyond a double's digits.
    if (y < 1e-18) return -std::expm1(-x);
    const PoissonTop topA = FindTop(x);
    const PoissonTop topB = FindTop(y);
    const long top = std::max(topA.index, topB.index);
    // Multiplying by the reciprocals rounds once more per step than dividing, well within the
    // digits kept, and is several times faster.
    const double invX = 1.0 / x;
    const double invY = 1.0 / y;
    const long belowModes = static_cast<long>(std::floor(y));
    double ra = 0.0, rb = 0.0, tailA = 0.0, tailB = 0.0, sum = 0.0;
    long m = top;
    // Above the lower of the two tops one stream's weights and tail are 0, and so is every
    // product: only the other's tail grows (the sum's terms as they would be, without them).
    const long lower = std::min(topA.index, topB.index);
    if (topA.index > lower) {
        for (ra = topA.weight; m > lower; --m) {
            tailA += ra;
            ra *= static_cast<double>(m) * invX;
        }
    } else if (topB.index > lower) {
        for (rb = topB.weight; m > lower; --m) {
            tailB += rb;
            rb *= static_cast<double>(m) * invY;
        }
    }
    if (topA.index == lower) ra = topA.weight;
    if (topB.index == lower) rb = topB.weight;
    const auto step = [&](long k) {
        tailA += ra;
        tailB += rb;
        sum += tailA * tailB;
        const double dk = static_cast<double>(k);
        ra *= dk * invX;
        rb *= dk * invY;
    };
    for (; m > belowModes && m >= 1; --m)
        step(m);
    for (; m >= 1; --m) {
        step(m);
        // Below both modes, once neither weight counts any more, every step left adds the
        // same product.
        if (ra <= 1e-20 * tailA && rb <= 1e-20 * tailB) {
            sum += (static_cast<double>(m) - 1.0) * (tailA * tailB);
            break;
        }
    }
    return sum / ((tailA + ra) * (tailB + rb)) / y;
}

// ---- roots ----

// 1 - eps of neither stream mixed, where that is small. With X and Y Poisson of means N and
// crN, the series above is E[min(X, Y)] / (crN), so 1 - eps = E[(Y - X)+] / (crN): a sum of
// positive terms, which keeps its digits however close eps comes to 1. Up to
// kShortfallNtuMax, where e^-N is still a normal number.
constexpr double kShortfallNtuMax = 700.0;

double CrossUnmixedShortfall(double ntu, double cr) {
    const double x = ntu;
    const double y = cr * ntu;
    if (y < 1e-18) return std::exp(-x);
    // E[(Y - X)+] = sum_{m>=1} Pr(Y = m) S_m, S_m = E[(m - X)+], S_{m+1} = S_m + Pr(X <= m).
    double pX = std::exp(-x);  // Pr(X = m)
    double cdf = pX;           // Pr(X <= m)
    double S = pX;             // S_m
    double pY = std::exp(-y);  // Pr(Y = m) / y
    double sum = 0.0;
    for (long m = 1;; ++m) {
        const double term = pY * S;
        sum += term;
        // Past both bounds each term is at most half the one before.
        const double dm = static_cast<double>(m);
        if (term <= 1e-20 * sum && dm + 1.0 > 4.0 * y && dm * (dm + 1.0) > 4.0 * x * y) break;
        pY *= y / (dm + 1.0);
        pX *= x / dm;
        cdf += pX;
        S += cdf;
    }
    return sum;
}

// 1 - eps of both streams mixed: h(N) + h(crN) - 1 - N = N/(e^N - 1) + (h(crN) - 1), both
// parts positive.
double BothMixedShortfall(double ntu, double cr) {
    if (ntu == 0.0) return 1.0;
    const double hm = HMinusOne(cr * ntu);
    const double below = ntu * std::exp(-ntu) / -std::expm1(-ntu);
    return (below + hm) / (1.0 + HMinusOne(ntu) + hm);
}

// A curve of the effectiveness over the NTU, or of its shortfall 1 - eps (falling), and the
// value sought on it.
struct Curve {
    double (*value)(double, double);
    double cr, target;
    bool falling;
    // Below 0 short of the root, above it beyond.
    double operator()(double ntu) const {
        const double v = value(ntu, cr);
        return falling ? target - v : v - target;
    }
};

// The smallest NTU in [lo, hi] where the curve meets its target, rising (or, for a shortfall,
// falling) there, with lo at or below the root in exact arithmetic: counter-flow's NTU.
std::optional<double> NtuBetween(const Curve& curve, double lo, double hi) {
    if (!(lo <= hi)) return std::nullopt;
    const auto f = [c = &curve](double ntu) { return (*c)(ntu); };
    const double tolerance = 2.0 * kUnitRoundoff * curve.target;
    if (const auto root = BrentRootClosest(f, lo, hi, tolerance, 400)) return root;
    // At a small NTU or capacity ratio that bound is within rounding of the root, and the
    // curve as computed may already be past it there: the bracket starts a little below.
    if (!(curve(lo) >= 0.0)) return std::nullopt;
    double step = 64.0 * kUnitRoundoff;
    while (step < 1.0 && curve(lo * (1.0 - step)) >= 0.0)
        step *= 16.0;
    return BrentRootClosest(f, step < 1.0 ? lo * (1.0 - step) : 0.0, hi, tolerance, 400);
}

// The NTU where the both-mixed effectiveness peaks: golden sections over ln NTU.
double BothMixedPeak(double cr) {
    constexpr double kGolden = 0.6180339887498949;
    double a = std::log(1e-3), b = std::log(1e9);
    double c = b - kGolden * (b - a), d = a + kGolden * (b - a);
    double fc = BothMixedEps(std::exp(c), cr), fd = BothMixedEps(std::exp(d), cr);
    for (int i = 0; i < 100 && b - a > 1e-9; ++i) {
        if (fc >= fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - kGolden * (b - a);
            fc = BothMixedEps(std::exp(c), cr);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + kGolden * (b - a);
            fd = BothMixedEps(std::exp(d), cr);
        }
    }
    return std::exp(fc >= fd ? c : d);
}

bool CminMixed(FlowModel model, MinStream minStream) {
    return (model == FlowModel::fmCrossHotMixed) == (minStream == MinStream::msHot);
}

void CheckArguments(double value, double cr, int shells, FlowModel model) {
    if (!(value >= 0.0 && std::isfinite(value) && cr >= 0.0 && cr <= 1.0)) OutOfRange();
    if (model == FlowModel::fmCross && shells < 1) OutOfRange();
}

}  // namespace

double Effectiveness(FlowModel model, double ntu, double cr, MinStream minStream, int shells) {
    CheckArguments(ntu, cr, shells, model);
    if (ntu == 0.0) return 0.0;
    double eps = 0.0;
    switch (model) {
        case FlowModel::fmCounter:
            eps = CounterEps(ntu, cr);
            break;
        case FlowModel::fmParallel:
            eps = ParallelEps(ntu, cr);
            break;
        case FlowModel::fmCross:
            eps = ShellEps(ntu, cr, shells);
            break;
        case FlowModel::fmCrossUnmixed:
            eps = CrossUnmixedEps(ntu, cr);
            break;
        case FlowModel::fmCrossHotMixed:
        case FlowModel::fmCrossColdMixed:
            eps = CminMixed(model, minStream) ? CminMixedEps(ntu, cr) : CmaxMixedEps(ntu, cr);
            break;
        case FlowModel::fmCrossMixed:
            eps = BothMixedEps(ntu, cr);
            break;
    }
    // A long sum may round past 1, which no exchanger reaches.
    return std::min(checked::Finite(eps), 1.0);
}

std::optional<double> NtuOfEffectiveness(FlowModel model, double eps, double cr,
                                         MinStream minStream, int shells) {
    CheckArguments(eps, cr, shells, model);
    if (eps == 0.0) return 0.0;
    if (eps >= 1.0) return std::nullopt;
    std::optional<double> ntu;
    switch (model) {
        case FlowModel::fmCounter:
            ntu = CounterNtu(eps, cr);
            break;
        case FlowModel::fmParallel:
            ntu = ParallelNtu(eps, cr);
            break;
        case FlowModel::fmCross:
            ntu = ShellNtu(eps, cr, shells);
            break;
        case FlowModel::fmCrossHotMixed:
        case FlowModel::fmCrossColdMixed:
            ntu = CminMixed(model, minStream) ? CminMixedNtu(eps, cr) : CmaxMixedNtu(eps, cr);
            break;
        case FlowModel::fmCrossUnmixed: {
            // Counter-flow needs the least NTU of all, co-current flow more than this one.
            const double lo = *CounterNtu(eps, cr);
            const auto parallel = ParallelNtu(eps, cr);
            const double hi = parallel ? std::min(*parallel * 1.01 + 1e-300, CrossUnmixedNtuLimit)
                                       : CrossUnmixedNtuLimit;
            // Near eps = 1 the NTU follows from 1 - eps, which the effectiveness holds to an
            // absolute, not a relative, rounding. Beyond a factor of 1/32 the root's own
            // conditioning is the larger loss, and the effectiveness is the shorter sum.
            const double shortHi = std::min({hi, kShortfallNtuMax, 32.0 * lo});
            if (eps > 0.5 && lo <= shortHi) {
                ntu = NtuBetween({CrossUnmixedShortfall, cr, 1.0 - eps, true}, lo, shortHi);
                if (ntu) break;
            }
            ntu = NtuBetween({CrossUnmixedEps, cr, eps, false}, lo, hi);
            break;
        }
        case FlowModel::fmCrossMixed: {
            // With one stream at constant temperature every arrangement is counter-flow.
            if (cr == 0.0) return CounterNtu(eps, cr);
            const double lo = *CounterNtu(eps, cr);
            const double peak = BothMixedPeak(cr);
            if (lo > peak || BothMixedEps(peak, cr) < eps) return std::nullopt;
            ntu = eps > 0.5 ? NtuBetween({BothMixedShortfall, cr, 1.0 - eps, true}, lo, peak)
                            : NtuBetween({BothMixedEps, cr, eps, false}, lo, peak);
            break;
        }
    }
    if (ntu && !std::isfinite(*ntu)) return std::nullopt;
    return ntu;
}

double FlowCorrectionFactor(FlowModel model, double P, double R, int shells) {
    if (!(P >= 0.0 && R >= 0.0)) return 0.0;
    if (model == FlowModel::fmCross && shells < 1) return 0.0;
    if (P >= 1.0) return 0.0;
    if (P == 0.0 || R == 0.0 || std::isinf(R)) return 1.0;
    // R = Ccold / Chot: the cold stream has the smaller capacity rate where R <= 1.
    const bool coldMin = R <= 1.0;
    const double eps = coldMin ? P : P * R;
    const double cr = coldMin ? R : 1.0 / R;
    if (!(eps < 1.0)) return 0.0;
    const MinStream minStream = coldMin ? MinStream::msCold : MinStream::msHot;
    try {
        const auto counter = CounterNtu(eps, cr);
        const auto other = NtuOfEffectiveness(model, eps, cr, minStream, shells);
        if (!counter || !other || !(*other > 0.0)) return 0.0;
        const double F = *counter / *other;
        return std::isfinite(F) ? std::min(F, 1.0) : 0.0;
    } catch (const EMathError&) {
        return 0.0;
    }
}

bool FactorBeyondNtuLimit(FlowModel model, double P, double R) {
    if (model != FlowModel::fmCrossUnmixed) return false;
    if (!(P > 0.0 && P < 1.0 && R > 0.0 && std::isfinite(R))) return false;
    const bool coldMin = R <= 1.0;
    const double eps = coldMin ? P : P * R;
    if (!(eps < 1.0)) return false;
    try {
        return CrossUnmixedEps(CrossUnmixedNtuLimit, coldMin ? R : 1.0 / R) < eps;
    } catch (const EMathError&) {
        return false;
    }
}

// ---- 1 - eps, as -ln(1 - eps) ----

namespace {

constexpr double kLn2 = 0.6931471805599453;
// Below this a product of the models would lose digits as a subnormal: their logarithms instead.
constexpr double kTiny = 1e-280;

// ln(e^a + e^b).
double LogAddExp(double a, double b) {
    const double hi = std::max(a, b);
    return hi + std::log1p(std::exp(std::min(a, b) - hi));
}

// ln(1 + e^t).
double LogOnePlusExp(double t) {
    return t > 36.0 ? t + std::exp(-t) : std::log1p(std::exp(t));
}

// ln n! - (n + 1/2) ln n + n - ln sqrt(2 pi), and m ln(m / lambda) + lambda - m: the two parts of
// a Poisson weight's logarithm (Loader's saddle-point form), each to a few ulps where the
// weight's own terms are far larger than it.
double StirlingError(double n) {
    if (n <= 15.0) return std::lgamma(n + 1.0) - (n + 0.5) * std::log(n) + n - 0.9189385332046728;
    const double nn = n * n;
    constexpr double s0 = 1.0 / 12, s1 = 1.0 / 360, s2 = 1.0 / 1260, s3 = 1.0 / 1680,
                     s4 = 1.0 / 1188;
    if (n > 500) return (s0 - s1 / nn) / n;
    if (n > 80) return (s0 - (s1 - s2 / nn) / nn) / n;
    if (n > 35) return (s0 - (s1 - (s2 - s3 / nn) / nn) / nn) / n;
    return (s0 - (s1 - (s2 - (s3 - s4 / nn) / nn) / nn) / nn) / n;
}

double Deviance(double m, double lambda) {
    // The series's terms are all positive; the closed form's cancel (by 6 binary digits at
    // m / lambda = 1.5, by 2 at 1.86, where the series's ratio v^2 is 0.09).
    if (std::fabs(m - lambda) < 0.3 * (m + lambda)) {
        const double v = (m - lambda) / (m + lambda);
        const double v2 = v * v;
        double s = (m - lambda) * v;
        double ej = 2.0 * m * v;
        // 1 / (2j + 1) without a division a term; v^2 <= 0.09 needs fewer terms than these.
        static constexpr auto kOdd = [] {
            std::array<double, 40> r{};
            for (std::size_t j = 0; j < r.size(); ++j)
                r[j] = 1.0 / static_cast<double>(2 * j + 1);
            return r;
        }();
        for (std::size_t j = 1; j < kOdd.size(); ++j) {
            ej *= v2;
            const double next = s + ej * kOdd[j];
            if (next == s) break;
            s = next;
        }
        return s;
    }
    return m * std::log(m / lambda) + lambda - m;
}

// ln(e^-lambda lambda^m / m!).
double LogPoisson(long m, double lambda) {
    if (m == 0) return -lambda;
    const double dm = static_cast<double>(m);
    return -StirlingError(dm) - Deviance(dm, lambda) - 0.5 * std::log(2.0 * M_PI * dm);
}

// 1 - eps = (1 - c) e^-x(1-c) / ((1 - c) - c (e^-x(1-c) - 1)).
double CounterL(double x, double c) {
    if (c == 1.0) return std::log1p(x);
    const double em = std::expm1(-x * (1.0 - c));
    return x * (1.0 - c) + std::log1p(-c * em / (1.0 - c));
}

// 1 - eps = (c + e^-(x + y)) / (1 + c).
double ParallelL(double x, double c, double y, double logC) {
    const double s = x + y;
    const double sum = c + std::exp(-s);
    return std::log1p(c) - (sum >= kTiny ? std::log(sum) : LogAddExp(logC, -s));
}

// 1 - eps = e^-a, a = (1 - e^-y) / c = x (1 - e^-y) / y.
double CminMixedL(double x, double y) {
    return y == 0.0 ? x : x * (-std::expm1(-y) / y);
}

// (t + e^-t - 1) / t, its series where the difference cancels.
double HalfSecondOrder(double t) {
    if (t >= 0.5) return (t + std::expm1(-t)) / t;
    double term = 0.5 * t, sum = 0.0;
    for (int k = 3; term != 0.0 && std::fabs(term) > 1e-18 * sum; ++k) {
        sum += term;
        term *= -t / k;
    }
    return sum;
}

// 1 - eps = e^-x + b (t + e^-t - 1) / t, b = 1 - e^-x, t = c b: two parts above 0.
double CmaxMixedL(double x, double c, double logC) {
    const double b = -std::expm1(-x);
    const double t = c * b;
    if (t >= kTiny) {
        const double q = std::exp(-x) + b * HalfSecondOrder(t);
        if (q >= kTiny) return -std::log(q);
        return -LogAddExp(-x, std::log(b * HalfSecondOrder(t)));
    }
    // There (t + e^-t - 1) / t is t / 2 to the last digit.
    return -LogAddExp(-x, 2.0 * std::log(b) + logC - kLn2);
}

// 1 - eps = (N / (e^N - 1) + h(y)) / (1 + h(N) + h(y)), h = HMinusOne, y = cN.
double BothMixedL(double ntu, double y, double logC) {
    const double den = 1.0 + HMinusOne(ntu) + HMinusOne(y);
    const double num = ntu / std::expm1(ntu) + HMinusOne(y);
    if (num >= kTiny) {
        const double ratio = den / num;
        return std::isfinite(ratio) ? std::log(ratio) : std::log(den) - std::log(num);
    }
    const double logLone = std::log(ntu) - (ntu > 700.0 ? ntu : std::log(std::expm1(ntu)));
    // h(y) is y / 2 to the last digit there.
    const double logH = y >= kTiny ? std::log(HMinusOne(y)) : logC + std::log(ntu) - kLn2;
    return std::log(den) - LogAddExp(logLone, logH);
}

// 1 - eps1 = g2 / (g2 + 2) a shell; N shells (1 - c) / (((1 - eps1 c) / (1 - eps1))^N - c).
double ShellL(double ntu, double c, double logC, int shells) {
    const double x1 = ntu / shells;
    const double S = std::sqrt(1.0 + c * c);
    const double g2 = ShellG2(x1, c);
    double logG2;
    if (g2 >= kTiny) {
        logG2 = std::log(g2);
    } else {
        const double logOfC = logC + std::log1p(c / (S + 1.0));
        const double logOfCoth = std::log(2.0 * S) - x1 * S - std::log1p(-std::exp(-x1 * S));
        logG2 = LogAddExp(logOfC, logOfCoth);
    }
    if (shells == 1) return LogOnePlusExp(kLn2 - logG2);
    if (c == 1.0) return LogOnePlusExp(std::log(2.0 * shells) - logG2);
    const double nl = shells * LogOnePlusExp(std::log(2.0 * (1.0 - c)) - logG2);
    return nl + std::log1p(-c * std::expm1(-nl) / (1.0 - c));
}

// 1 - eps = E[(N_y - N_x)^+] / y for independent Poisson counts N_x, N_y (as eps y =
// E[min(N_x, N_y)]): (1/y) sum_m p_m(x) D_m, D_m = sum_{k>m} (k - m) p_k(y), every sum of positive
// terms. D is summed from the top down (D_{m-1} = D_m + sum_{k>=m} p_k(y)); the products
// p_m(x) p_m(y) are those of a Poisson weight at z = sqrt(xy) squared, so the terms that count
// lie around z. Weights on scales of their own, rescaled by powers of 2 and their logarithms
// kept, since 1 - eps may be far below the range of doubles.
double CrossUnmixedL(double x, double y) {
    // Below this the cr-correction is beyond a double's digits (as in CrossUnmixedEps).
    if (y < 1e-18) return x;
    const double z = std::sqrt(x * y);
    // As in FindTop: past there a weight at z has fallen by 1e-17, and so has D's share of the
    // weights of y above (which fall faster, y <= z).
    constexpr double kLn = 39.1439;  // ln 1e17
    const double zz = std::max(z, 1.0);
    const double k = std::ceil(
        0.5 * ((1.0 + kLn) + std::sqrt((1.0 + kLn) * (1.0 + kLn) + 4.0 * kLn * (2.0 * zz - 1.0))));
    const long top = static_cast<long>(std::floor(z)) + static_cast<long>(k);
    double logScale = LogPoisson(top, x) + LogPoisson(top, y);
    constexpr double kBig = 0x1p332, kSmall = 0x1p-332, kLnBig = 332 * kLn2;
    double wx = 1.0, wy = 1.0, ty = 0.0, d = 0.0, sum = 0.0;
    for (long m = top; m >= 0; --m) {
        const double term = wx * d;
        sum += term;
        // Below z the terms only fall.
        if (static_cast<double>(m) < z && term <= 1e-17 * sum) break;
        ty += wy;
        d += ty;
        const double dm = static_cast<double>(m);
        wx *= dm / x;
        wy *= dm / y;
        if (d > kBig) {
            d *= kSmall;
            ty *= kSmall;
            wy *= kSmall;
            sum *= kSmall;
            logScale += kLnBig;
        }
        if (wx < kSmall && wx > 0.0) {
            wx *= kBig;
            sum *= kBig;
            logScale -= kLnBig;
        }
    }
    return std::log(y) - std::log(sum) - logScale;
}

}  // namespace

double LogOneMinusEffectiveness(FlowModel model, double ntu, double cr, double ntuCr, double logCr,
                                MinStream minStream, int shells) {
    CheckArguments(ntu, cr, shells, model);
    if (!(ntu > 0.0)) OutOfRange();
    double L = 0.0;
    switch (model) {
        case FlowModel::fmCounter:
            L = CounterL(ntu, cr);
            break;
        case FlowModel::fmParallel:
            L = ParallelL(ntu, cr, ntuCr, logCr);
            break;
        case FlowModel::fmCross:
            L = ShellL(ntu, cr, logCr, shells);
            break;
        case FlowModel::fmCrossUnmixed:
            if (ntu > CrossUnmixedNtuLimit) OutOfRange();
            L = CrossUnmixedL(ntu, ntuCr);
            break;
        case FlowModel::fmCrossHotMixed:
        case FlowModel::fmCrossColdMixed:
            L = CminMixed(model, minStream) ? CminMixedL(ntu, ntuCr) : CmaxMixedL(ntu, cr, logCr);
            break;
        case FlowModel::fmCrossMixed:
            L = BothMixedL(ntu, ntuCr, logCr);
            break;
    }
    return L;
}

}  // namespace kestrine
