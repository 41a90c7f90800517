#include "solve/solve_pass.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "numerics/brent_root.h"
#include "numerics/checked_math.h"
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

// Where the root lies. The target sets one end difference e of the LMTD (H1 - C2, H2 - C1,
// H2 - C1 or H1 - C2 for H1, H2, C1, C2); the other end o stays put. For o > 0 the LMTD rises
// steadily from 0 at e = 0 and, lying between the geometric and the arithmetic mean of its
// ends, passes DT before e = DT^2 / o; for o <= 0 it is never positive. So e in
// [0, 2 DT^2 / o] brackets the only root there is: the residual is DT > 0 at the first end
// (the anchor) and negative at the far one.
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

std::optional<Bracket> RootBracket(const Residual& residual) {
    const Temperatures& t = residual.t;
    const double dt = residual.dt;
    const double anchor = Anchor(residual);
    const double other = TargetsHotInletEnd(residual.target) ? Diff(t.h2, t.c1) : Diff(t.h1, t.c2);
    if (!(other > 0.0)) return std::nullopt;
    const double reach = checked::Finite(2.0 * dt * (dt / other));
    return Bracket{anchor,
                   checked::Finite(TargetIsHot(residual.target) ? anchor + reach : anchor - reach)};
}

// One Newton step from x with the residual in extended precision. In doubles the residual
// pins the root down only as well as the LMTD is rounded (a few ulps of it); the step takes
// x to the double closest to the root, unless x is so much smaller than the end difference
// it sets that extended precision cannot hold that difference to x's last bit either.
double Polish(const Residual& residual, double x) {
    using L = long double;
    const Temperatures& t = residual.t;
    const bool hot = TargetIsHot(residual.target);
    // e and o, exact unless x is far below e, and de/dx = +-1.
    const L e = hot ? L{x} - Anchor(residual) : L{Anchor(residual)} - x;
    const L o = TargetsHotInletEnd(residual.target) ? L{t.h2} - t.c1 : L{t.h1} - t.c2;
    const L lmtd = LmtdOfEndsExtended(e, o);
    if (!(e > 0.0L && lmtd > 0.0L)) return x;
    // dLMTD/de = LMTD (e - LMTD) / (e (e - o)), which tends to 1/2 as the ends meet.
    const L slope = std::fabs(e - o) <= 1e-4L * e ? 0.5L : lmtd * (e - lmtd) / (e * (e - o));
    const L step = (L{residual.dt} - lmtd) / (hot ? slope : -slope);
    // Only the last digits move; anything more would be no rounding error of the residual.
    const L reach = 64.0L * DBL_EPSILON * (std::fabs(L{x}) + e + lmtd / slope);
    return std::fabs(step) <= reach ? static_cast<double>(x + step) : x;
}

// The root itself, to the closest double: the secant stops once the LMTD is within 1e-6 of
// DT, which can leave a temperature of 25 3e-8 off, and where it fails it may stop anywhere.
// Searched in the bracket, on the side of the secant's estimate x (with f(x)) that holds it
// when there is one, down to what the residual in doubles can tell, then polished.
std::optional<double> ClosestRoot(const Residual& residual,
                                  std::optional<std::pair<double, double>> estimate) {
    const std::optional<Bracket> bracket = RootBracket(residual);
    if (!bracket) return std::nullopt;
    double from = bracket->anchor;
    double to = bracket->far;
    if (estimate) (estimate->second > 0.0 ? from : to) = estimate->first;
    // The LMTD is rounded to a few ulps, so below this the residual's sign says little.
    const double noise = 8.0 * DBL_EPSILON * residual.dt;
    const std::optional<double> x = BrentRootClosest(std::cref(residual), from, to, noise);
    if (!x) return std::nullopt;
    return Polish(residual, *x);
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

Rgb StatusColour(PassOutcome outcome) {
    switch (outcome) {
        case poSolved:
            return {60, 179, 113};
        case poImpossible:
            return {255, 99, 71};
        case poBadData:
            return {205, 38, 38};
        case poNoTarget:
            return {188, 143, 143};
    }
    return {0, 0, 0};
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
            const double estimate = root.Solve(checked::Finite(slots.Read(target) + nudge));
            const std::optional<double> x =
                ClosestRoot(residual, root.Status == RootStatus::rsConverged
                                          ? std::optional(std::pair(estimate, root.LastF))
                                          : std::nullopt);
            // Without a root there is no answer: the box keeps its value.
            if (x) {
                slots.Write(target, *x);
            } else {
                answered = false;
            }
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
        state.ShowDifferences(*shown);
        outcome = OutcomeOf(*shown, dt, answered);
    } catch (const std::exception&) {
        outcome = poBadData;
    }
    state.ShowStatus(outcome);
    return outcome;
}

}  // namespace kestrine
