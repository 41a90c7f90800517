// The page's way into the core: JSON texts in and out, so that the page shows exactly the
// fields, names and texts kestrine-cli --json writes for the same case.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <exception>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "app/window_logic.h"
#include "app/window_presentation.h"
#include "draw/case_charts.h"
#include "draw/chart.h"
#include "draw/diagram.h"
#include "entry/box_value.h"
#include "entry/edit_model.h"
#include "entry/value.h"
#include "solve/arrangement_table.h"
#include "solve/case.h"
#include "solve/case_file.h"
#include "solve/case_text.h"
#include "solve/details.h"
#include "solve/rating_fields.h"
#include "solve/result_fields.h"
#include "solve/sizing.h"
#include "solve/units_choice.h"
#include "text/format_text.h"
#include "text/message_text.h"

namespace kestrine::web {
namespace {

using Json = nlohmann::ordered_json;

std::string Dump(const Json& object) {
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The message of a refused case, and the boxes it is about.
std::string Refusal(std::string_view what, std::string_view problem,
                    std::initializer_list<std::string_view> boxes = {}) {
    Json object;
    object["error"] = std::string(what) + ": " + std::string(problem);
    Json list = Json::array();
    if (boxes.size() == 0) list.push_back(std::string(what));
    for (const std::string_view box : boxes)
        list.push_back(std::string(box));
    object["boxes"] = list;
    return Dump(object);
}

std::string ColourText(PassOutcome outcome) {
    const Rgb c = StatusColour(outcome);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "#";
    for (const std::uint8_t byte : {c.red, c.green, c.blue}) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

// A request's text member, "" where it is missing or not a text.
std::string TextOf(const Json& request, const char* key) {
    const auto it = request.find(key);
    if (it == request.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

}  // namespace

std::string Arrangements() {
    Json list = Json::array();
    for (const ArrangementRow& row : kArrangementTable) {
        Json item;
        item["name"] = std::string(row.name);
        item["caption"] = std::string(row.windowCaption);
        item["description"] = std::string(row.description);
        item["shells"] = row.hasShells;
        list.push_back(item);
    }
    return Dump(list);
}

// The slot names in order, for the page's boxes.
std::string Slots() {
    Json list = Json::array();
    for (const std::string_view name : SlotNames)
        list.push_back(std::string(name));
    return Dump(list);
}

// The request's "flow" and "shells" (1 where it has none).
std::string ReadArrangement(const Json& in, FlowArrangement& flow, int& shells) {
    if (std::string problem = ParseFlowInto(TextOf(in, "flow"), flow); !problem.empty())
        return Refusal("flow", problem);
    if (const std::string text = TextOf(in, "shells"); !text.empty()) {
        if (std::string problem = ParseShellsInto(text, shells); !problem.empty())
            return Refusal("shells", problem);
    }
    return {};
}

// Reads a case as the tool's solve options would give it; "" or the message that refuses it.
std::string ReadCase(const Json& in, CaseRequest& request) {
    const std::string known = TextOf(in, "known");
    if (known.empty()) {
        request.known = 0;
    } else if (const auto mask = ParseKnownList(known, ','); mask) {
        request.known = *mask;
    } else {
        return Refusal("known", "takes a comma list of h1, h2, c1, c2, lmtd, not " + Quoted(known));
    }
    for (std::size_t i = 0; i < SlotNames.size(); ++i) {
        const std::string name(SlotNames[i]);
        const std::string text = TextOf(in, name.c_str());
        // An empty box that is to be found is a box the pass writes into.
        if (text.empty() && !(request.known & (KnownMask{1} << i))) {
            request.values[i] = 0;
            continue;
        }
        const auto x = StrictNumber(text);
        if (!x) return Refusal(name, NotANumber(text));
        request.values[i] = *x;
    }
    if (std::string refusal = ReadArrangement(in, request.flow, request.shells); !refusal.empty())
        return refusal;
    const std::pair<const char*, std::optional<double>*> sizing[] = {
        {"duty", &request.sizing.duty}, {"ua", &request.sizing.ua}, {"u", &request.sizing.u}};
    for (const auto& [name, value] : sizing) {
        const std::string text = TextOf(in, name);
        if (text.empty()) continue;
        if (std::string problem = ParseSizingInto(text, *value); !problem.empty())
            return Refusal(name, problem);
    }
    if (const std::string ftMin = TextOf(in, "ft_min"); !ftMin.empty()) {
        const auto x = StrictNumber(ftMin);
        if (!x) return Refusal("ft_min", NotANumber(ftMin));
        if (std::string problem = FtMinProblem(*x); !problem.empty())
            return Refusal("ft_min", problem + ", not " + Quoted(ftMin));
        request.ftMin = *x;
    }
    if (std::string problem = CheckSizingInput(request.sizing); !problem.empty())
        return Refusal("sizing", problem, {"duty", "ua", "u"});
    if (std::string problem = ShellsProblem(request.flow, request.shells); !problem.empty())
        return Refusal("shells", problem);
    return {};
}

// Every field with its text, as kestrine-cli solve --json writes them: in box semantics the
// field walk the tool makes; in full precision the values the module gives, written shortest.
Json Fields(const CaseResult& result, bool full) {
    Json object;
    if (!full) {
        for (const auto& [name, text] : FieldTexts(result, true)) {
            if (text) {
                object[std::string(name)] = *text;
            } else {
                object[std::string(name)] = nullptr;
            }
        }
        return object;
    }
    const PassView view = result.View();
    for (const ResultField& field : ResultFields()) {
        if (!FieldIsPresent(field, result.sized, false, true)) continue;
        const FieldValue value = field.value(view);
        const std::string name(field.name);
        if (const double* x = std::get_if<double>(&value)) {
            std::string text;
            AppendShortest(text, *x);
            object[name] = text;
        } else if (const std::string* s = std::get_if<std::string>(&value)) {
            object[name] = *s;
        } else {
            object[name] = nullptr;
        }
    }
    return object;
}

// The units choice of the request's "units": "" (none) or a list as --units takes it.
std::string ReadUnits(const Json& in, UnitsChoice& units) {
    const std::string text = TextOf(in, "units");
    if (text.empty()) return {};
    if (std::string problem = ParseUnitsChoice(text, units, Quoted); !problem.empty())
        return Refusal("units", problem);
    return {};
}

// The sizing is given in the chosen units and computed in base units, as the tool does.
std::string SizingToBaseUnits(const UnitsChoice& units, SizingInput& sizing) {
    const auto refused = SizingIntoBaseUnits(units, sizing);
    return refused ? Refusal(refused->input, refused->why) : std::string();
}

// Each field's unit, as solve --units --json names them ("units"), and its label to show.
Json FieldUnits(const Json& fields, const UnitsChoice& units) {
    Json names = Json::object();
    for (const ResultField& field : ResultFields()) {
        const std::string name(field.name);
        if (!fields.contains(name)) continue;
        if (const std::string unit = units.Identifier(field.quantity); !unit.empty())
            names[name] = {unit, units.Label(field.quantity)};
    }
    return names;
}

// The case's two charts as kestrine-cli chart tq and fchart --svg draw them, 640 x 400.
Json Charts(const CaseResult& result, double ftMin) {
    Json list = Json::array();
    for (const bool tq : {true, false}) {
        const ChartPicture chart =
            tq ? TemperatureDutyChart(result) : CorrectionFactorChart(result, ftMin);
        Json item;
        item["name"] = tq ? "tq" : "fchart";
        item["title"] = chart.title;
        item["description"] = chart.description;
        item["svg"] = ChartSvg(chart, LayOutChart(chart, 640, 400));
        list.push_back(item);
    }
    return list;
}

// The fouling boxes (rf_hot, rf_cold, actual_area) as the Exchanger panel takes them: an empty
// resistance is 0, and with all three empty there is no fouling. "" or the refusal.
std::string ReadFouling(const Json& in, const SizingInput& sizing,
                        std::optional<FoulingInput>& fouling) {
    FoulingInput f;
    std::optional<double> numbers[3];
    constexpr const char* kNames[] = {"rf_hot", "rf_cold", "actual_area"};
    bool given = false;
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        const std::string text = TextOf(in, kNames[i]);
        if (text.empty()) continue;
        given = true;
        numbers[i] = StrictNumber(text);
        if (!numbers[i]) return Refusal(kNames[i], NotANumber(text));
    }
    fouling.reset();
    if (!given) return {};
    f.rfHot = numbers[0].value_or(0.0);
    f.rfCold = numbers[1].value_or(0.0);
    f.actualArea = numbers[2];
    if (std::string problem = CheckFoulingInput(f, sizing); !problem.empty())
        return Refusal("fouling", problem, {"rf_hot", "rf_cold", "actual_area"});
    fouling = f;
    return {};
}

// The fouling given in the chosen units, in base units.
std::string FoulingToBaseUnits(const UnitsChoice& units, FoulingInput& fouling) {
    const std::tuple<const char*, double*, Quantity> inputs[] = {
        {"rf_hot", &fouling.rfHot, Quantity::ThermalResistance},
        {"rf_cold", &fouling.rfCold, Quantity::ThermalResistance},
        {"actual_area", fouling.actualArea ? &*fouling.actualArea : nullptr, Quantity::Area}};
    for (const auto& [name, value, q] : inputs) {
        if (!value) continue;
        const std::optional<double> base = FromChosenUnit(units, q, *value);
        if (!base) {
            return Refusal(name, FormatText("%0.6g", {static_cast<long double>(*value)}) +
                                     " is too large in " + UnitsChoice::Si().Label(q));
        }
        *value = *base;
    }
    return {};
}

// The fouled figures as the Exchanger panel shows them, in the chosen units: {fields, units,
// why}.
Json FouledFigures(const Sizing& sizing, const FoulingInput& fouling, const UnitsChoice& units) {
    const Fouling fouled = FoulExchanger(sizing, fouling);
    const std::tuple<const char*, std::optional<double>, Quantity> figures[] = {
        {"fouled_u", fouled.fouledU, Quantity::HeatTransferCoefficient},
        {"cleanliness", fouled.cleanliness, Quantity::None},
        {"fouled_area", fouled.fouledArea, Quantity::Area},
        {"overdesign", fouled.overdesign, Quantity::None}};
    Json fields;
    Json names = Json::object();
    for (const auto& [name, value, q] : figures) {
        const std::optional<double> shown = value ? ToChosenUnit(units, q, *value) : std::nullopt;
        if (shown) {
            std::string text;
            AppendShortest(text, *shown);
            fields[name] = text;
        } else {
            fields[name] = nullptr;
        }
        if (const std::string unit = units.Identifier(q); !unit.empty())
            names[name] = {unit, units.Label(q)};
    }
    Json out;
    out["fields"] = fields;
    out["units"] = names;
    out["why"] = fouled.why;
    return out;
}

std::string Solve(const std::string& requestText) {
    const Json in = Json::parse(requestText, nullptr, false);
    if (in.is_discarded() || !in.is_object()) return Refusal("case", "not a JSON object");
    CaseRequest request;
    if (std::string refusal = ReadCase(in, request); !refusal.empty()) return refusal;
    const bool full = TextOf(in, "precision") == "full";
    UnitsChoice units;
    if (std::string refusal = ReadUnits(in, units); !refusal.empty()) return refusal;
    // The module's numbers have no units: the choice is the boxes'.
    if (full && units.Active())
        return Refusal("units", "full precision computes in plain numbers, without units");
    std::optional<FoulingInput> fouling;
    if (std::string refusal = ReadFouling(in, request.sizing, fouling); !refusal.empty())
        return refusal;
    if (std::string refusal = SizingToBaseUnits(units, request.sizing); !refusal.empty())
        return refusal;
    if (fouling) {
        if (std::string refusal = FoulingToBaseUnits(units, *fouling); !refusal.empty())
            return refusal;
    }
    const CaseResult result =
        full ? RunCaseInNumbers(request) : RunCase(request, BoxFormat{}, units);
    if (result.unshown) {
        const std::size_t i = *result.unshown;
        return Refusal(SlotNames[i], "the format '%0.1f' cannot show this value");
    }
    Json out;
    out["fields"] = Fields(result, full);
    if (units.Active()) {
        out["units"] = FieldUnits(out["fields"], units);
        Json labels;
        for (const ChoosableQuantity& q : ChoosableQuantities())
            labels[std::string(q.key)] = units.Label(q.quantity);
        out["unit_labels"] = labels;
    }
    if (fouling) {
        out["fouling"] = FouledFigures(result.sizing, *fouling, units);
    } else {
        out["fouling"] = nullptr;
    }
    out["charts"] = Charts(result, request.ftMin);
    out["outcome"] = static_cast<int>(result.outcome);
    out["colour"] = ColourText(result.outcome);
    Json diagram;
    diagram["ready"] = result.shown.has_value() && result.values[0] && result.values[1] &&
                       result.values[2] && result.values[3];
    if (diagram["ready"]) {
        for (std::size_t i = 0; i < 4; ++i)
            diagram[std::string(SlotNames[i])] = *result.values[i];
        diagram["parallel"] = result.flow == FlowArrangement::faParallelFlow;
    }
    out["diagram"] = diagram;
    return Dump(out);
}

// A rating box that must hold a number above 0 (UA, U, area, capacity rates, mass flows,
// specific heats: the exchanger exists and both streams flow); "" or the refusal.
std::string PositiveBox(const Json& in, const char* name, std::optional<double>& value) {
    const std::string text = TextOf(in, name);
    const auto x = StrictNumber(text);
    if (!x) return Refusal(name, NotANumber(text));
    if (!(*x > 0.0)) return Refusal(name, Quoted(text) + " is not above 0");
    value = *x;
    return {};
}

// A stream's flow as the rating window takes it: its capacity rate, or ("<side>_by": "mass")
// its mass flow and specific heat.
std::string ReadStream(const Json& in, const std::string& side, const char* capacityBox,
                       StreamFlow& stream) {
    stream = {};
    if (TextOf(in, (side + "_by").c_str()) != "mass") return PositiveBox(in, capacityBox, stream.c);
    const std::string mass = side + "_mass_flow";
    const std::string cp = side + "_cp";
    if (std::string refusal = PositiveBox(in, mass.c_str(), stream.massFlow); !refusal.empty())
        return refusal;
    if (std::string refusal = PositiveBox(in, cp.c_str(), stream.cp); !refusal.empty())
        return refusal;
    const double c = stream.Capacity();
    if (!std::isfinite(c)) {
        return Refusal(capacityBox, "mass flow x specific heat is too large to compute with",
                       {mass, cp});
    }
    if (c == 0.0) {
        return Refusal(capacityBox, "mass flow x specific heat is too small to compute with",
                       {mass, cp});
    }
    return {};
}

// Reads the rating boxes as the rating window gives them (the UA, or with "ua_by": "u_area" U
// and the area; each stream's capacity rate or mass flow and cp), checked as the tool's rate
// options are; "" or the refusal.
std::string ReadRating(const Json& in, RatingCase& rating) {
    rating = {};
    for (const auto& [name, value] : {std::pair{"h1", &rating.h1}, {"c1", &rating.c1}}) {
        const std::string text = TextOf(in, name);
        const auto x = StrictNumber(text);
        if (!x) return Refusal(name, NotANumber(text));
        *value = *x;
    }
    if (TextOf(in, "ua_by") == "u_area") {
        if (std::string refusal = PositiveBox(in, "u", rating.u); !refusal.empty()) return refusal;
        if (std::string refusal = PositiveBox(in, "area", rating.area); !refusal.empty())
            return refusal;
        const double ua = *rating.u * *rating.area;
        if (!std::isfinite(ua))
            return Refusal("ua", "U x area is too large to compute with", {"u", "area"});
        if (ua == 0.0) return Refusal("ua", "U x area is too small to compute with", {"u", "area"});
    } else if (std::string refusal = PositiveBox(in, "ua", rating.ua); !refusal.empty()) {
        return refusal;
    }
    if (std::string refusal = ReadStream(in, "hot", "ch", rating.hot); !refusal.empty())
        return refusal;
    if (std::string refusal = ReadStream(in, "cold", "cc", rating.cold); !refusal.empty())
        return refusal;
    if (std::string refusal = ReadArrangement(in, rating.flow, rating.shells); !refusal.empty())
        return refusal;
    if (std::string problem = RatingInputProblem(rating.Input()); !problem.empty())
        return Refusal("rating", problem, {"h1", "c1", "ua", "u", "area", "ch", "cc", "shells"});
    return {};
}

std::string Rate(const std::string& requestText) {
    const Json in = Json::parse(requestText, nullptr, false);
    if (in.is_discarded() || !in.is_object()) return Refusal("case", "not a JSON object");
    RatingCase rating;
    if (std::string refusal = ReadRating(in, rating); !refusal.empty()) return refusal;
    RatingInput input = rating.Input();
    double* const numbers[] = {&input.h1, &input.c1, &input.ua, &input.ch, &input.cc};
    const RatingResult result = RateExchanger(input);
    // The fields in kestrine-cli rate --json's order: the inputs as rated, the rated numbers,
    // the reason and the status.
    Json fields;
    const auto number = [](double x) {
        std::string text;
        AppendRatingNumber(text, x);
        return text;
    };
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        fields[std::string(RatingInputNames[i])] = number(*numbers[i]);
    fields["flow"] = std::string(FlowName(input.flow));
    fields["shells"] = std::to_string(input.shells);
    for (const RatingField& field : RatingFields()) {
        const std::optional<double> x = RatedValue(field, result);
        if (x) {
            fields[std::string(field.name)] = number(*x);
        } else {
            fields[std::string(field.name)] = nullptr;
        }
    }
    fields["reason"] = result.reason;
    fields[std::string(StatusField)] = std::string(StatusText(result.outcome));
    Json out;
    out["fields"] = fields;
    out["outcome"] = static_cast<int>(result.outcome);
    out["colour"] = ColourText(result.outcome);
    return Dump(out);
}

std::string NumberText(double x) {
    std::string text;
    AppendShortest(text, x);
    return text;
}

// The case file of the page's case {the case as solve takes it with its fouling boxes,
// "rating": the rating boxes}: {text}, or the refusal of the boxes that stop it.
std::string CaseFile(const std::string& requestText) {
    const Json in = Json::parse(requestText, nullptr, false);
    if (in.is_discarded() || !in.is_object()) return Refusal("case", "not a JSON object");
    CaseDocument document;
    if (std::string refusal = ReadCase(in, document.solve); !refusal.empty()) return refusal;
    UnitsChoice units;
    if (std::string refusal = ReadUnits(in, units); !refusal.empty()) return refusal;
    const std::string unitsText = TextOf(in, "units");
    document.units = unitsText.empty() ? std::nullopt : std::optional<std::string>(unitsText);
    // The document has no full precision: it reopens in the one-decimal boxes, as the tool runs it.
    document.format = "%0.1f";
    if (std::string refusal = ReadFouling(in, document.solve.sizing, document.fouling);
        !refusal.empty())
        return refusal;
    document.rating.reset();
    if (const auto it = in.find("rating"); it != in.end() && it->is_object()) {
        RatingCase rating;
        if (std::string refusal = ReadRating(*it, rating); !refusal.empty()) return refusal;
        document.rating = rating;
    }
    Json out;
    out["text"] = CaseText(document);
    return Dump(out);
}

// A case file opened in the page: {case, rating (or null)} as the boxes take them, or {error}
// naming the file and the member that stops it. The page shows one decimal only, so a
// document of another display format is refused rather than run otherwise than the tool would.
std::string OpenCase(const std::string& text, const std::string& fileName) {
    CaseRead read = ParseCase(text);
    if (read.document && read.document->format && *read.document->format != "%0.1f") {
        read.field = "solve.format";
        read.problem =
            "the page shows values in '%0.1f' only, not " + Quoted(*read.document->format);
        read.document.reset();
    }
    if (!read.document) {
        Json out;
        out["error"] = CaseProblemMessage(fileName, read);
        out["field"] = read.field;
        return Dump(out);
    }
    const CaseDocument& document = *read.document;
    const CaseRequest& request = document.solve;
    Json c;
    std::string known;
    for (std::size_t i = 0; i < SlotNames.size(); ++i) {
        c[std::string(SlotNames[i])] = NumberText(request.values[i]);
        if (request.known & (KnownMask{1} << i))
            known += (known.empty() ? "" : ",") + std::string(SlotNames[i]);
    }
    c["known"] = known;
    c["flow"] = std::string(FlowName(request.flow));
    c["shells"] = std::to_string(request.shells);
    c["ft_min"] = NumberText(request.ftMin);
    const std::pair<const char*, const std::optional<double>*> sizing[] = {
        {"duty", &request.sizing.duty}, {"ua", &request.sizing.ua}, {"u", &request.sizing.u}};
    for (const auto& [name, value] : sizing)
        c[name] = *value ? NumberText(**value) : std::string();
    // No fouling leaves its boxes empty; a resistance of 0 in the file is shown as given.
    c["rf_hot"] = document.fouling ? NumberText(document.fouling->rfHot) : std::string();
    c["rf_cold"] = document.fouling ? NumberText(document.fouling->rfCold) : std::string();
    c["actual_area"] = document.fouling && document.fouling->actualArea
                           ? NumberText(*document.fouling->actualArea)
                           : std::string();
    c["units"] = document.units.value_or("");
    c["precision"] = "box";
    Json out;
    out["case"] = c;
    if (document.rating) {
        const RatingCase& rating = *document.rating;
        const auto text = [](const std::optional<double>& x) {
            return x ? NumberText(*x) : std::string();
        };
        Json r;
        r["h1"] = NumberText(rating.h1);
        r["c1"] = NumberText(rating.c1);
        r["ua_by"] = rating.ua ? "ua" : "u_area";
        r["ua"] = text(rating.ua);
        r["u"] = text(rating.u);
        r["area"] = text(rating.area);
        for (const auto& [side, capacity, stream] :
             {std::tuple{"hot", "ch", &rating.hot}, {"cold", "cc", &rating.cold}}) {
            const std::string name(side);
            r[name + "_by"] = stream->c ? "c" : "mass";
            r[capacity] = text(stream->c);
            r[name + "_mass_flow"] = text(stream->massFlow);
            r[name + "_cp"] = text(stream->cp);
        }
        r["flow"] = std::string(FlowName(rating.flow));
        r["shells"] = std::to_string(rating.shells);
        out["rating"] = r;
    } else {
        out["rating"] = nullptr;
    }
    return Dump(out);
}

// The text of a value box after the window's arrow step (1; 10 with Ctrl, 0.1 with Shift, 2
// with Alt) in the one-decimal display; text that is no number stays as it is.
std::string Step(const std::string& text, bool up, bool ctrl, bool shift, bool alt) {
    const BoxFormat format;
    double value = 0.0;
    try {
        value = ValueToDouble(ReadBoxValue(text, format));
    } catch (const std::exception&) {
        return text;
    }
    const double stepped =
        KeyStep(up ? StepKey::Up : StepKey::Down, StepModifiers{ctrl, shift, alt}, value);
    const std::string shown = WriteBoxValue(Value(stepped), format, text);
    return shown.empty() ? text : shown;
}

// An edit host with nothing behind it: the page asks the box's rules only which characters a
// one-decimal box takes.
class NoEditHost : public EditHost {
  public:
    std::string Text() const override { return text_; }
    void ReplaceText(std::string_view text) override { text_ = text; }
    std::size_t SelStart() const override { return 0; }
    std::size_t SelLength() const override { return 0; }
    void SetSelection(std::size_t, std::size_t) override {}
    bool ReadOnly() const override { return false; }
    int MaxLength() const override { return 0; }
    bool Modified() const override { return false; }
    void SetModified(bool) override {}
    void TakeFocusBack() override {}
    void Alert() override {}

  private:
    std::string text_;
};

// Whether the window's value box lets the character be typed (the filter of its format).
bool TypedCharAllowed(int codePoint) {
    static NoEditHost host;
    static EditModel box(host);
    return codePoint >= 0 && box.IsCharAllowed(static_cast<char32_t>(codePoint));
}

// The diagram's picture in memory, its texts drawn by the page: writeText(text, boxColour)
// gives the text's box as {width, height, data} (RGBA rows), which goes onto the picture in
// the order the diagram writes it, so a marker drawn after its text lies over it.
class PageCanvas : public DiagramCanvas {
  public:
    PageCanvas(int width, int height, emscripten::val writeText)
        : pixels_(width, height), writeText_(std::move(writeText)) {}

    int Width() const override { return pixels_.Width(); }
    int Height() const override { return pixels_.Height(); }
    TColor ReadPixel(int x, int y) const override { return pixels_.ReadPixel(x, y); }
    void WritePixel(int x, int y, TColor color) override { pixels_.WritePixel(x, y, color); }
    void FillRect(int left, int top, int right, int bottom, TColor color) override {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                pixels_.WritePixel(x, y, color);
        }
    }
    void WriteText(int x, int y, std::string_view text, TColor box) override {
        const TColorBytes b = ColorToBytes(box);
        const emscripten::val drawn =
            writeText_(std::string(text), static_cast<int>(b.Red), static_cast<int>(b.Green),
                       static_cast<int>(b.Blue));
        const int width = drawn["width"].as<int>();
        const int height = drawn["height"].as<int>();
        const std::vector<std::uint8_t> data =
            emscripten::convertJSArrayToNumberVector<std::uint8_t>(drawn["data"]);
        if (width < 0 || height < 0 ||
            data.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
            return;
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const std::size_t i = (static_cast<std::size_t>(row) * width + column) * 4;
                pixels_.WritePixel(x + column, y + row,
                                   RgbColor(data[i], data[i + 1], data[i + 2]));
            }
        }
        Json item;
        item["x"] = x;
        item["y"] = y;
        item["width"] = width;
        item["height"] = height;
        boxes_.push_back(item);
    }

    // The picture as RGBA rows, for an ImageData.
    std::vector<std::uint8_t> Rgba() const {
        std::vector<std::uint8_t> out;
        out.reserve(static_cast<std::size_t>(Width()) * Height() * 4);
        for (int y = 0; y < Height(); ++y) {
            for (int x = 0; x < Width(); ++x) {
                const TColorBytes c = ColorToBytes(pixels_.ReadPixel(x, y));
                out.insert(out.end(), {c.Red, c.Green, c.Blue, 255});
            }
        }
        return out;
    }
    const Json& TextBoxes() const { return boxes_; }

  private:
    PixelBuffer pixels_;
    emscripten::val writeText_;
    Json boxes_ = Json::array();
};

// Draws the diagram of {h1, h2, c1, c2 (numbers), t_h1 .. t_c2 (their box texts), parallel}
// at the scale, on a picture of the window's 377 x 241 times the scale. Gives {width, height,
// rgba, texts (the boxes the texts took), error}.
emscripten::val Diagram(const std::string& requestText, double scale, emscripten::val writeText) {
    emscripten::val out = emscripten::val::object();
    const Json in = Json::parse(requestText, nullptr, false);
    if (in.is_discarded() || !in.is_object()) {
        out.set("error", std::string("not a diagram request"));
        return out;
    }
    DiagramInput input;
    double* const numbers[] = {&input.H1, &input.H2, &input.C1, &input.C2};
    std::string* const texts[] = {&input.textH1, &input.textH2, &input.textC1, &input.textC2};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string name(SlotNames[i]);
        const auto it = in.find(name);
        if (it == in.end() || !it->is_number()) {
            out.set("error", "no " + name);
            return out;
        }
        *numbers[i] = it->get<double>();
        *texts[i] = TextOf(in, ("t_" + name).c_str());
    }
    input.parallelFlow = in.value("parallel", false);
    if (!(scale >= 1.0 && scale <= 4.0)) scale = 1.0;
    const int width = static_cast<int>(std::lround(377 * scale));
    const int height = static_cast<int>(std::lround(241 * scale));
    PageCanvas canvas(width, height, std::move(writeText));
    try {
        DrawDiagram(canvas, input, scale);
    } catch (const std::exception& e) {
        // What was drawn stays, as in the window.
        out.set("error", std::string(e.what()));
    }
    const std::vector<std::uint8_t> rgba = canvas.Rgba();
    out.set("width", width);
    out.set("height", height);
    out.set("rgba",
            emscripten::val::global("Uint8ClampedArray")
                .new_(emscripten::val(emscripten::typed_memory_view(rgba.size(), rgba.data()))));
    out.set("texts", Dump(canvas.TextBoxes()));
    out.set("description", DiagramDescription(input, TextOf(in, "arrangement")));
    return out;
}

}  // namespace kestrine::web

EMSCRIPTEN_BINDINGS(kestrine) {
    emscripten::function("arrangements", &kestrine::web::Arrangements);
    emscripten::function("slots", &kestrine::web::Slots);
    emscripten::function("solve", &kestrine::web::Solve);
    emscripten::function("rate", &kestrine::web::Rate);
    emscripten::function("caseFile", &kestrine::web::CaseFile);
    emscripten::function("openCase", &kestrine::web::OpenCase);
    emscripten::function("diagram", &kestrine::web::Diagram);
    emscripten::function("step", &kestrine::web::Step);
    emscripten::function("typedCharAllowed", &kestrine::web::TypedCharAllowed);
}
