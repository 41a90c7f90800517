#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

namespace kestrine {

// Relative error within bound, with an exact zero demanded where the reference is zero.
inline ::testing::AssertionResult RelClose(double actual, long double expected, double bound) {
    if (expected == 0.0L) {
        if (actual == 0.0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got " << actual << ", expected exactly 0";
    }
    const long double err = std::fabs((actual - expected) / expected);
    if (err <= bound) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::setprecision(17) << "got " << actual
                                         << ", expected " << static_cast<double>(expected)
                                         << " (relative error " << static_cast<double>(err) << ")";
}

}  // namespace kestrine
