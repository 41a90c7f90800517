/*
 * Runs a case and gathers what its pass left. RunCase goes through text boxes and RunCaseInNumbers
 * through number slots; both end in ResultOf, which reads the values back, sizes the exchanger and
 * computes the details. CaseRows instead keeps one boxed state for many cases, goes back to its
 * saved inputs before each, and computes details only when its View is asked for them. A PassView
 * from either route points into the object that made it, so that object must outlive the view.
 */
#include "solve/case.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "solve/number_state.h"
#include "solve/solve_pass.h"

namespace kestrine {
namespace {

// The details from the values as read back once, with the LMTD in full precision where the
// pass computed one (its box rounds it).
Details DetailsFrom(LmtdState& state, const std::array<std::optional<double>, 5>& values,
                    std::optional<double> lmtd, PassOutcome outcome, double ftMin,
                    const UnitsChoice& units) {
    DetailsInput in;
    DifferenceUnit unit;
    if (units.Active()) {
        // A difference scales without an offset, so converting 1 gives the multiplier itself;
        // where the conversion yields nothing the factor is 1.
        unit.factor = ToChosenUnit(units, Quantity::TemperatureDifference, 1.0L).value_or(1.0);
        unit.label = units.Label(Quantity::TemperatureDifference);
    }
    in.values = values;
    // Must follow the copy above: it replaces the reading of slot 4 with the caller's LMTD, and
    // clears it when the caller has none.
    in.values[4] = lmtd;
    in.known = ReadKnownMask(state);
    in.flow = state.Arrangement();
    in.shells = state.ShellPasses();
    in.outcome = outcome;
    in.ftMin = ftMin;
    return ComputeDetails(in, unit);
}

std::array<std::optional<double>, 5> ReadValues(LmtdState& state) {
    std::array<std::optional<double>, 5> values;
    for (SlotId id : AllSlots) {
        // Each slot has its own try, so one that holds no number stays empty and the others are
        // still read. An infinity or a NaN is left empty too.
        try {
            const double x = ReadNumber(state.Slot(id));
            if (std::isfinite(x)) values[static_cast<std::size_t>(id)] = x;
        } catch (const std::exception&) {
        }
    }
    return values;
}

}  // namespace

PassView CaseResult::View() const {
    PassView view;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        view.boxes[i] = boxes[i];
        // A missing value travels as NaN here, while absent differences, sizing and units below
        // become null pointers.
        view.values[i] = values[i].value_or(std::numeric_limits<double>::quiet_NaN());
    }
    view.flow = flow;
    view.caption = caption;
    view.shown = shown ? &*shown : nullptr;
    view.outcome = outcome;
    view.sizing = sized ? &sizing : nullptr;
    view.details = &details;
    view.units = units.Active() ? &units : nullptr;
    return view;
}

CaseResult ResultOf(LmtdState& state, PassOutcome outcome, PassShown shown,
                    const SizingInput& sizing, double ftMin) {
    CaseResult r;
    r.boxes = std::move(shown.boxes);
    r.values = ReadValues(state);
    r.flow = state.Arrangement();
    r.shells = state.ShellPasses();
    r.caption = std::move(shown.caption);
    r.shown = shown.differences;
    r.outcome = outcome;
    r.ftMin = ftMin;
    r.sized = AsksForSizing(sizing);
    // Number slots hold the LMTD unrounded; a box rounds it, so it is computed again.
    const std::optional<double> lmtd = !r.values[4]        ? std::nullopt
                                       : shown.exactValues ? r.values[4]
                                                           : PassLmtd(state);
    // A U given alone makes the case sized but needs no LMTD, so SizeExchanger then gets 0.0, as
    // it does after a pass that did not solve.
    const bool sizes = (sizing.duty || sizing.ua) && outcome == PassOutcome::poSolved;
    r.sizing = SizeExchanger(sizing, outcome, sizes ? lmtd.value_or(0.0) : 0.0);
    r.details = DetailsFrom(state, r.values, lmtd, outcome, ftMin, shown.units);
    // Moved out last, because DetailsFrom above still reads shown.units.
    r.units = std::move(shown.units);
    return r;
}

namespace {

// Each box in the display format and its quantity's unit.
std::array<BoxFormat, 5> BoxFormats(const BoxFormat& format, const UnitsChoice& units) {
    std::array<BoxFormat, 5> formats;
    for (std::size_t i = 0; i < formats.size(); ++i)
        formats[i] = WithUnit(format, units, SlotQuantity(i));
    return formats;
}

// Writes a value given in the box's display unit as the box shows it: as typed, the text the
// format gives the number, so a unit adds no rounding of its own. Whether it reads back is
// asked of the text as a number, as in a box without a unit.
bool WriteTyped(TextSlot& box, double value, const BoxFormat& format) {
    box.SetText(WriteBoxValue(Value{value}, format, box.Text()));
    return BoxTextReadsBack(box.Text(), format);
}

}  // namespace

CaseResult RunCase(const CaseRequest& request, const BoxFormat& format, const UnitsChoice& units) {
    PlainLmtdState state(BoxFormats(format, units));
    for (SlotId id : AllSlots) {
        const auto i = static_cast<std::size_t>(id);
        // The first box that fails ends the case before any pass. The result then holds only the
        // slot's index in unshown and the sized flag, with everything else at its default, so
        // outcome is poBadData.
        if (!WriteTyped(state.Box(id), request.values[i], format)) {
            CaseResult r;
            r.unshown = i;
            r.sized = AsksForSizing(request.sizing);
            return r;
        }
    }
    // The texts, marks, arrangement and shell count must all be in place before Recalculate, which
    // computes from them.
    state.SetMarks(request.known);
    state.SetArrangement(request.flow);
    state.SetShellPasses(request.shells);
    state.Recalculate();
    // Collected after the pass, so that the texts, caption and differences are those it left
    // rather than those typed in.
    PassShown shown;
    for (SlotId id : AllSlots)
        shown.boxes[static_cast<std::size_t>(id)] = state.Box(id).Text();
    shown.caption = state.CrossFlowCaptionText();
    shown.differences = state.Shown();
    shown.units = units;
    return ResultOf(state, state.Status().value_or(PassOutcome::poBadData), std::move(shown),
                    request.sizing, request.ftMin);
}

CaseResult RunCaseInNumbers(const CaseRequest& request) {
    NumberState state(request.values, request.known, request.flow, request.shells);
    const PassOutcome outcome = state.Run();
    // Run has its own statement above so that the caption and differences are read after the pass.
    // The braces fill PassShown in member order: no box texts, the caption, the differences,
    // exactValues true and no units. With exactValues true, ResultOf takes the LMTD straight from
    // slot 4 instead of calling PassLmtd.
    return ResultOf(state, outcome, {{}, state.Caption(), state.Shown(), true, {}}, request.sizing,
                    request.ftMin);
}

std::vector<std::pair<std::string_view, std::optional<std::string>>> FieldTexts(const CaseResult& r,
                                                                                bool details) {
    const PassView view = r.View();
    std::vector<std::pair<std::string_view, std::optional<std::string>>> fields;
    for (const ResultField& field : ResultFields()) {
        if (!FieldIsPresent(field, r.sized, false, details)) continue;
        std::string text;
        // A false return means the field has no value; it still gets an entry, so the names and
        // their order do not depend on which values exist.
        if (field.appendText(text, view)) {
            fields.emplace_back(field.name, std::move(text));
        } else {
            fields.emplace_back(field.name, std::nullopt);
        }
    }
    return fields;
}

NumberState::NumberState(const std::array<double, 5>& values, KnownMask known, FlowArrangement flow,
                         int shells)
    : known_(known), flow_(flow), shells_(shells) {
    for (std::size_t i = 0; i < 5; ++i)
        slots_[i].value = values[i];
}

// Choosing the arrangement already set runs no pass. A new one is stored first, so the pass that
// follows computes with it.
void NumberState::ChooseArrangement(FlowArrangement fa) {
    if (fa == flow_) return;
    flow_ = fa;
    Recalculate(*this, root_);
}

PassOutcome NumberState::Run() {
    return Recalculate(*this, root_);
}

// Writes the defaults once and saves the inputs as the starting point that Run restores, which is
// why Run can skip a value equal to its default.
CaseRows::CaseRows(const std::array<double, 5>& defaults, const BoxFormat& format,
                   const UnitsChoice& units)
    : defaults_(defaults), format_(format), units_(units), state_(BoxFormats(format, units)) {
    for (SlotId id : AllSlots) {
        WriteTyped(state_.Box(id), defaults_[static_cast<std::size_t>(id)], format_);
    }
    start_ = state_.SaveInputs();
}

std::optional<std::size_t> CaseRows::Run(const CaseRequest& request) {
    // Without this, a box skipped below would still hold what the previous case or its pass wrote
    // there.
    state_.RestoreInputs(start_);
    for (SlotId id : AllSlots) {
        const auto i = static_cast<std::size_t>(id);
        // Compared by its bits below, not with ==: 0.0 and -0.0 are equal as numbers but may show
        // different texts, so they count as different, while a NaN matches a default of the same
        // bits.
        const double value = request.values[i];
        // The same double shows the same text: the default's is in the box already.
        const bool isDefault = std::memcmp(&value, &defaults_[i], sizeof value) == 0;
        if (isDefault && !start_.texts[i].empty()) continue;
        // Returning here leaves outcome_, ftMin_ and sizing_ as the previous case set them, so a
        // caller must check the returned index before using View.
        if (!WriteTyped(state_.Box(id), value, format_)) return i;
    }
    state_.SetMarks(request.known);
    state_.SetArrangement(request.flow);
    state_.SetShellPasses(request.shells);
    outcome_ = state_.Recalculate();
    ftMin_ = request.ftMin;
    // Needs the outcome and the state of the pass just run, so it comes after Recalculate.
    sizing_ = SizeAfterPass(request.sizing, outcome_, state_);
    return std::nullopt;
}

PassView CaseRows::View(bool sized, bool details) {
    PassView view;
    for (SlotId id : AllSlots)
        view.boxes[static_cast<std::size_t>(id)] = state_.Box(id).Text();
    view.flow = state_.Arrangement();
    view.caption = state_.CrossFlowCaptionText();
    const std::optional<Differences>& shown = state_.Shown();
    view.shown = shown ? &*shown : nullptr;
    view.outcome = state_.Status().value_or(PassOutcome::poBadData);
    view.sizing = sized ? &sizing_ : nullptr;
    view.units = units_.Active() ? &units_ : nullptr;
    if (details) {
        const auto values = ReadValues(state_);
        // PassLmtd computes the LMTD again unrounded, and only if box 4 holds a number. The
        // details are kept in a member because the view carries just a pointer to them; another
        // call with details overwrites what an earlier view points to.
        details_ = DetailsFrom(state_, values, values[4] ? PassLmtd(state_) : std::nullopt,
                               outcome_, ftMin_, units_);
        view.details = &details_;
    }
    return view;
}

}  // namespace kestrine
