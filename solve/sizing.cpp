/*
 * Sizes an exchanger from the LMTD of a finished pass and works out what fouling does to that
 * size. CheckSizingInput and CheckFoulingInput judge the inputs first, and SizingIntoBaseUnits
 * converts the sizing ones in place. SizeAfterPass then takes the LMTD from PassLmtd and hands it
 * to SizeExchanger, whose Sizing feeds FoulExchanger and SizingStatusText. Figures that cannot be
 * computed stay empty, and why can carry the reason.
 */
#include "solve/sizing.h"

#include <cmath>
#include <exception>
#include <tuple>

#include "solve/forward_case.h"
#include "solve/solve_pass.h"

namespace kestrine {

bool AsksForSizing(const SizingInput& in) {
    return in.duty || in.ua || in.u;
}

std::string CheckSizingInput(const SizingInput& in, bool complete) {
    if (in.duty && in.ua) return "give the duty or the UA, not both";
    if (complete && in.u && !in.duty && !in.ua) return "U gives an area only with a duty or a UA";
    // The comparisons are negated so that NaN is refused as well. An infinite duty or UA passes
    // here and is stopped by the finite checks in SizeExchanger.
    if (in.duty && !(*in.duty >= 0.0)) return "the duty must not be negative";
    if (in.ua && !(*in.ua >= 0.0)) return "the UA must not be negative";
    if (in.u && !(*in.u > 0.0)) return "U must be greater than 0";
    return {};
}

Sizing SizeExchanger(const SizingInput& in, PassOutcome outcome, double lmtd) {
    Sizing s;
    s.duty = in.duty;
    s.ua = in.ua;
    s.u = in.u;
    if (!in.duty && !in.ua) return s;
    if (outcome != PassOutcome::poSolved) return s;

    // Names what the user will not get: a duty with U gives "UA and area", a UA alone gives
    // "duty".
    const std::string missing = std::string(in.duty ? "UA" : "duty") + (in.u ? " and area" : "");
    // Also catches NaN, and the 0.0 that SizeAfterPass passes when no LMTD could be read, before
    // anything is divided by it.
    if (!(lmtd > 0.0)) {
        s.why = missing + " not computed: the LMTD is 0";
        return s;
    }
    const double ua = in.duty ? *in.duty / lmtd : *in.ua;
    const double duty = in.duty ? *in.duty : *in.ua * lmtd;
    // A duty of 10000 with an LMTD of 25 gives a UA of 400, and U = 200 then an area of 2. Without
    // U the 0.0 only gets through the finite check; s.area stays empty.
    const double area = in.u ? ua / *in.u : 0.0;
    // Tested together before any is stored, so one overflow leaves just the given inputs in s.
    if (!std::isfinite(ua) || !std::isfinite(duty) || !std::isfinite(area)) {
        s.why = missing + " not computed: too large to compute with";
        return s;
    }
    s.ua = ua;
    s.duty = duty;
    if (in.u) s.area = area;
    return s;
}

std::string CheckFoulingInput(const FoulingInput& in, const SizingInput& sizing) {
    if (!(in.rfHot >= 0.0) || !std::isfinite(in.rfHot))
        return "the hot side's fouling resistance must be a number not below 0";
    if (!(in.rfCold >= 0.0) || !std::isfinite(in.rfCold))
        return "the cold side's fouling resistance must be a number not below 0";
    if (in.actualArea) {
        if (!(*in.actualArea > 0.0) || !std::isfinite(*in.actualArea))
            return "the actual area must be greater than 0";
        if (!sizing.u) return "the actual area needs U, which gives the area required";
    }
    return {};
}

std::optional<double> FouledU(double u, double rfHot, double rfCold) {
    if (!(u > 0.0) || !std::isfinite(u) || !(rfHot >= 0.0) || !(rfCold >= 0.0)) return std::nullopt;
    // For u = 500 with resistances 0.0002 and 0.0003: 1 / (0.002 + 0.0005) = 400. A sum that
    // overflows to infinity gives 0, which the next test turns into none.
    const double uf = 1.0 / (1.0 / u + rfHot + rfCold);
    if (!std::isfinite(uf) || !(uf > 0.0)) return std::nullopt;
    return uf;
}

Fouling FoulExchanger(const Sizing& clean, const FoulingInput& in) {
    Fouling f;
    if (!clean.u) return f;
    f.fouledU = FouledU(*clean.u, in.rfHot, in.rfCold);
    if (!f.fouledU) {
        f.why = "no fouled U: the resistances are too large to compute with";
        return f;
    }
    f.cleanliness = *f.fouledU / *clean.u;
    // With U alone, the fouled U and the cleanliness are the whole answer, and why stays empty.
    if (!clean.area || !clean.ua) return f;
    const double area = *clean.ua / *f.fouledU;
    if (!std::isfinite(area)) {
        f.why = "fouled area not computed: too large to compute with";
        return f;
    }
    f.fouledArea = area;
    if (!in.actualArea) return f;
    // A duty or UA of 0 passes the input check and needs no area, so the ratio below would divide
    // by 0.
    if (!(area > 0.0)) {
        f.why = "no overdesign: no area is required";
        return f;
    }
    // An actual area of 12 against 10 required gives 0.2, a fraction and not a percentage; a
    // negative result means too little area.
    const double over = *in.actualArea / area - 1.0;
    if (std::isfinite(over)) f.overdesign = over;
    return f;
}

std::string SizingStatusText(PassOutcome outcome, const Sizing& sizing) {
    std::string text(StatusText(outcome));
    if (!sizing.why.empty()) text += " (" + sizing.why + ")";
    return text;
}

// A std::exception thrown while reading or computing ends as none, so callers need no handler.
std::optional<double> PassLmtd(LmtdState& state) {
    try {
        if ((ReadKnownMask(state) & AllTemperaturesKnown) == AllTemperaturesKnown) {
            const auto read = [&state](SlotId id) { return ReadNumber(state.Slot(id)); };
            // The same temperatures give the pass the same LMTD, before its box rounds it.
            const ForwardCase f = SolveForward(
                state.Arrangement(), state.ShellPasses(),
                {read(SlotId::H1), read(SlotId::H2), read(SlotId::C1), read(SlotId::C2)});
            if (f.outcome != PassOutcome::poBadData) return f.lmtd;
        }
        const double dt = ReadNumber(state.Slot(SlotId::DT));
        if (std::isfinite(dt)) return dt;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

Sizing SizeAfterPass(const SizingInput& in, PassOutcome outcome, LmtdState& state) {
    // Without a duty or a UA nothing is sized, and the LMTD need not be computed again.
    const bool sizes = (in.duty || in.ua) && outcome == PassOutcome::poSolved;
    return SizeExchanger(in, outcome, sizes ? PassLmtd(state).value_or(0.0) : 0.0);
}

std::optional<SizingUnitsRefusal> SizingIntoBaseUnits(const UnitsChoice& units,
                                                      SizingInput& sizing) {
    // Pointers into the caller's sizing, so the loop converts in place. On a refusal, the inputs
    // earlier in this order already hold base values.
    const std::tuple<std::string_view, std::optional<double>*, Quantity> inputs[] = {
        {"duty", &sizing.duty, Quantity::Duty},
        {"ua", &sizing.ua, Quantity::Conductance},
        {"u", &sizing.u, Quantity::HeatTransferCoefficient}};
    for (const auto& [name, value, q] : inputs) {
        if (!*value) continue;
        const std::optional<double> base = FromChosenUnit(units, q, **value);
        if (!base) return SizingUnitsRefusal{name, TooLargeInBaseUnit(q, **value)};
        *value = *base;
    }
    return std::nullopt;
}

}  // namespace kestrine
