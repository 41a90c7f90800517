#pragma once

#include <array>
#include <optional>
#include <string>

#include "entry/box_value.h"
#include "numerics/root_finder.h"
#include "solve/lmtd_state.h"

// The calculation state without a window: text slots that behave like the window's boxes,
// plain check marks and a plain arrangement whose change runs a nested pass, as the window's
// radio buttons do.
namespace kestrine {

class TextSlot : public ValueSlot {
  public:
    explicit TextSlot(BoxFormat format = {}) : format_(std::move(format)) {}

    // A text is read once: passes over boxes that keep their texts parse none of them again.
    Value GetValue() const override {
        if (!read_) read_ = ReadBoxValue(text_, format_);
        return *read_;
    }
    void SetValue(const Value& v) override {
        text_ = WriteBoxValue(v, format_, text_);
        read_.reset();
    }

    const std::string& Text() const { return text_; }
    void SetText(std::string text) {
        text_ = std::move(text);
        read_.reset();
    }

  private:
    BoxFormat format_;
    std::string text_ = "0.0";
    mutable std::optional<Value> read_;  // the value text_ reads as, once read
};

class PlainLmtdState : public LmtdState {
  public:
    // The window's start-up state: 35, 12, 5 and 11 shown in the box format, the LMTD box
    // "0.0", the four temperatures marked known, counter-flow.
    explicit PlainLmtdState(const BoxFormat& format = {});

    ValueSlot& Slot(SlotId id) override { return slots_[Index(id)]; }
    bool IsMarkedKnown(SlotId id) const override { return (marks_ & KnownBit(id)) != 0; }
    FlowArrangement Arrangement() const override { return arrangement_; }
    void ChooseArrangement(FlowArrangement fa) override;
    int ShellPasses() const override { return shells_; }
    void SetCrossFlowCaption(const std::string& caption) override { caption_ = caption; }
    void ShowDifferences(const Differences& d) override;
    void ShowStatus(PassOutcome outcome) override { status_ = outcome; }

    // One pass, as the window runs it on every change.
    PassOutcome Recalculate();

    // The inputs of a pass: box texts, marks, arrangement, shell passes (and the caption a
    // pass may keep).
    struct Inputs {
        std::array<std::string, 5> texts;
        KnownMask marks;
        FlowArrangement arrangement;
        int shells;
        std::string caption;
    };
    Inputs SaveInputs() const;
    // Puts saved inputs back and forgets what earlier passes showed, so that the next pass runs
    // as on a new state given the same values, without their texts being formatted again: for
    // many independent passes on one state.
    void RestoreInputs(const Inputs& inputs);

    TextSlot& Box(SlotId id) { return slots_[Index(id)]; }
    const TextSlot& Box(SlotId id) const { return slots_[Index(id)]; }
    void SetMarks(KnownMask marks) { marks_ = marks; }
    void SetShellPasses(int shells) { shells_ = shells; }
    // Sets the arrangement without announcing it (the state before any pass).
    void SetArrangement(FlowArrangement fa) { arrangement_ = fa; }

    const std::string& CrossFlowCaptionText() const { return caption_; }
    // The differences of the last display, none before the first.
    const std::optional<Differences>& Shown() const { return shown_; }
    std::optional<PassOutcome> Status() const { return status_; }
    int DisplayCount() const { return displayCount_; }
    int NestedPassCount() const { return nestedPasses_; }
    const TRoot& RootFinder() const { return root_; }

  private:
    static std::size_t Index(SlotId id) { return static_cast<std::size_t>(id); }

    std::array<TextSlot, 5> slots_;
    KnownMask marks_ = AllTemperaturesKnown;
    FlowArrangement arrangement_ = FlowArrangement::faCounterFlow;
    int shells_ = 1;
    std::string caption_ = CrossFlowCaption;
    std::optional<Differences> shown_;
    std::optional<PassOutcome> status_;
    int displayCount_ = 0;
    int nestedPasses_ = 0;
    TRoot root_;
};

}  // namespace kestrine
