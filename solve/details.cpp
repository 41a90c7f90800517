/*
 * Derives the secondary figures of a pass, such as P, R, Ft, NTU and the fewest shells, and the
 * text that explains why it failed or what to watch in its answer. ComputeDetails fills the
 * figures first and calls Reason last, since the reason reads them. A figure that cannot be
 * computed stays empty instead of holding an infinity or NaN, and the reason helpers treat the gap
 * as information. Temperatures are used as they come; the difference unit affects only the
 * wording.
 */
#include "solve/details.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>

#include "numerics/lmtd.h"
#include "solve/forward_case.h"
#include "solve/result_fields.h"
#include "solve/sizing.h"
#include "solve/solve_pass.h"
#include "text/format_text.h"
#include "text/number_text.h"

namespace kestrine {
namespace {

using enum FlowArrangement;
using enum PassOutcome;

// The boxes as the window labels them, in slot order.
constexpr std::array<std::string_view, 5> kBoxNames = {"Hot 1", "Hot 2", "Cold 1", "Cold 2",
                                                       "LMTD"};

// A zero denominator, an overflow and a NaN all end as no value, so callers need no checks of
// their own.
std::optional<double> Ratio(double num, double den) {
    if (den == 0.0) return std::nullopt;
    const double q = num / den;
    if (!std::isfinite(q)) return std::nullopt;
    return q + 0.0;  // no "-0" where a zero rise meets a negative difference
}

std::optional<double> IfFinite(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    return x;
}

std::string Number(double x) {
    return FormatText("%0.6g", {x});
}

// A temperature difference in the unit the reasons write it in.
std::string Difference(const DifferenceUnit& unit, double x) {
    const std::string number = Number(x * unit.factor);
    return unit.label.empty() ? number : number + " " + unit.label;
}

// The floor as given, to its last digit: 0.9999999 is not 1.
std::string Floor(double ftMin) {
    std::string text;
    AppendShortest(text, ftMin);
    return text;
}

// Ft to six digits, or to as many more as keep it on its side of the floor: a factor below
// 0.9999999 does not read "1".
std::string FactorBeside(double ft, double ftMin) {
    // With ft 0.79999996 and a floor of 0.8, six and seven digits both print "0.8", which is not
    // below the floor, so they are passed over; eight digits print "0.79999996" and are returned.
    for (int digits = 6; digits < 17; ++digits) {
        const std::string text = FormatText("%0." + std::to_string(digits) + "g", {ft});
        const std::optional<double> shown = ParsePlainNumber(text);
        if (shown && (*shown < ftMin) == (ft < ftMin)) return text;
    }
    // Seventeen significant digits identify a double exactly, so this text is on the right side of
    // the floor.
    return FormatText("%0.17g", {ft});
}

bool FactorReaches(int n, double ftMin, double h1, double h2, double c1, double c2) {
    const double f = CrossFlowFactor(n, h1, h2, c1, c2);
    // A factor of 0 stands for none at all. With a floor of 0 the second test alone would accept
    // it, and NoFactorReason relies on that floor to search for any factor.
    return f > 0.0 && f >= ftMin;
}

// Whether the pass's ends are parallel-flow's: only a forward case takes the arrangement's
// ends; a solve takes counter-flow's.
bool ParallelEnds(const DetailsInput& in) {
    return in.flow == faParallelFlow && (in.known & AllTemperaturesKnown) == AllTemperaturesKnown;
}

// One difference of the pass: its name, its formula and the two boxes that make it negative.
struct DifferenceText {
    double value;
    std::string_view name;
    std::string_view formula;
    std::string_view low;   // the box below the other where the difference is negative
    std::string_view high;  // that other box
};

// Lists every negative difference, not just the first. With Hot 1 at 80 and Hot 2 at 90 it says
// that dth = h1 - h2 is negative: Hot 1 is below Hot 2. An empty result lets Reason go on to the
// next cause.
std::string NegativeDifferences(bool parallel, double h1, double h2, double c1, double c2) {
    const DifferenceText differences[] = {
        parallel ? DifferenceText{h1 - c1, "dta", "h1 - c1", "Hot 1", "Cold 1"}
                 : DifferenceText{h1 - c2, "dta", "h1 - c2", "Hot 1", "Cold 2"},
        parallel ? DifferenceText{h2 - c2, "dtb", "h2 - c2", "Hot 2", "Cold 2"}
                 : DifferenceText{h2 - c1, "dtb", "h2 - c1", "Hot 2", "Cold 1"},
        {h1 - h2, "dth", "h1 - h2", "Hot 1", "Hot 2"},
        {c2 - c1, "dtc", "c2 - c1", "Cold 2", "Cold 1"},
    };
    std::string text;
    for (const DifferenceText& d : differences) {
        if (!(d.value < 0.0)) continue;
        text += text.empty() ? "" : "; ";
        text += std::string(d.name) + " = " + std::string(d.formula) +
                " is negative: " + std::string(d.low) + " is below " + std::string(d.high);
    }
    return text.empty() ? text : text + ".";
}

// Why a solve for one temperature found none, or "".
std::string NoTemperatureReason(const DetailsInput& in, const DifferenceUnit& unit, double h1,
                                double h2, double c1, double c2) {
    // A solve needs the LMTD marked known and at least one temperature not marked.
    const bool solves = (in.known & KnownBit(SlotId::DT)) != 0 &&
                        (in.known & AllTemperaturesKnown) != AllTemperaturesKnown;
    if (!solves || !in.values[4]) return {};
    const double dt = *in.values[4];
    if (!(dt > 0.0)) {
        // Nothing is solved: the temperatures as they stand must give that LMTD.
        double given = 0.0;
        try {
            given = LmtdCounterFlow(h1, h2, c1, c2);
        } catch (const std::exception&) {
            // When the temperatures have no LMTD at all, the explanation is left to the checks
            // that Reason makes next.
            return {};
        }
        if (given == dt) return {};
        return "No temperature is solved for an LMTD of 0 or less, and the temperatures give " +
               Difference(unit, given) + ", not the " + Difference(unit, dt) + " asked for.";
    }
    std::size_t target = 0;
    // Finds the first temperature not marked known. The solves test guarantees there is one, so
    // target ends below 4.
    while (target < 4 && (in.known & (KnownMask{1} << target)) != 0)
        ++target;
    // The end difference the target does not set stays as it is; at or below 0 the LMTD
    // is never positive.
    const bool hotInletEnd = target == 0 || target == 3;
    // The counter-flow ends are h1 - c2 and h2 - c1, and the target belongs to just one of them.
    // Solving Hot 1 with Hot 2 at 40 and Cold 1 at 50 leaves h2 - c1 = -10, which no value of Hot
    // 1 can mend.
    const double other = hotInletEnd ? h2 - c1 : h1 - c2;
    if (other > 0.0) return {};
    return "No " + std::string(kBoxNames[target]) + " gives the LMTD " + Difference(unit, dt) +
           " asked for: " +
           (hotInletEnd ? "Hot 2 is not above Cold 1 (h2 - c1 = "
                        : "Hot 1 is not above Cold 2 (h1 - c2 = ") +
           Difference(unit, other) + "), so no LMTD is above 0.";
}

std::string Shells(int n) {
    return std::to_string(n) + (n == 1 ? " shell" : " shells");
}

// Tries three explanations in turn: a shell count that meets the floor, one that gives a factor
// but below the floor, and none up to the search limit. It reads p, r and shellsMin, so those must
// be filled in beforehand.
std::string NoFactorReason(const DetailsInput& in, const Details& d, double h1, double h2,
                           double c1, double c2) {
    std::string text = "No correction factor exists for " + Shells(in.shells);
    if (d.p && d.r) text += " at P " + Number(*d.p) + ", R " + Number(*d.r);
    if (d.shellsMin) {
        return text + "; " + Shells(*d.shellsMin) + " give Ft " +
               FactorBeside(CrossFlowFactor(*d.shellsMin, h1, h2, c1, c2), in.ftMin) +
               ", at least " + Floor(in.ftMin) + ".";
    }
    if (const auto any = FewestShells(0.0, h1, h2, c1, c2)) {
        return text + "; " + Shells(*any) + " give one (Ft " +
               FactorBeside(CrossFlowFactor(*any, h1, h2, c1, c2), in.ftMin) +
               "), but no number up to " + std::to_string(kMaxShellsSearched) + " reaches " +
               Floor(in.ftMin) + ".";
    }
    return text + ", nor for any number of shells up to " + std::to_string(kMaxShellsSearched) +
           ".";
}

// The single-pass arrangements have no shells to add: their reach is what it is.
std::string NoSinglePassFactorReason(const DetailsInput& in, const Details& d) {
    std::string text = "No correction factor exists for " + std::string(FlowName(in.flow));
    if (d.p && d.r) text += " at P " + Number(*d.p) + ", R " + Number(*d.r);
    // Separates an effectiveness that lies beyond the range the series covers from one the
    // arrangement cannot reach at all.
    if (d.p && d.r && FactorBeyondNtuLimit(ModelOf(in.flow), *d.p, *d.r)) {
        return text + ": the arrangement reaches that effectiveness only at an NTU above " +
               Number(CrossUnmixedNtuLimit) + ", beyond the reach of its series.";
    }
    return text + ": the arrangement cannot reach that effectiveness at any NTU.";
}

// An impossible pass gets the first cause that applies, while a solved one may get two remarks, on
// crossing streams and on a low factor.
std::string Reason(const DetailsInput& in, const DifferenceUnit& unit, const Details& d) {
    switch (in.outcome) {
        case poNoTarget:
            return "Nothing to calculate: mark the four temperatures known to compute the "
                   "LMTD, or the LMTD and three temperatures to solve the fourth.";
        case poBadData:
            // An empty box is the simpler cause and is named first; with all five filled, only an
            // overflow is left to report.
            for (std::size_t i = 0; i < in.values.size(); ++i) {
                if (!in.values[i]) return std::string(kBoxNames[i]) + " holds no number.";
            }
            return "The values are too large to compute with: a difference or the LMTD "
                   "overflows.";
        case poSolved:
        case poImpossible:
            break;
    }
    const auto& v = in.values;
    if (!(v[0] && v[1] && v[2] && v[3])) return "A temperature holds no number.";
    const double h1 = *v[0], h2 = *v[1], c1 = *v[2], c2 = *v[3];
    std::string text;
    const auto add = [&text](const std::string& sentence) {
        if (sentence.empty()) return;
        text += (text.empty() ? "" : " ") + sentence;
    };
    if (in.outcome == poImpossible) {
        add(NoTemperatureReason(in, unit, h1, h2, c1, c2));
        // Each later cause is tried only while the text is still empty, which keeps the general
        // sentence for the case where nothing more exact was found.
        if (text.empty()) add(NegativeDifferences(ParallelEnds(in), h1, h2, c1, c2));
        if (text.empty() && HasFactor(in.flow) && !d.ft) {
            add(in.flow == faCrossFlow ? NoFactorReason(in, d, h1, h2, c1, c2)
                                       : NoSinglePassFactorReason(in, d));
        }
        if (text.empty()) add("No answer was found for these values.");
        return text;
    }
    if (d.cross && *d.cross > 0.0) {
        add("The streams cross: Cold 2 is " + Difference(unit, *d.cross) + " above Hot 2" +
            (in.flow == faCounterFlow ? " (counter-flow allows it)." : "."));
    }
    // Equality with the floor passes; only a factor strictly below it is reported.
    if (HasFactor(in.flow) && d.ft && *d.ft < in.ftMin) {
        std::string sentence = "Ft " + FactorBeside(*d.ft, in.ftMin) + " is below the floor " +
                               Floor(in.ftMin) + " for ";
        // Only the shell-and-tube exchanger has shells to add.
        if (in.flow != faCrossFlow) {
            sentence += std::string(FlowName(in.flow)) + ".";
        } else if (d.shellsMin) {
            sentence += Shells(in.shells) + "; " + Shells(*d.shellsMin) + " reach it.";
        } else {
            sentence += Shells(in.shells) + "; no number of shells up to " +
                        std::to_string(kMaxShellsSearched) + " reaches it.";
        }
        add(sentence);
    }
    return text;
}

}  // namespace

std::optional<int> FewestShells(double ftMin, double h1, double h2, double c1, double c2) {
    // Ft rises with the shells in series towards the counter-flow limit of 1; most cases
    // need a few, so those are tried one by one, the rest by bisection.
    constexpr int kOneByOne = 8;
    for (int n = 1; n <= kOneByOne; ++n) {
        if (FactorReaches(n, ftMin, h1, h2, c1, c2)) return n;
    }
    // Testing the upper limit first sets up the bisection, which needs one count that fails and
    // one that reaches the floor.
    if (!FactorReaches(kMaxShellsSearched, ftMin, h1, h2, c1, c2)) return std::nullopt;
    int below = kOneByOne;
    int reached = kMaxShellsSearched;
    // Throughout the loop, below fails and reached succeeds, so when they are neighbours reached
    // is the fewest. If 9 shells are needed, it ends with 8 and 9. This holds only because Ft does
    // not fall as shells are added.
    while (reached - below > 1) {
        const int mid = below + (reached - below) / 2;
        (FactorReaches(mid, ftMin, h1, h2, c1, c2) ? reached : below) = mid;
    }
    return reached;
}

std::string FactorSummary(const Details& d, double ftMin) {
    const auto number = [](const std::optional<double>& x) {
        return x ? Number(*x) : std::string("none");
    };
    return "P " + number(d.p) + ", R " + number(d.r) + ", Ft " + number(d.ft) +
           "; fewest shells for Ft " + Floor(ftMin) + ": " +
           (d.shellsMin ? std::to_string(*d.shellsMin) : std::string("none"));
}

std::string FtMinProblem(double ftMin) {
    // Both ends are allowed. A NaN fails both comparisons and is refused.
    if (ftMin >= 0.0 && ftMin <= 1.0) return {};
    return "takes a number from 0 to 1";
}

Details ComputeDetails(const DetailsInput& in, const DifferenceUnit& unit) {
    Details d;
    const auto& v = in.values;
    const bool computed = in.outcome == poSolved || in.outcome == poImpossible;
    if (computed && v[0] && v[1] && v[2] && v[3]) {
        const double h1 = *v[0], h2 = *v[1], c1 = *v[2], c2 = *v[3];
        const double dth = h1 - h2;
        const double dtc = c2 - c1;
        const double itd = h1 - c1;
        // For 150 to 90 on the hot side and 30 to 70 on the cold side, P = 40 / 120 = 0.333 and R
        // = 60 / 40 = 1.5.
        d.p = Ratio(dtc, itd);
        d.r = Ratio(dth, dtc);
        if (in.flow == faCounterFlow) {
            d.ft = 1.0;
        } else if (!HasFactor(in.flow)) {
            // Parallel-flow: its LMTD over counter-flow's, never above 1, though the two
            // roundings may say so.
            try {
                const auto ft =
                    Ratio(LmtdParallelFlow(h1, h2, c1, c2), LmtdCounterFlow(h1, h2, c1, c2));
                if (ft) d.ft = std::min(*ft, 1.0);
            } catch (const std::exception&) {
            }
        } else {
            // Only a positive factor is stored, so an empty ft is what tells Reason that none
            // exists.
            if (const double f = ArrangementFactor(in.flow, in.shells, {h1, h2, c1, c2}); f > 0.0)
                d.ft = f;
            if (HasShells(in.flow)) d.shellsMin = FewestShells(in.ftMin, h1, h2, c1, c2);
        }
        // The larger temperature change belongs to the stream with the smaller capacity rate,
        // which is the one effectiveness and NTU refer to. Changes of 60 and 40 over an inlet
        // difference of 120 give 60 / 120 = 0.5.
        const double change = std::max(dth, dtc);
        d.effectiveness = Ratio(change, itd);
        if (v[4]) d.ntu = Ratio(change, *v[4]);
        const bool parallel = ParallelEnds(in);
        // The approach is the smaller end difference, so it must use the same ends the pass used:
        // streams at 150 to 90 and 30 to 70 give min(80, 60) = 60 in counter-flow.
        d.approach = IfFinite(parallel ? std::min(h1 - c1, h2 - c2) : std::min(h1 - c2, h2 - c1));
        d.cross = IfFinite(c2 > h2 ? c2 - h2 : 0.0);
    }
    // Has to come last, as it reads ft, p, r, cross and shellsMin from d.
    d.reason = Reason(in, unit, d);
    return d;
}

}  // namespace kestrine
