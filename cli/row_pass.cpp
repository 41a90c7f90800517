/*
 * Solves batch rows one at a time on a single reused state and appends each row's results as
 * separated text. The constructor fills the boxes with the defaults and saves those inputs. Run
 * restores them, overwrites what the row changes, recalculates and keeps the outcome and sizing,
 * which AppendResults then reads together with the state. So AppendResults belongs after a Run
 * that returned std::nullopt.
 */
#include "cli/row_pass.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/commands.h"
#include "cli/csv.h"
#include "cli/csv_rows.h"
#include "solve/solve_pass.h"
#include "text/format_text.h"

namespace kestrine::cli {

RowPass::RowPass(const std::array<double, 5>& defaults, const BoxFormat& format)
    : defaults_(defaults), format_(format), state_(format) {
    for (SlotId id : AllSlots) {
        state_.Box(id).SetValue(Value{defaults_[static_cast<std::size_t>(id)]});
    }
    start_ = state_.SaveInputs();
}

std::optional<std::size_t> RowPass::Run(const SolveRequest& request) {
    state_.RestoreInputs(start_);
    for (SlotId id : AllSlots) {
        const auto i = static_cast<std::size_t>(id);
        const double value = request.values[i];
        // The same double shows the same text: the default's is in the box already.
        const bool isDefault =
            std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(defaults_[i]);
        // Comparing bits keeps -0.0 distinct from 0.0, which == would not. A default whose saved
        // text is empty is not skipped, so it still gets the read-back check below.
        if (isDefault && !start_.texts[i].empty()) continue;
        state_.Box(id).SetValue(Value{value});
        // Leaving here keeps outcome_, sizing_ and ftMin_ from the previous row, while the boxes
        // already hold part of this one.
        if (!BoxTextReadsBack(state_.Box(id).Text(), format_)) return i;
    }
    state_.SetMarks(request.known);
    state_.SetArrangement(request.flow);
    state_.SetShellPasses(request.shells);
    outcome_ = state_.Recalculate();
    ftMin_ = request.ftMin;
    sizing_ = SizeAfterPass(request.sizing, outcome_, state_);
    return std::nullopt;
}

void RowPass::AppendResults(std::string& out, char separator, bool sized, char decimal,
                            bool details) {
    PassView view;
    for (SlotId id : AllSlots)
        view.boxes[static_cast<std::size_t>(id)] = state_.Box(id).Text();
    view.flow = state_.Arrangement();
    view.caption = state_.CrossFlowCaptionText();
    const std::optional<Differences>& shown = state_.Shown();
    view.shown = shown ? &*shown : nullptr;
    view.outcome = state_.Status().value_or(PassOutcome::poBadData);
    view.sizing = sized ? &sizing_ : nullptr;
    // Declared outside the if because view.details points to it until the last field is written.
    Details computed;
    if (details) {
        computed = DetailsOf(state_, outcome_, ftMin_);
        view.details = &computed;
    }
    // presentFor_ starts empty, so the first call builds the list; later calls rebuild it only
    // when sized or details changes.
    if (presentFor_ != std::pair(sized, details)) {
        present_.clear();
        for (const ResultField& field : ResultFields()) {
            if (FieldIsPresent(field, sized, true, details)) present_.push_back(&field);
        }
        presentFor_ = std::pair(sized, details);
    }
    for (const ResultField* f : present_) {
        const ResultField& field = *f;
        out += separator;
        if (field.numeric) {
            // Marks where this number begins, so a separator or earlier field already in out is
            // not converted.
            const std::size_t start = out.size();
            field.appendText(out, view);
            UseDecimalMark(out, start, decimal);
            continue;
        }
        text_.clear();
        // On false only the separator stays, which keeps later columns aligned.
        if (field.appendText(text_, view)) AppendCsvField(out, text_, separator);
    }
}

}  // namespace kestrine::cli
