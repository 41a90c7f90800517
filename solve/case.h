#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry/box_value.h"
#include "solve/details.h"
#include "solve/lmtd_state.h"
#include "solve/plain_state.h"
#include "solve/result_fields.h"
#include "solve/sizing.h"
#include "solve/units_choice.h"

// The front door of the calculation: a case as every host asks for it, and what its pass left,
// for every host to show. The tool runs a case in boxes of its display format, the module in
// number slots, the window in its own controls; all three get the same result.
namespace kestrine {

struct CaseRequest {
    std::array<double, 5> values = {StartupTemperatures[0], StartupTemperatures[1],
                                    StartupTemperatures[2], StartupTemperatures[3], 0};
    KnownMask known = AllTemperaturesKnown;
    FlowArrangement flow = FlowArrangement::faCounterFlow;
    int shells = 1;                // shell passes of the cross-flow exchanger
    SizingInput sizing;            // duty, UA, U; nothing is sized when none is given
    double ftMin = kDefaultFtMin;  // the floor shells_min and the reason measure Ft against
};

struct CaseResult {
    // The box texts after the pass, where the host has text boxes; empty in number slots.
    std::array<std::string, 5> boxes;
    // The five values after the pass as the host reads them back; none where a box holds no
    // number.
    std::array<std::optional<double>, 5> values;
    FlowArrangement flow = FlowArrangement::faCounterFlow;  // after the pass
    int shells = 1;
    std::string caption;
    std::optional<Differences> shown;  // the differences the pass displayed, if any
    PassOutcome outcome = PassOutcome::poBadData;
    double ftMin = kDefaultFtMin;  // the floor the details measured Ft against
    bool sized = false;            // a duty, a UA or a U was given
    Sizing sizing;
    Details details;
    // The first value whose box cannot hold it: the format cannot show it, or the text shown
    // would read back as another number than it denotes; the pass is not run then.
    std::optional<std::size_t> unshown;
    UnitsChoice units;  // the boxes' units, in which the text fields are written

    // The result as the vocabulary of result fields reads it; it points into this result.
    PassView View() const;
};

// One case in boxes of the display format, as the tool runs it: each value is written into its
// box and the pass computes with it as the box shows it. With units, each box shows its
// quantity's chosen unit: the five values are given as typed into the boxes, in those units,
// and the pass computes in base units with what the boxes show; the sizing is in base units.
CaseResult RunCase(const CaseRequest& request, const BoxFormat& format,
                   const UnitsChoice& units = {});

// One case in number slots, as the module runs it: every value in full precision.
CaseResult RunCaseInNumbers(const CaseRequest& request);

// What a host's own state left after its pass: the values read back once, the details, the
// sizing. The host passes what its displays showed, which a state only receives.
struct PassShown {
    std::array<std::string, 5> boxes;  // the box texts, where the host has text boxes
    std::string caption;
    std::optional<Differences> differences;
    bool exactValues = false;  // the slots read back unrounded, as number slots do
    UnitsChoice units;         // the units the host shows, which the reasons write in
};
CaseResult ResultOf(LmtdState& state, PassOutcome outcome, PassShown shown,
                    const SizingInput& sizing = {}, double ftMin = kDefaultFtMin);

// Name and text of every result field a text output prints, in output order: the sizing ones
// when sized and the details when asked for. No text where a field has no value.
std::vector<std::pair<std::string_view, std::optional<std::string>>> FieldTexts(
    const CaseResult& r, bool details = false);

// Many cases one after another on one state in boxes (a batch of rows): the default values are
// written into the boxes once and every case starts from those texts, so a case formats only
// the values it gives.
class CaseRows {
  public:
    // The defaults are in the units' display units, as the requests' values are.
    CaseRows(const std::array<double, 5>& defaults, const BoxFormat& format,
             const UnitsChoice& units = {});

    // One pass from the defaults for the request, as RunCase runs it on a new state. Returns
    // the first value whose box cannot hold it (the pass is not run), or std::nullopt.
    std::optional<std::size_t> Run(const CaseRequest& request);

    // The last pass as the result fields read it: the sizing when sized, the details (which
    // alone read the boxes back as numbers) only when asked for. Valid until the next Run.
    PassView View(bool sized, bool details);

  private:
    std::array<double, 5> defaults_;
    BoxFormat format_;
    UnitsChoice units_;
    PlainLmtdState state_;
    PlainLmtdState::Inputs start_;
    Sizing sizing_;
    Details details_;
    PassOutcome outcome_ = PassOutcome::poBadData;
    double ftMin_ = kDefaultFtMin;
};

}  // namespace kestrine
