/*
 * Turns what is typed in the exchanger panel into checked numbers, and a solved case into the
 * texts the panel shows and copies. ReadEntries parses the entries into PanelInputs in base units;
 * ViewOf then joins the result with those inputs into figures and a reason, and CopiedColumns adds
 * the inputs and marks as table columns. WithCaseEntries goes the other way, from a case's numbers
 * to entry texts, and InUnits rewrites the texts for another choice of units. No state is kept
 * between calls, and a bad entry comes back as a message in PanelInputs.
 */
#include "app/exchanger_model.h"

#include <charconv>
#include <cmath>

#include "solve/details.h"
#include "solve/result_fields.h"
#include "text/format_text.h"
#include "text/number_text.h"

namespace kestrine {
namespace {

// Six significant digits, for reading; Copied below gives the shortest text for the number
// instead. A missing value gives an empty text in both.
std::string Shown(std::optional<double> x) {
    if (!x) return {};
    return FormatText("%0.6g", {static_cast<long double>(*x)});
}

std::string Copied(std::optional<double> x) {
    std::string text;
    if (x) AppendShortest(text, *x);
    return text;
}

std::string_view Trimmed(std::string_view t) {
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    return t;
}

std::optional<double> Number(std::string_view t) {
    // An exception from ParseFloat, an infinity and a NaN all come out as no value, so callers
    // have a single case to handle.
    try {
        const double x = ParseFloat(t);
        if (std::isfinite(x)) return x;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// A typed number in base units: none for an empty entry, else the number or why it is none.
std::optional<double> Entry(const std::string& text, std::string_view name, std::string& problem,
                            const UnitsChoice& units = {}, Quantity q = Quantity::None) {
    const std::string_view t = Trimmed(text);
    if (t.empty()) return std::nullopt;
    if (const auto x = Number(t)) {
        if (const auto base = FromChosenUnit(units, q, *x)) return base;
    }
    // Only the first problem is kept, so the message names the earliest wrong entry in the order
    // they are read. A number the unit conversion refuses ends here too.
    if (problem.empty()) problem = std::string(name) + " '" + std::string(t) + "' is no number.";
    return std::nullopt;
}

// An entry's number retyped from one choice of units into another.
void Retype(std::string& text, const UnitsChoice& from, const UnitsChoice& to, Quantity q) {
    // Text that is no number, or does not convert, is left as typed for the user to correct.
    const auto x = Number(Trimmed(text));
    if (!x) return;
    const auto base = FromChosenUnit(from, q, *x);
    const auto shown = base ? ToChosenUnit(to, q, *base) : std::nullopt;
    if (!shown) return;
    // To 15 digits, which read back as written: there and back gives what was typed.
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, *shown, std::chars_format::general, 15);
    text.assign(digits, end.ptr);
}

void AddSentence(std::string& text, const std::string& sentence) {
    if (sentence.empty()) return;
    if (!text.empty()) text += ' ';
    text += sentence;
    // The full stop is added only where the sentence lacks one, so reasons written either way join
    // as "One. Two."
    if (text.back() != '.') text += '.';
}

std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 32);
    return text;
}

}  // namespace

std::optional<std::size_t> KindIndex(FlowArrangement flow) {
    for (std::size_t i = 0; i < kCrossFlowKinds.size(); ++i) {
        if (kCrossFlowKinds[i].flow == flow) return i;
    }
    return std::nullopt;
}

std::string SinglePassCaption(FlowArrangement flow, const Details& d) {
    const auto kind = KindIndex(flow);
    std::string caption(CrossFlowCaption);
    if (!kind || kCrossFlowKinds[*kind].shortName.empty()) return caption;
    caption += ' ';
    caption += kCrossFlowKinds[*kind].shortName;
    // P and R are in the panel; the button has room for the kind and its factor.
    return caption + FormatText("  F = %0.3f", {static_cast<long double>(d.ft.value_or(0.0))});
}

PanelEntries InUnits(PanelEntries e, const UnitsChoice& from, const UnitsChoice& to) {
    // The amount is a duty or a UA, which are different quantities, so the given choice picks the
    // one to convert by. Ft min has no unit and stays as typed.
    Retype(e.amount, from, to, kAmountQuantity[e.given == SizingGiven::Duty ? 0 : 1]);
    Retype(e.u, from, to, kUQuantity);
    Retype(e.rfHot, from, to, kRfQuantity);
    Retype(e.rfCold, from, to, kRfQuantity);
    Retype(e.actualArea, from, to, kActualAreaQuantity);
    return e;
}

namespace {

// A number with every digit, as a user types it: without an exponent where the fewest decimals
// that read back as it are few (100000, not 1e+05), else the shortest text.
std::string Typed(std::optional<double> x) {
    std::string text;
    if (!x) return text;
    const double a = std::fabs(*x);
    // 17 significant digits identify a double. For the smallest size taken here, 1e-5, the first
    // of them stands at the fifth decimal, so the last is at the 21st and the loop need go no
    // further. 0.25 fails with no decimals and with one, and stops at two.
    if (a == 0.0 || (a >= 1e-5 && a < 1e15)) {
        for (int decimals = 0; decimals <= 21; ++decimals) {
            text.clear();
            // Adding 0.0 turns -0.0 into 0.0, so a zero is typed without a sign. For the
            // comparison the minus is skipped and put back by hand.
            AppendFloatChars(text, *x + 0.0, std::chars_format::fixed, decimals);
            double back = 0.0;
            const char* first = text.data() + (text.front() == '-' ? 1 : 0);
            FloatFromChars(first, text.data() + text.size(), back);
            if ((text.front() == '-' ? -back : back) == *x) return text;
        }
    }
    text.clear();
    AppendShortestChars(text, *x + 0.0);
    return text;
}

}  // namespace

PanelEntries WithCaseEntries(PanelEntries e, double ftMin, const SizingInput& sizing,
                             const std::optional<FoulingInput>& fouling, const UnitsChoice& units) {
    const auto typed = [&units](std::optional<double> base, Quantity q) {
        return Typed(base ? ToChosenUnit(units, q, *base) : std::nullopt);
    };
    e.ftMin = Typed(ftMin);
    // UA is chosen only where the case gives it without a duty; with both, or with neither, the
    // entry is the duty.
    e.given = sizing.ua && !sizing.duty ? SizingGiven::Ua : SizingGiven::Duty;
    e.amount = e.given == SizingGiven::Duty ? typed(sizing.duty, kAmountQuantity[0])
                                            : typed(sizing.ua, kAmountQuantity[1]);
    e.u = typed(sizing.u, kUQuantity);
    const FoulingInput f = fouling.value_or(FoulingInput{});
    // A side without fouling is an empty entry, as the panel starts.
    const auto resistance = [](double rf) { return rf != 0.0 ? std::optional(rf) : std::nullopt; };
    e.rfHot = typed(resistance(f.rfHot), kRfQuantity);
    e.rfCold = typed(resistance(f.rfCold), kRfQuantity);
    e.actualArea = typed(f.actualArea, kActualAreaQuantity);
    return e;
}

// Tells whether a case differs from an untouched panel. Ft min has a default and is compared with
// it exactly; the others are optional, so even a zero counts once it is given.
bool HoldsPanelEntries(double ftMin, const SizingInput& sizing,
                       const std::optional<FoulingInput>& fouling) {
    return ftMin != kDefaultFtMin || sizing.duty || sizing.ua || sizing.u || fouling;
}

PanelInputs ReadEntries(const PanelEntries& e, const UnitsChoice& units) {
    PanelInputs in;
    in.units = units;
    std::string& problem = in.problem;
    // A kind out of range, or a shell count outside 1 to kMaxShellsSearched, leaves the default of
    // PanelInputs standing and reports no problem.
    if (e.kind < kCrossFlowKinds.size()) in.crossFlow = kCrossFlowKinds[e.kind].flow;
    if (HasShells(in.crossFlow) && e.shells >= 1 && e.shells <= kMaxShellsSearched)
        in.shells = e.shells;
    if (const auto floor = Entry(e.ftMin, "Ft min", problem)) {
        const std::string wrong = FtMinProblem(*floor);
        if (wrong.empty()) {
            in.ftMin = *floor;
        } else if (problem.empty()) {
            problem = "Ft min " + wrong + ".";
        }
    }
    const bool duty = e.given == SizingGiven::Duty;
    const auto amount = Entry(e.amount, duty ? "The duty" : "The UA", problem, units,
                              kAmountQuantity[duty ? 0 : 1]);
    (duty ? in.sizing.duty : in.sizing.ua) = amount;
    in.sizing.u = Entry(e.u, "U", problem, units, kUQuantity);
    // One refused value clears the whole sizing, so nothing is worked out from half a set. The
    // fouling check further on then sees the emptied sizing, but cannot replace the message
    // already set.
    if (const std::string wrong = CheckSizingInput(in.sizing, false); !wrong.empty()) {
        if (problem.empty()) problem = Capitalised(wrong) + ".";
        in.sizing = {};
    }
    FoulingInput& f = in.fouling;
    f.rfHot = Entry(e.rfHot, "Rf hot", problem, units, kRfQuantity).value_or(0.0);
    f.rfCold = Entry(e.rfCold, "Rf cold", problem, units, kRfQuantity).value_or(0.0);
    f.actualArea = Entry(e.actualArea, "The actual area", problem, units, kActualAreaQuantity);
    if (const std::string wrong = CheckFoulingInput(f, in.sizing); !wrong.empty()) {
        if (problem.empty()) problem = Capitalised(wrong) + ".";
        f = {};
    }
    return in;
}

PanelView ViewOf(const CaseResult& r, const PanelInputs& in) {
    PanelView v;
    v.units = r.units;
    const UnitsChoice& units = r.units;
    const Details& d = r.details;
    const bool shellAndTube = r.flow == FlowArrangement::faCrossFlow;
    const auto add = [&v, &units](std::string name, std::optional<double> x,
                                  Quantity q = Quantity::None, std::string label = {}) {
        if (label.empty()) label = name;
        // A figure without a value is still added, with empty texts, so the order and number of
        // the figures are the same for each case.
        const auto shown = x ? ToChosenUnit(units, q, *x) : std::nullopt;
        v.figures.push_back(
            {std::move(name), std::move(label), Shown(shown), Copied(shown), units.Label(q)});
    };
    // Approach and cross are gaps, not temperatures, and the two convert differently: a gap of 10
    // °C is 18 °F, while a temperature of 10 °C is 50 °F.
    constexpr Quantity difference = Quantity::TemperatureDifference;
    add("P", d.p);
    add("R", d.r);
    // Ft is the shell-and-tube factor; the others are F.
    add("Ft", d.ft, Quantity::None, shellAndTube ? "Ft" : "F");
    add("Effectiveness", d.effectiveness);
    add("NTU", d.ntu);
    add("Approach", d.approach, difference);
    add("Temperature cross", d.cross, difference);
    std::optional<double> fewest;
    if (d.shellsMin) fewest.emplace(*d.shellsMin);
    add("Fewest shells", fewest);
    add("Duty", r.sizing.duty, Quantity::Duty);
    add("UA", r.sizing.ua, Quantity::Conductance);
    add("U", r.sizing.u, kUQuantity);
    add("Area", r.sizing.area, Quantity::Area);
    const Fouling fouled = FoulExchanger(r.sizing, in.fouling);
    add("Fouled U", fouled.fouledU, kUQuantity);
    add("Cleanliness", fouled.cleanliness);
    add("Fouled area", fouled.fouledArea, Quantity::Area);
    add("Overdesign", fouled.overdesign);

    AddSentence(v.reason, d.reason);
    // A cross above zero gets a sentence of its own unless the reason from the details already
    // speaks of one. With no units chosen, a cross of 5 adds "The streams cross: Cold 2 is 5 above
    // Hot 2."
    if (d.cross && *d.cross > 0.0 && d.reason.find("cross") == std::string::npos) {
        std::string sentence = "The streams cross: Cold 2 is ";
        AppendShortest(sentence, ToChosenUnit(units, difference, *d.cross).value_or(*d.cross));
        if (units.Active()) sentence += " " + units.Label(difference);
        AddSentence(v.reason, sentence + " above Hot 2");
    }
    AddSentence(v.reason, Capitalised(r.sizing.why));
    AddSentence(v.reason, Capitalised(fouled.why));
    AddSentence(v.reason, in.problem);
    return v;
}

std::vector<std::pair<std::string, std::string>> CopiedColumns(const PanelView& view,
                                                               const PanelInputs& in,
                                                               KnownMask marks) {
    std::vector<std::pair<std::string, std::string>> columns;
    const auto heading = [](const std::string& name, const std::string& unit) {
        return unit.empty() ? name : name + " [" + unit + "]";
    };
    for (const PanelFigure& f : view.figures)
        columns.emplace_back(heading(f.name, f.unit), f.copied);
    columns.emplace_back("Shells", std::to_string(in.shells));
    columns.emplace_back("Ft min", Copied(in.ftMin));
    const auto entry = [&](const char* name, Quantity q, std::optional<double> base) {
        const auto shown = base ? ToChosenUnit(in.units, q, *base) : std::nullopt;
        columns.emplace_back(heading(name, in.units.Label(q)), Copied(shown));
    };
    // ReadEntries turns an empty resistance into 0, so a side without fouling copies as a zero,
    // while a missing actual area leaves its cell empty.
    entry("Rf hot", kRfQuantity, in.fouling.rfHot);
    entry("Rf cold", kRfQuantity, in.fouling.rfCold);
    entry("Actual area", kActualAreaQuantity, in.fouling.actualArea);
    constexpr const char* kMarks[] = {"Hot 1 known", "Hot 2 known", "Cold 1 known", "Cold 2 known",
                                      "LMTD known"};
    // Bit i of the mask is mark i, with Hot 1 lowest: a mask of 19, binary 10011, gives 1, 1, 0,
    // 0, 1. The names must therefore stay in the order of the bits.
    for (std::size_t i = 0; i < std::size(kMarks); ++i)
        columns.emplace_back(kMarks[i], (marks >> i) & 1U ? "1" : "0");
    columns.emplace_back("Reason", view.reason);
    return columns;
}

}  // namespace kestrine
