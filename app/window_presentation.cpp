/*
 * Two stateless lookups: a pass's outcome gives its colour, and a difference label's index gives
 * the sentence that explains it.
 */
#include "app/window_presentation.h"

#include <array>

namespace kestrine {

Rgb StatusColour(PassOutcome outcome) {
    switch (outcome) {
        case PassOutcome::poSolved:
            return {60, 179, 113};
        case PassOutcome::poImpossible:
            return {255, 99, 71};
        case PassOutcome::poBadData:
            return {205, 38, 38};
        case PassOutcome::poNoTarget:
            return {188, 143, 143};
    }
    // Reached only by a value outside the four cases, which shows as black.
    return {0, 0, 0};
}

std::string_view DifferenceMeaning(std::size_t i) {
    constexpr std::array<std::string_view, 5> kMeanings = {
        "dta: the difference at the hot inlet end, Hot 1 - Cold 2 (parallel-flow: Hot 1 - "
        "Cold 1)",
        "dtb: the difference at the hot outlet end, Hot 2 - Cold 1 (parallel-flow: Hot 2 - "
        "Cold 2)",
        "dth: the hot stream's drop, Hot 1 - Hot 2",
        "dtc: the cold stream's rise, Cold 2 - Cold 1",
        "itd: the inlet temperature difference, Hot 1 - Cold 1",
    };
    // An index of 5 or more gives an empty view; the others point at literals, which outlive the
    // local array.
    return i < kMeanings.size() ? kMeanings[i] : std::string_view();
}

}  // namespace kestrine
