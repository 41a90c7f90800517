#pragma once

#include <array>
#include <optional>
#include <string>

#include "numerics/root_finder.h"
#include "solve/lmtd_state.h"

// The calculation state with number slots: what the pass writes is read back unrounded,
// whatever its size (a box's text would round it to its format). The module's state.
namespace kestrine {

class NumberState : public LmtdState {
  public:
    NumberState(const std::array<double, 5>& values, KnownMask known, FlowArrangement flow,
                int shells);
    NumberState(const NumberState&) = delete;
    NumberState& operator=(const NumberState&) = delete;

    ValueSlot& Slot(SlotId id) override { return slots_[static_cast<std::size_t>(id)]; }
    bool IsMarkedKnown(SlotId id) const override { return (known_ & KnownBit(id)) != 0; }
    FlowArrangement Arrangement() const override { return flow_; }
    // A change of arrangement runs a nested pass, as the window's radio buttons do.
    void ChooseArrangement(FlowArrangement fa) override;
    int ShellPasses() const override { return shells_; }
    void SetCrossFlowCaption(const std::string& caption) override { caption_ = caption; }
    void ShowDifferences(const Differences& d) override { shown_ = d; }
    void ShowStatus(PassOutcome) override {}

    PassOutcome Run();

    double Number(SlotId id) const { return slots_[static_cast<std::size_t>(id)].value; }
    const std::string& Caption() const { return caption_; }
    const std::optional<Differences>& Shown() const { return shown_; }

  private:
    struct NumberSlot : ValueSlot {
        Value GetValue() const override { return value; }
        void SetValue(const Value& v) override { value = ValueToDouble(v); }
        double value = 0.0;
    };

    std::array<NumberSlot, 5> slots_;
    KnownMask known_;
    FlowArrangement flow_;
    int shells_;
    std::string caption_ = CrossFlowCaption;
    std::optional<Differences> shown_;
    TRoot root_;
};

}  // namespace kestrine
