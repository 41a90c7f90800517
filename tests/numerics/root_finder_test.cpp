/*
 * Checks the root searches by the root they return and by where and how often they call the
 * function. TRoot starts from one point: a forward-difference slope, a Newton step, then secant
 * steps, with status, iteration count and last value left in the object for the tests to read.
 * BrentRoot and BrentRootClosest start from a bracket and return an optional that is empty when
 * they find nothing. Probe sits between a search and its function to log the arguments, and Script
 * replaces the function by a fixed list of values so that a stop rule can be hit exactly at its
 * border.
 */
#include "numerics/root_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "numerics/brent_root.h"
#include "numerics/exception.h"
#include "numerics/lmtd.h"

namespace kestrine {
namespace {

// Wraps a function and records every argument it is called with.
struct Probe {
    std::function<double(double)> f;
    std::vector<double> args;

    // The closure keeps a pointer to this Probe, so the Probe must stay where it is and outlive
    // the search it is bound to. The argument is stored before f runs, so a call that throws is
    // counted as well.
    TRoot::Function Bind() {
        return [this](double x) {
            args.push_back(x);
            return f(x);
        };
    }
    int Calls() const { return static_cast<int>(args.size()); }
};

// A function that returns the given values in order, whatever x is.
std::function<double(double)> Script(std::vector<double> values) {
    // The position is held through a shared_ptr because std::function copies its target: every
    // copy of the closure then advances the same counter instead of starting the list again.
    auto next = std::make_shared<size_t>(0);
    return [values, next](double) {
        // Throwing here, rather than repeating the last value, makes a search fail its row as soon
        // as it asks for one value too many.
        if (*next >= values.size()) throw std::logic_error("script ran out of values");
        return values[(*next)++];
    };
}

TEST(TRoot, StartsWithDefaultLimits) {
    // SolveEndsAsDescribed sets no limits of its own and depends on the 50 iterations and the
    // tolerance of 1e-6 checked here.
    const TRoot root;
    EXPECT_FALSE(root.Func);
    EXPECT_EQ(root.MaxIter, 50);
    EXPECT_EQ(root.Tolerance, 1e-6);
    EXPECT_EQ(root.Step, 0.1);
    EXPECT_EQ(root.IterCount, 0);
    EXPECT_EQ(root.LastF, 0.0);
    EXPECT_EQ(root.Status, RootStatus::rsRunning);
}

TEST(TRoot, WithoutFunctionRaises) {
    TRoot root;
    for (int useSolve : {0, 1}) {
        SCOPED_TRACE(useSolve ? "Solve" : "NumDerivative");
        // Handlers are tried in order, so the one for EMathError stands first to tell an
        // arithmetic fault apart from a plain Exception.
        try {
            useSolve ? root.Solve(1.0) : root.NumDerivative(1.0);
            ADD_FAILURE() << "no exception";
        } catch (const EMathError&) {
            ADD_FAILURE() << "reported as an arithmetic fault";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "No function to solve");
        }
    }
}

struct DerivativeCase {
    const char* name;
    double x;
    double expectedStep;  // to 1e-12 relative
};

TEST(TRoot, NumDerivativeTakesARelativeForwardStep) {
    // The step is 3.44e-4 times abs(x), or 3.44e-4 itself where that product is 0. So -2 gives
    // 6.88e-4 and 1e6 gives 344, while 5e-324 times 3.44e-4 rounds to 0 and takes the fallback.
    const DerivativeCase rows[] = {
        {"x = 0 uses the fallback step", 0.0, 3.44e-4},
        {"relative step underflows to zero", 5e-324, 3.44e-4},
        {"x = 1", 1.0, 3.44e-4},
        {"x = 0.1", 0.1, 3.44e-5},
        {"negative x steps forward", -2.0, 6.88e-4},
        {"large x", 1e6, 344.0},
    };
    for (const DerivativeCase& c : rows) {
        SCOPED_TRACE(c.name);
        // On a straight line the forward difference has no truncation error, so only rounding
        // separates the slope from 5.
        Probe probe{[](double x) { return 5.0 * x + 1.0; }, {}};
        TRoot root(probe.Bind());
        const double slope = root.NumDerivative(c.x);
        ASSERT_EQ(probe.Calls(), 2);
        EXPECT_EQ(probe.args[0], c.x);
        // The step is the one actually taken between two representable arguments.
        EXPECT_EQ(root.Step, probe.args[1] - probe.args[0]);
        // The bound leaves room for rounding x + step: near x = 1 that moves the argument by up to
        // 1.1e-16, about 3.2e-13 of a step of 3.44e-4.
        EXPECT_NEAR(root.Step, c.expectedStep, 1e-12 * c.expectedStep);
        // LastF must be the value at x itself, not at the shifted argument that was evaluated
        // after it.
        EXPECT_EQ(root.LastF, 5.0 * c.x + 1.0);
        EXPECT_NEAR(slope, 5.0, 1e-6);
    }
}

// In these rows calls is iterations + 2: two calls for the starting slope, then one for each new
// estimate.
struct SolveCase {
    const char* name;
    std::function<double(double)> f;
    double x0;
    double expectedX;  // NaN: not checked
    double xTolerance;
    RootStatus status;
    int iterations;
    int calls;
};

// NaN is unequal even to itself, so a row with this value has to be recognised with std::isnan and
// not with ==.
constexpr double kUnchecked = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(TRoot, SolveEndsAsDescribed) {
    // The straight line shows the arithmetic: f(10) = 17 and the slope is 2, so the Newton step
    // lands on 10 - 8.5 = 1.5. The two constant functions fix an order: both have slope 0, but
    // 1e-7 is within tolerance and counts as converged, so the tolerance is tested before the
    // slope. The row without a real root ends at 51 because the limit of 50 has to be exceeded,
    // not just reached.
    const SolveCase rows[] = {
        {"start already within tolerance", [](double x) { return x - 2.0 + 5e-7; }, 2.0, 2.0, 0,
         RootStatus::rsConverged, 0, 2},
        {"constant function", [](double) { return 7.0; }, 3.0, 3.0, 0, RootStatus::rsZeroSlope, 0,
         2},
        {"constant within tolerance", [](double) { return 1e-7; }, 3.0, 3.0, 0,
         RootStatus::rsConverged, 0, 2},
        {"straight line: one Newton step", [](double x) { return 2.0 * x - 3.0; }, 10.0, 1.5, 1e-12,
         RootStatus::rsConverged, 1, 3},
        {"no real root", [](double x) { return x * x + 1.0; }, 1.0, kUnchecked, 0,
         RootStatus::rsIterLimit, 51, 53},
        {"LMTD residual 13.8", [](double x) { return 13.8 - LmtdCounterFlow(x, 12, 5, 11); }, 36.0,
         35.00843, 1e-5, RootStatus::rsConverged, 3, 5},
        {"LMTD residual 5.0", [](double x) { return 5.0 - LmtdCounterFlow(x, 12, 5, 11); }, 36.0,
         14.42292, 1e-5, RootStatus::rsConverged, 7, 9},
    };
    for (const SolveCase& c : rows) {
        SCOPED_TRACE(c.name);
        Probe probe{c.f, {}};
        TRoot root(probe.Bind());
        const double x = root.Solve(c.x0);
        EXPECT_EQ(root.Status, c.status);
        EXPECT_EQ(root.IterCount, c.iterations);
        EXPECT_EQ(probe.Calls(), c.calls);
        if (!std::isnan(c.expectedX)) {
            // Where xTolerance is 0 the result has to equal x0 exactly, since no step may be taken
            // from there.
            EXPECT_NEAR(x, c.expectedX, c.xTolerance);
        }
        // LastF is f at the returned estimate.
        EXPECT_EQ(root.LastF, c.f(x));
        if (c.status == RootStatus::rsConverged) {
            EXPECT_LE(std::fabs(root.LastF), 1e-6);
        }
    }
}

struct ScriptCase {
    const char* name;
    std::vector<double> values;  // f at x0, at x0 + step, then at each iterate
    int maxIter;
    double tolerance;
    RootStatus status;
    int iterations;
};

TEST(TRoot, StopRules) {
    // After each new value the rules apply in the order stall, convergence, limit, and a later one
    // can replace the status: with a limit of 0 the value 0.0 still ends as rsIterLimit. A stall
    // leaves the iteration uncounted, hence 0 iterations after three calls. The limit is compared
    // after counting, so a limit of 2 ends the search at 3.
    const ScriptCase rows[] = {
        {"tolerance is inclusive at the start", {0.25, 9.0}, 50, 0.25, RootStatus::rsConverged, 0},
        {"tolerance is inclusive in the loop",
         {1.0, 2.0, 0.25},
         50,
         0.25,
         RootStatus::rsConverged,
         1},
        {"iterates until the value is within tolerance",
         {1.0, 2.0, 0.5, 0.1, 1e-7},
         50,
         1e-6,
         RootStatus::rsConverged,
         3},
        {"equal successive values stall", {1.0, 2.0, 1.0}, 50, 1e-6, RootStatus::rsStalled, 0},
        {"change below 1e-20 stalls", {2e-20, 1.0, 1.5e-20}, 50, 0.0, RootStatus::rsStalled, 0},
        {"stall is tested before convergence",
         {1e-7 + 1e-21, 1.0, 1e-7},
         50,
         1e-7,
         RootStatus::rsStalled,
         0},
        {"change of exactly 1e-20 does not stall",
         {2e-20, 1.0, 1e-20},
         0,
         0.0,
         RootStatus::rsIterLimit,
         1},
        {"limit overrides convergence in the same iteration",
         {1.0, 2.0, 0.0},
         0,
         1e-6,
         RootStatus::rsIterLimit,
         1},
        {"limit of 2 allows three iterations",
         {1.0, 2.0, 3.0, 4.0, 5.0},
         2,
         1e-6,
         RootStatus::rsIterLimit,
         3},
    };
    // In the row that tests stall before convergence, the start 1e-7 + 1e-21 lies just above the
    // tolerance, so the search goes on. The third value, 1e-7, is within the tolerance but differs
    // from the start by only 1e-21, less than 1e-20, and so the status is rsStalled.
    for (const ScriptCase& c : rows) {
        SCOPED_TRACE(c.name);
        Probe probe{Script(c.values), {}};
        TRoot root(probe.Bind());
        root.SetLimits(c.maxIter, c.tolerance);
        const double x = root.Solve(10.0);
        EXPECT_EQ(root.Status, c.status);
        EXPECT_EQ(root.IterCount, c.iterations);
        // Script already refuses extra calls; this equality also catches a search that stops
        // before it has used all the values.
        EXPECT_EQ(probe.Calls(), static_cast<int>(c.values.size()));
        // The estimate returned is the last point evaluated (x0 when no step was taken),
        // and LastF the value there.
        const bool stepped = probe.Calls() > 2;
        // A third call means that a step was taken, and its point is returned even when the search
        // stalled on it. With two calls the second argument is only the shifted one of the slope,
        // so x0 has to come back.
        EXPECT_EQ(x, stepped ? probe.args.back() : 10.0);
        EXPECT_EQ(root.LastF, stepped ? c.values.back() : c.values.front());
    }
}

TEST(TRoot, ReusableAcrossSolves) {
    TRoot root([](double x) { return x * x + 1.0; });
    root.Solve(1.0);
    ASSERT_EQ(root.Status, RootStatus::rsIterLimit);
    // The same object goes on with a new function. Status and IterCount must describe the latest
    // Solve alone: 1 iteration here, not a count carried on from the 51 before.
    root.SetFunction([](double x) { return 2.0 * x - 3.0; });
    EXPECT_NEAR(root.Solve(10.0), 1.5, 1e-12);
    EXPECT_EQ(root.Status, RootStatus::rsConverged);
    EXPECT_EQ(root.IterCount, 1);
}

// Has no base class, so a handler for an exception base type cannot catch it; it reaches the test
// only if Solve lets foreign exceptions through.
struct ProbeError {
    int code;
};

TEST(TRoot, ErrorsOfTheFunctionPassThroughUntouched) {
    int calls = 0;
    TRoot root([&calls](double x) {
        // The first two calls belong to the starting slope. The third is the value after the
        // Newton step, so the error comes out of the iteration itself.
        if (++calls == 3) throw ProbeError{42};
        return 2.0 * x - 3.0;
    });
    try {
        root.Solve(10.0);
        ADD_FAILURE() << "no exception";
    } catch (const ProbeError& e) {
        EXPECT_EQ(e.code, 42);
    }

    // This one throws on the very first call, while the slope is being formed, and must keep both
    // its type and its message.
    root.SetFunction([](double) -> double { throw Exception("bad data"); });
    try {
        root.Solve(10.0);
        ADD_FAILURE() << "no exception";
    } catch (const EMathError&) {
        ADD_FAILURE() << "turned into an arithmetic fault";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "bad data");
    }
}

struct FaultCase {
    const char* name;
    std::function<double(double)> f;
    double x0;
    int maxIter;
    double tolerance;
};

TEST(TRoot, ArithmeticFaultsRaiseInsteadOfReturningInfinity) {
    const double inf = std::numeric_limits<double>::infinity();
    // Each row faults at a different place. The infinite value appears at x0 = 11 itself. The NaN
    // comes one step later: f(10) = -10 with slope 1 leads to x = 20, above 15. A slope near
    // 1e-310 has a reciprocal beyond the double range, although 1e-300 / 1e-310 would be only
    // 1e10. The last but one subtracts -1.7e308 from 1.7e308, which overflows.
    const FaultCase rows[] = {
        {"function value infinite", [inf](double x) { return x > 10.5 ? inf : 1.0 - x; }, 11.0, 50,
         1e-6},
        {"function value NaN", [](double x) { return x > 15 ? std::nan("") : x - 20.0; }, 10.0, 50,
         1e-6},
        {"slope too small to invert", [](double x) { return 1e-300 + 1e-310 * (x - 1.0); }, 1.0, 50,
         0.0},
        {"difference of values overflows", [](double x) { return x > 0 ? 1.7e308 : -1.7e308; }, 0.0,
         50, 1e-6},
        // Newton and secant steps on the fourth root overshoot ever further.
        {"diverging iteration",
         [](double x) { return std::copysign(std::sqrt(std::sqrt(std::fabs(x))), x); }, 1.0, 100000,
         1e-6},
    };
    for (const FaultCase& c : rows) {
        SCOPED_TRACE(c.name);
        TRoot root(c.f);
        // The diverging row needs its limit of 100000: a Newton step on the fourth root turns x
        // into x - 4x = -3x, and with a small limit the search would end as rsIterLimit before
        // anything overflows.
        root.SetLimits(c.maxIter, c.tolerance);
        EXPECT_THROW(root.Solve(c.x0), EMathError);
    }
}

// ---------------------------------------------------------------------------------------
// BrentRoot, the bracketing fallback.

struct BracketCase {
    const char* name;
    std::function<double(double)> f;
    double a, b, tolerance;
    double root;       // independent value
    double rootBound;  // how close x must come, given the tolerance on f
};

TEST(BrentRoot, FindsTheRootInsideTheBracket) {
    // The lower end 35 - 2 * 13.8 * 13.8 / 7 is about -19.41 and is sure to lie beyond the root.
    // The temperature differences there are 54.41 and 12 - 5 = 7; their logarithmic mean is at
    // least their geometric mean, 13.8 * sqrt(2) = 19.5, so the residual is negative.
    const BracketCase rows[] = {
        {"square root of 2", [](double x) { return x * x - 2.0; }, 0.0, 2.0, 1e-15,
         1.4142135623730951, 1e-15},
        {"bracket given the other way round", [](double x) { return x * x - 2.0; }, 2.0, 0.0, 1e-15,
         1.4142135623730951, 1e-15},
        {"fixed point of cos", [](double x) { return std::cos(x) - x; }, 0.0, 1.0, 1e-15,
         0.73908513321516064166, 1e-15},
        // Triple root: f is within 1e-12 only within 1e-4 of it; the secant crawls here.
        {"triple root", [](double x) { return x * x * x; }, -1.0, 2.0, 1e-12, 0.0, 1e-4},
        // The residual of a solve from Cold 2 = 36, where the secant finds a flat LMTD of 0:
        // the root in 50-digit arithmetic.
        {"LMTD 13.8 from the cold outlet",
         [](double x) { return 13.8 - LmtdCounterFlow(35, 12, 5, x); }, 35.0,
         35.0 - 2 * 13.8 * 13.8 / 7, 1e-6, 10.991571879720453973, 1e-6},
        {"a zero at an end", [](double x) { return x - 3.0; }, 3.0, 10.0, 0.0, 3.0, 0.0},
    };
    for (const BracketCase& c : rows) {
        SCOPED_TRACE(c.name);
        const std::optional<double> x = BrentRoot(c.f, c.a, c.b, c.tolerance);
        ASSERT_TRUE(x.has_value());
        EXPECT_NEAR(*x, c.root, c.rootBound);
        // Closeness in x and smallness of f are separate promises: near the triple root f is tiny
        // well away from 0, while on a steep function x can be close and f still too large.
        EXPECT_LE(std::fabs(c.f(*x)), c.tolerance);
    }
}

// Interpolation takes 7 calls here where bisection would take about 25, so a wrong term of
// the interpolation shows.
TEST(BrentRoot, FewCallsOnASmoothFunction) {
    Probe probe{[](double x) { return 13.8 - LmtdCounterFlow(35, 12, 5, x); }, {}};
    ASSERT_TRUE(BrentRoot(probe.Bind(), 35.0, 35.0 - 2 * 13.8 * 13.8 / 7, 1e-6).has_value());
    EXPECT_LE(probe.Calls(), 8);
}

TEST(BrentRoot, GivesNothingWithoutARootToTheTolerance) {
    struct Row {
        const char* name;
        std::function<double(double)> f;
        double a, b;
        int minCalls, maxCalls;
    };
    const Row rows[] = {
        // The ends alone show that there is no sign change.
        {"no sign change", [](double x) { return x * x + 1.0; }, -1.0, 2.0, 2, 2},
        // Bisection down to adjacent numbers: 52 halvings and the two ends.
        {"a jump across 0", [](double x) { return x < 1.0 / 3.0 ? -1.0 : 1.0; }, 0.0, 1.0, 50, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Probe probe{row.f, {}};
        // The step function only takes the values -1 and 1, so it never comes within 1e-6 of zero.
        // A sign change alone is not enough for BrentRoot.
        EXPECT_FALSE(BrentRoot(probe.Bind(), row.a, row.b, 1e-6).has_value());
        EXPECT_GE(probe.Calls(), row.minCalls);
        EXPECT_LE(probe.Calls(), row.maxCalls);
    }
}

// To the closest number: the sign change pinned down to two adjacent numbers, and of those the
// one where abs(f) is smaller (for these functions, as rounded, within an ulp of the root).
TEST(BrentRootClosest, PinsTheSignChangeDownToAdjacentNumbers) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the call counts are those of glibc's cos and exp, not of this C library's";
#endif
    struct Row {
        const char* name;
        std::function<double(double)> f;
        double a, b, tolerance;
        double root;  // independent value
        int maxCalls;
    };
    // The jump has a result here, unlike with BrentRoot: at tolerance 0 the search ends on two
    // adjacent numbers and returns one of them, whatever size f has there.
    const Row rows[] = {
        {"square root of 2", [](double x) { return x * x - 2.0; }, 0.0, 2.0, 0.0,
         1.4142135623730950488, 14},
        {"fixed point of cos", [](double x) { return std::cos(x) - x; }, 0.0, 1.0, 0.0,
         0.73908513321516064166, 9},
        {"a jump across 0", [](double x) { return x < 1.0 / 3.0 ? -1.0 : 1.0; }, 0.0, 1.0, 0.0,
         1.0 / 3.0, 60},
        // The root in 50-digit arithmetic.
        {"LMTD 13.8 from the cold outlet",
         [](double x) { return 13.8 - LmtdCounterFlow(35, 12, 5, x); }, 35.0,
         35.0 - 2 * 13.8 * 13.8 / 7, 0.0, 10.991571879720453973, 9},
        {"stops within the tolerance",
         [](double x) { return 13.8 - LmtdCounterFlow(35, 12, 5, x); }, 35.0,
         35.0 - 2 * 13.8 * 13.8 / 7, 1e-6, 10.991571879720453973, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Probe probe{row.f, {}};
        const std::optional<double> x = BrentRootClosest(probe.Bind(), row.a, row.b, row.tolerance);
        ASSERT_TRUE(x.has_value());
        EXPECT_LE(probe.Calls(), row.maxCalls);
        // With a tolerance above 0 the search may end before the bracket has closed, so the checks
        // on neighbouring numbers below would not hold.
        if (row.tolerance > 0.0) {
            EXPECT_LE(std::fabs(row.f(*x)), row.tolerance);
            continue;
        }
        // The number next to x towards the other side of the sign change has the other sign.
        const bool negative = row.f(*x) < 0.0;
        // If f(x) has the sign of f(a), x lies on the side of a and the crossing is towards b,
        // otherwise towards a. For x * x - 2 on 0 to 2, f(a) is -2: an x with negative f is
        // checked against the next number up, one with positive f against the next number down.
        const double beyond = std::nextafter(*x, negative == (row.f(row.a) < 0.0) ? row.b : row.a);
        EXPECT_NE(negative, row.f(beyond) < 0.0) << *x;
        // The gap to the next double above the root, so the allowed error scales with the root:
        // about 2.2e-16 at 1.414 and 1.8e-15 at 10.99.
        const double ulp = std::nextafter(row.root, kInfinity) - row.root;
        EXPECT_LE(std::fabs(*x - row.root), ulp) << *x;
    }
}

TEST(BrentRootClosest, ZeroAtAnEndOrNoSignChange) {
    Probe atEnd{[](double x) { return x - 3.0; }, {}};
    EXPECT_EQ(BrentRootClosest(atEnd.Bind(), 3.0, 10.0), 3.0);
    // An exact zero at the first end must end the search before the other end is evaluated.
    EXPECT_EQ(atEnd.Calls(), 1);
    Probe none{[](double x) { return x * x + 1.0; }, {}};
    EXPECT_FALSE(BrentRootClosest(none.Bind(), -1.0, 2.0).has_value());
    EXPECT_EQ(none.Calls(), 2);
    Probe limited{[](double x) { return x < 1.0 / 3.0 ? -1.0 : 1.0; }, {}};
    // The bracket is still open after 30 calls, and a half-closed bracket must give an empty
    // result rather than its best point so far.
    EXPECT_FALSE(BrentRootClosest(limited.Bind(), 0.0, 1.0, 0.0, 30).has_value());
    EXPECT_EQ(limited.Calls(), 30);
}

TEST(BrentRoot, StopsAtTheCallLimit) {
    Probe probe{[](double x) { return x < 1.0 / 3.0 ? -1.0 : 1.0; }, {}};
    EXPECT_FALSE(BrentRoot(probe.Bind(), 0.0, 1.0, 1e-6, 10).has_value());
    // The limit counts calls and not halvings, so the two ends use up 2 of the 10.
    EXPECT_EQ(probe.Calls(), 10);
}

TEST(BrentRoot, ErrorsOfTheFunctionPassThrough) {
    const auto f = [](double x) -> double {
        // The end 1.0 already throws, so the error arises while the bracket is being set up. It
        // must not be turned into an empty optional, which would read as no root.
        if (x > 0.5) throw EMathError("Floating point overflow");
        return x - 0.75;
    };
    EXPECT_THROW(BrentRoot(f, 0.0, 1.0, 1e-6), EMathError);
}

}  // namespace
}  // namespace kestrine
