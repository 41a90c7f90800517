#include "numerics/brent_root.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace kestrine {

std::optional<double> BrentRoot(const std::function<double(double)>& f, double a, double b,
                                double tolerance, int maxCalls) {
    double fa = f(a);
    if (std::fabs(fa) <= tolerance) return a;
    double fb = f(b);
    int calls = 2;
    if (std::fabs(fb) <= tolerance) return b;
    if ((fa < 0.0) == (fb < 0.0)) return std::nullopt;

    // b is the best estimate, c the other end of the bracket, a the previous estimate.
    double c = b;
    double fc = fb;
    double step = b - a;
    double lastStep = step;
    while (calls < maxCalls) {
        if ((fb < 0.0) == (fc < 0.0)) {
            c = a;
            fc = fa;
            step = lastStep = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        // Halved separately: c - b may exceed the largest double.
        const double halfWidth = 0.5 * c - 0.5 * b;
        const double minStep = 2.0 * DBL_EPSILON * std::fabs(b) + DBL_MIN;
        if (std::fabs(halfWidth) <= minStep) return std::nullopt;  // no number is close enough

        double next = halfWidth;  // bisection, unless interpolation promises better
        if (std::fabs(lastStep) >= minStep && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p = 0.0;
            double q = 0.0;
            if (a == c) {  // secant
                p = 2.0 * halfWidth * s;
                q = 1.0 - s;
            } else {  // inverse quadratic interpolation
                const double qa = fa / fc;
                const double r = fb / fc;
                p = s * (2.0 * halfWidth * qa * (qa - r) - (b - a) * (r - 1.0));
                q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) {
                q = -q;
            } else {
                p = -p;
            }
            // Accept the step only inside the bracket and shrinking fast enough; NaN from an
            // overflowed p or q fails the test and bisects.
            const double bound =
                std::min(3.0 * halfWidth * q - std::fabs(minStep * q), std::fabs(lastStep * q));
            if (2.0 * p < bound) {
                lastStep = step;
                next = p / q;
            } else {
                lastStep = halfWidth;
            }
        } else {
            lastStep = halfWidth;
        }
        step = next;
        a = b;
        fa = fb;
        b += std::fabs(step) > minStep ? step : std::copysign(minStep, halfWidth);
        fb = f(b);
        ++calls;
        if (std::fabs(fb) <= tolerance) return b;
    }
    return std::nullopt;
}

}  // namespace kestrine
