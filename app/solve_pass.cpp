#include "app/solve_pass.h"

#include <cstdint>
#include <exception>
#include <optional>

#include "entry/format_text.h"
#include "numerics/brent_root.h"
#include "numerics/checked_math.h"
#include "numerics/lmtd.h"

namespace kestrine {
namespace {

using enum SlotId;
using enum FlowArrangement;
using enum PassOutcome;

struct Temperatures {
    double h1, h2, c1, c2;
};

// Differences of finite values can still overflow; that is a fault like any other.
double Diff(double a, double b) {
    return checked::Finite(a - b);
}

Temperatures ReadTemperatures(LmtdState& state) {
    Temperatures t{};
    t.h1 = ReadNumber(state.Slot(H1));
    t.c1 = ReadNumber(state.Slot(C1));
    t.h2 = ReadNumber(state.Slot(H2));
    t.c2 = ReadNumber(state.Slot(C2));
    return t;
}

// DT minus the counter-flow LMTD with x in the target's place; every slot is read afresh.
TRoot::Function Residual(LmtdState& state, SlotId target) {
    return [&state, target](double x) {
        const double dt = ReadNumber(state.Slot(DT));
        const auto value = [&](SlotId id) { return id == target ? x : ReadNumber(state.Slot(id)); };
        return Diff(dt, LmtdCounterFlow(value(H1), value(H2), value(C1), value(C2)));
    };
}

// The fallback when the secant fails. The target sets one end difference e of the LMTD
// (H1 - C2, H2 - C1, H2 - C1 or H1 - C2 for H1, H2, C1, C2); the other end o stays put. For
// o > 0 the LMTD rises steadily from 0 at e = 0 and, lying between the geometric and the
// arithmetic mean of its ends, passes DT before e = DT^2 / o; for o <= 0 it is never
// positive. So e in [0, 2 DT^2 / o] brackets the only root there is.
std::optional<double> SolveByBracket(LmtdState& state, SlotId target, const TRoot& root) {
    const Temperatures t = ReadTemperatures(state);
    const double dt = ReadNumber(state.Slot(DT));
    const bool hot = target == H1 || target == H2;
    const bool hotInletEnd = target == H1 || target == C2;
    // The target's value at e = 0, and the other end.
    const double anchor = target == H1 ? t.c2 : target == H2 ? t.c1 : target == C1 ? t.h2 : t.h1;
    const double other = hotInletEnd ? Diff(t.h2, t.c1) : Diff(t.h1, t.c2);
    if (!(other > 0.0)) return std::nullopt;
    const double reach = checked::Finite(2.0 * dt * (dt / other));
    const double far = checked::Finite(hot ? anchor + reach : anchor - reach);
    return BrentRoot(root.Func, anchor, far, root.Tolerance);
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

PassOutcome Recalculate(LmtdState& state, TRoot& root) {
    PassOutcome outcome = poBadData;
    try {
        const KnownMask mask = ReadKnownMask(state);
        Temperatures t = ReadTemperatures(state);
        const double P = SafeRatio(Diff(t.c2, t.c1), Diff(t.h1, t.c1), 0.0);
        const double R = SafeRatio(Diff(t.h1, t.h2), Diff(t.c2, t.c1), 0.0);

        // Set when the pass found no answer: no correction factor exists for these
        // temperatures, or the solve did not converge.
        bool noAnswer = false;
        bool parallelEnds = false;
        const bool forward = (mask & AllTemperaturesKnown) == AllTemperaturesKnown;
        if (forward) {
            state.SetCrossFlowCaption(CrossFlowCaption);
            const FlowArrangement fa = state.Arrangement();
            double dt = 0.0;
            if (fa == faCrossFlow) {
                const int shells = state.ShellPasses();
                const double ft = CrossFlowFactor(shells, t.h1, t.h2, t.c1, t.c2);
                state.SetCrossFlowCaption(CrossFlowFactorCaption(shells, P, R, ft));
                dt = checked::Finite(LmtdCounterFlow(t.h1, t.h2, t.c1, t.c2) * ft);
                noAnswer = ft == 0.0;
            } else if (fa == faParallelFlow) {
                dt = LmtdParallelFlow(t.h1, t.h2, t.c1, t.c2);
                parallelEnds = true;
            } else {
                dt = LmtdCounterFlow(t.h1, t.h2, t.c1, t.c2);
            }
            state.Slot(DT).SetValue(dt);
        } else if ((mask & KnownBit(DT)) == 0) {
            state.ShowStatus(poNoTarget);
            return poNoTarget;
        } else if (ReadNumber(state.Slot(DT)) > 0.0) {
            state.ChooseArrangement(faCounterFlow);
            SlotId target = H1;
            for (SlotId id : {H1, H2, C1, C2}) {
                if ((mask & KnownBit(id)) == 0) {
                    target = id;
                    break;
                }
            }
            root.SetFunction(Residual(state, target));
            const double nudge = (target == H1 || target == H2) ? 1.0 : -1.0;
            std::optional<double> x =
                root.Solve(checked::Finite(ReadNumber(state.Slot(target)) + nudge));
            if (root.Status != RootStatus::rsConverged) x = SolveByBracket(state, target, root);
            // Without a root there is no answer: the box keeps its value.
            if (x) {
                state.Slot(target).SetValue(*x);
            } else {
                noAnswer = true;
            }
        }

        // A solve (and the nested pass of its arrangement change) writes temperatures;
        // the forward case writes only the LMTD.
        if (!forward) t = ReadTemperatures(state);
        Differences d;
        d.dta = parallelEnds ? Diff(t.h1, t.c1) : Diff(t.h1, t.c2);
        d.dtb = parallelEnds ? Diff(t.h2, t.c2) : Diff(t.h2, t.c1);
        d.dth = Diff(t.h1, t.h2);
        d.dtc = Diff(t.c2, t.c1);
        d.itd = Diff(t.h1, t.c1);
        const double dt = ReadNumber(state.Slot(DT));
        state.ShowDifferences(d);
        const bool allNonNegative =
            d.dta >= 0.0 && d.dtb >= 0.0 && d.dth >= 0.0 && d.dtc >= 0.0 && dt >= 0.0;
        outcome = (allNonNegative && !noAnswer) ? poSolved : poImpossible;
    } catch (const std::exception&) {
        outcome = poBadData;
    }
    state.ShowStatus(outcome);
    return outcome;
}

}  // namespace kestrine
