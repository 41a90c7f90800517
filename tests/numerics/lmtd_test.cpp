#include "numerics/lmtd.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "numerics/exception.h"
#include "tests/numerics/rel_close.h"

namespace kestrine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------------------
// Reference table: values published with textbook examples and heat-exchanger libraries.

struct ReferenceRow {
    std::map<std::string, std::string> field;
    double Num(const std::string& name) const {
        const std::string& text = field.at(name);
        if (text == "nan") return kNaN;
        if (text == "inf") return kInf;
        return std::stod(text);
    }
};

std::vector<std::string> SplitCsvLine(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells.emplace_back();
        } else if (c != '\r') {
            cells.back() += c;
        }
    }
    return cells;
}

std::vector<ReferenceRow> ReadReferenceTable() {
    std::ifstream in(std::string(KESTRINE_REFERENCE_DIR) + "/lmtd_reference.csv");
    std::vector<ReferenceRow> rows;
    std::string line;
    if (!std::getline(in, line)) return rows;
    const std::vector<std::string> header = SplitCsvLine(line);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::vector<std::string> cells = SplitCsvLine(line);
        ReferenceRow row;
        for (size_t i = 0; i < header.size() && i < cells.size(); ++i) {
            row.field[header[i]] = cells[i];
        }
        rows.push_back(row);
    }
    return rows;
}

// The worst error measured against this table is 2.5e-16 (one or two ulps).
constexpr double kReferenceBound = 1e-14;

TEST(LmtdReferenceTable, EveryRowMatches) {
    const std::vector<ReferenceRow> rows = ReadReferenceTable();
    ASSERT_FALSE(rows.empty()) << "cannot read " << KESTRINE_REFERENCE_DIR << "/lmtd_reference.csv";
    for (const ReferenceRow& row : rows) {
        SCOPED_TRACE(row.field.at("id"));
        const double H1 = row.Num("H1"), H2 = row.Num("H2");
        const double C1 = row.Num("C1"), C2 = row.Num("C2");
        // "nan" marks an undefined value, which the calculator reports as 0.
        auto expected = [&](const char* column) {
            const double v = row.Num(column);
            return std::isnan(v) ? 0.0L : static_cast<long double>(v);
        };
        EXPECT_TRUE(
            RelClose(LmtdCounterFlow(H1, H2, C1, C2), expected("LMTD_counter"), kReferenceBound));
        EXPECT_TRUE(
            RelClose(LmtdParallelFlow(H1, H2, C1, C2), expected("LMTD_parallel"), kReferenceBound));
        EXPECT_TRUE(RelClose(CrossFlowFactor(1, H1, H2, C1, C2), expected("F_1shell_2pass"),
                             kReferenceBound));
    }
}

// ---------------------------------------------------------------------------------------
// Worked examples, quoted to five decimals.

struct QuotedValue {
    const char* name;
    std::function<double()> compute;
    double quoted;
    double halfUnit;  // half a unit in the last quoted digit
};

TEST(LmtdWorkedExamples, AgreeWithQuotedFigures) {
    const QuotedValue rows[] = {
        {"counter-flow 35,12,5,11", [] { return LmtdCounterFlow(35, 12, 5, 11); }, 13.79709, 5e-6},
        {"parallel-flow 35,12,5,11", [] { return LmtdParallelFlow(35, 12, 5, 11); }, 8.52641, 5e-6},
        {"factor 35,12,5,11", [] { return CrossFlowFactor(1, 35, 12, 5, 11); }, 0.85083, 5e-6},
        {"corrected LMTD 35,12,5,11",
         [] { return LmtdCounterFlow(35, 12, 5, 11) * CrossFlowFactor(1, 35, 12, 5, 11); }, 11.7389,
         5e-5},
        {"factor 100,60,20,50", [] { return CrossFlowFactor(1, 100, 60, 20, 50); }, 0.89061, 5e-6},
        {"counter-flow 100,60,20,50", [] { return LmtdCounterFlow(100, 60, 20, 50); }, 44.81420,
         5e-6},
        {"parallel-flow 100,60,20,50", [] { return LmtdParallelFlow(100, 60, 20, 50); }, 33.66288,
         5e-6},
        {"two shell passes 150,90,30,80", [] { return CrossFlowFactor(2, 150, 90, 30, 80); },
         0.96955, 5e-6},
        {"one shell pass 150,90,30,80", [] { return CrossFlowFactor(1, 150, 90, 30, 80); }, 0.86693,
         5e-6},
        {"both ends negative 10,20,30,40", [] { return LmtdCounterFlow(10, 20, 30, 40); },
         -18.20478, 5e-6},
    };
    for (const QuotedValue& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.compute(), row.quoted, row.halfUnit);
    }
}

TEST(LmtdWorkedExamples, ExactResults) {
    const QuotedValue rows[] = {
        {"equal ends give the end difference", [] { return LmtdCounterFlow(50, 30, 20, 40); }, 10.0,
         0},
        {"equal negative ends", [] { return LmtdCounterFlow(10, 30, 40, 20); }, -10.0, 0},
        {"ends of opposite sign", [] { return LmtdCounterFlow(40, 20, 30, 10); }, 0.0, 0},
        {"hot inlet end zero", [] { return LmtdCounterFlow(30, 20, 10, 30); }, 0.0, 0},
        {"hot outlet end zero", [] { return LmtdCounterFlow(30, 20, 20, 5); }, 0.0, 0},
        {"parallel outlets meet", [] { return LmtdParallelFlow(100, 60, 20, 60); }, 0.0, 0},
        {"parallel ends of opposite sign", [] { return LmtdParallelFlow(100, 30, 20, 110); }, 0.0,
         0},
        {"safe ratio by zero", [] { return SafeRatio(6, 0, 0); }, 0.0, 0},
        {"safe ratio", [] { return SafeRatio(6, 30, 0); }, 0.2, 0},
    };
    for (const QuotedValue& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.compute(), row.quoted);
    }
}

// ---------------------------------------------------------------------------------------
// LMTD precision.

// (a - b) / ln(a/b) = (a + b) / (2 sum_k z^2k / (2k+1)) with z = (a - b)/(a + b), from
// ln(a/b) = 2 atanh(z). No logarithm and no cancellation: in long double this is good to
// about 1e-18 relative for |z| <= 0.99.
long double SeriesLmtd(long double a, long double b) {
    if (a == b) return a;
    const long double z = (a - b) / (a + b);
    const long double z2 = z * z;
    long double sum = 0.0L, term = 1.0L;
    for (int k = 0; term > 1e-24L && k < 100000; ++k) {
        sum += term / (2 * k + 1);
        term *= z2;
    }
    return (a + b) / (2.0L * sum);
}

// End differences taken exactly from the binary inputs (long double holds them).
long double SeriesCounterFlow(double H1, double H2, double C1, double C2) {
    return SeriesLmtd(static_cast<long double>(H1) - C2, static_cast<long double>(H2) - C1);
}

struct Temperatures {
    const char* name;
    double H1, H2, C1, C2;
};

// The worst error measured on these rows is 4e-16.
constexpr double kLmtdBound = 2e-15;

TEST(LmtdPrecision, NearlyEqualEndsKeepTheirDigits) {
    const Temperatures rows[] = {
        // 24.2 at both ends in decimal, not in binary.
        {"typed 35.3 29.2 5.0 11.1", 35.3, 29.2, 5.0, 11.1},
        {"typed 0.7 0.4 0.1 0.4", 0.7, 0.4, 0.1, 0.4},
        {"typed 100.1 80.2 60.3 80.2", 100.1, 80.2, 60.3, 80.2},
        {"typed, both ends negative", 5.0, 11.1, 35.3, 29.2},
        {"ends one ulp apart", 1.0 + 0x1p-52, 1.0, 0.0, 0.0},
        {"ends 1e-12 apart", 50.0 + 1e-12, 50.0, 0.0, 0.0},
        {"ends 0.1 % apart", 100.1, 100.0, 0.0, 0.0},
    };
    for (const Temperatures& t : rows) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(RelClose(LmtdCounterFlow(t.H1, t.H2, t.C1, t.C2),
                             SeriesCounterFlow(t.H1, t.H2, t.C1, t.C2), kLmtdBound));
    }
}

TEST(LmtdPrecision, AccurateAcrossEndRatios) {
    const Temperatures rows[] = {
        {"ratio 1.5", 1.5, 1.0, 0.0, 0.0},
        {"ratio just under 2", 2.0 - 0x1p-51, 1.0, 0.0, 0.0},
        {"ratio 2", 2.0, 1.0, 0.0, 0.0},
        {"ratio just over 2", 2.0 + 0x1p-51, 1.0, 0.0, 0.0},
        {"ratio 0.5", 1.0, 2.0, 0.0, 0.0},
        {"ratio 3", 75.0, 25.0, 0.0, 0.0},
        {"ratio 1/30", 10.0, 300.0, 0.0, 0.0},
        {"ratio 99", 99.0, 1.0, 0.0, 0.0},
        {"ratio 3, negative ends", -75.0, -25.0, 0.0, 0.0},
        {"awkward decimals", 123.456, 78.9, 12.3, 45.6},
    };
    for (const Temperatures& t : rows) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(RelClose(LmtdCounterFlow(t.H1, t.H2, t.C1, t.C2),
                             SeriesCounterFlow(t.H1, t.H2, t.C1, t.C2), kLmtdBound));
    }
}

TEST(LmtdPrecision, EndRatioBeyondDoubleRange) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the C library's long double log is a double one here: the reference overflows";
#endif
    // The ratio a/b over- or underflows a double; the LMTD itself is an ordinary number.
    const Temperatures rows[] = {
        {"ratio 1e600", 1e300, 1e-300, 0.0, 0.0},
        {"ratio 1e-600", 1e-300, 1e300, 0.0, 0.0},
        {"ratio 1e600, negative ends", -1e300, -1e-300, 0.0, 0.0},
    };
    for (const Temperatures& t : rows) {
        SCOPED_TRACE(t.name);
        const long double a = static_cast<long double>(t.H1) - t.C2;
        const long double b = static_cast<long double>(t.H2) - t.C1;
        const long double expected = (a - b) / std::log(a / b);  // fits a long double
        EXPECT_TRUE(RelClose(LmtdCounterFlow(t.H1, t.H2, t.C1, t.C2), expected, kLmtdBound));
    }
}

// DT less the LMTD beyond a double's precision, as pinning a root down to the closest double
// needs: DT the double closest to the LMTD, so that only the digits past it are left. The
// series where the ends nearly meet, log1p, the logarithm of the quotient, and ends whose
// quotient leaves the range of doubles. mpmath at 50 digits.
TEST(LmtdShortfall, ExtendedKeepsTheDigitsBeyondADouble) {
    const struct {
        const char* name;
        double dt, a, b;
        long double shortfall, lmtd;
    } rows[] = {
        {"ends 1e-4 apart (the series)", 100.00004999999167, 100.0001, 100.0,
         5.768304114206903902088049e-15L, 100.0000499999916683306606L},
        {"ends 1 % apart", 50.24958540356526, 50.5, 50.0, -1.691552885263641561421125e-15L,
         50.24958540356526440053318L},
        {"ends 3 to 1", 45.51196133134187, 75.0, 25.0, 2.813537392628772657667427e-15L,
         45.51196133134186968071201L},
        {"ends 1 to 5", 2.4853397382384474, 1.0, 5.0, 2.061636766119750512844284e-16L,
         2.485339738238447242828798L},
        {"ends 1e300 to 1e-300", 7.238241365054197e+296, 1e+300, 1e-300,
         -2.241505304412701727312079e+280L, 7.238241365054197507417149e+296L},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const long double got = LmtdShortfallExtended(row.dt, row.a, row.b);
        EXPECT_LE(std::fabs(got - row.shortfall), 16 * LDBL_EPSILON * row.lmtd) << got;
    }
}

// The sign of DT less the LMTD of ends given as sums of two numbers, where that difference is
// 1e-20 to 1e-35 of DT: beyond extended precision. The second end part moves the LMTD by about
// 1e-3 of itself either side of DT (mpmath at 80 digits gives each sign).
TEST(LmtdShortfall, SignBeyondExtendedPrecision) {
    const struct {
        const char* name;
        double dt, a1, a2, b;
        int sign;
    } rows[] = {
        {"ends nearly meeting, below", 156.4187581617522, 156.41875816175224, 0x1.170bba97f7ce7p-98,
         156.41875816175218, 1},
        {"ends nearly meeting, above", 156.4187581617522, 156.41875816175224, 0x1.1797635f75a9dp-98,
         156.41875816175218, -1},
        {"ends 3 to 1, below", 45.51196133134187, 75.0, 0x1.1af7e9e456969p-47, 25.0, 1},
        {"ends 3 to 1, above", 45.51196133134187, 75.0, 0x1.1b8589411ff43p-47, 25.0, -1},
        {"ends 1e6 to 1, below", 72382.34126812832, 1e6, 0x1.dc8cecb4e06b8p-36, 1.0, 1},
        {"ends 1e6 to 1, above", 72382.34126812832, 1e6, 0x1.dd7b6ecbc093cp-36, 1.0, -1},
        {"a small end beside a large one, above", 6.20420626391148, 1e-05, -0x1.c3357fed441b6p-68,
         100.0, -1},
        {"a small end beside a large one, below", 6.20420626391148, 1e-05, -0x1.c417532207ee6p-68,
         100.0, 1},
        {"a zero end: the LMTD is 0", 1.0, 0.0, 0.0, 5.0, 1},
        {"the LMTD itself: ends that meet", 5.0, 5.0, 0.0, 5.0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LmtdShortfallSign(row.dt, row.a1, row.a2, row.b, 0.0L), row.sign);
        // The same end split the other way round, and the other end split too.
        EXPECT_EQ(LmtdShortfallSign(row.dt, row.a2, row.a1, row.b / 2, row.b / 2), row.sign);
    }
}

TEST(LmtdFaults, OverflowAndNonFiniteInputsRaise) {
    const Temperatures rows[] = {
        {"hot inlet end overflows", 1e308, 0.0, 0.0, -1e308},
        {"hot outlet end overflows", 0.0, -1e308, 1e308, 0.0},
        {"NaN input", kNaN, 20.0, 10.0, 30.0},
        {"infinite input", kInf, 20.0, 10.0, 30.0},
    };
    for (const Temperatures& t : rows) {
        SCOPED_TRACE(t.name);
        EXPECT_THROW(LmtdCounterFlow(t.H1, t.H2, t.C1, t.C2), EMathError);
        EXPECT_THROW(LmtdParallelFlow(t.H1, t.H2, t.C2, t.C1), EMathError);
    }
}

// ---------------------------------------------------------------------------------------
// Correction factor.

// The textbook formula in long double, P and R from the exact binary inputs. Only used
// away from R = 1, where it has no cancellation to speak of.
long double TextbookFactor(int N, double H1, double H2, double C1, double C2) {
    const long double P = (static_cast<long double>(C2) - C1) / (static_cast<long double>(H1) - C1);
    const long double R = (static_cast<long double>(H1) - H2) / (static_cast<long double>(C2) - C1);
    if (P >= 1) return 0;
    const long double base = (R * P - 1) / (P - 1);
    if (base <= 0) return 0;
    const long double X = std::pow(base, 1.0L / N);
    const long double P1 = (1 - X) / (R - X);
    const long double S = std::sqrt(R * R + 1);
    const long double A = 2 / P1 - 1 - R;
    const long double arg1 = (1 - P1) / (1 - R * P1);
    const long double arg2 = (A + S) / (A - S);
    if (!(arg1 > 0) || !(arg2 > 0)) return 0;
    return S / (R - 1) * std::log(arg1) / std::log(arg2);
}

TEST(CrossFlowFactorTextbook, AgreesAwayFromRatioOne) {
    // The worst error measured on this grid is 1.6e-15.
    constexpr double kBound = 1e-14;
    const double coldOutlets[] = {21, 30, 45, 60, 75, 90, 99};
    const double hotOutlets[] = {99, 90, 75, 60, 45, 30, 21, 5};
    for (int N : {1, 2, 3, 5}) {
        for (double C2 : coldOutlets) {
            for (double H2 : hotOutlets) {
                const double H1 = 100, C1 = 20;
                if (std::fabs((H1 - H2) / (C2 - C1) - 1) < 0.05) continue;
                SCOPED_TRACE(testing::Message() << "N=" << N << " H2=" << H2 << " C2=" << C2);
                EXPECT_TRUE(RelClose(CrossFlowFactor(N, H1, H2, C1, C2),
                                     TextbookFactor(N, H1, H2, C1, C2), kBound));
            }
        }
    }
}

struct FactorCase {
    const char* name;
    int N;
    double H1, H2, C1, C2;
    long double expected;
};

// Reference values: the textbook formula evaluated with mpmath at 50 digits from the
// exact binary inputs (P = 0.5 exactly; R = 1 + 1e-9 and so on, as rounded to double).
// The literal formula in double loses 1e-9 of relative accuracy at R = 1 +- 1e-9.
constexpr double kFactorBound = 2e-15;

TEST(CrossFlowFactorPrecision, ContinuousThroughRatioOne) {
    const FactorCase rows[] = {
        {"N=1 R=1-1e-9", 1, 2.0, 1.0 + 1e-9, 0.0, 1.0, 0.80227816220949958269L},
        {"N=1 R=1+1e-9", 1, 2.0, 1.0 - 1e-9, 0.0, 1.0, 0.8022781612394548846L},
        {"N=1 R=1-1e-6", 1, 2.0, 1.0 + 1e-6, 0.0, 1.0, 0.80227864674606766709L},
        {"N=1 R=1+1e-6", 1, 2.0, 1.0 - 1e-6, 0.0, 1.0, 0.80227767670139601941L},
        {"N=1 R=1", 1, 2.0, 1.0, 0.0, 1.0, 0.80227816172447720746L},
        {"N=2 R=1-1e-9", 2, 2.0, 1.0 + 1e-9, 0.0, 1.0, 0.95684539738658841227L},
        {"N=2 R=1+1e-9", 2, 2.0, 1.0 - 1e-9, 0.0, 1.0, 0.95684539720758636924L},
        {"N=2 R=1-1e-6", 2, 2.0, 1.0 + 1e-6, 0.0, 1.0, 0.95684548679801325409L},
        {"N=2 R=1+1e-6", 2, 2.0, 1.0 - 1e-6, 0.0, 1.0, 0.95684530779597510173L},
        {"N=2 R=1", 2, 2.0, 1.0, 0.0, 1.0, 0.95684539729708738588L},
        {"N=3 R=1+1e-9", 3, 2.0, 1.0 - 1e-9, 0.0, 1.0, 0.98119884965683203952L},
        {"N=3 R=1", 3, 2.0, 1.0, 0.0, 1.0, 0.98119884969501679393L},
    };
    for (const FactorCase& c : rows) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(
            RelClose(CrossFlowFactor(c.N, c.H1, c.H2, c.C1, c.C2), c.expected, kFactorBound));
    }
}

TEST(CrossFlowFactorPrecision, RatioOneIsTheAnalyticLimit) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP()
        << "the C library's long double log is a double one here: the reference loses digits";
#endif
    // At R = 1 the factor is sqrt2 P/(1-P) / ln((2 - P(2-sqrt2)) / (2 - P(2+sqrt2))).
    for (double P : {0.01, 0.1, 0.25, 0.4, 0.5, 0.55}) {
        SCOPED_TRACE(testing::Message() << "P=" << P);
        const long double p = P, r2 = std::sqrt(2.0L);
        const long double limit =
            r2 * p / (1 - p) / std::log((2 - p * (2 - r2)) / (2 - p * (2 + r2)));
        // C1 = 0, H1 = 1: P exact, and H2 = 1 - P makes R exactly 1.
        EXPECT_TRUE(RelClose(CrossFlowFactor(1, 1.0, 1.0 - P, 0.0, P), limit, kFactorBound));
    }
}

TEST(CrossFlowFactorPrecision, NearlyIsothermalColdStream) {
    // Huge R, tiny P: the factor approaches 1, as it is for a cold stream at constant
    // temperature. Same mpmath references as above.
    const FactorCase rows[] = {
        {"N=1 rise 1e-3", 1, 150, 100, 80, 80.001, 0.99999434231259884031L},
        {"N=2 rise 1e-3", 2, 150, 100, 80, 80.001, 0.99999866623243384212L},
        {"N=1 rise 1e-9", 1, 150, 100, 80, 80.000000001, 0.99999999999434240657L},
        {"N=2 rise 1e-9", 2, 150, 100, 80, 80.000000001, 0.99999999999866625137L},
        {"N=1 rise 2^-40", 1, 150, 100, 80, 80 + 0x1p-40, 0.99999999999999485447L},
        {"N=2 rise 2^-40", 2, 150, 100, 80, 80 + 0x1p-40, 0.99999999999999878697L},
        {"N=1 no rise", 1, 150, 100, 80, 80, 1.0L},
        {"N=3 no rise", 3, 150, 100, 80, 80, 1.0L},
        {"all four equal", 1, 80, 80, 80, 80, 1.0L},
        // RP = 1/2 as P -> 0: Ft = 1 - O(P).
        {"rise too small for R to be finite", 1, 2e10, 1e10, 0, 1e-300, 1.0L},
        {"R squared overflows", 1, 1, 0.5, 0, 1e-160, 1.0L},
        // Within rounding of 1 the quotient of the two logarithms rounds past it.
        {"N=1 rise 1e-9 drop 5e-9", 1, 100, 100 - 5e-9, 20, 20 + 1e-9, 1.0L},
        {"N=2 rise 1e-6 drop 1e-8", 2, 100, 100 - 1e-8, 20, 20 + 1e-6, 1.0L},
    };
    for (const FactorCase& c : rows) {
        SCOPED_TRACE(c.name);
        const double f = CrossFlowFactor(c.N, c.H1, c.H2, c.C1, c.C2);
        EXPECT_TRUE(RelClose(f, c.expected, kFactorBound));
        EXPECT_LE(f, 1.0);
    }
}

TEST(CrossFlowFactorPrecision, ManyShellsWithTheHotOutletNearTheColdInlet) {
    // (1-RP)/(1-P) far below 1: its logarithm must not come from 1 + w with w near -1,
    // which lost up to 5e-13 here. Same mpmath references as above.
    const FactorCase rows[] = {
        {"N=2 (1-RP)/(1-P) = 0.001", 2, 100, 0.1, 0, 5, 0.70987623319141172192L},
        {"N=3 (1-RP)/(1-P) = 1e-4", 3, 100, 0.01, 0, 5, 0.83265275538649757109L},
        {"N=3 (1-RP)/(1-P) = 1e-5", 3, 100, 0.001, 0, 3, 0.77937130929790464208L},
    };
    for (const FactorCase& c : rows) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(
            RelClose(CrossFlowFactor(c.N, c.H1, c.H2, c.C1, c.C2), c.expected, kFactorBound));
    }
}

TEST(CrossFlowFactorPrecision, ColdOutletNearTheHotInlet) {
    // P = 1 - 1e-6 with R = 1e-6: (1-P)/(1-RP) is 1e-6, which the logarithm must take from
    // the terminal differences, not from 1 + q with q rounded (51,876 ulps lost with one
    // shell). Same mpmath references as above.
    const FactorCase rows[] = {
        {"N=1", 1, 0.000101, 9.99999e-07, -100.0, 1e-06,
         0.95222615773345227707571818812118774114113013609826L},
        {"N=2", 2, 0.000101, 9.99999e-07, -100.0, 1e-06, 0.9999286046549258701401992L},
        {"N=3", 3, 0.000101, 9.99999e-07, -100.0, 1e-06, 0.9999901435498674968629484L},
    };
    for (const FactorCase& c : rows) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(
            RelClose(CrossFlowFactor(c.N, c.H1, c.H2, c.C1, c.C2), c.expected, kFactorBound));
    }
}

TEST(CrossFlowFactorPrecision, IsothermalHotStreamGivesOne) {
    // R = 0: both logarithms are ln(1/(1-P)).
    const FactorCase rows[] = {
        {"N=1 P=0.2", 1, 100, 100, 20, 36, 1.0L},
        {"N=1 P close to 1", 1, 100, 100, 20, 99.9, 1.0L},
        {"N=1 P within 1e-15 of 1", 1, 100, 100, 20, 100 - 1e-13, 1.0L},
        {"N=2 P=0.5", 2, 100, 100, 20, 60, 1.0L},
        {"N=4 P=0.9", 4, 100, 100, 20, 92, 1.0L},
    };
    for (const FactorCase& c : rows) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(RelClose(CrossFlowFactor(c.N, c.H1, c.H2, c.C1, c.C2), c.expected, 1e-14));
    }
}

TEST(CrossFlowFactorLimits, NoFactorIsExactlyZero) {
    const FactorCase rows[] = {
        {"no shell passes", 0, 100, 60, 20, 50, 0},
        {"hot inlet at the cold inlet", 1, 20, 10, 20, 30, 0},
        {"cold outlet at the hot inlet (P = 1)", 1, 100, 60, 20, 100, 0},
        {"cold outlet above the hot inlet (P > 1)", 1, 100, 30, 20, 110, 0},
        {"cold rise ten times the inlet difference", 1, 100, 50, 90, 190, 0},
        {"P beyond the reach of one shell at R = 1", 1, 50, 30, 20, 40, 0},
        {"P beyond the reach of one shell", 1, 100, 60, 30, 75, 0},
        {"P beyond the reach of two shells", 2, 100, 40, 20, 80, 0},
        {"hot outlet below the cold inlet, N=2", 2, 100, 10, 20, 30, 0},
        {"hot outlet at the cold inlet, N=1", 1, 100, 20, 20, 30, 0},
        {"hot outlet at the cold inlet, N=2", 2, 100, 20, 20, 30, 0},
        // 2 - P1 (1 + R + S) = -2.06e-16 exactly: three shells just fail to reach P.
        {"just beyond the reach of three shells", 3, 42.5, 8.65333151629935, 5.0, 30.60080005727864,
         0},
        {"differences overflow", 1, 1e308, 0, -1e308, 0, 0},
        {"NaN temperature", 1, 100, kNaN, 20, 50, 0},
        {"infinite temperature", 1, kInf, 60, 20, 50, 0},
    };
    for (const FactorCase& c : rows) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CrossFlowFactor(c.N, c.H1, c.H2, c.C1, c.C2), 0.0);
    }
}

// The largest P that the shells reach: 2 - P1 (1 + R + S) = 0 with P1 the one-shell
// equivalent of P. Exact points need a rational S = sqrt(R^2 + 1): R = 12/5, S = 13/5 and
// P = 1/3 for one shell; R = 4/3, S = 5/3 and P = 5/8 (P1 = 1/2) for two. The factor
// falls to 0 there, but only logarithmically: it is still about 0.09 a billionth inside.
// References: the textbook formula in 50-digit arithmetic from the binary inputs.
TEST(CrossFlowFactorLimits, BothSidesOfTheReachOfTheShells) {
    // So near the limit the factor magnifies the rounding of the arithmetic: about a
    // thousandfold at 1e-3 from it, a hundred-millionfold at 1e-9.
    constexpr double kAt1em3 = 1e-12;
    constexpr double kAt1em9 = 1e-6;
    struct Row {
        FactorCase c;
        double bound;
    };
    const Row rows[] = {
        {{"N=1 at the limit", 1, 30, 6, 0, 10, 0}, 0},
        {{"N=1 at the limit, scaled", 1, 70, 28, 0, 40, 0}, 0},
        {{"N=1 at the limit, R = 3/4", 1, 30, 15, 0, 20, 0}, 0},
        {{"N=1 at the limit, R = 24/7", 1, 28, 4, 0, 7, 0}, 0},
        {{"N=1 inside by 1e-3", 1, 30, 6.001, 0, 10, 0.21907925334726436088L}, kAt1em3},
        {{"N=1 inside by 1e-9", 1, 30, 6 + 1e-9, 0, 10, 0.093084730417152011276L}, kAt1em9},
        {{"N=1 beyond by 1e-9", 1, 30, 6 - 1e-9, 0, 10, 0}, 0},
        {{"N=1 beyond by 1e-3", 1, 30, 5.999, 0, 10, 0}, 0},
        {{"N=2 at the limit", 2, 48, 8, 0, 30, 0}, 0},
        {{"N=2 inside by 1e-3", 2, 48, 8.001, 0, 30, 0.19645085894650493725L}, kAt1em3},
        {{"N=2 inside by 1e-9", 2, 48, 8 + 1e-9, 0, 30, 0.084001094232594019329L}, kAt1em9},
        {{"N=2 beyond by 1e-9", 2, 48, 8 - 1e-9, 0, 30, 0}, 0},
        {{"N=2 beyond by 1e-3", 2, 48, 7.999, 0, 30, 0}, 0},
    };
    for (const Row& row : rows) {
        const FactorCase& c = row.c;
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(RelClose(CrossFlowFactor(c.N, c.H1, c.H2, c.C1, c.C2), c.expected, row.bound));
    }
}

// Every point of an integer grid that lies exactly at the limit, found in exact integer
// arithmetic: with h = H1 - C1, c = C2 - C1, d = H1 - H2 and s = sqrt(c^2 + d^2) a whole
// number, one shell is at its limit when c + s + d = 2h, and two shells when
// (h - d)(d + s - c)^2 = (h - c)(c + s - d)^2 (X = (1 + S - R)/(R + S - 1) squared).
TEST(CrossFlowFactorLimits, EveryLimitPointOfAGridGivesZero) {
    int limitPoints[3] = {0, 0, 0};
    for (long h = 2; h <= 120; h += 2) {
        for (long c = 2; c < h; c += 2) {
            for (long d = 2; d <= 4 * h; d += 2) {
                const long s = std::lround(std::sqrt(static_cast<double>(c * c + d * d)));
                if (s * s != c * c + d * d) continue;
                const bool oneShell = c + s + d == 2 * h;
                const bool twoShells = d < h && (h - d) * (d + s - c) * (d + s - c) ==
                                                    (h - c) * (c + s - d) * (c + s - d);
                for (int N : {1, 2}) {
                    if (!(N == 1 ? oneShell : twoShells)) continue;
                    ++limitPoints[N];
                    const double C1 = static_cast<double>(h % 7) - 3.0;  // not always 0
                    const double H1 = C1 + static_cast<double>(h);
                    SCOPED_TRACE(testing::Message()
                                 << "N=" << N << " h=" << h << " c=" << c << " d=" << d);
                    EXPECT_EQ(CrossFlowFactor(N, H1, H1 - static_cast<double>(d), C1,
                                              C1 + static_cast<double>(c)),
                              0.0);
                }
            }
        }
    }
    EXPECT_EQ(limitPoints[1], 44);
    EXPECT_EQ(limitPoints[2], 4);
}

TEST(CrossFlowFactorLimits, AwkwardInputsNeverGiveNonFiniteResults) {
    const double values[] = {0.0,    1.0,    -1.0, 100.0, 1e308, -1e308,
                             1e-308, 5e-324, 0.5,  kNaN,  kInf,  -kInf};
    for (int N : {-3, -1, 0, 1, 2, 7}) {
        for (double H1 : values) {
            for (double H2 : values) {
                for (double C1 : values) {
                    for (double C2 : values) {
                        const double F = CrossFlowFactor(N, H1, H2, C1, C2);
                        ASSERT_TRUE(std::isfinite(F)) << N << " " << H1 << " " << H2 << " " << C1
                                                      << " " << C2 << " gave " << F;
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// SafeRatio.

struct RatioCase {
    const char* name;
    double num, den, fallback, expected;
};

TEST(SafeRatio, QuotientOrFallback) {
    const RatioCase rows[] = {
        {"plain quotient", 6, 30, 0, 0.2},
        {"negative quotient", -1, 4, 9, -0.25},
        {"division by zero", 6, 0, 0, 0},
        {"division by negative zero", 6, -0.0, 3, 3},
        {"zero by zero", 0, 0, 7, 7},
        {"overflow", 1e308, 1e-308, 7, 7},
        {"NaN numerator", kNaN, 2, 7, 7},
        {"infinite numerator", kInf, 2, 7, 7},
        {"infinite denominator", 1, kInf, 7, 0},
    };
    for (const RatioCase& c : rows) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SafeRatio(c.num, c.den, c.fallback), c.expected);
    }
}

TEST(SafeRatio, AwkwardInputsNeverGiveNonFiniteResults) {
    const double values[] = {0.0, -0.0, 1.0, -1.0, 1e308, -1e308, 1e-308, 5e-324, kNaN, kInf};
    for (double num : values) {
        for (double den : values) {
            EXPECT_TRUE(std::isfinite(SafeRatio(num, den, 1.0))) << num << " / " << den;
        }
    }
}

}  // namespace
}  // namespace kestrine
