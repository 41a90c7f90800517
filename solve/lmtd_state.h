#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "entry/value.h"
#include "numerics/arrangements.h"
#include "numerics/lmtd.h"
#include "solve/arrangement_table.h"

// The calculation state the solve pass works on: five value slots, the known-value marks,
// the flow arrangement and the places the pass writes its results to. The window implements
// it with its controls, the command-line tool and the tests with plain objects.
namespace kestrine {

// The five values, numbered as their bits in KnownMask.
enum class SlotId : int { H1 = 0, H2 = 1, C1 = 2, C2 = 3, DT = 4 };
inline constexpr std::array<SlotId, 5> AllSlots = {SlotId::H1, SlotId::H2, SlotId::C1, SlotId::C2,
                                                   SlotId::DT};

// The slots' names in the tool, the CSV columns and the module, in slot order.
inline constexpr std::array<std::string_view, 5> SlotNames = {"h1", "h2", "c1", "c2", "lmtd"};

// The window's start-up temperatures Hot 1, Hot 2, Cold 1 and Cold 2.
inline constexpr std::array<std::int32_t, 4> StartupTemperatures = {35, 12, 5, 11};

// Bit n set: slot n is marked known.
using KnownMask = std::uint32_t;
inline constexpr KnownMask KnownBit(SlotId id) {
    return KnownMask{1} << static_cast<int>(id);
}
inline constexpr KnownMask AllTemperaturesKnown = 15;

// What is wrong with asking for shells shell passes in arrangement flow, or "": the shell
// passes belong to the cross-flow correction factor, so another number than 1 needs cross-flow.
// A host refuses the arrangement asked for, before a solve may switch to counter-flow.
std::string ShellsProblem(FlowArrangement flow, int shells);

// The cross-flow choice's caption when it shows no correction factor.
inline constexpr const char* CrossFlowCaption = "Cross-flow";

enum class PassOutcome { poSolved, poImpossible, poBadData, poNoTarget };

std::string_view StatusText(PassOutcome outcome);

// The five characteristic temperature differences of a pass.
struct Differences {
    double dta = 0.0;  // hot-inlet end
    double dtb = 0.0;  // the other end
    double dth = 0.0;  // hot stream drop
    double dtc = 0.0;  // cold stream rise
    double itd = 0.0;  // inlet temperature difference

    std::array<double, 5> InOrder() const { return {dta, dtb, dth, dtc, itd}; }
};

// A value box: reading gives the number its text denotes (or the text), writing shows a value
// in the box's format.
class ValueSlot {
  public:
    virtual ~ValueSlot() = default;
    virtual Value GetValue() const = 0;
    virtual void SetValue(const Value& v) = 0;
};

class LmtdState {
  public:
    virtual ~LmtdState() = default;

    virtual ValueSlot& Slot(SlotId id) = 0;
    // Whether the check box of slot id is ticked now.
    virtual bool IsMarkedKnown(SlotId id) const = 0;

    virtual FlowArrangement Arrangement() const = 0;
    // Chooses an arrangement as the user's click would; when the choice changes the host runs
    // a complete pass of its own from the notification before returning.
    virtual void ChooseArrangement(FlowArrangement fa) = 0;

    // Shell passes of the cross-flow exchanger; the window always has one.
    virtual int ShellPasses() const { return 1; }

    virtual void SetCrossFlowCaption(const std::string& caption) = 0;
    // Shows the differences in the labels and redraws the diagram.
    virtual void ShowDifferences(const Differences& d) = 0;
    virtual void ShowStatus(PassOutcome outcome) = 0;
};

}  // namespace kestrine
