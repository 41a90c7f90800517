#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "solve/lmtd_state.h"

// How the window presents a pass, with no widgets: the status line's colours and what the
// difference labels measure.
namespace kestrine {

struct Rgb {
    std::uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

Rgb StatusColour(PassOutcome outcome);

// What the window's difference label i (dta, dtb, dth, dtc, itd) measures.
std::string_view DifferenceMeaning(std::size_t i);

}  // namespace kestrine
