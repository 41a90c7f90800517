/*
 * Builds both charts of a case as plain ChartPicture data: axes, areas, lines, marks, labels,
 * notes and a prose description. Each builder sets title and axes first, returns early with a note
 * when the case lacks what it needs, and otherwise grows the description beside the shapes. The
 * curves come from sampling Factor, and the places where a curve ends or turns steep are found by
 * bisection, which relies on the tested condition changing once along P. Push order matters: later
 * lines are painted over earlier ones, and earlier labels get first choice of place in
 * LayOutChart.
 */
#include "draw/case_charts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "numerics/arrangements.h"
#include "solve/arrangement_table.h"
#include "text/format_text.h"
#include "text/number_text.h"

namespace kestrine {
namespace {

// x with about four significant digits, at most three decimals.
std::string Num(double x) {
    std::string text;
    // Infinity and NaN become a word, so the callers need no test of their own before putting a
    // number into a label.
    if (!std::isfinite(x)) return "none";
    const int decimals = SigDigitDecimals(4, 3, x);
    if (std::fabs(x) < 0.5 * std::pow(10.0, -decimals)) x = 0.0;  // no "-0.000"
    AppendFixed(text, x, decimals);
    // Zeros are stripped only behind a decimal point, so "1200" keeps its own. "2.500" becomes
    // "2.5"; "2.000" first becomes "2." and then loses the bare point.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::string Percent(double fraction) {
    std::string text;
    AppendFixed(text, fraction * 100, 0);
    return text + "%";
}

std::string ShellsText(int shells) {
    return std::to_string(shells) + (shells == 1 ? " shell" : " shells");
}

std::string ArrangementTitle(FlowArrangement flow, int shells) {
    if (HasShells(flow)) return "shell and tube, " + ShellsText(shells);
    return std::string(RowOf(flow).description);
}

// The title as the first sentence of a description: "Impossible..." ends one already.
std::string Sentence(const std::string& text) {
    return !text.empty() && text.back() == '.' ? text + " " : text + ". ";
}

// True means that the optional may be dereferenced and that the number can be drawn; an empty
// optional, an infinity and a NaN all fail.
bool Finite(const std::optional<double>& v) {
    return v && std::isfinite(*v);
}

// The tests below take a result above 0 as a factor that exists; zero, a negative number and NaN
// all fail such a comparison.
double Factor(FlowArrangement flow, double P, double R, int shells) {
    return FlowCorrectionFactor(ModelOf(flow), P, R, shells);
}

// A curve of Ft against P at R, down to yMin or to where the factor ends, with its points
// denser towards the end, where it bends.
std::vector<ChartPoint> FactorCurve(FlowArrangement flow, double R, int shells, double yMin) {
    // The 1e-9 keeps a factor of zero from passing when yMin itself is 0.
    const auto above = [&](double P) { return Factor(flow, P, R, shells) >= std::max(yMin, 1e-9); };
    double end = 1.0 - 1e-9;
    // A factor still above the limit just short of P = 1 means the curve runs the full width, and
    // no end has to be searched for.
    if (!above(end)) {
        double lo = 0.0, hi = end;
        // lo stays where the test passes and hi where it fails. Sixty halvings shrink the bracket
        // to the limit of a double, and taking lo ends the curve on the passing side; it stays 0
        // if no midpoint passes.
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (above(mid) ? lo : hi) = mid;
        }
        end = lo;
    }
    std::vector<ChartPoint> points;
    constexpr int kSteps = 160;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps;
        // Quadratic spacing: t = 0.5 already gives 0.75 of end, so half of the steps fall in the
        // last quarter, and the last step covers just end / 25600.
        const double P = end * (1 - (1 - t) * (1 - t));
        const double ft = Factor(flow, P, R, shells);
        // Samples without a factor are dropped, so the curve may hold fewer than 161 points or
        // none at all. Callers check for at least two before drawing it.
        if (ft > 0) points.push_back({P, ft});
    }
    return points;
}

// The first P of the curve where Ft falls faster than kSteepSlope; none where it never does.
std::optional<ChartPoint> SteepStart(FlowArrangement flow, double R, int shells,
                                     const std::vector<ChartPoint>& curve) {
    // A missing slope counts as steep, because close to the curve's end the neighbour at P + h has
    // no factor. The minus sign makes only a fall count: -2.5 is steep, +2.5 is not.
    const auto steep = [&](double P) {
        const std::optional<double> slope = FactorSlope(flow, P, R, shells);
        return !slope || -*slope > kSteepSlope;
    };
    // Starts at 1 because the bisection needs the point before as its lower end, and because a
    // sample at P = 0 has no slope and would pass for steep.
    for (std::size_t i = 1; i < curve.size(); ++i) {
        if (!steep(curve[i].x)) continue;
        double lo = curve[i - 1].x, hi = curve[i].x;
        // Narrows the gap between the last gentle sample and the first steep one; hi is kept on
        // the steep side and is the P returned.
        for (int k = 0; k < 50; ++k) {
            const double mid = (lo + hi) / 2;
            (steep(mid) ? hi : lo) = mid;
        }
        return ChartPoint{hi, Factor(flow, hi, R, shells)};
    }
    return std::nullopt;
}

std::string RText(double R) {
    return "R " + Num(R);
}

// A base value in the result's chosen unit: the value itself without units; none where the
// unit cannot hold it.
std::optional<double> InUnit(const UnitsChoice& units, Quantity q, double base) {
    if (!units.Active()) return base;
    return ToChosenUnit(units, q, base);
}

// A value's text with its unit's label; the text alone without units.
std::string Labelled(std::string text, const UnitsChoice& units, Quantity q) {
    const std::string label = units.Label(q);
    return label.empty() ? text : text + " " + label;
}

}  // namespace

std::optional<double> FactorSlope(FlowArrangement flow, double P, double R, int shells) {
    // A compromise: a smaller step would magnify the rounding in f2 - f1, a larger one would blur
    // the bend near the curve's end.
    const double h = 1e-6;
    // Written as a negation so that a NaN P is turned away too. P at or below 1e-6 has no left
    // neighbour and hence no slope.
    if (!(P - h > 0)) return std::nullopt;
    const double f1 = Factor(flow, P - h, R, shells);
    const double f2 = Factor(flow, P + h, R, shells);
    // Both neighbours need a real factor; a difference taken across the curve's end would measure
    // the jump to "no factor" instead of a slope.
    if (!(f1 > 0) || !(f2 > 0)) return std::nullopt;
    return (f2 - f1) / (2 * h);
}

double FactorReach(FlowArrangement flow, double R, int shells) {
    const auto exists = [&](double P) { return Factor(flow, P, R, shells) > 0; };
    // Tested first so that an arrangement without a limit returns exactly 1 and not a bisected
    // value just below it.
    if (exists(1.0 - 1e-12)) return 1.0;
    double lo = 0.0, hi = 1.0 - 1e-12;
    // The factor exists at lo and not at hi, so the result errs towards the reachable side. It is
    // 0 when no midpoint has a factor.
    for (int i = 0; i < 80; ++i) {
        const double mid = (lo + hi) / 2;
        (exists(mid) ? lo : hi) = mid;
    }
    return lo;
}

// Converts all numbers to the chosen units at the start, so that the geometry below never mixes
// units. The x axis runs from 0 to Q, which is the duty or, without one, 1; the same formulas then
// serve both cases.
ChartPicture TemperatureDutyChart(const CaseResult& r) {
    ChartPicture c;
    const UnitsChoice& units = r.units;
    // Every number of the chart in the chosen units, the values' boxes already are.
    const auto in = [&units](Quantity q, const std::optional<double>& base) {
        return Finite(base) ? InUnit(units, q, *base) : std::nullopt;
    };
    // Expects a difference that is already in the chosen unit and adds only its label; converting
    // here would scale it twice.
    const auto difference = [&units](double x) {
        return Labelled(Num(x), units, Quantity::TemperatureDifference);
    };
    // Slots 0 to 3 hold h1, h2, c1 and c2, and slot 4 the LMTD. A finite base may still turn into
    // none where the unit cannot hold it, so the slots are tested again before use.
    std::array<std::optional<double>, 5> v;
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = in(SlotQuantity(i), r.values[i]);
    const std::string arrangement = ArrangementTitle(r.flow, r.shells);
    c.title = "Temperature against duty: " + arrangement;
    if (Finite(v[4]) && r.outcome == PassOutcome::poSolved)
        c.title += ", LMTD " + difference(*v[4]);
    c.title += ", " + std::string(StatusText(r.outcome));

    const std::optional<double> duty = r.sized ? in(Quantity::Duty, r.sizing.duty) : std::nullopt;
    // A zero or negative duty cannot scale an axis, so it is treated like a missing one.
    const bool haveDuty = Finite(duty) && *duty > 0;
    const double Q = haveDuty ? *duty : 1.0;
    c.x = haveDuty ? TickedAxis("heat transferred Q", units.Label(Quantity::Duty), 0, Q)
                   : TickedAxis("fraction of the duty", "", 0, 1);
    // TickedAxis rounds its ends outwards to whole steps; they are pulled back here so that the
    // streams end at the plot's right edge. With six ticks asked for, a duty of 930 would get
    // steps of 200 and an axis up to 1000.
    c.x.min = 0;
    c.x.max = Q;
    // Drops the ticks that the shortened axis no longer covers, 1000 in that example. The small
    // margin keeps a tick that exceeds Q by rounding alone.
    std::erase_if(c.x.ticks, [Q](double t) { return t > Q * (1 + 1e-9); });

    const bool haveAll = Finite(v[0]) && Finite(v[1]) && Finite(v[2]) && Finite(v[3]);
    // The picture stays drawable without temperatures: it has a title, two axes and the reason,
    // given both as a note and in the description.
    if (!haveAll) {
        c.y = TickedAxis("temperature", units.Label(Quantity::Temperature), 0, 1);
        c.notes.push_back("No temperatures to draw: a box holds no number");
        c.description = Sentence(c.title) + "No temperatures to draw: a box holds no number.";
        return c;
    }
    const double h1 = *v[0], h2 = *v[1], c1 = *v[2], c2 = *v[3];
    const bool parallel = r.flow == FlowArrangement::faParallelFlow;
    const bool exact = parallel || r.flow == FlowArrangement::faCounterFlow;
    const double lo = std::min({h1, h2, c1, c2}), hi = std::max({h1, h2, c1, c2});
    // Adds 8 % of the span at each end: 20 to 100 gets 6.4 and runs from 13.6 to 106.4. The second
    // term keeps the axis from collapsing when all four temperatures are equal. Halving before
    // subtracting avoids overflow.
    const double pad = std::max((hi / 2 - lo / 2) * 0.16, std::max(std::fabs(hi), 1.0) * 1e-6);
    // Limits the padded ends to finite doubles, since TickedAxis replaces a range with an infinite
    // end by one that is two wide.
    const double top = std::numeric_limits<double>::max();
    c.y = TickedAxis("temperature", units.Label(Quantity::Temperature), std::max(lo - pad, -top),
                     std::min(hi + pad, top));
    // The description picks this note up again through c.notes.back(), so no other note may be
    // pushed between here and there.
    if (!exact) {
        c.notes.push_back(
            "The lines join the end temperatures; the local profile is not a "
            "single line");
    }

    // The left edge is the hot inlet. In parallel flow the cold stream enters there too, at c1;
    // otherwise it leaves there, at c2, and its line is drawn from outlet to inlet.
    const ChartPoint coldStart = parallel ? ChartPoint{0, c1} : ChartPoint{0, c2};
    const ChartPoint coldEnd = parallel ? ChartPoint{Q, c2} : ChartPoint{Q, c1};
    // Prefers the text of the result's own box, so that chart and boxes show the same digits; a
    // number is formatted only for an empty box.
    const auto box = [&r, &units](std::size_t i, double x) {
        return Labelled(r.boxes[i].empty() ? Num(x) : r.boxes[i], units, Quantity::Temperature);
    };

    // The cross first, so that the lines go over its shading.
    const std::optional<double> cross = in(Quantity::TemperatureDifference, r.details.cross);
    std::string crossText;
    // c2 != c1 protects the division below: a level cold line never passes h2 at a single point.
    if (cross && *cross > 0 && c2 != c1) {
        // The cold stream above the hot outlet: from the cold line down to h2.
        const double t0 = coldStart.y, t1 = coldEnd.y;
        // A fraction of Q. With c2 = 80, c1 = 20 and h2 = 60 in counter-flow it is (60 - 80) / (20
        // - 80) = 1/3, so the shading covers the first third.
        const double at = (h2 / 2 - t0 / 2) / (t1 / 2 - t0 / 2);  // where the cold line passes h2
        ChartArea area{"temperature cross", {}, kCrossColor, 0.35};
        double from = 0, to = Q;
        // The cold line starts above h2 and the cross lies at the hot inlet end. If the line is
        // still above h2 at Q, at reaches 1 or more and the corner at t1 makes the triangle a
        // four-sided area.
        if (t0 > h2) {
            to = std::clamp(at, 0.0, 1.0) * Q;
            area.points = {{0, h2}, {0, t0}, {to, at < 1 ? h2 : t1}, {to, h2}};
        } else {
            // The mirrored case: the cold line climbs past h2 and stays above it up to Q.
            from = std::clamp(at, 0.0, 1.0) * Q;
            area.points = {{from, h2}, {Q, std::max(h2, t1)}, {Q, h2}};
        }
        c.areas.push_back(area);
        c.lines.push_back({"hot outlet level", {{0, h2}, {Q, h2}}, kCrossColor, 1.0, true});
        // At the shaded triangle's centroid.
        const bool early = t0 > h2;
        // A centroid averages the three corners: (0 + 0 + to) / 3, or (from + Q + Q) / 3 in the
        // mirrored case, and a third of the cross above h2.
        c.labels.push_back({"cross " + difference(*cross),
                            {early ? to / 3 : (from + 2 * Q) / 3, h2 + *cross / 3},
                            early ? LabelSide::Right : LabelSide::Left,
                            kCrossColor});
        crossText = " The cold outlet is " + difference(*cross) +
                    " above the hot outlet: a temperature cross over " + Percent((to - from) / Q) +
                    " of the duty, from " + Percent(from / Q) + " to " + Percent(to / Q) + ".";
    }

    c.lines.push_back({"hot stream", {{0, h1}, {Q, h2}}, kHotColor, 2.0, false});
    c.lines.push_back({"cold stream", {coldStart, coldEnd}, kColdColor, 2.0, false});

    // End labels inside the plot, each beside its end.
    c.labels.push_back({"h1 " + box(0, h1), {0, h1}, LabelSide::Right, kHotColor});
    c.labels.push_back({"h2 " + box(1, h2), {Q, h2}, LabelSide::Left, kHotColor});
    if (parallel) {
        c.labels.push_back({"c1 " + box(2, c1), {0, c1}, LabelSide::Right, kColdColor});
        c.labels.push_back({"c2 " + box(3, c2), {Q, c2}, LabelSide::Left, kColdColor});
    } else {
        c.labels.push_back({"c2 " + box(3, c2), {0, c2}, LabelSide::Right, kColdColor});
        c.labels.push_back({"c1 " + box(2, c1), {Q, c1}, LabelSide::Left, kColdColor});
    }

    // The smallest approach lies at an end of two straight lines.
    const double d0 = h1 - coldStart.y, dQ = h2 - coldEnd.y;
    // The gap can be negative, and then the more negative end wins; a tie goes to the hot inlet.
    // For h1 = 100, h2 = 60, c2 = 80 and c1 = 20 in counter-flow the gaps are 20 and 40, so the
    // approach is 20 at the inlet.
    const bool atStart = d0 <= dQ;
    const double approach = atStart ? d0 : dQ;
    const double ax = atStart ? 0.0 : Q;
    const double hotAt = atStart ? h1 : h2, coldAt = atStart ? coldStart.y : coldEnd.y;
    c.lines.push_back({"approach", {{ax, coldAt}, {ax, hotAt}}, kApproachColor, 3.0, false});
    c.marks.push_back({"approach", {ax, hotAt / 2 + coldAt / 2}, kApproachColor, MarkShape::Dot});
    c.labels.push_back({"approach " + difference(approach),
                        {ax, hotAt / 2 + coldAt / 2},
                        atStart ? LabelSide::Right : LabelSide::Left,
                        kApproachColor});

    // Tells in words what the lines show, using the same texts as the labels; ChartSvg writes it
    // into the image's desc element.
    c.description = Sentence(c.title) + "The hot stream falls from " + box(0, h1) + " to " +
                    box(1, h2) + "; the cold stream rises from " + box(2, c1) + " to " +
                    box(3, c2) +
                    (parallel ? ", flowing the same way." : ", flowing the other way.") +
                    " The smallest approach is " + difference(approach) + ", at the " +
                    (atStart ? "hot inlet" : "hot outlet") + " end." + crossText;
    if (!exact) c.description += " " + c.notes.back() + ".";
    return c;
}

// Works in layers: axes, family curves with the steep region, floor, the case's own curve and
// point, and finally the curve for the fewest shells. A case without P and R still gets the family
// and the floor.
ChartPicture CorrectionFactorChart(const CaseResult& r, double ftMin) {
    ChartPicture c;
    const FlowArrangement flow = r.flow;
    const int shells = HasShells(flow) ? std::max(r.shells, 1) : 1;
    const Details& d = r.details;
    c.title = "Correction factor Ft: " + ArrangementTitle(flow, shells);
    if (Finite(d.r)) c.title += ", " + RText(*d.r);
    c.x = TickedAxis("P = (c2 - c1) / (h1 - c1)", "", 0, 1, 11);

    double lowest = 0.55;
    if (Finite(d.ft) && *d.ft > 0) lowest = std::min(lowest, *d.ft);
    if (std::isfinite(ftMin)) lowest = std::min(lowest, ftMin);
    // Lowers the axis to a whole tenth at least 0.05 under the lowest value to be shown: an Ft of
    // 0.42 gives 0.37 and so 0.3. It never goes below 0.
    const double yMin = lowest < 0.55 ? std::max(0.0, std::floor((lowest - 0.05) * 10) / 10) : 0.5;
    c.y = TickedAxis("Ft", "", yMin, 1.0);
    // Undoes TickedAxis's rounding, since the curves are cut at exactly yMin and should end on the
    // plot's lower edge.
    c.y.min = yMin;
    c.y.max = 1.0;

    if (!HasFactor(flow)) {
        const std::string note = flow == FlowArrangement::faCounterFlow
                                     ? "Counter-flow needs no correction factor: Ft = 1"
                                     : "Parallel-flow has an LMTD of its own, not a corrected one";
        c.notes.push_back(note);
        c.description = Sentence(c.title) + note + ".";
        return c;
    }

    // The steep region and the family.
    std::vector<ChartPoint> steepEdge;
    for (const double R : kFamilyR) {
        std::vector<ChartPoint> curve = FactorCurve(flow, R, shells, yMin);
        if (curve.size() < 2) continue;
        if (const auto start = SteepStart(flow, R, shells, curve)) steepEdge.push_back(*start);
        // Copied before curve is moved into the line, because the label needs the end point
        // afterwards.
        const ChartPoint end = curve.back();
        c.lines.push_back({RText(R), std::move(curve), kFamilyColor, 1.0, false});
        c.labels.push_back({RText(R), end, LabelSide::Above, kFamilyColor});
    }
    // The edge runs from the smallest R to the largest. The added corners drop to the axis below
    // the last point, follow it to P = 1 and rise to the height of the first, which closes the
    // region.
    if (steepEdge.size() >= 2) {
        ChartArea area{"steep region", steepEdge, kSteepColor, 0.3};
        area.points.push_back({steepEdge.back().x, yMin});
        area.points.push_back({1.0, yMin});
        area.points.push_back({1.0, steepEdge.front().y});
        c.areas.insert(c.areas.begin(), area);
        c.labels.push_back({"steep: |dFt/dP| > " + Num(kSteepSlope),
                            {1.0, yMin + (1 - yMin) * 0.08},
                            LabelSide::Left,
                            kSteepColor});
    }
    c.lines.push_back({"floor", {{0, ftMin}, {1, ftMin}}, kFloorColor, 1.5, true});
    c.labels.push_back({"floor Ft " + Num(ftMin), {0.0, ftMin}, LabelSide::Right, kFloorColor});

    if (!Finite(d.p) || !Finite(d.r)) {
        const std::string note = "No point to show: the case gives no P and R";
        c.notes.push_back(note);
        c.description = Sentence(c.title) + note + ".";
        return c;
    }
    const double P = *d.p, R = *d.r;
    // For an R that belongs to the family, the case's heavier curve is still drawn over the thin
    // one, but a second label with the same text is left out.
    const bool onFamily = std::any_of(std::begin(kFamilyR), std::end(kFamilyR),
                                      [R](double f) { return std::fabs(f - R) < 1e-9; });
    std::vector<ChartPoint> own = FactorCurve(flow, R, shells, yMin);
    if (own.size() >= 2) {
        c.lines.push_back({RText(R) + ", this case", own, kCaseCurveColor, 2.0, false});
        if (!onFamily)
            c.labels.push_back({RText(R), own.back(), LabelSide::Above, kCaseCurveColor});
    }

    std::string where;
    if (Finite(d.ft) && *d.ft > 0) {
        const double ft = *d.ft;
        const std::optional<double> slope = FactorSlope(flow, P, R, shells);
        // The same rule as in SteepStart, so that the wording agrees with the shading: no slope
        // counts as steep, and the sentence then gives no dFt/dP.
        const bool steep = !slope || -*slope > kSteepSlope;
        std::string label = "P " + Num(P) + ", Ft " + Num(ft);
        where = "The case lies at P " + Num(P) + ", Ft " + Num(ft);
        if (ft < ftMin) {
            label += ", below the floor";
            where += ", below the floor of " + Num(ftMin);
        }
        if (steep) {
            label += ", steep";
            where += ", in the steep region";
            if (slope) where += " (dFt/dP " + Num(*slope) + ")";
        }
        where += ".";
        c.marks.push_back({"case", {P, ft}, kPointColor, MarkShape::Dot});
        c.labels.push_back({label, {P, ft}, LabelSide::Right, kPointColor});
    } else {
        const double reach = FactorReach(flow, R, shells);
        // P may lie outside 0 to 1; the mark is held on the axis while the texts give the true
        // value.
        const double shown = std::clamp(P, 0.0, 1.0);
        const std::string of = HasShells(flow) ? " of " + ShellsText(shells) : "";
        // Shows along the plot's foot how far P overshoots. The minimum reduces the line to a
        // point when P lies within the reach.
        c.lines.push_back({"beyond reach",
                           {{std::min(reach, shown), yMin}, {shown, yMin}},
                           kPointColor,
                           3.0,
                           false});
        // A ring on the axis, as there is no Ft to give the mark a height.
        c.marks.push_back({"case, no factor", {shown, yMin}, kPointColor, MarkShape::Ring});
        // P can also fall inside the reach and still have no Ft in the details; the text then
        // makes no claim about the reach.
        if (P > reach) {
            c.labels.push_back(
                {"P " + Num(P) + ": no factor, beyond the reach" + of + " (P " + Num(reach) + ")",
                 {shown, yMin},
                 LabelSide::Above,
                 kPointColor});
            where = "No correction factor exists for the case: P " + Num(P) + " lies " +
                    Num(P - reach) + " beyond the reach" + of + " at " + RText(R) + ", P " +
                    Num(reach) + ".";
        } else {
            c.labels.push_back(
                {"P " + Num(P) + ": no factor", {shown, yMin}, LabelSide::Above, kPointColor});
            where =
                "No correction factor exists for the case at P " + Num(P) + ", " + RText(R) + ".";
        }
    }

    if (HasShells(flow)) {
        // Three outcomes: another count gets its own curve and mark, the case's own count needs
        // nothing more, and no count at all becomes a note.
        if (d.shellsMin && *d.shellsMin != shells) {
            const int n = *d.shellsMin;
            std::vector<ChartPoint> curve = FactorCurve(flow, R, n, yMin);
            if (curve.size() >= 2) {
                c.lines.push_back(
                    {ShellsText(n) + ", " + RText(R), curve, kShellsCurveColor, 2.0, true});
            }
            // Evaluated at the case's own P, so that this mark stands on the same vertical line as
            // the case's point.
            const double ftN = Factor(flow, P, R, n);
            c.marks.push_back({ShellsText(n), {P, ftN}, kShellsCurveColor, MarkShape::Dot});
            c.labels.push_back(
                {ShellsText(n) + ": Ft " + Num(ftN), {P, ftN}, LabelSide::Left, kShellsCurveColor});
            where += " The fewest shells that meet the floor: " + std::to_string(n) + ", Ft " +
                     Num(ftN) + ".";
        } else if (!d.shellsMin) {
            const std::string note = "No number of shells up to " +
                                     std::to_string(kMaxShellsSearched) + " reaches Ft " +
                                     Num(ftMin);
            c.notes.push_back(note);
            where += " " + note + ".";
        }
    }
    c.description = Sentence(c.title) + where;
    return c;
}

}  // namespace kestrine
