/*
 * Turns a case document into the report's HTML by appending to one string from top to bottom.
 * ReportHtml first runs the case again through ReportCaseResult, so the results follow from the
 * document and the chosen units. Two kinds of number meet here: the document's inputs and the
 * rating are converted while they are written, whereas the case results arrive in display units
 * already. The Units helper finds a number's quantity and unit by field name, and Row escapes the
 * cells and writes them as a table line.
 */
#include "app/report_text.h"

#include <string_view>
#include <utility>
#include <vector>

#include "solve/result_fields.h"
#include "text/format_text.h"
#include "text/markup_text.h"

namespace kestrine {
namespace {

// Texts that vary pass through here just before they are joined to the markup, so callers hand
// over plain text and must not escape it themselves.
std::string Html(std::string_view text) {
    return MarkupEscaped(text);
}

// The unit of a result or input field, in SI as the help page's examples keep them.
std::string_view UnitOf(std::string_view name) {
    // Temperatures are in °C but their differences in K, so "h1" and "dth" differ here. The views
    // point at string literals and stay valid after the return.
    static const std::pair<std::string_view, std::string_view> units[] = {{"h1", "°C"},
                                                                          {"h2", "°C"},
                                                                          {"c1", "°C"},
                                                                          {"c2", "°C"},
                                                                          {"lmtd", "K"},
                                                                          {"dta", "K"},
                                                                          {"dtb", "K"},
                                                                          {"dth", "K"},
                                                                          {"dtc", "K"},
                                                                          {"itd", "K"},
                                                                          {"approach", "K"},
                                                                          {"cross", "K"},
                                                                          {"duty", "W"},
                                                                          {"ua", "W/K"},
                                                                          {"u", "W/(m²·K)"},
                                                                          {"area", "m²"},
                                                                          {"ch", "W/K"},
                                                                          {"cc", "W/K"},
                                                                          {"mass_flow", "kg/s"},
                                                                          {"cp", "J/(kg·K)"},
                                                                          {"ft_min", "–"},
                                                                          {"p", "–"},
                                                                          {"r", "–"},
                                                                          {"ft", "–"},
                                                                          {"effectiveness", "–"},
                                                                          {"ntu", "–"},
                                                                          {"cr", "–"},
                                                                          {"shells", "–"},
                                                                          {"shells_min", "–"}};
    for (const auto& [field, unit] : units) {
        if (field == name) return unit;
    }
    return "";
}

// What a field or input is, for its unit; Quantity::None for the rest.
Quantity QuantityOf(std::string_view name) {
    // The first match wins: result fields, then rating fields, then the input names below. A name
    // found in none of them counts as having no quantity, and its number is then written
    // unconverted.
    if (const Quantity q = ResultFieldQuantity(name); q != Quantity::None) return q;
    for (const RatingField& field : RatingFields()) {
        if (field.name == name) return field.quantity;
    }
    static const std::pair<std::string_view, Quantity> inputs[] = {
        {"h1", Quantity::Temperature},
        {"c1", Quantity::Temperature},
        {"ua", Quantity::Conductance},
        {"ch", Quantity::Conductance},
        {"cc", Quantity::Conductance},
        {"u", Quantity::HeatTransferCoefficient},
        {"area", Quantity::Area},
        {"duty", Quantity::Duty},
        {"fouling", Quantity::ThermalResistance}};
    for (const auto& [input, q] : inputs) {
        if (input == name) return q;
    }
    return Quantity::None;
}

// Escapes all three cells, so markup passed in would appear as text. An empty unit still writes
// its cell, which keeps the table at three columns.
void Row(std::string& out, std::string_view name, std::string_view value, std::string_view unit) {
    out += "<tr><td>" + Html(name) + "</td><td align=\"right\">" + Html(value) + "</td><td>" +
           Html(unit) + "</td></tr>";
}

std::string Number(double x) {
    std::string s;
    AppendRatingNumber(s, x);
    return s;
}

// Writes numbers in the chosen units and names them; without units, in SI.
class Units {
  public:
    explicit Units(const UnitsChoice& units) : units_(units) {}
    // field: the name whose quantity and SI unit the number has.
    std::string Shown(std::string_view field, double base) const {
        const Quantity q = QuantityOf(field);
        // Unit makes the same test. The two must stay alike, or a converted number could stand
        // beside an SI unit.
        if (!units_.Active() || q == Quantity::None) return Number(base);
        const std::optional<double> x = ToChosenUnit(units_, q, base);
        return x ? Number(*x) : "none";
    }
    std::string Unit(std::string_view field) const {
        const Quantity q = QuantityOf(field);
        if (!units_.Active() || q == Quantity::None) return std::string(UnitOf(field));
        return units_.Label(q);
    }

  private:
    // Held by reference, so the choice must outlive this object; in ReportHtml it belongs to the
    // content passed in.
    const UnitsChoice& units_;
};

// The header's note of the units: the chosen ones, else those of the file opened, else SI.
std::string UnitsLine(const UnitsChoice& units, const CaseDocument& doc) {
    if (!units.Active()) return doc.units.value_or("SI (W, K, °C, m², kg/s)");
    std::string line;
    for (const ChoosableQuantity& q : ChoosableQuantities()) {
        if (!line.empty()) line += ", ";
        line += units.Label(q.quantity);
    }
    // The streams' mass flow and specific heat have no choice of unit.
    return line + "; mass flow kg/s, cp J/(kg·K)";
}

}  // namespace

CaseResult ReportCaseResult(const CaseDocument& document, const UnitsChoice& units) {
    BoxFormat format;
    if (document.format) format.FormatStr = *document.format;
    // With no units chosen the document's request runs as it stands, without a copy.
    if (!units.Active()) return RunCase(document.solve, format);
    // The boxes take the values in their units, as the calculator shows them.
    CaseRequest request = document.solve;
    // Only the copy is converted, slot by slot according to the slot's quantity; the document
    // keeps base units, which the report's input rows and appendix rely on.
    for (std::size_t i = 0; i < request.values.size(); ++i) {
        if (const auto x = ToChosenUnit(units, SlotQuantity(i), request.values[i]))
            request.values[i] = *x;
    }
    return RunCase(request, format, units);
}

// The page has a fixed order: heading, inputs beside results, diagram, rating, formulas, appendix.
// The diagram and the rating are left out when the content has none.
std::string ReportHtml(const ReportContent& c) {
    const CaseDocument& doc = c.document;
    const CaseRequest& r = doc.solve;
    const CaseResult result = ReportCaseResult(doc, c.units);
    const Units u(c.units);
    std::string out = "<html><body style=\"font-family: sans-serif; font-size: 8pt\">";
    out += "<h2>Kestrine calculation report</h2>";
    out += "<p>" + Html(c.program) + " &middot; " + Html(c.date) +
           " &middot; units: " + Html(UnitsLine(c.units, doc)) + "</p>";

    out += "<table width=\"100%\"><tr><td valign=\"top\">";
    out += "<h3>Inputs</h3><table cellspacing=\"0\" cellpadding=\"1\">";
    for (std::size_t i = 0; i < SlotNames.size(); ++i) {
        // Bit i of the mask belongs to slot i: with a mask of 13 (binary 01101), slots 0, 2 and 3
        // are marked known and slots 1 and 4 are to solve.
        const bool known = (r.known & (KnownMask{1} << i)) != 0;
        // These are the values the case was given, even for a slot to solve; the solved value
        // appears under Results.
        Row(out, std::string(SlotNames[i]) + (known ? " (known)" : " (to solve)"),
            u.Shown(SlotNames[i], r.values[i]), u.Unit(SlotNames[i]));
    }
    Row(out, "flow", std::string(FlowName(r.flow)) + ": " + std::string(RowOf(r.flow).description),
        "");
    Row(out, "shells", std::to_string(r.shells), "–");
    Row(out, "ft_min", Number(r.ftMin), "–");
    // The sizing inputs are optional, and one that is absent gets no row rather than a "none".
    if (r.sizing.duty) Row(out, "duty", u.Shown("duty", *r.sizing.duty), u.Unit("duty"));
    if (r.sizing.ua) Row(out, "ua", u.Shown("ua", *r.sizing.ua), u.Unit("ua"));
    if (r.sizing.u) Row(out, "u", u.Shown("u", *r.sizing.u), u.Unit("u"));
    if (doc.fouling) {
        Row(out, "fouling, hot side", u.Shown("fouling", doc.fouling->rfHot), u.Unit("fouling"));
        Row(out, "fouling, cold side", u.Shown("fouling", doc.fouling->rfCold), u.Unit("fouling"));
    }
    Row(out, "box format", doc.format.value_or("%0.1f"), "");
    out += "</table>";

    out += "</td><td valign=\"top\">";
    out += "<h3>Results</h3><table cellspacing=\"0\" cellpadding=\"1\">";
    // These texts come from a run already made in the chosen units, so only the unit's name is
    // looked up. Passing them through Shown would convert them a second time.
    for (const auto& [name, text] : FieldTexts(result, true)) {
        // Both are written as sentences below the table instead.
        if (name == "status" || name == "reason") continue;
        Row(out, name, text.value_or("none"), u.Unit(name));
    }
    out += "</table>";
    out += "<p><b>Status:</b> " + Html(StatusText(result.outcome)) + "<br><b>Reason:</b> ";
    out += Html(result.details.reason.empty() ? "none" : result.details.reason) + "</p>";
    out += "</td></tr></table>";
    if (!c.diagram.empty())
        out += "<p align=\"center\"><img src=\"" + Html(c.diagram) + "\" width=\"260\"></p>";

    if (doc.rating) {
        // The rating is worked out afresh from the entries stored in the case. Its inputs are read
        // from the case and its outputs from view.result, and both go through Shown for
        // conversion.
        const RatingView view = RateEntries(EntriesOfCase(*doc.rating));
        const RatingInput in = doc.rating->Input();
        out += "<h3>Rating</h3><table cellspacing=\"0\" cellpadding=\"1\">";
        Row(out, "h1", u.Shown("h1", in.h1), u.Unit("h1"));
        Row(out, "c1", u.Shown("c1", in.c1), u.Unit("c1"));
        if (doc.rating->u) Row(out, "u", u.Shown("u", *doc.rating->u), u.Unit("u"));
        if (doc.rating->area) Row(out, "area", u.Shown("area", *doc.rating->area), u.Unit("area"));
        Row(out, "ua", u.Shown("ua", in.ua), u.Unit("ua"));
        // The first element fixes the pair's type, which lets the second be a plain braced list.
        // The pointers avoid copying the streams.
        for (auto [name, s] : {std::pair{"hot", &doc.rating->hot}, {"cold", &doc.rating->cold}}) {
            // Mass flow and cp have no choice of unit, so they skip Shown and carry fixed SI
            // units.
            if (s->massFlow)
                Row(out, std::string(name) + " mass_flow", Number(*s->massFlow), "kg/s");
            if (s->cp) Row(out, std::string(name) + " cp", Number(*s->cp), "J/(kg·K)");
            // The name "ch" only selects the quantity and unit of a capacity rate here, so it
            // serves the cold stream too.
            Row(out, std::string(name) + " C = ṁ·cp", u.Shown("ch", s->Capacity()), u.Unit("ch"));
        }
        Row(out, "flow", std::string(FlowName(in.flow)), "");
        Row(out, "shells", std::to_string(in.shells), "–");
        for (const RatingField& field : RatingFields()) {
            // A field without a rated value shows "none" but still keeps its row and unit.
            const std::optional<double> x = RatedValue(field, view.result);
            Row(out, std::string(field.name) + " (rated)", x ? u.Shown(field.name, *x) : "none",
                u.Unit(field.name));
        }
        Row(out, "Cmin stream", view.cminStream.empty() ? "none" : view.cminStream, "");
        out += "</table><p><b>Rating status:</b> " + Html(StatusText(view.result.outcome)) +
               "<br><b>Reason:</b> " +
               Html(view.result.reason.empty() ? "none" : view.result.reason) + "</p>";
    }

    // Fixed text, the same for any arrangement. For example, h1 = 100, h2 = 60, c1 = 20 and c2 =
    // 40 in counter-flow give ΔTa = 60, ΔTb = 40 and LMTD = 20 / ln 1.5 ≈ 49.3, with P = 0.25 and
    // R = 2. The paragraph opened here stays open through the optional Ft sentence and is closed
    // after the rating formulas.
    out +=
        "<h3>Formulas</h3><p>LMTD = (ΔTa − ΔTb) / ln(ΔTa / ΔTb); counter-flow ΔTa = h1 − c2, "
        "ΔTb = h2 − c1; parallel-flow ΔTa = h1 − c1, ΔTb = h2 − c2. With a correction factor, "
        "LMTD = Ft · LMTD(counter-flow), P = (c2 − c1) / (h1 − c1), "
        "R = (h1 − h2) / (c2 − c1).";
    // Chosen by the flow of the solved case, not that of the rating. The shell test comes first,
    // so an arrangement with shells never gets the cross-flow reference; one with neither shells
    // nor a factor gets no Ft sentence.
    if (RowOf(r.flow).hasShells) {
        out +=
            " Ft of the 1-2N shell-and-tube exchanger, N shell passes in series: Bowman, "
            "Mueller and Nagle, Mean temperature difference in design, Trans. ASME 62 "
            "(1940) 283–294.";
    } else if (HasFactor(r.flow)) {
        out += " Ft of single-pass cross-flow (" + Html(RowOf(r.flow).description) +
               "): the effectiveness-NTU relation of the arrangement at the same duty, Kays and "
               "London, Compact Heat Exchangers, 3rd ed. (1984).";
    }
    out +=
        " Sizing: Q = UA · LMTD, A = UA / U. Rating: NTU = UA / Cmin, cr = Cmin / Cmax, "
        "duty = ε · Cmin · (h1 − c1), h2 = h1 − duty / ch, c2 = c1 + duty / cc, ε(NTU, cr) "
        "of the arrangement (Kays and London; Incropera and DeWitt, Fundamentals of Heat and "
        "Mass Transfer, ch. 11).</p>";
    out += "<h3>Appendix: the case (kestrine-cli solve --case FILE recalculates it)</h3>";
    // Written from the untouched document, not from the converted request, so the numbers stay in
    // base units whatever units the page shows. The pre element keeps the line breaks of the case
    // text.
    out += "<pre style=\"font-size: 6pt\">" + Html(CaseText(doc)) + "</pre>";
    out += "</body></html>";
    return out;
}

}  // namespace kestrine
