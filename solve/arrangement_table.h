#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "numerics/arrangements.h"

// The flow arrangements, described once: their names, models and texts. The tool's help, its
// parsing, the module's ufuncs and docstrings, the man pages and the bash completion all walk
// this table, so an arrangement is one row here plus its model in numerics/.
namespace kestrine {

// The window offers the first three; the tool and the module all of them. faCrossFlow is the
// window's "Cross-flow": the 1-2N shell-and-tube factor. The others are single-pass
// cross-flow, their factor that of the effectiveness-NTU model of the same name.
enum class FlowArrangement {
    faCounterFlow,
    faParallelFlow,
    faCrossFlow,
    faCrossUnmixed,
    faCrossHotMixed,
    faCrossColdMixed,
    faCrossMixed
};

struct ArrangementRow {
    FlowArrangement flow;
    std::string_view name;  // in the tool, the CSV cells and the module, matched in any case
    FlowModel model;        // its effectiveness-NTU model
    bool hasFactor;         // the LMTD is the counter-flow one times a correction factor
    bool hasShells;         // the factor takes a number of shell passes
    std::string_view windowCaption;  // the window's choice that stands for it
    std::string_view description;    // a phrase for help texts, after the name
};

inline constexpr std::array<ArrangementRow, 7> kArrangementTable = {{
    {FlowArrangement::faCounterFlow, "counter", FlowModel::fmCounter, false, false, "Counter-flow",
     "counter-flow"},
    {FlowArrangement::faParallelFlow, "parallel", FlowModel::fmParallel, false, false,
     "Parallel-flow", "parallel-flow"},
    {FlowArrangement::faCrossFlow, "cross", FlowModel::fmCross, true, true, "Cross-flow",
     "1-2N shell and tube, N shell passes (the window's Cross-flow)"},
    {FlowArrangement::faCrossUnmixed, "cross-unmixed", FlowModel::fmCrossUnmixed, true, false,
     "Cross-flow", "single-pass cross-flow, neither stream mixed"},
    {FlowArrangement::faCrossHotMixed, "cross-hot-mixed", FlowModel::fmCrossHotMixed, true, false,
     "Cross-flow", "single-pass cross-flow, the hot stream mixed"},
    {FlowArrangement::faCrossColdMixed, "cross-cold-mixed", FlowModel::fmCrossColdMixed, true,
     false, "Cross-flow", "single-pass cross-flow, the cold stream mixed"},
    {FlowArrangement::faCrossMixed, "cross-mixed", FlowModel::fmCrossMixed, true, false,
     "Cross-flow", "single-pass cross-flow, both streams mixed"},
}};

// Row i describes enumerator i, so a row is found by its enumerator's value.
constexpr bool TableInEnumOrder() {
    for (std::size_t i = 0; i < kArrangementTable.size(); ++i) {
        if (static_cast<std::size_t>(kArrangementTable[i].flow) != i) return false;
    }
    return true;
}
static_assert(TableInEnumOrder());

constexpr std::array<FlowArrangement, kArrangementTable.size()> ArrangementsOfTable() {
    std::array<FlowArrangement, kArrangementTable.size()> all{};
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = kArrangementTable[i].flow;
    return all;
}
inline constexpr std::array<FlowArrangement, kArrangementTable.size()> AllArrangements =
    ArrangementsOfTable();

constexpr const ArrangementRow& RowOf(FlowArrangement flow) {
    return kArrangementTable[static_cast<std::size_t>(flow)];
}

// The arrangement's effectiveness-NTU model.
constexpr FlowModel ModelOf(FlowArrangement flow) {
    return RowOf(flow).model;
}

// Whether the LMTD is the counter-flow one times a correction factor (cross and the
// single-pass cross-flow arrangements).
constexpr bool HasFactor(FlowArrangement flow) {
    return RowOf(flow).hasFactor;
}

constexpr bool HasShells(FlowArrangement flow) {
    return RowOf(flow).hasShells;
}

// "counter", "parallel", "cross", "cross-unmixed", ...: the arrangement's name.
constexpr std::string_view FlowName(FlowArrangement flow) {
    return RowOf(flow).name;
}

// "counter, parallel, cross, ... or cross-mixed": every name, each in quote marks when quote
// is given, for messages and help texts.
std::string FlowNameList(std::string_view quote = "");
// The arrangement of a name, in any case; std::nullopt for another name.
std::optional<FlowArrangement> ParseFlow(std::string_view name);

// The arrangements for a help text: a line "name  description" each, the names indented by
// indent blanks, the descriptions in a column after the longest name and wrapped at width.
std::string FlowHelpList(std::size_t indent, std::size_t width = 78);

}  // namespace kestrine
