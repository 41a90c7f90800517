/*
 * Runs the solve pass over text boxes held in memory. Recalculate hands this object to the pass,
 * which reads and writes it through the LmtdState interface, and a change of arrangement starts a
 * further pass on the same object with the same root finder.
 */
#include "solve/plain_state.h"

#include "solve/solve_pass.h"

namespace kestrine {

PlainLmtdState::PlainLmtdState(const BoxFormat& format)
    : PlainLmtdState(std::array<BoxFormat, 5>{format, format, format, format, format}) {}

PlainLmtdState::PlainLmtdState(const std::array<BoxFormat, 5>& formats)
    : slots_{TextSlot(formats[0]), TextSlot(formats[1]), TextSlot(formats[2]), TextSlot(formats[3]),
             TextSlot(formats[4])} {
    slots_[Index(SlotId::H1)].SetValue(std::int32_t{35});
    slots_[Index(SlotId::H2)].SetValue(std::int32_t{12});
    slots_[Index(SlotId::C1)].SetValue(std::int32_t{5});
    slots_[Index(SlotId::C2)].SetValue(std::int32_t{11});
}

void PlainLmtdState::ChooseArrangement(FlowArrangement fa) {
    if (fa == arrangement_) return;
    // Set before the nested pass, which reads it back through Arrangement(). Choosing the current
    // arrangement again has returned above, so it starts no pass.
    arrangement_ = fa;
    ++nestedPasses_;
    kestrine::Recalculate(*this, root_);
}

void PlainLmtdState::ShowDifferences(const Differences& d) {
    shown_ = d;
    ++displayCount_;
}

PlainLmtdState::Inputs PlainLmtdState::SaveInputs() const {
    Inputs inputs{{}, marks_, arrangement_, shells_, caption_};
    for (std::size_t i = 0; i < slots_.size(); ++i)
        inputs.texts[i] = slots_[i].Text();
    return inputs;
}

void PlainLmtdState::RestoreInputs(const Inputs& inputs) {
    // SetText rather than SetValue: the saved text returns character for character, and the slot
    // drops its cached reading with it.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        slots_[i].SetText(inputs.texts[i]);
    marks_ = inputs.marks;
    arrangement_ = inputs.arrangement;
    shells_ = inputs.shells;
    caption_ = inputs.caption;
    shown_.reset();
    status_.reset();
    displayCount_ = 0;
    nestedPasses_ = 0;
}

PassOutcome PlainLmtdState::Recalculate() {
    return kestrine::Recalculate(*this, root_);
}

}  // namespace kestrine
