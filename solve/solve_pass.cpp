#include "solve/solve_pass.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "numerics/brent_root.h"
#include "numerics/checked_math.h"
#include "numerics/exception.h"
#include "numerics/lmtd.h"
#include "text/ascii_case.h"
#include "text/format_text.h"
#include "text/joined_names.h"

namespace kestrine {
namespace {

using enum SlotId;
using enum FlowArrangement;
using enum PassOutcome;

// Differences of finite values can still overflow; that is a fault like any other.
double Diff(double a, double b) {
    return checked::Finite(a - b);
}

// The slots as numbers. Nothing changes a box while a pass runs but the pass's own writes and
// a nested pass, so a value once read stands until then; re-reading the text on every call of
// the residual would only repeat the same parse.
class SlotNumbers {
  public:
    explicit SlotNumbers(LmtdState& state) : state_(state) {}

    double Read(SlotId id) {
        std::optional<double>& v = values_[Index(id)];
        if (!v) v = ReadNumber(state_.Slot(id));
        return *v;
    }
    // A written slot reads back as its box shows the value (rounded to the box's format).
    void Write(SlotId id, double x) {
        values_[Index(id)].reset();
        state_.Slot(id).SetValue(x);
    }
    // After a nested pass, which may have written any slot.
    void ForgetAll() { values_.fill(std::nullopt); }

    Temperatures ReadTemperatures() {
        Temperatures t{};
        t.h1 = Read(H1);
        t.c1 = Read(C1);
        t.h2 = Read(H2);
        t.c2 = Read(C2);
        return t;
    }

  private:
    static std::size_t Index(SlotId id) { return static_cast<std::size_t>(id); }

    LmtdState& state_;
    std::array<std::optional<double>, 5> values_;
};

// DT minus the counter-flow LMTD with x in the target's place and the other slots as read.
struct Residual {
    double dt;
    Temperatures t;
    SlotId target;

    double operator()(double x) const {
        const auto value = [&](SlotId id, double shown) { return id == target ? x : shown; };
        return Diff(dt, LmtdCounterFlow(value(H1, t.h1), value(H2, t.h2), value(C1, t.c1),
                                        value(C2, t.c2)));
    }
};

// Hands the root finder a residual that lives on the pass's stack, and takes it back when
// the pass leaves its scope, however it leaves.
class ResidualLease {
  public:
    ResidualLease(TRoot& root, const Residual& residual) : root_(root) {
        root_.SetFunction(std::cref(residual));
    }
    ResidualLease(const ResidualLease&) = delete;
    ResidualLease& operator=(const ResidualLease&) = delete;
    ~ResidualLease() { root_.SetFunction({}); }

  private:
    TRoot& root_;
};

// The next double above x, for a finite x.
double NextUp(double x) {
    return std::nextafter(x, std::numeric_limits<double>::infinity());
}

// Where the root lies. The target sets one end difference e of the LMTD (H1 - C2, H2 - C1,
// H2 - C1 or H1 - C2 for H1, H2, C1, C2); the other end o stays put. For o > 0 the LMTD rises
// steadily from 0 at e = 0, is concave in e, and lies between the geometric and the
// arithmetic mean of its ends; for o <= 0 it is never positive. So it passes DT before
// e = 2 DT^2 / o, and for DT >= o, where that bound can overflow, before e = DT (2 + 2 ln(DT/o))
// ((e - o) / ln(e/o) > DT there). The bracket from e = 0 (the anchor, where the residual is
// DT > 0) to that far end holds the only root there is.
struct Bracket {
    double anchor;
    double far;
};

bool TargetIsHot(SlotId target) {
    return target == H1 || target == H2;
}
// Whether the target sets the end difference at the hot inlet.
bool TargetsHotInletEnd(SlotId target) {
    return target == H1 || target == C2;
}
// The target's value at e = 0.
double Anchor(const Residual& residual) {
    const Temperatures& t = residual.t;
    switch (residual.target) {
        case H1:
            return t.c2;
        case H2:
            return t.c1;
        case C1:
            return t.h2;
        default:
            return t.h1;
    }
}
// The end difference the target does not set.
double OtherEnd(const Residual& residual) {
    const Temperatures& t = residual.t;
    return TargetsHotInletEnd(residual.target) ? Diff(t.h2, t.c1) : Diff(t.h1, t.c2);
}
// The end difference the target sets with the value x (exact where x is near the anchor).
double EndOf(const Residual& residual, double x) {
    const double anchor = Anchor(residual);
    return TargetIsHot(residual.target) ? x - anchor : anchor - x;
}
// The first double beyond the anchor on the side where the end difference is positive.
double FirstBeyondAnchor(const Residual& residual) {
    return std::nextafter(Anchor(residual), TargetIsHot(residual.target) ? DBL_MAX : -DBL_MAX);
}

std::optional<Bracket> RootBracket(const Residual& residual) {
    const double dt = residual.dt;
    const double anchor = Anchor(residual);
    const double other = OtherEnd(residual);
    if (!(other > 0.0)) return std::nullopt;
    double reach = dt < other
                       ? 2.0 * dt * (dt / other)
                       : checked::Finite(dt * (2.0 + 2.0 * (std::log(dt) - std::log(other))));
    // With e below o, ln(o/e) = (o - e)/DT at the root, so e < o exp(-(o - reach)/DT): far
    // below the first bound where DT is small beside o, and the LMTD exceeds DT there (and a
    // little above, which the exponential's rounding, magnified by o/DT, needs).
    if (reach < other) {
        const double ratio = (other - reach) / dt;
        reach =
            std::min(reach, other * std::exp(-ratio) * (1.0 + 16.0 * DBL_EPSILON * (ratio + 4.0)));
    }
    const bool hot = TargetIsHot(residual.target);
    double far = hot ? anchor + reach : anchor - reach;
    // One double further out, for the rounding of the sum: the root is at least beyond the
    // anchor, however small DT is.
    if (std::isfinite(far)) far = hot ? NextUp(far) : -NextUp(-far);
    if (std::isinf(far)) {
        // The largest temperature there is, unless the root lies beyond that too.
        far = hot ? DBL_MAX : -DBL_MAX;
        if (residual(far) > 0.0) throw EMathError("Floating point overflow");
    }
    return Bracket{anchor, far};
}

// dLMTD/de at e (with o and the LMTD m there): m (e - m) / (e (e - o)), which cancels as the
// ends meet; there, with u = (e - o) / o, its series 1/2 - u/6 + u^2/8 - 19 u^3/180 ...
template <typename Float>
Float EndSlope(Float e, Float o, Float m) {
    const Float u = (e - o) / o;
    if (std::fabs(u) <= Float(1e-3)) return Float(0.5) - u / 6 + u * u / 8;
    // Factored so that no product overflows.
    return (m / e) * ((e - m) / (e - o));
}

// A temperature near the root, with the LMTD's slope close by: the slope at a point dx away
// is off by up to about dx/e of itself (its relative doubt).
struct NearRoot {
    double x;
    double slope;
    double slopeDoubt;
};

// Newton steps in doubles from the secant's x, where the residual is fx (no new LMTD for the
// first). The LMTD is concave in e, so after the first step the steps approach the root from
// below and never pass it. A step of a millionth of e or less ends it: the rest is left to
// the steps in extended precision. Nothing where a step leaves the range of positive e.

std::optional<NearRoot> NewtonInDoubles(const Residual& residual, double x, double fx) {
    const double o = OtherEnd(residual);
    const bool hot = TargetIsHot(residual.target);
    for (int i = 0; i < 8; ++i) {
        const double e = EndOf(residual, x);
        const double m = residual.dt - fx;
        if (!(e > 0.0 && m > 0.0)) return std::nullopt;
        // x moves by de where e does.
        const double slope = EndSlope(e, o, m);
        const double de = fx / slope;
        if (!(e + de > 0.0 && std::isfinite(de))) return std::nullopt;
        x = hot ? x + de : x - de;
        if (!std::isfinite(x)) return std::nullopt;
        if (std::fabs(de) <= 0x1p-20 * e) return NearRoot{x, slope, std::fabs(de) / e + 1e-9};
        fx = residual(x);
    }
    return std::nullopt;
}

// The double closest to the root from a double x near it, on the side of the anchor where
// the end difference is positive (the root is there). In doubles the residual pins the root
// down only as well as the LMTD is rounded (a few ulps of it); these Newton steps in extended
// precision, on e itself, take it the rest of the way. A step s leaves an error of about
// s^2 / (2e) (the LMTD's second derivative over its first is below 1/e), so the steps stop once
// that is a few hundredths of an ulp of the temperature, or at extended precision's own
// resolution. Where what is left in doubt still reaches a midpoint between two doubles, the
// sign of the residual there, in twice extended precision, decides. The slope needs only a
// few digits: doubles, and the first step may take it from near by.
double Polish(const Residual& residual, NearRoot near) {
    double x = near.x;
    using L = long double;
    const bool hot = TargetIsHot(residual.target);
    if (!(EndOf(residual, x) > 0.0)) {
        x = FirstBeyondAnchor(residual);
        near.slopeDoubt = HUGE_VAL;
    }
    const double dt = residual.dt;
    const double anchor = Anchor(residual);
    const Temperatures& t = residual.t;
    const double o1 = TargetsHotInletEnd(residual.target) ? t.h2 : t.h1;
    const double o2 = TargetsHotInletEnd(residual.target) ? t.c1 : t.c2;
    // o and e, exact when their temperatures are near each other.
    const L o = L{o1} - o2;
    const auto od = static_cast<double>(o);
    const L e0 = hot ? L{x} - anchor : anchor - L{x};
    L e = e0;
    L moved = 0.0L;  // e - e0, kept apart: e itself is rounded to the larger of x and e
    L s = 0.0L;
    double slope = near.slope;
    double slopeDoubt = near.slopeDoubt;
    bool slopeNear = slopeDoubt <= 0x1p-20;
    for (int i = 0; i < 8; ++i) {
        const L shortfall = LmtdShortfallExtended(dt, e, o);
        if (!slopeNear) {
            slope = EndSlope(static_cast<double>(e), od, dt - static_cast<double>(shortfall));
            slopeDoubt = 1e-9;
        }
        // The step needs few digits beyond the last one of x: a reciprocal in doubles.
        s = shortfall * L{1.0 / slope};
        if (!std::isfinite(s)) return x;
        // From above the root a step may pass e = 0; the root is between.
        moved += e + s > 0.0L ? s : -0.75L * e;
        e = e0 + moved;
        const L xl = hot ? anchor + e : anchor - e;
        if (s * s <= 0x1p-60L * std::fabs(xl) * e || std::fabs(s) <= 0x1p-66L * e) break;
        slopeNear = false;
    }
    // How far the root may be from x + moved: the rounding of the shortfall (a few units in
    // the last place of DT and the LMTD) and of e and o, over the slope; what the last step
    // leaves; the slope's rounding and series.
    const auto ed = static_cast<double>(e);
    const auto sd = static_cast<double>(s);
    const double doubt =
        0x1p-60 * ((dt + ed + std::fabs(od)) / slope + ed + std::fabs(static_cast<double>(moved))) +
        sd * (sd / ed) + slopeDoubt * std::fabs(sd);
    // Whether the root lies beyond y + half (y + half fits a long double, so that is exact),
    // in the direction of half (above y for half = 0): the residual's sign there in twice
    // extended precision. The residual falls as e grows.
    const auto rootBeyond = [&](double y, L half) {
        const L at = L{y} + half;
        const int sign = hot ? LmtdShortfallSign(dt, at, -L{anchor}, o1, -L{o2})
                             : LmtdShortfallSign(dt, anchor, -at, o1, -L{o2});
        return (half >= 0.0L) == (hot ? sign > 0 : sign < 0) && sign != 0;
    };
    // x + moved to the closest double, without rounding it to extended precision on the way
    // (which could land on the other side of a midpoint): what is left beyond a double is
    // exact while it is near x.
    const L d = hot ? moved : -moved;
    double closest = static_cast<double>(L{x} + d);
    L left = d - (L{closest} - L{x});
    if (!std::isfinite(closest)) return x;
    if (doubt > 2.0L * (L{NextUp(closest)} - closest)) {
        // Doubt over many doubles (the temperature far smaller than e): bisected among them.
        auto lo = static_cast<double>(L{closest} - doubt);
        auto hi = static_cast<double>(L{closest} + doubt);
        if (std::isfinite(lo) && std::isfinite(hi) && rootBeyond(lo, 0.0L) &&
            !rootBeyond(hi, 0.0L)) {
            for (;;) {
                const double m = lo + (hi - lo) / 2;
                if (m <= lo || m >= hi) break;
                (rootBeyond(m, 0.0L) ? lo : hi) = m;
            }
            closest = rootBeyond(lo, (L{hi} - lo) / 2) ? hi : lo;
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            const double up = NextUp(closest);
            const double down = -NextUp(-closest);
            const L halfUp = (L{up} - L{closest}) / 2;
            const L halfDown = (L{down} - L{closest}) / 2;
            // Beyond the midpoint: by more than the doubt, or by the residual's sign there.
            const auto beyond = [&](L margin, L half) {
                return margin > doubt || (margin > -doubt && rootBeyond(closest, half));
            };
            if (beyond(left - halfUp, halfUp)) {
                left -= 2 * halfUp;
                closest = up;
            } else if (beyond(halfDown - left, halfDown)) {
                left -= 2 * halfDown;
                closest = down;
            } else {
                break;
            }
        }
    }
    // The closest double may be the anchor itself, where the LMTD is 0: the next one is the
    // closest that solves.
    return EndOf(residual, closest) > 0.0 ? closest : FirstBeyondAnchor(residual);
}

// The root itself, to the closest double: the secant stops once the LMTD is within 1e-6 of
// DT, which can leave a temperature of 25 3e-8 off, and where it fails it may stop anywhere.
// From a converged secant's estimate x (with f(x)), Newton steps in doubles; where they do
// not hold, or without an estimate, a search in the bracket (on the side of the estimate
// that holds the root when there is one), down to what the residual in doubles can tell.
// Then polished.
std::optional<double> ClosestRoot(const Residual& residual,
                                  std::optional<std::pair<double, double>> estimate) {
    if (estimate) {
        std::optional<NearRoot> x;
        try {
            x = NewtonInDoubles(residual, estimate->first, estimate->second);
        } catch (const EMathError&) {
            // A step out of range: the bracket holds.
        }
        if (x) return Polish(residual, *x);
    }
    const std::optional<Bracket> bracket = RootBracket(residual);
    if (!bracket) return std::nullopt;
    double from = bracket->anchor;
    double to = bracket->far;
    if (estimate && std::isfinite(estimate->first)) {
        const double e = EndOf(residual, estimate->first);
        // Only an estimate inside the bracket narrows it.
        if (e > 0.0 && e < std::fabs(to - from))
            (estimate->second > 0.0 ? from : to) = estimate->first;
    }
    // The LMTD is rounded to a few ulps, so below this the residual's sign says little.
    const double noise = 8.0 * DBL_EPSILON * residual.dt;
    const std::optional<double> x = BrentRootClosest(std::cref(residual), from, to, noise);
    if (!x) return std::nullopt;
    return Polish(residual, {*x, 0.0, HUGE_VAL});
}

}  // namespace

std::string CrossFlowFactorCaption(int shells, double P, double R, double ft) {
    const auto p = static_cast<long double>(P);
    const auto r = static_cast<long double>(R);
    const auto f = static_cast<long double>(ft);
    if (shells == 1) return FormatText("Cross-flow  Ft(P %0.2f, R %0.2f) = %0.3f", {p, r, f});
    return FormatText("Cross-flow  %d shells  Ft(P %0.2f, R %0.2f) = %0.3f",
                      {std::int64_t{shells}, p, r, f});
}

std::string_view StatusText(PassOutcome outcome) {
    switch (outcome) {
        case poSolved:
            return "Solved...";
        case poImpossible:
            return "Impossible...";
        case poBadData:
            return "Bad data...";
        case poNoTarget:
            return "What do you want to calculate?...";
    }
    return {};
}

KnownMask ReadKnownMask(const LmtdState& state) {
    KnownMask mask = 0;
    for (SlotId id : AllSlots) {
        if (state.IsMarkedKnown(id)) mask |= KnownBit(id);
    }
    return mask;
}

double ReadNumber(ValueSlot& slot) {
    return ValueToDouble(slot.GetValue());
}

std::string ShellsProblem(FlowArrangement flow, int shells) {
    if (shells == 1 || HasShells(flow)) return {};
    return "shells " + std::to_string(shells) + " needs flow cross, not " +
           std::string(FlowName(flow));
}

PassOutcome Recalculate(LmtdState& state, TRoot& root) {
    PassOutcome outcome = poBadData;
    try {
        const KnownMask mask = ReadKnownMask(state);
        SlotNumbers slots(state);
        Temperatures t = slots.ReadTemperatures();
        const double P = SafeRatio(Diff(t.c2, t.c1), Diff(t.h1, t.c1), 0.0);
        const double R = SafeRatio(Diff(t.h1, t.h2), Diff(t.c2, t.c1), 0.0);

        // Cleared when the pass found no answer: no correction factor exists for these
        // temperatures, or the solve did not converge.
        bool answered = true;
        bool solved = false;  // whether the pass wrote a solved temperature
        std::optional<Differences> shown;
        const bool forward = (mask & AllTemperaturesKnown) == AllTemperaturesKnown;
        if (forward) {
            const FlowArrangement fa = state.Arrangement();
            const int shells = state.ShellPasses();
            const ForwardCase f = SolveForward(fa, shells, t);
            state.SetCrossFlowCaption(fa == faCrossFlow
                                          ? CrossFlowFactorCaption(shells, P, R, f.factor)
                                          : std::string(CrossFlowCaption));
            if (f.outcome == poBadData) {
                state.ShowStatus(poBadData);
                return poBadData;
            }
            slots.Write(DT, f.lmtd);
            answered = f.answered;
            shown = f.differences;
        } else if ((mask & KnownBit(DT)) == 0) {
            state.ShowStatus(poNoTarget);
            return poNoTarget;
        } else if (slots.Read(DT) > 0.0) {
            // A change of arrangement runs a nested pass, which writes boxes.
            const bool nests = state.Arrangement() != faCounterFlow;
            state.ChooseArrangement(faCounterFlow);
            if (nests) slots.ForgetAll();
            SlotId target = H1;
            for (SlotId id : {H1, H2, C1, C2}) {
                if ((mask & KnownBit(id)) == 0) {
                    target = id;
                    break;
                }
            }
            const Residual residual{slots.Read(DT), slots.ReadTemperatures(), target};
            const ResidualLease lease(root, residual);
            const double nudge = (target == H1 || target == H2) ? 1.0 : -1.0;
            std::optional<std::pair<double, double>> estimate;
            try {
                const double x = root.Solve(checked::Finite(slots.Read(target) + nudge));
                if (root.Status == RootStatus::rsConverged) estimate.emplace(x, root.LastF);
            } catch (const EMathError&) {
                // The secant ran out of range (a huge LMTD); the bracket does not.
            }
            const std::optional<double> x = ClosestRoot(residual, estimate);
            // Without a root there is no answer: the box keeps its value.
            if (x) {
                slots.Write(target, *x);
                // A box rounds what it is given to its format; one that reads it back as
                // another number altogether (an exponent its text cannot hold) shows no answer.
                const double held = slots.Read(target);
                if (std::fabs(held - *x) >
                    std::max(1.0, 0.5 * std::max(std::fabs(held), std::fabs(*x)))) {
                    throw EMathError("The box cannot hold the solved value");
                }
            } else {
                answered = false;
            }
            solved = true;
        } else {
            // Nothing is solved, so "Solved..." needs temperatures that, as they stand, give
            // the LMTD shown. A negative LMTD fails below anyway; 0 passes only with a zero or
            // a crossed end. Compared as numbers: the LMTD of temperatures shown in the LMTD
            // box's format is 0 or at least one unit of its last digit, never shown as 0.
            answered = LmtdCounterFlow(t.h1, t.h2, t.c1, t.c2) == slots.Read(DT);
        }

        // A solve (and the nested pass of its arrangement change) writes temperatures;
        // the forward case writes only the LMTD.
        if (!shown) {
            t = slots.ReadTemperatures();
            shown = Differences{Diff(t.h1, t.c2), Diff(t.h2, t.c1), Diff(t.h1, t.h2),
                                Diff(t.c2, t.c1), Diff(t.h1, t.c1)};
        }
        const double dt = slots.Read(DT);
        // Temperatures at a zero end give an LMTD of 0, whatever the box asks for: the solved
        // one as its box shows it may stand there.
        if (solved && LmtdCounterFlow(t.h1, t.h2, t.c1, t.c2) == 0.0) answered = false;
        state.ShowDifferences(*shown);
        outcome = OutcomeOf(*shown, dt, answered);
    } catch (const std::exception&) {
        outcome = poBadData;
    }
    state.ShowStatus(outcome);
    return outcome;
}

}  // namespace kestrine
