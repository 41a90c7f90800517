#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entry/box_value.h"
#include "solve/case.h"

// batch's cases one row after another on one state (solve/'s CaseRows), their results appended
// to an output buffer as CSV fields, with no field strings.
namespace kestrine::cli {

class RowResults {
  public:
    RowResults(const std::array<double, 5>& defaults, const BoxFormat& format,
               const UnitsChoice& units = {})
        : rows_(defaults, format, units) {}

    // One pass from the defaults for the request. Returns the first value whose box cannot
    // hold it (the pass is not run), or std::nullopt.
    std::optional<std::size_t> Run(const CaseRequest& request) { return rows_.Run(request); }

    // The result fields of the last pass that batch writes, each after the separator; empty
    // where a field has no value. Numbers are written with the decimal mark given; the details
    // only when asked for.
    void AppendResults(std::string& out, char separator, bool sized, char decimal,
                       bool details = false);

  private:
    CaseRows rows_;
    // The fields AppendResults writes, for the choices they were picked for: a row then asks
    // no field whether it is present.
    std::vector<const ResultField*> present_;
    std::optional<std::pair<bool, bool>> presentFor_;  // sized, details
    std::string text_;  // one field's text, kept to spare an allocation per field
};

}  // namespace kestrine::cli
