#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "entry/box_value.h"
#include "solve/plain_state.h"
#include "solve/sizing.h"

// The batch's pass for one row after another on one state: the default values are written
// into the boxes once and every row starts from those texts, so a row formats only the values
// it gives; the results are appended to an output buffer as text, with no field strings.
namespace kestrine::cli {

class RowPass {
  public:
    RowPass(const std::array<double, 5>& defaults, const BoxFormat& format);

    // One pass from the defaults for the request, as RunPass runs it on a new state. Returns
    // the first value whose box cannot hold it (the pass is not run), or std::nullopt.
    std::optional<std::size_t> Run(const SolveRequest& request);

    // The result fields of the last pass that batch writes, each after the separator; empty
    // where a field has no value. Numbers are written with the decimal mark given; the details
    // only when asked for, which alone reads the boxes back as numbers.
    void AppendResults(std::string& out, char separator, bool sized, char decimal,
                       bool details = false);

  private:
    std::array<double, 5> defaults_;
    BoxFormat format_;
    PlainLmtdState state_;
    PlainLmtdState::Inputs start_;
    Sizing sizing_;
    PassOutcome outcome_ = PassOutcome::poBadData;
    // The fields AppendResults writes, for the choices they were picked for: a row then asks
    // no field whether it is present.
    std::vector<const ResultField*> present_;
    std::optional<std::pair<bool, bool>> presentFor_;  // sized, details
    double ftMin_ = kDefaultFtMin;
    std::string text_;  // one field's text, kept to spare an allocation per field
};

}  // namespace kestrine::cli
