#include "numerics/rating.h"

#include <array>
#include <cfloat>
#include <cmath>

#include "numerics/checked_math.h"
#include "numerics/exception.h"
#include "numerics/rating_runs.h"

namespace kestrine {
namespace {

bool PositiveFinite(double x) {
    return x > 0.0 && std::isfinite(x);
}

// The inlet's value moved by the fraction f of the inlet difference d toward the other
// inlet, taken from whichever end leaves the smaller term: h1 - eps d keeps its digits for a
// small eps, c1 + (1 - eps) d for one near 1.
double Toward(double from, double to, double d, double f) {
    return f <= 0.5 ? from - f * d : to + (1.0 - f) * d;
}

// The NTU of counter-flow at the effectiveness eps whose complement 1 - eps is e^-L, over ntu.
double CounterNtuOfComplementOver(double ntu, double eps, double L, double cr) {
    // eps / (1 - eps) at cr = 1, where e^L alone may overflow though the quotient does not.
    if (cr == 1.0) return L <= 700.0 ? eps * std::exp(L) / ntu : eps * std::exp(L - std::log(ntu));
    // From 1 - cr eps = (1 - eps) + (1 - cr) eps: ln(1 + (1 - cr) eps / (1 - eps)) / (1 - cr).
    if (L <= 700.0) return std::log1p((1.0 - cr) * eps * std::exp(L)) / (1.0 - cr) / ntu;
    return (L + std::log1p(-cr * eps)) / (1.0 - cr) / ntu;
}

// Up to these effectiveness 1 - eps keeps enough of its digits for ft; above them each model
// gives 1 - eps from a form of its own. Both-unmixed cross-flow's is a second series.
double ComplementFrom(FlowModel model) {
    return model == FlowModel::fmCrossUnmixed ? 0.9 : 0.5;
}

}  // namespace

const char* RatingProblem(FlowModel model, double h1, double c1, double ua, double ch, double cc,
                          int shells) {
    if (!std::isfinite(h1) || !std::isfinite(c1)) return "an inlet temperature is no finite number";
    if (!PositiveFinite(ua)) return "UA must be a finite number above 0";
    if (!PositiveFinite(ch) || !PositiveFinite(cc))
        return "a capacity rate must be a finite number above 0";
    // A subnormal input has lost digits before any arithmetic.
    if (ua < DBL_MIN)
        return "UA is too small to compute with: below 2.2250738585072014e-308, the least "
               "normal double";
    if (ch < DBL_MIN || cc < DBL_MIN)
        return "a capacity rate is too small to compute with: below 2.2250738585072014e-308, "
               "the least normal double";
    if (shells < 1) return "shells must be a whole number from 1";
    if (shells != 1 && model != FlowModel::fmCross) return "shells other than 1 need flow cross";
    if (!std::isfinite(h1 - c1)) return "the inlet temperatures are too far apart to compute with";
    const double ntu = ua / std::fmin(ch, cc);
    if (!std::isfinite(ntu))
        return "UA over the smaller capacity rate is too large to compute with";
    if (model == FlowModel::fmCrossUnmixed && ntu > CrossUnmixedNtuLimit)
        return "NTU above 1e5 is beyond the both-unmixed cross-flow series";
    return nullptr;
}

Rating Rate(FlowModel model, double h1, double c1, double ua, double ch, double cc, int shells) {
    if (const char* problem = RatingProblem(model, h1, c1, ua, ch, cc, shells))
        throw EMathError(problem);
    Rating r;
    const bool hotMin = ch <= cc;
    if (model == FlowModel::fmCounter) {
        // Through the run of exchangers, so that one alone gets the doubles it gets in an array.
        std::array<double, kRatedNumbers> f;
        RateCounterRun({&h1, &c1, &ua, &ch, &cc}, 1,
                       {&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]});
        for (const double x : f)
            checked::Finite(x);
        r.h2 = f[0];
        r.c2 = f[1];
        r.duty = f[2];
        r.effectiveness = f[3];
        r.ntu = f[4];
        r.cr = f[5];
        r.lmtd = f[6];
        r.ft = f[7];
        r.minStream = hotMin ? MinStream::msHot : MinStream::msCold;
        return r;
    }
    const double cmin = hotMin ? ch : cc;
    const double cmax = hotMin ? cc : ch;
    r.minStream = hotMin ? MinStream::msHot : MinStream::msCold;
    r.cr = cmin / cmax;
    r.ntu = ua / cmin;
    const double d = h1 - c1;
    if (r.ntu < DBL_MIN) {
        // An NTU below the normal doubles: there eps / NTU is 1 to the last digit in every
        // arrangement, the LMTD the inlet difference, the duty UA d; nothing is divided by the
        // NTU, whose digits are partly lost.
        r.effectiveness = r.ntu;
        r.lmtd = d;
        r.duty = checked::Finite(ua * d);
        r.h2 = h1 - r.duty / ch;
        r.c2 = c1 + r.duty / cc;
        r.ft = 1.0;
        return r;
    }
    r.effectiveness = Effectiveness(model, r.ntu, r.cr, r.minStream, shells);
    const double eps = r.effectiveness;
    // The stream of Cmin changes by eps d, the other by eps cr d.
    const double fHot = hotMin ? eps : eps * r.cr;
    const double fCold = hotMin ? eps * r.cr : eps;
    r.h2 = Toward(h1, c1, d, fHot);
    r.c2 = Toward(c1, h1, -d, fCold);
    r.duty = checked::Finite(eps * d * cmin);
    r.lmtd = checked::Finite(eps / r.ntu * d);
    if (model == FlowModel::fmCounter) {
        r.ft = 1.0;
    } else if (eps <= ComplementFrom(model)) {
        // Where cr underflows its terms are beyond eps's digits here: its counter-flow NTU is
        // that of cr = 0.
        if (const auto counter = NtuOfEffectiveness(FlowModel::fmCounter, eps, r.cr, r.minStream))
            r.ft = std::fmin(*counter / r.ntu, 1.0);
    } else {
        // NTU cr and ln cr from the capacity rates, which hold where cr underflows.
        const double ntuCr = ua / cmax;
        const double logCr = r.cr >= DBL_MIN ? std::log(r.cr) : std::log(cmin) - std::log(cmax);
        const double L =
            LogOneMinusEffectiveness(model, r.ntu, r.cr, ntuCr, logCr, r.minStream, shells);
        const double ft = CounterNtuOfComplementOver(r.ntu, eps, L, r.cr);
        if (std::isfinite(ft)) r.ft = std::fmin(ft, 1.0);
    }
    return r;
}

}  // namespace kestrine
