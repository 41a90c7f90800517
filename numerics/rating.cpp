#include "numerics/rating.h"

#include <cmath>

#include "numerics/checked_math.h"
#include "numerics/exception.h"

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

}  // namespace

const char* RatingProblem(FlowModel model, double h1, double c1, double ua, double ch, double cc,
                          int shells) {
    if (!std::isfinite(h1) || !std::isfinite(c1)) return "an inlet temperature is no finite number";
    if (!PositiveFinite(ua)) return "UA must be a finite number above 0";
    if (!PositiveFinite(ch) || !PositiveFinite(cc))
        return "a capacity rate must be a finite number above 0";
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
    const double cmin = hotMin ? ch : cc;
    const double cmax = hotMin ? cc : ch;
    r.minStream = hotMin ? MinStream::msHot : MinStream::msCold;
    r.cr = cmin / cmax;
    r.ntu = ua / cmin;
    r.effectiveness = Effectiveness(model, r.ntu, r.cr, r.minStream, shells);
    const double d = h1 - c1;
    const double eps = r.effectiveness;
    // The stream of Cmin changes by eps d, the other by eps cr d.
    const double fHot = hotMin ? eps : eps * r.cr;
    const double fCold = hotMin ? eps * r.cr : eps;
    r.h2 = Toward(h1, c1, d, fHot);
    r.c2 = Toward(c1, h1, -d, fCold);
    r.duty = checked::Finite(eps * d * cmin);
    r.lmtd = checked::Finite(eps / r.ntu * d);
    if (model == FlowModel::fmCounter || r.cr == 0.0) {
        r.ft = 1.0;
    } else if (const auto counter =
                   NtuOfEffectiveness(FlowModel::fmCounter, eps, r.cr, r.minStream)) {
        r.ft = std::fmin(*counter / r.ntu, 1.0);
    }
    return r;
}

}  // namespace kestrine
