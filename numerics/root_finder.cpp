/*
 * Searches for a zero of a callable from one starting point. Solve gets a forward-difference slope
 * from NumDerivative, inverts it once, then steps by -s * f(x) and corrects s from the change in f
 * after a step. The public fields carry the state between the two: NumDerivative leaves f(x0) in
 * LastF, where Solve tests it and takes its first step from it. A function must be set before
 * either is called.
 */
#include "numerics/root_finder.h"

#include <cmath>
#include <utility>

#include "numerics/checked_math.h"

namespace kestrine {

TRoot::TRoot(Function func) : Func(std::move(func)) {
    SetLimits(DefaultMaxIter, DefaultTolerance);
    SetStep(DefaultStep);
}

void TRoot::SetFunction(Function func) {
    Func = std::move(func);
}

void TRoot::SetLimits(int maxIter, double tolerance) {
    MaxIter = maxIter;
    Tolerance = tolerance;
}

void TRoot::SetStep(double step) {
    Step = step;
}

double TRoot::NumDerivative(double x) {
    using namespace checked;
    if (!Func) throw Exception("No function to solve");
    double h = std::fabs(x) * DifferenceFactor;
    Step = h;
    // At x = 0 the relative step vanishes, so a fixed one stands in; at x = 100 the step is about
    // 0.0344.
    if (h == 0.0) h = FallbackStep;
    // Difference of two representable numbers, so the slope divides by the step taken.
    const double xh = Finite(x + h);
    h = xh - x;
    Step = h;
    LastF = Finite(Func(x));
    const double f1 = Finite(Func(xh));
    return Div(Finite(f1 - LastF), h);
}

double TRoot::Solve(double x0) {
    using namespace checked;
    IterCount = 0;
    double x = x0;
    const double slope = NumDerivative(x);
    if (std::fabs(LastF) <= Tolerance) {
        Status = RootStatus::rsConverged;
        return x0;
    }
    if (slope == 0.0) {
        Status = RootStatus::rsZeroSlope;
        return x0;
    }
    double s = Div(1.0, slope);  // inverse slope
    Status = RootStatus::rsRunning;
    while (Status == RootStatus::rsRunning) {
        const double fPrev = LastF;
        const double dx = Finite(-s * LastF);
        Step = dx;
        x = Finite(x + dx);
        LastF = Finite(Func(x));
        const double df = Finite(LastF - fPrev);
        // Tested before the update below, which divides by df; x and LastF already hold the new
        // point.
        if (std::fabs(df) < StallBound) {
            Status = RootStatus::rsStalled;
            break;
        }
        // Secant update of the inverse slope, s -> dx/df, written as a correction.
        s = Finite(s + Div(Finite(dx - Finite(s * df)), df));
        if (std::fabs(LastF) <= Tolerance) Status = RootStatus::rsConverged;
        if (IterCount >= MaxIter) Status = RootStatus::rsIterLimit;
        ++IterCount;
    }
    return x;
}

}  // namespace kestrine
