#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "app/plain_state.h"
#include "entry/box_value.h"

// The batch's pass for one row after another on one state: the default values are written
// into the boxes once and every row starts from those texts, so a row formats only the values
// it gives; the results are appended to an output buffer as text, with no field strings.
namespace kestrine::cli {

class RowPass {
  public:
    RowPass(const std::array<double, 5>& defaults, const BoxFormat& format);

    // One pass from the defaults with these values, marks and arrangement, as a new state
    // would run it. Returns the first value the format cannot show (the pass is not run), or
    // std::nullopt.
    std::optional<std::size_t> Run(const std::array<double, 5>& values, KnownMask known,
                                   FlowArrangement flow);

    // The results of the last pass: the five boxes, the arrangement, the cross-flow caption,
    // the five differences (empty when none were shown) and the status, each after the
    // separator.
    void AppendResults(std::string& out, char separator) const;

  private:
    std::array<double, 5> defaults_;
    PlainLmtdState state_;
    PlainLmtdState::Inputs start_;
};

}  // namespace kestrine::cli
