/*
 * Searches an ascending fraction table outward from a guessed position and then by bisection, and
 * uses that search to set the positions of 0.5 and 1.0.
 */
#include "data/startup_tables.h"

#include <cmath>

namespace kestrine {

std::int32_t HuntFraction(std::int32_t guess, double x) {
    const auto& V = FractionValues;
    constexpr std::int32_t last = static_cast<std::int32_t>(FractionValues.size()) - 1;
    std::int32_t lo = 0;
    std::int32_t hi = last;
    if (guess >= 0 && guess <= last) {
        // NaN must leave here, since every comparison below would be false for it.
        if (std::isnan(x) || x == V[guess]) return guess;
        std::int32_t inc = 1;
        if (x > V[guess]) {
            if (guess == last) return last;
            lo = guess;
            hi = guess + 1;
            while (x > V[hi]) {
                lo = hi;
                inc *= 2;
                hi = lo + inc;
                // Steps double, so from guess 0 the brackets are 0-1, 1-3 and 3-7. Clamping keeps
                // V[hi] inside the table.
                if (hi > last) {
                    hi = last;
                    break;
                }
            }
        } else {
            if (guess == 0) return 0;
            hi = guess;
            lo = guess - 1;
            while (x < V[lo]) {
                hi = lo;
                inc *= 2;
                lo = hi - inc;
                if (lo < 0) {
                    lo = 0;
                    break;
                }
            }
        }
    }
    while (hi - lo > 1) {
        // With a gap above 1, mid lies strictly between lo and hi, so each pass narrows the
        // bracket.
        const std::int32_t mid = (hi + lo) / 2;
        if (x >= V[mid]) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo < 0 ? 0 : lo > last ? last : lo;
}

FractionPositions::FractionPositions() {
    // The initial 103 and 119 already hold 1/2 and 1, so both calls return at the exact match.
    halfIndex_ = HuntFraction(halfIndex_, 0.5);
    unitIndex_ = HuntFraction(unitIndex_, 1.0);
}

EngineeringData::EngineeringData() {
    flag_ = false;
    // The coil-maker module initialises COM for the main thread on Windows; there is no COM
    // here, and nothing depends on it.
}

}  // namespace kestrine
