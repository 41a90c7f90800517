#pragma once

#include <cmath>

#include "numerics/exception.h"

// Arithmetic that raises EMathError where IEEE arithmetic would quietly produce an
// infinity or a NaN. The numerics check their divisions, logarithms and results through these.
namespace kestrine::checked {

// Raises when x is an infinity or a NaN (an overflow or an invalid operation upstream).
inline double Finite(double x) {
    if (!std::isfinite(x)) throw EMathError("Floating point overflow");
    return x;
}

inline double Div(double num, double den) {
    if (den == 0.0) {
        throw EMathError(num == 0.0 ? "Invalid floating point operation"
                                    : "Floating point division by zero");
    }
    return Finite(num / den);
}

// log(1 + x), accurate for small x.
inline double Log1p(double x) {
    if (!(x > -1.0)) throw EMathError("Invalid floating point operation");
    return std::log1p(x);
}

}  // namespace kestrine::checked
