#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "solve/arrangement_table.h"
#include "solve/case.h"
#include "solve/sizing.h"
#include "solve/units_choice.h"

// The window's "Exchanger" panel without widgets: what the cross-flow choice stands for, the
// floor for Ft, the sizing and fouling inputs as typed, and the figures and the reason it shows
// for a pass's result.
namespace kestrine {

// What the window's "Cross-flow" choice stands for.
struct CrossFlowKind {
    FlowArrangement flow;
    std::string_view caption;    // in the panel's list
    std::string_view shortName;  // in the cross-flow choice's caption; "" for shell and tube
};

inline constexpr std::array<CrossFlowKind, 5> kCrossFlowKinds = {{
    {FlowArrangement::faCrossFlow, "Shell and tube", ""},
    {FlowArrangement::faCrossUnmixed, "1 pass, both unmixed", "unmixed"},
    {FlowArrangement::faCrossHotMixed, "1 pass, hot mixed", "hot mixed"},
    {FlowArrangement::faCrossColdMixed, "1 pass, cold mixed", "cold mixed"},
    {FlowArrangement::faCrossMixed, "1 pass, both mixed", "both mixed"},
}};

// The index in kCrossFlowKinds of a cross-flow arrangement; none for counter- and parallel-flow.
std::optional<std::size_t> KindIndex(FlowArrangement flow);

// The cross-flow choice's caption for a single-pass kind, naming its factor:
// "Cross-flow unmixed  F = 0.869". The shell-and-tube caption is the pass's own.
std::string SinglePassCaption(FlowArrangement flow, const Details& d);

// Which sizing quantity the user gives.
enum class SizingGiven { Duty, Ua };

// The panel's inputs as the user typed them; an empty text gives nothing.
struct PanelEntries {
    std::size_t kind = 0;  // into kCrossFlowKinds
    int shells = 1;
    std::string ftMin = "0.75";
    SizingGiven given = SizingGiven::Duty;
    std::string amount;  // the duty or the UA
    std::string u;
    std::string rfHot;
    std::string rfCold;
    std::string actualArea;

    bool operator==(const PanelEntries&) const = default;
};

// The quantity of each sizing and fouling entry, for its unit.
inline constexpr Quantity kAmountQuantity[] = {Quantity::Duty, Quantity::Conductance};
inline constexpr Quantity kUQuantity = Quantity::HeatTransferCoefficient;
inline constexpr Quantity kRfQuantity = Quantity::ThermalResistance;
inline constexpr Quantity kActualAreaQuantity = Quantity::Area;

// The entries typed in units from, retyped in units to, so that each still denotes the same
// value; an entry that is no number is left as typed. Without units the numbers are the base
// units'.
PanelEntries InUnits(PanelEntries entries, const UnitsChoice& from, const UnitsChoice& to);

// The floor, sizing and fouling of a case, in base units, as entries typed in the units given,
// every digit kept; the kind and the shells stay as in `entries`.
PanelEntries WithCaseEntries(PanelEntries entries, double ftMin, const SizingInput& sizing,
                             const std::optional<FoulingInput>& fouling,
                             const UnitsChoice& units = {});
// Whether a case holds anything of the panel's beyond the arrangement: a floor other than the
// default, sizing or fouling.
bool HoldsPanelEntries(double ftMin, const SizingInput& sizing,
                       const std::optional<FoulingInput>& fouling);

// The entries read as numbers, in base units. An entry that cannot be used is left out, as if
// empty, and problem says why (the first such entry).
struct PanelInputs {
    FlowArrangement crossFlow = FlowArrangement::faCrossFlow;
    int shells = 1;
    double ftMin = kDefaultFtMin;
    SizingInput sizing;
    FoulingInput fouling;
    std::string problem;
    UnitsChoice units;  // the entries' units, in which the copied table writes them
};

// The entries are typed in units; none for plain numbers.
PanelInputs ReadEntries(const PanelEntries& entries, const UnitsChoice& units = {});

// One named figure of the panel: its name, its text
// in the panel (six significant digits) and in the copied table (every digit); "" for none.
struct PanelFigure {
    std::string name;   // the same for every arrangement: the copied table's heading
    std::string label;  // the name beside the figure in the panel
    std::string shown;
    std::string copied;
    std::string unit;  // the label of its unit; "" without units and for a ratio or a count
};

struct PanelView {
    std::vector<PanelFigure> figures;
    // What the user should know beyond the status: the reason of the pass, a stream cross the
    // reason does not name, why a sizing or fouling figure is empty, an entry that cannot be
    // used. Empty for a clean "Solved...".
    std::string reason;
    UnitsChoice units;  // the figures' units, the result's
};

// The panel's figures and reason for a result run with the inputs, in the result's units.
PanelView ViewOf(const CaseResult& result, const PanelInputs& inputs);

// The columns "Copy results" adds after the window's own, a heading and a cell each: every
// figure in full precision, the shells and the floor computed with, the fouling entries, the
// known marks (1 or 0) and the reason. A heading names its unit: "Duty [Btu/hr]".
std::vector<std::pair<std::string, std::string>> CopiedColumns(const PanelView& view,
                                                               const PanelInputs& inputs,
                                                               KnownMask marks);

}  // namespace kestrine
