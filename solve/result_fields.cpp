/*
 * Defines, in one constexpr table, the output fields of a solve pass, and answers which of them a
 * given output carries and in what unit. Each entry has two readers of the same PassView: one
 * appends text and returns false, with nothing appended, where there is no value; the other
 * returns a FieldValue. Text of computed numbers is converted to the view's units, while the
 * FieldValue keeps the base number. Table order is output order for whoever walks ResultFields,
 * and the status has to stay last.
 */
#include "solve/result_fields.h"

#include <algorithm>
#include <optional>

#include "text/format_text.h"
#include "text/number_text.h"

namespace kestrine {
namespace {

using Pass = const PassView&;

// A number in base units as the text output writes it: in the view's units, where it has any.
std::optional<double> Shown(Pass p, Quantity q, double base) {
    // Without a units choice the base number passes through. With one, the result may be none, so
    // callers test it before they append.
    if (!p.units) return base;
    return ToChosenUnit(*p.units, q, base);
}

// The text is the box's own, copied without conversion or new formatting, so it keeps the rounding
// the box shows. The value comes from p.values instead. The writer returns true even for an empty
// box text.
template <std::size_t I>
constexpr ResultField SlotField(std::string_view doc) {
    return {SlotNames[I],
            doc,
            FieldPresence::Always,
            true,
            [](std::string& out, Pass p) {
                out += p.boxes[I];
                return true;
            },
            [](Pass p) -> FieldValue { return p.values[I]; },
            SlotQuantity(I)};
}

// The differences as the labels show them, with one decimal.
template <std::size_t I>
constexpr ResultField DifferenceField(std::string_view doc) {
    return {DifferenceNames[I],
            doc,
            FieldPresence::Always,
            true,
            [](std::string& out, Pass p) {
                // A pass that showed no differences leaves shown empty; the field then has no
                // value rather than a row of zeros.
                if (!p.shown) return false;
                const auto x = Shown(p, Quantity::TemperatureDifference, p.shown->InOrder()[I]);
                if (!x) return false;
                AppendFixed(out, *x, 1);
                return true;
            },
            [](Pass p) -> FieldValue {
                if (!p.shown) return {};
                return p.shown->InOrder()[I];
            },
            Quantity::TemperatureDifference};
}

// The member pointer is a template argument, so both lambdas capture nothing and one body serves
// each Sizing number. Two things can be absent, the sizing as a whole and the single number in it,
// and both are tested before the dereference.
template <std::optional<double> Sizing::*Member, Quantity Q>
constexpr ResultField SizingField(std::string_view name, std::string_view doc) {
    return {name,
            doc,
            FieldPresence::WithSizing,
            true,
            [](std::string& out, Pass p) {
                if (!p.sizing || !(p.sizing->*Member)) return false;
                const auto x = Shown(p, Q, *(p.sizing->*Member));
                if (!x) return false;
                AppendShortest(out, *x);
                return true;
            },
            [](Pass p) -> FieldValue {
                if (!p.sizing || !(p.sizing->*Member)) return {};
                return *(p.sizing->*Member);
            },
            Q};
}

// Works as SizingField does, on Details. Q defaults to None for the ratios such as P and R;
// approach and cross are temperature differences and must name that quantity, or their text would
// be converted as a number without a unit.
template <std::optional<double> Details::*Member, Quantity Q = Quantity::None>
constexpr ResultField DetailField(std::string_view name, std::string_view doc) {
    return {name,
            doc,
            FieldPresence::Details,
            true,
            [](std::string& out, Pass p) {
                if (!p.details || !(p.details->*Member)) return false;
                const auto x = Shown(p, Q, *(p.details->*Member));
                if (!x) return false;
                AppendShortest(out, *x);
                return true;
            },
            [](Pass p) -> FieldValue {
                if (!p.details || !(p.details->*Member)) return {};
                return *(p.details->*Member);
            },
            Q};
}

// A sizing can lack a value even when the pass solved, so its status text is built from both the
// outcome and the sizing. The text writer and the value reader of the status field share this
// function and so cannot disagree.
std::string StatusOf(Pass p) {
    return p.sizing ? SizingStatusText(p.outcome, *p.sizing) : std::string(StatusText(p.outcome));
}

// To add a field, put it where its column belongs, before the status. Its presence decides which
// outputs carry it, and its quantity decides the unit FieldUnit reports, so a dimensional number
// entered with Quantity::None would be reported without one.
constexpr std::array kFields = {
    SlotField<0>("Hot inlet temperature."),
    SlotField<1>("Hot outlet temperature."),
    SlotField<2>("Cold inlet temperature."),
    SlotField<3>("Cold outlet temperature."),
    SlotField<4>("Log mean temperature difference; in cross-flow with the factor Ft."),
    ResultField{"flow", "The arrangement after the pass, named as the flow is given.",
                FieldPresence::Always, false,
                [](std::string& out, Pass p) {
                    out += FlowName(p.flow);
                    return true;
                },
                [](Pass p) -> FieldValue { return std::string(FlowName(p.flow)); }, Quantity::None},
    ResultField{"caption", "The cross-flow choice's caption; in cross-flow with Ft(P, R).",
                FieldPresence::Always, false,
                [](std::string& out, Pass p) {
                    out += p.caption;
                    return true;
                },
                [](Pass p) -> FieldValue { return std::string(p.caption); }, Quantity::None},
    DifferenceField<0>("Difference at the hot-inlet end (h1 - c2, in parallel-flow h1 - c1); "
                       "none where the pass shows no differences."),
    DifferenceField<1>("Difference at the other end (h2 - c1, in parallel-flow h2 - c2); "
                       "none where the pass shows no differences."),
    DifferenceField<2>("Hot stream drop h1 - h2; none where the pass shows no differences."),
    DifferenceField<3>("Cold stream rise c2 - c1; none where the pass shows no differences."),
    DifferenceField<4>(
        "Inlet temperature difference h1 - c1; none where the pass shows no differences."),
    SizingField<&Sizing::duty, Quantity::Duty>(
        "duty", "Heat duty Q, given or UA x LMTD; none where not computed."),
    SizingField<&Sizing::ua, Quantity::Conductance>(
        "ua", "UA, given or Q / LMTD; none where not computed."),
    SizingField<&Sizing::u, Quantity::HeatTransferCoefficient>(
        "u", "Overall heat-transfer coefficient U as given, or none."),
    SizingField<&Sizing::area, Quantity::Area>(
        "area", "Area UA / U; none without U or where not computed."),
    DetailField<&Details::p>("p", "P = (c2 - c1) / (h1 - c1); none where h1 = c1."),
    DetailField<&Details::r>("r", "R = (h1 - h2) / (c2 - c1); none where c2 = c1."),
    DetailField<&Details::ft>(
        "ft",
        "The LMTD over the counter-flow LMTD of the same temperatures: 1 in counter-flow, "
        "the ratio in parallel-flow (none where the counter-flow LMTD is 0), the shell-and-tube "
        "factor of the shells in cross-flow, that of the arrangement in single-pass "
        "cross-flow (none where no factor exists)."),
    DetailField<&Details::effectiveness>(
        "effectiveness", "The larger of dth and dtc over itd; none where itd is 0."),
    DetailField<&Details::ntu>(
        "ntu",
        "The larger of dth and dtc over the LMTD in full precision (not rounded as its "
        "box shows it); none where it is 0."),
    DetailField<&Details::approach, Quantity::TemperatureDifference>(
        "approach", "The smaller of the two terminal differences of the arrangement."),
    DetailField<&Details::cross, Quantity::TemperatureDifference>(
        "cross",
        "c2 - h2 where the cold outlet is above the hot outlet (a temperature cross), "
        "else 0."),
    ResultField{"shells_min",
                "Cross-flow: the fewest shells in series whose factor reaches the floor Ft min "
                "(default 0.75), searched up to 1000; none where none does and in counter- and "
                "parallel-flow.",
                FieldPresence::Details, true,
                [](std::string& out, Pass p) {
                    // Here shellsMin is absent both when no shell count reaches the floor and when
                    // the arrangement has none to search for; neither writes a 0.
                    if (!p.details || !p.details->shellsMin) return false;
                    out += std::to_string(*p.details->shellsMin);
                    return true;
                },
                [](Pass p) -> FieldValue {
                    if (!p.details || !p.details->shellsMin) return {};
                    // Handed over as a double like the other numbers; a count of at most 1000 is
                    // exact in it.
                    return static_cast<double>(*p.details->shellsMin);
                },
                Quantity::None},
    ResultField{"reason",
                "Why the status is not a clean Solved...: a negative difference and the boxes "
                "that make it, no factor, no temperature for the LMTD asked for, a box that holds "
                "no number, Ft below the floor, a temperature cross; empty otherwise and in "
                "batch's error rows.",
                FieldPresence::Details, false,
                [](std::string& out, Pass p) {
                    // An empty reason still counts as a value and returns true; only a pass
                    // without details returns false. A reader can thus tell "nothing to explain"
                    // from "not asked".
                    if (!p.details) return false;
                    out += p.details->reason;
                    return true;
                },
                [](Pass p) -> FieldValue {
                    if (!p.details) return {};
                    return p.details->reason;
                },
                Quantity::None},
    // A computed row has no message; batch writes it for a row it could not compute.
    ResultField{MessageField, "Why a batch row was not computed.", FieldPresence::RowsOnly, false,
                [](std::string&, Pass) { return false; }, [](Pass) -> FieldValue { return {}; },
                Quantity::None},
    ResultField{
        StatusField,
        "Solved..., Impossible... or Bad data..., and why a sizing has no value if it has none.",
        FieldPresence::Always, false,
        [](std::string& out, Pass p) {
            out += StatusOf(p);
            return true;
        },
        [](Pass p) -> FieldValue { return StatusOf(p); }, Quantity::None},
};
// Stops the build if an entry is appended after the status.
static_assert(kFields.back().name == StatusField);
// Every field needs a sentence for the help texts; an empty one fails at compile time.
static_assert(std::none_of(kFields.begin(), kFields.end(),
                           [](const ResultField& f) { return f.doc.empty(); }));

}  // namespace

// The span points into a table with static storage, so it stays valid for the whole run and
// callers need no copy.
std::span<const ResultField> ResultFields() {
    return kFields;
}

// The three flags are independent: a sized batch output without details, for example, has the
// Always, WithSizing and RowsOnly fields and leaves out the Details ones.
bool FieldIsPresent(const ResultField& field, bool sized, bool rows, bool details) {
    switch (field.presence) {
        case FieldPresence::Details:
            return details;
        case FieldPresence::Always:
            return true;
        case FieldPresence::WithSizing:
            return sized;
        case FieldPresence::RowsOnly:
            return rows;
    }
    // Reached only by a presence outside the enumerators above.
    return false;
}

// Lets a host find out whether the details must be computed at all. It asks the table through
// FieldIsPresent, so a change to the presence rule there is followed here. As that rule stands,
// sized and rows do not affect the answer.
bool NeedsDetails(bool sized, bool rows, bool details) {
    return std::any_of(kFields.begin(), kFields.end(), [&](const ResultField& f) {
        return f.presence == FieldPresence::Details && FieldIsPresent(f, sized, rows, details);
    });
}

// No units choice gives an empty string, the same for every field, whatever its quantity.
std::string FieldUnit(const ResultField& field, const UnitsChoice* units) {
    return units ? units->Identifier(field.quantity) : std::string();
}

// The match is exact, including case. An unknown name gives Quantity::None, just as a known field
// without a unit does, so the result cannot serve to test whether a field exists.
Quantity ResultFieldQuantity(std::string_view name) {
    for (const ResultField& field : kFields) {
        if (field.name == name) return field.quantity;
    }
    return Quantity::None;
}

// Leaves the sign of zero to the caller: AppendRatingNumber adds 0.0 before it calls this.
void AppendShortest(std::string& out, double x) {
    AppendShortestChars(out, x);
}

}  // namespace kestrine
