#pragma once

#include <functional>
#include <optional>

namespace kestrine {

// Brent's method: a zero of f between a and b, where f(a) and f(b) have opposite signs (or
// one of them is 0). Inverse quadratic interpolation and secant steps, safeguarded by
// bisection, so the bracket always shrinks. Stops when abs(f) <= tolerance; gives nothing
// when the bracket closes to adjacent numbers first, when the ends do not bracket a sign
// change, or after maxCalls calls of f. Errors raised by f pass through.
std::optional<double> BrentRoot(const std::function<double(double)>& f, double a, double b,
                                double tolerance, int maxCalls = 200);

// The same without giving up where no number meets the tolerance: then the sign change of f
// is pinned down to two adjacent numbers, and of those comes the one where abs(f) is smaller.
// Gives nothing only when the ends do not bracket a sign change or after maxCalls calls of f.
std::optional<double> BrentRootClosest(const std::function<double(double)>& f, double a, double b,
                                       double tolerance = 0.0, int maxCalls = 200);

}  // namespace kestrine
