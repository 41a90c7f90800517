#include "cli/row_pass.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/commands.h"
#include "cli/csv.h"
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
        if (isDefault && !start_.texts[i].empty()) continue;
        state_.Box(id).SetValue(Value{value});
        if (!BoxTextReadsBack(state_.Box(id).Text(), format_)) return i;
    }
    state_.SetMarks(request.known);
    state_.SetArrangement(request.flow);
    state_.SetShellPasses(request.shells);
    const PassOutcome outcome = state_.Recalculate();
    // Only a solved pass has an LMTD to size with.
    const double lmtd =
        outcome == PassOutcome::poSolved ? ReadNumber(state_.Slot(SlotId::DT)) : 0.0;
    sizing_ = SizeExchanger(request.sizing, outcome, lmtd);
    return std::nullopt;
}

namespace {

// Appends a number's text as a field, with the decimal mark given in place of the point.
void AppendNumber(std::string& out, std::string_view text, char separator, char decimal) {
    if (decimal == '.') {
        AppendCsvField(out, text, separator);
        return;
    }
    std::string converted(text);
    std::replace(converted.begin(), converted.end(), '.', decimal);
    AppendCsvField(out, converted, separator);
}

}  // namespace

void RowPass::AppendResults(std::string& out, char separator, bool sized, char decimal) const {
    for (SlotId id : AllSlots) {
        out += separator;
        AppendNumber(out, state_.Box(id).Text(), separator, decimal);
    }
    out += separator;
    out += FlowName(state_.Arrangement());
    out += separator;
    AppendCsvField(out, state_.CrossFlowCaptionText(), separator);
    // The differences as the labels show them; empty when the pass showed none.
    const std::optional<Differences>& d = state_.Shown();
    const std::array<double, 5> differences =
        d ? std::array{d->dta, d->dtb, d->dth, d->dtc, d->itd} : std::array<double, 5>{};
    for (const double x : differences) {
        out += separator;
        if (!d) continue;
        const std::size_t start = out.size();
        AppendFixed(out, x, 1);
        if (decimal != '.')
            std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '.', decimal);
    }
    if (sized) {
        for (const auto& x : {sizing_.duty, sizing_.ua, sizing_.u, sizing_.area}) {
            out += separator;
            if (x) AppendNumber(out, ValueToText(Value{*x}), separator, decimal);
        }
    }
    out += separator;  // no message
    out += separator;
    AppendCsvField(out, SizingStatusText(state_.Status().value_or(PassOutcome::poBadData), sizing_),
                   separator);
}

}  // namespace kestrine::cli
