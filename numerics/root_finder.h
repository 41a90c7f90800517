#pragma once

#include <cstdint>
#include <functional>

namespace kestrine {

// Outcome of TRoot::Solve. The numeric values are part of the interface.
enum class RootStatus : std::uint8_t {
    rsRunning = 0,
    rsConverged = 4,
    rsIterLimit = 8,
    rsZeroSlope = 11,
    rsStalled = 14,
};

// Finds x with f(x) = 0: a Newton step from a forward-difference slope, then secant steps
// that update the inverse slope. The function may raise; TRoot passes the error on, as it
// does an arithmetic fault of its own iteration (EMathError).
class TRoot {
  public:
    using Function = std::function<double(double)>;

    static constexpr double DefaultTolerance = 1.0e-6;
    static constexpr int DefaultMaxIter = 50;
    static constexpr double DefaultStep = 0.1;
    static constexpr double DifferenceFactor = 3.44e-4;
    static constexpr double FallbackStep = 3.44e-4;
    static constexpr double StallBound = 1.0e-20;

    explicit TRoot(Function func = {});

    void SetFunction(Function func);
    void SetLimits(int maxIter, double tolerance);
    void SetStep(double step);

    // Forward-difference slope at x; sets LastF = f(x) and Step = the step used.
    double NumDerivative(double x);

    // Estimate of the root from x0; Status, IterCount, LastF and Step tell how it ended.
    double Solve(double x0);

    // Fields, in their declared order.
    Function Func;
    double LastF = 0.0;
    double Tolerance = 0.0;
    double Step = 0.0;
    int MaxIter = 0;
    int IterCount = 0;
    RootStatus Status = RootStatus::rsRunning;
};

}  // namespace kestrine
