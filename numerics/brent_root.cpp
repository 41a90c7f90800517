#include "numerics/brent_root.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace kestrine {

namespace {

// Between adjacent numbers b and c, or bisected down to them: the one where abs(f) is smaller.
std::optional<double> Closest(const std::function<double(double)>& f, double b, double fb, double c,
                              double fc, int calls, int maxCalls) {
    for (;;) {
        const double m = b + 0.5 * (c - b);
        if (m == b || m == c) break;
        if (calls >= maxCalls) return std::nullopt;
        const double fm = f(m);
        ++calls;
        if (fm == 0.0) return m;
        if ((fm < 0.0) == (fb < 0.0)) {
            b = m;
            fb = fm;
        } else {
            c = m;
            fc = fm;
        }
    }
    return std::fabs(fb) <= std::fabs(fc) ? b : c;
}

// closest: a bracket closed to a few numbers is bisected to adjacent ones instead of giving
// nothing.
std::optional<double> Brent(const std::function<double(double)>& f, double a, double b,
                            double tolerance, int maxCalls, bool closest) {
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
        if (std::fabs(halfWidth) <= minStep) {
            if (closest) return Closest(f, b, fb, c, fc, calls, maxCalls);
            return std::nullopt;  // no number is close enough
        }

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

}  // namespace

std::optional<double> BrentRoot(const std::function<double(double)>& f, double a, double b,
                                double tolerance, int maxCalls) {
    return Brent(f, a, b, tolerance, maxCalls, false);
}

std::optional<double> BrentRootClosest(const std::function<double(double)>& f, double a, double b,
                                       double tolerance, int maxCalls) {
    return Brent(f, a, b, tolerance, maxCalls, true);
}

}  // namespace kestrine
