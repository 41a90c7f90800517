#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>

#include "numerics/lmtd.h"
#include "numerics/rating.h"

namespace kestrine {
namespace {

// Inputs cycle through a table so that no call can be folded into a constant, and the
// branch pattern is that of a user typing different exchangers.
struct Exchanger {
    double H1, H2, C1, C2;
};

constexpr std::size_t kCount = 256;  // power of two: the index wraps with a mask

std::array<Exchanger, kCount> MakeExchangers() {
    std::array<Exchanger, kCount> table{};
    for (std::size_t i = 0; i < kCount; ++i) {
        const double k = static_cast<double>(i);
        const double H1 = 120.0 + 0.37 * k;
        const double C1 = 10.0 + 0.11 * k;
        // Cold rise and hot drop chosen so that most rows have a factor, some near R = 1.
        const double C2 = C1 + (H1 - C1) * (0.15 + 0.0011 * k);
        const double H2 = H1 - (C2 - C1) * (0.6 + 0.0031 * k);
        table[i] = {H1, H2, C1, C2};
    }
    return table;
}

const std::array<Exchanger, kCount>& Exchangers() {
    static const std::array<Exchanger, kCount> table = MakeExchangers();
    return table;
}

void BM_StdLog(benchmark::State& state) {
    const auto& table = Exchangers();
    std::size_t i = 0;
    for (auto _ : state) {
        const Exchanger& e = table[i++ & (kCount - 1)];
        benchmark::DoNotOptimize(std::log(e.H1 - e.C2));
    }
}
BENCHMARK(BM_StdLog);

void BM_LmtdCounterFlow(benchmark::State& state) {
    const auto& table = Exchangers();
    std::size_t i = 0;
    for (auto _ : state) {
        const Exchanger& e = table[i++ & (kCount - 1)];
        benchmark::DoNotOptimize(LmtdCounterFlow(e.H1, e.H2, e.C1, e.C2));
    }
}
BENCHMARK(BM_LmtdCounterFlow);

void BM_LmtdParallelFlow(benchmark::State& state) {
    const auto& table = Exchangers();
    std::size_t i = 0;
    for (auto _ : state) {
        const Exchanger& e = table[i++ & (kCount - 1)];
        benchmark::DoNotOptimize(LmtdParallelFlow(e.H1, e.H2, e.C1, e.C2));
    }
}
BENCHMARK(BM_LmtdParallelFlow);

// Argument: the number of shell passes (1 is what the window passes; 2 adds the
// per-shell reduction).
void BM_CrossFlowFactor(benchmark::State& state) {
    const auto& table = Exchangers();
    const int N = static_cast<int>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        const Exchanger& e = table[i++ & (kCount - 1)];
        benchmark::DoNotOptimize(CrossFlowFactor(N, e.H1, e.H2, e.C1, e.C2));
    }
}
BENCHMARK(BM_CrossFlowFactor)->Arg(1)->Arg(2);

// Temperatures for which no factor exists: beyond the reach of the shells, exactly at
// their limit (P = 1/3, R = 2.4), and a hot outlet below the cold inlet.
std::array<Exchanger, kCount> MakeUnreachable() {
    std::array<Exchanger, kCount> table{};
    for (std::size_t i = 0; i < kCount; ++i) {
        const double k = static_cast<double>(i / 3 + 1);
        switch (i % 3) {
            case 0:
                table[i] = {100.0 * k, 60.0 * k, 30.0 * k, 75.0 * k};
                break;
            case 1:
                table[i] = {30.0 * k, 6.0 * k, 0.0, 10.0 * k};
                break;
            default:
                table[i] = {100.0 * k, 10.0 * k, 20.0 * k, 30.0 * k};
                break;
        }
    }
    return table;
}

// Argument: the number of shell passes.
void BM_CrossFlowFactorNoFactor(benchmark::State& state) {
    static const std::array<Exchanger, kCount> table = MakeUnreachable();
    const int N = static_cast<int>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        const Exchanger& e = table[i++ & (kCount - 1)];
        benchmark::DoNotOptimize(CrossFlowFactor(N, e.H1, e.H2, e.C1, e.C2));
    }
}
BENCHMARK(BM_CrossFlowFactorNoFactor)->Arg(1)->Arg(2);

}  // namespace
}  // namespace kestrine

namespace kestrine {
namespace {

// Rating one exchanger per arrangement, over a table of NTUs from 0.05 to 13 and capacity
// ratios from 0.1 to 1: the per-row cost of the single-pass series beside the closed forms.
void BM_Rate(benchmark::State& state) {
    const auto model = static_cast<FlowModel>(state.range(0));
    std::array<std::array<double, 3>, kCount> table{};
    for (std::size_t i = 0; i < kCount; ++i) {
        const double k = static_cast<double>(i);
        table[i] = {50.0 + 50.0 * k, 1000.0, 100.0 + 3.5 * k};  // ua, ch, cc
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [ua, ch, cc] = table[i++ & (kCount - 1)];
        benchmark::DoNotOptimize(Rate(model, 120.0, 20.0, ua, ch, cc));
    }
    constexpr const char* kNames[] = {"counter",         "parallel",        "1-2N shell",
                                      "cross unmixed",   "cross hot mixed", "cross cold mixed",
                                      "cross both mixed"};
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_Rate)->DenseRange(0, 6);

}  // namespace
}  // namespace kestrine
